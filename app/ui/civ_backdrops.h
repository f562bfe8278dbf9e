#pragma once
// The civilisation pictures behind the civilisation pages: read, softened
// with a slight Gaussian blur and uploaded as textures. Reading and blurring
// a picture takes tens of milliseconds, so they are made one per frame on
// the event loop, the one on screen first, and the page shows whatever is
// ready. A picture that is missing or broken is simply left out: the page's
// own colours stand in for it.

#include "app/render/event_loop.h"
#include "app/render/gl_texture.h"
#include "app/render/image.h"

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

  // Starts preparing every civilisation's picture, `first` before the
  // others. Later calls do nothing.
  void prepare(EventLoop& loop, const AssetLocator& assets, std::int64_t first);

  // The texture of a civilisation's picture, or null while it is not ready
  // or when it could not be read. Needs the GL context.
  const Texture* texture(std::int64_t civ);

 private:
  struct PrepareStep;
  struct Slot {
    std::optional<RgbaImage> picture;  // ready to upload
    std::unique_ptr<Texture> texture;
  };
  // Shared with the loop's tasks, which stop once the backdrops are gone.
  std::shared_ptr<std::vector<Slot>> slots_;
};

}  // namespace qv
