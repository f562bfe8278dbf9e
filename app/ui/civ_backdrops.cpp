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
  const int w = picture.width;
  const int h = picture.height;
  if (w <= 0 || h <= 0) return;
  // The same integer weights as the art's blur (they add up to 65536). Both
  // passes are sums of whole shifted rows, read in memory order: across a
  // row the neighbours are 4 bytes apart, down a column a row apart. Pixels
  // beyond an edge repeat the edge, so the border does not darken.
  const std::vector<std::uint32_t> k = art::gaussianKernel(sigma);
  const int r = static_cast<int>(k.size() / 2);
  const std::size_t stride = static_cast<std::size_t>(w) * 4;
  std::vector<std::uint8_t> padded(stride + 8 * static_cast<std::size_t>(r));
  std::vector<std::uint32_t> acc(stride);
  const auto sum = [&](const std::uint8_t* const* rows, std::uint8_t* out) {
    std::uint32_t* __restrict total = acc.data();
    std::fill(total, total + stride, 32768u);
    for (std::size_t d = 0; d < k.size(); ++d) {
      const std::uint8_t* __restrict src = rows[d];
      const std::uint32_t weight = k[d];
      for (std::size_t i = 0; i < stride; ++i) total[i] += weight * src[i];
    }
    // Alpha stays as it was.
    for (std::size_t i = 0; i < stride; i += 4) {
      for (std::size_t c = 0; c < 3; ++c) out[i + c] = static_cast<std::uint8_t>(total[i + c] >> 16);
    }
  };
  std::vector<const std::uint8_t*> rows(k.size());
  std::vector<std::uint8_t> across(picture.pixels.size());
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = &picture.pixels[y * stride];
    std::copy(src, src + stride, padded.begin() + 4 * r);
    for (int x = 0; x < r; ++x) {
      std::copy(src, src + 4, padded.begin() + 4 * x);
      std::copy(src + stride - 4, src + stride, padded.begin() + static_cast<std::ptrdiff_t>(stride) + 4 * (r + x));
    }
    for (std::size_t d = 0; d < k.size(); ++d) rows[d] = padded.data() + 4 * d;
    sum(rows.data(), &across[y * stride]);
  }
  for (int y = 0; y < h; ++y) {
    for (std::size_t d = 0; d < k.size(); ++d) {
      rows[d] = &across[static_cast<std::size_t>(std::clamp(y + static_cast<int>(d) - r, 0, h - 1)) * stride];
    }
    sum(rows.data(), &picture.pixels[y * stride]);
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
