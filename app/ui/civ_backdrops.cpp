#include "app/ui/civ_backdrops.h"

#include "app/game/civ_history.h"
#include "app/render/art_paint.h"
#include "app/render/asset_locator.h"
#include "sim/content.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace qv {

void blurPicture(RgbaImage& picture, double sigma) {
  const int radius = static_cast<int>(std::ceil(3.0 * sigma));
  const int w = picture.width;
  const int h = picture.height;
  if (w <= 0 || h <= 0 || radius <= 0) return;
  // Each channel in a plane with `radius` pixels of repeated edge all round:
  // the blur counts pixels beyond its plane as black, and they now lie
  // outside what is copied back.
  const int pw = w + 2 * radius;
  const int ph = h + 2 * radius;
  std::vector<std::uint8_t> plane(static_cast<std::size_t>(pw) * ph);
  for (int channel = 0; channel < 3; ++channel) {
    for (int y = 0; y < ph; ++y) {
      const int sy = std::clamp(y - radius, 0, h - 1);
      for (int x = 0; x < pw; ++x) {
        const int sx = std::clamp(x - radius, 0, w - 1);
        plane[static_cast<std::size_t>(y) * pw + x] = picture.pixels[(static_cast<std::size_t>(sy) * w + sx) * 4 + channel];
      }
    }
    art::gaussianBlur(plane.data(), pw, ph, pw, sigma);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        picture.pixels[(static_cast<std::size_t>(y) * w + x) * 4 + channel] =
            plane[static_cast<std::size_t>(y + radius) * pw + x + radius];
      }
    }
  }
}

void CivBackdrops::prepare(EventLoop& loop, const AssetLocator& assets, std::int64_t first) {
  if (loop_) return;
  loop_ = &loop;
  assets_ = &assets;
  const auto count = static_cast<std::int64_t>(civDefs().size());
  slots_.resize(static_cast<std::size_t>(count));
  for (std::int64_t civ = 0; civ < count; ++civ) order_.push_back(civ);
  if (first >= 0 && first < count) wanted_ = first;
  schedule(std::chrono::milliseconds(0));
}

void CivBackdrops::schedule(std::chrono::milliseconds delay) {
  // The timer is a member: it goes with the backdrops, so `this` is safe.
  timer_ = loop_->after(delay, [this] { step(); });
}

void CivBackdrops::step() {
  std::optional<std::int64_t> next = wanted_;
  wanted_.reset();
  if (!next || slots_[static_cast<std::size_t>(*next)].done) {
    next.reset();
    for (const std::int64_t civ : order_) {
      if (!slots_[static_cast<std::size_t>(civ)].done) {
        next = civ;
        break;
      }
    }
  }
  if (!next) return;
  Slot& slot = slots_[static_cast<std::size_t>(*next)];
  const std::string path = civPicturePath(civDefs()[static_cast<std::size_t>(*next)].id);
  try {
    RgbaImage picture = decodeImage(assets_->read(path), path);
    blurPicture(picture, kBackdropBlurSigma);
    slot.picture = std::move(picture);
  } catch (const std::exception&) {
    // Left without a picture: the page's colours stand in for it.
  }
  slot.done = true;
  schedule(kSpacing);
}

const Texture* CivBackdrops::texture(std::int64_t civ) {
  if (civ < 0 || civ >= static_cast<std::int64_t>(slots_.size())) return nullptr;
  Slot& slot = slots_[static_cast<std::size_t>(civ)];
  if (!slot.done && wanted_ != civ) {
    // Wanted on screen: it goes before the others, at the next frame.
    wanted_ = civ;
    schedule(std::chrono::milliseconds(0));
  }
  if (!slot.texture && slot.picture) {
    slot.texture = std::make_unique<Texture>(*slot.picture, TextureOptions{TextureFilter::mipmapped});
    slot.picture.reset();
  }
  return slot.texture.get();
}

int CivBackdrops::prepared() const {
  return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.done; }));
}

}  // namespace qv
