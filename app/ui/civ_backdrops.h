#pragma once
// The civilisation pictures behind the civilisation pages: read, softened
// with a slight Gaussian blur and uploaded as textures. Reading and blurring
// a picture takes tens of milliseconds of the one UI thread, so they are made
// one at a time on the event loop, well apart: the one on screen first, one
// the person asks for next, the others while the person reads. The page shows
// whatever is ready. A picture that is missing or broken is simply left out:
// the page's own colours stand in for it.

#include "app/render/event_loop.h"
#include "app/render/gl_texture.h"
#include "app/render/image.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qv {

class AssetLocator;

// How soft the pictures are: a Gaussian of this standard deviation, in
// picture pixels.
inline constexpr double kBackdropBlurSigma = 1.2;

// Blurs the colour channels of an opaque picture in place. The edges repeat
// outward, so the border does not darken.
void blurPicture(RgbaImage& picture, double sigma);

class CivBackdrops {
 public:
  CivBackdrops() = default;
  CivBackdrops(const CivBackdrops&) = delete;
  CivBackdrops& operator=(const CivBackdrops&) = delete;

  // The time between two pictures made ahead of need.
  static constexpr auto kSpacing = std::chrono::milliseconds(250);

  // Starts preparing every civilisation's picture, `first` at once. Later
  // calls do nothing.
  void prepare(EventLoop& loop, const AssetLocator& assets, std::int64_t first);

  // The texture of a civilisation's picture, or null while it is not ready
  // (it is then made next) or when it could not be read. Needs the GL context.
  const Texture* texture(std::int64_t civ);

  // Pictures read so far (ready or failed).
  int prepared() const;

 private:
  struct Slot {
    bool done = false;                 // read, or failed
    std::optional<RgbaImage> picture;  // ready to upload
    std::unique_ptr<Texture> texture;
  };
  void schedule(std::chrono::milliseconds delay);
  void step();

  EventLoop* loop_ = nullptr;
  const AssetLocator* assets_ = nullptr;
  std::vector<Slot> slots_;
  std::vector<std::int64_t> order_;  // the order to make them ahead of need
  std::optional<std::int64_t> wanted_;
  Timer timer_;  // the next step; cancelled with the backdrops
};

}  // namespace qv
