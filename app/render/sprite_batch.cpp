/*
 * Records sprites as parallel arrays of plain numbers, in the order they are added. add() turns an
 * anchor and a scale into a translation, and worldRect() rebuilds the placed rectangle from it for
 * vertex building. runs() groups neighbours by page without reordering them, so overlap is
 * preserved.
 */
#include "app/render/sprite_batch.h"

namespace qv {

namespace {
constexpr std::size_t kInitialSprites = 4096;
}

RectD spriteRect(const SpriteFrame& frame, Vec2 at, double scale) {
  // Two page pixels per world unit.
  const double k = scale / 2;
  // The anchor's offset within the frame is scaled and taken off the target point. At scale 1, an
  // anchor 30 pixels from the left edge puts that edge 15 world units left of `at`.
  const double left = at.x - (frame.anchorX - frame.rect.left) * k;
  const double top = at.y - (frame.anchorY - frame.rect.top) * k;
  return {left, top, left + frame.rect.width() * k, top + frame.rect.height() * k};
}

SpriteBatch::SpriteBatch()
    : xforms_(4 * kInitialSprites), srcRects_(4 * kInitialSprites), colours_(kInitialSprites), pageOf_(kInitialSprites) {}

// The four arrays double together, which keeps four floats in each of the first two for one entry
// in the others.
void SpriteBatch::grow() {
  xforms_.resize(xforms_.size() * 2);
  srcRects_.resize(srcRects_.size() * 2);
  colours_.resize(colours_.size() * 2);
  pageOf_.resize(pageOf_.size() * 2);
}

void SpriteBatch::add(const SpriteFrame& frame, Vec2 at, std::uint32_t argb, double scale) {
  if (xforms_.size() < 4 * (static_cast<std::size_t>(count_) + 1)) grow();
  const std::size_t i = static_cast<std::size_t>(count_);
  // Two page pixels per world unit.
  const double k = scale / 2;
  const SpriteRect& r = frame.rect;
  xforms_[4 * i] = static_cast<float>(k);
  xforms_[4 * i + 1] = 0.0f;
  xforms_[4 * i + 2] = static_cast<float>(at.x - (frame.anchorX - r.left) * k);
  xforms_[4 * i + 3] = static_cast<float>(at.y - (frame.anchorY - r.top) * k);
  srcRects_[4 * i] = static_cast<float>(r.left);
  srcRects_[4 * i + 1] = static_cast<float>(r.top);
  srcRects_[4 * i + 2] = static_cast<float>(r.right);
  srcRects_[4 * i + 3] = static_cast<float>(r.bottom);
  colours_[i] = argb;
  // The page is kept in one byte, so frames must use page numbers below 256.
  pageOf_[i] = static_cast<std::uint8_t>(frame.page);
  ++count_;
}

RectD SpriteBatch::worldRect(int i) const {
  const std::size_t s = 4 * static_cast<std::size_t>(i);
  const double k = xforms_[s];
  // The far edges are derived from the source size, so i must be below count(); entries beyond it
  // are leftovers.
  return {xforms_[s + 2], xforms_[s + 3], xforms_[s + 2] + (srcRects_[s + 2] - srcRects_[s]) * k,
          xforms_[s + 3] + (srcRects_[s + 3] - srcRects_[s + 1]) * k};
}

RectD SpriteBatch::source(int i) const {
  const std::size_t s = 4 * static_cast<std::size_t>(i);
  return {srcRects_[s], srcRects_[s + 1], srcRects_[s + 2], srcRects_[s + 3]};
}

std::vector<SpriteBatch::Run> SpriteBatch::runs() const {
  std::vector<Run> out;
  for (int i = 0; i < count_; ++i) {
    if (out.empty() || out.back().page != page(i)) {
      out.push_back({page(i), i, 1});
    } else {
      ++out.back().count;
    }
  }
  return out;
}

}  // namespace qv
