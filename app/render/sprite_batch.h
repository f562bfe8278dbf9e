#pragma once
// The sprites of one frame, in drawing order: for each, where its frame
// lands (a scale and a translation), the frame's rectangle on its atlas page,
// a colour that multiplies it and the page. The arrays are kept between
// frames and only grow (doubling). Drawing walks the batch in order and
// draws each run of consecutive sprites on the same page with one call.

#include "app/render/iso.h"
#include "app/render/sprite_atlas.h"

#include <cstdint>
#include <vector>

namespace qv {

// Where a frame lands in world space with its anchor at `at`, scaled.
RectD spriteRect(const SpriteFrame& frame, Vec2 at, double scale = 1.0);

class SpriteBatch {
 public:
  SpriteBatch();

  void clear() { count_ = 0; }
  // Adds `frame` with its anchor at world point `at`, scaled by `scale`
  // (1 draws it at its designed size: two page pixels per world unit),
  // multiplied by `argb` (0xFFFFFFFF unchanged, 0x99FFFFFF at 60%, a colour
  // tints a white mask).
  void add(const SpriteFrame& frame, Vec2 at, std::uint32_t argb, double scale = 1.0);

  int count() const { return count_; }
  std::size_t capacity() const { return colours_.size(); }
  // Where sprite i lands in world space.
  RectD worldRect(int i) const;
  // Its rectangle on the page, in page pixels.
  RectD source(int i) const;
  std::uint32_t colour(int i) const { return colours_[static_cast<std::size_t>(i)]; }
  int page(int i) const { return pageOf_[static_cast<std::size_t>(i)]; }

  // Maximal runs of consecutive sprites on one page: one draw call each.
  struct Run {
    int page;
    int first;
    int count;
  };
  std::vector<Run> runs() const;

 private:
  void grow();

  std::vector<float> xforms_;    // 4 a sprite: scale, rotation (0), x, y
  std::vector<float> srcRects_;  // 4 a sprite: left, top, right, bottom
  std::vector<std::uint32_t> colours_;
  std::vector<std::uint8_t> pageOf_;
  int count_ = 0;
};

}  // namespace qv
