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

// Prepares one picture, then posts itself for the next one: the frames in
// between stay smooth.
struct CivBackdrops::PrepareStep {
  EventLoop* loop;
  const AssetLocator* assets;
  std::weak_ptr<std::vector<Slot>> slots;
  std::vector<std::int64_t> order;
  std::size_t next = 0;

  void operator()() {
    const std::shared_ptr<std::vector<Slot>> live = slots.lock();
    if (!live || next >= order.size()) return;
    const auto civ = static_cast<std::size_t>(order[next++]);
    const std::string path = civPicturePath(civDefs()[civ].id);
    try {
      RgbaImage picture = decodeImage(assets->read(path), path);
      blurPicture(picture, kBackdropBlurSigma);
      (*live)[civ].picture = std::move(picture);
    } catch (const std::exception&) {
      // Left without a picture: the page's colours stand in for it.
    }
    loop->post(*this);
  }
};

void CivBackdrops::prepare(EventLoop& loop, const AssetLocator& assets, std::int64_t first) {
  if (slots_) return;
  const auto count = static_cast<std::int64_t>(civDefs().size());
  slots_ = std::make_shared<std::vector<Slot>>(static_cast<std::size_t>(count));
  std::vector<std::int64_t> order;
  if (first >= 0 && first < count) order.push_back(first);
  for (std::int64_t civ = 0; civ < count; ++civ) {
    if (civ != first) order.push_back(civ);
  }
  loop.post(PrepareStep{&loop, &assets, slots_, std::move(order)});
}

const Texture* CivBackdrops::texture(std::int64_t civ) {
  if (!slots_ || civ < 0 || civ >= static_cast<std::int64_t>(slots_->size())) return nullptr;
  Slot& slot = (*slots_)[static_cast<std::size_t>(civ)];
  if (!slot.texture && slot.picture) {
    slot.texture = std::make_unique<Texture>(*slot.picture, TextureOptions{TextureFilter::mipmapped});
    slot.picture.reset();
  }
  return slot.texture.get();
}

}  // namespace qv
