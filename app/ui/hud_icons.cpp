/*
 * Shrinks atlas pictures into square cells of one GL texture and draws them through ImGui. A draw
 * looks its key up in the cell map; on a miss the frame and its team mask are resampled on the
 * CPU, uploaded to the next free cells and remembered by index, so later draws of that key touch
 * neither the atlas nor the upload. Cells are handed out in order and not given back. The GL
 * context must be current whenever a new key is drawn and when the object is destroyed.
 */
#include "app/ui/hud_icons.h"

#include "app/ui/theme.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {

namespace {

// Area average of the page pixels under each destination pixel, where the
// destination pixel (x, y) covers page pixels from origin + (x, y) / scale.
void resample(const AtlasPage& page, const SpriteRect& clip, double originX, double originY, double scale,
              RgbaImage& out) {
  // Each destination pixel's span is cut to the clip rectangle, so neighbouring sprites on the
  // page don't bleed in. With origin 10 and scale 0.5, destination pixel 3 covers page pixels 16
  // to 18.
  for (int y = 0; y < out.height; ++y) {
    const double top = std::max(originY + y / scale, clip.top);
    const double bottom = std::min(originY + (y + 1) / scale, clip.bottom);
    if (bottom <= top) continue;
    for (int x = 0; x < out.width; ++x) {
      const double left = std::max(originX + x / scale, clip.left);
      const double right = std::min(originX + (x + 1) / scale, clip.right);
      if (right <= left) continue;
      double sum[4] = {0, 0, 0, 0};
      double area = 0;
      for (int sy = static_cast<int>(std::floor(top)); sy < static_cast<int>(std::ceil(bottom)); ++sy) {
        // Page pixels count by the part of them inside the span: a span from 2.25 to 3.75 takes
        // 0.75 of pixel 2 and 0.75 of pixel 3.
        const double h = std::min<double>(sy + 1, bottom) - std::max<double>(sy, top);
        for (int sx = static_cast<int>(std::floor(left)); sx < static_cast<int>(std::ceil(right)); ++sx) {
          const double w = std::min<double>(sx + 1, right) - std::max<double>(sx, left);
          if (sx < 0 || sy < 0 || sx >= page.width || sy >= page.height || w <= 0 || h <= 0) continue;
          const std::uint8_t* p = &page.rgba[(static_cast<std::size_t>(sy) * page.width + sx) * 4];
          for (int c = 0; c < 4; ++c) sum[c] += p[c] * w * h;
          area += w * h;
        }
      }
      // Dividing by the whole area, not the covered part, fades the sprite's edges: at scale 0.5
      // the area is 4, so a pixel half covered by opaque colour gets alpha 127.
      const double cover = 1.0 / (scale * scale);  // a whole destination pixel's page area
      const double alpha = sum[3] / cover;
      // Besides skipping invisible pixels, this keeps sum[3] above zero for the division below.
      if (area <= 0 || alpha < 0.5) continue;
      std::uint8_t* d = &out.pixels[(static_cast<std::size_t>(y) * out.width + x) * 4];
      // Premultiplied on the page; ImGui blends straight alpha.
      for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>(std::clamp(sum[c] / sum[3] * 255.0, 0.0, 255.0));
      d[3] = static_cast<std::uint8_t>(std::clamp(alpha, 0.0, 255.0));
    }
  }
}

}  // namespace

RgbaImage fitIcon(const SpriteAtlas& atlas, const SpriteFrame& fit, const SpriteFrame& source, int side) {
  RgbaImage out(side, side);
  const double w = fit.rect.width(), h = fit.rect.height();
  const auto& pages = atlas.pages();
  // Returning here also keeps zero sizes out of the divisions that follow.
  if (w <= 0 || h <= 0 || source.page < 0 || source.page >= static_cast<int>(pages.size())) return out;
  // A 100 x 50 frame in a 64 square gets scale 0.64, the smaller of 0.64 and 1.28; the square then
  // spans 100 page pixels, leaving 25 above and 25 below the frame.
  const double scale = std::min(side / w, side / h);
  // The page pixel under the square's top-left corner, for `fit`, then
  // moved so that the source's anchor lands on fit's.
  const double originX = fit.rect.left - (side / scale - w) / 2 - fit.anchorX + source.anchorX;
  const double originY = fit.rect.top - (side / scale - h) / 2 - fit.anchorY + source.anchorY;
  resample(pages[static_cast<std::size_t>(source.page)], source.rect, originX, originY, scale, out);
  return out;
}

HudIcons::~HudIcons() {
  if (texture_ != 0) glDeleteTextures(1, &texture_);
}

// A key the atlas lacks is stored too, with both indices at -1, so it is searched for only once.
// The returned reference survives later insertions because map nodes don't move.
const HudIcons::Cell& HudIcons::cell(std::string_view key) {
  const auto found = cells_.find(key);
  if (found != cells_.end()) return found->second;
  Cell c;
  if (const SpriteFrame* frame = atlas_.maybe(key)) {
    c.frame = upload(fitIcon(atlas_, *frame, *frame, kCell));
    // The mask is fitted by the frame's size, not its own, so that it lands exactly over the
    // frame.
    if (const SpriteFrame* mask = atlas_.maybe(std::string(key) + "#team")) {
      c.mask = upload(fitIcon(atlas_, *frame, *mask, kCell));
    }
  }
  return cells_.emplace(std::string(key), c).first->second;
}

int HudIcons::upload(const RgbaImage& pixels) {
  // With all 256 cells taken, -1 makes draw skip the picture, just as for an unknown key.
  if (used_ >= kCells * kCells) return -1;
  if (texture_ == 0) {
    // Texture storage allocated without data has undefined contents, so the unused cells start out
    // transparent.
    const std::vector<std::uint8_t> clear(static_cast<std::size_t>(kCell * kCells) * kCell * kCells * 4, 0);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kCell * kCells, kCell * kCells, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 clear.data());
  }
  const int index = used_++;
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Cells fill row by row: index 18 goes to column 2, row 1, at pixel (128, 64). The image must be
  // kCell on each side.
  glTexSubImage2D(GL_TEXTURE_2D, 0, (index % kCells) * kCell, (index / kCells) * kCell, kCell, kCell, GL_RGBA,
                  GL_UNSIGNED_BYTE, pixels.pixels.data());
  return index;
}

// x and y run from 0 to 1 within the cell: cell 18 with (1, 1) gives (3/16, 2/16).
ImVec2 HudIcons::uv(int cell, float x, float y) const {
  const float n = static_cast<float>(kCells);
  return ImVec2((static_cast<float>(cell % kCells) + x) / n, (static_cast<float>(cell / kCells) + y) / n);
}

void HudIcons::draw(ImDrawList* list, std::string_view key, ImVec2 min, float size, std::optional<std::uint32_t> tint,
                    float opacity) {
  // This must come before texture_ is read below, since the first upload is what creates the
  // texture.
  const Cell& c = cell(key);
  if (c.frame < 0) return;
  const ImTextureID id = reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture_));
  const ImVec2 max(min.x + size, min.y + size);
  list->AddImage(id, min, max, uv(c.frame, 0, 0), uv(c.frame, 1, 1), toImColour(0xFFFFFFFFu, opacity));
  if (tint && c.mask >= 0) list->AddImage(id, min, max, uv(c.mask, 0, 0), uv(c.mask, 1, 1), toImColour(*tint, opacity));
}

void HudIcons::item(std::string_view key, float size, std::optional<std::uint32_t> tint, float opacity) {
  draw(ImGui::GetWindowDrawList(), key, ImGui::GetCursorScreenPos(), size, tint, opacity);
  // The space is reserved even when nothing was drawn, so a missing picture doesn't shift the
  // layout.
  ImGui::Dummy(ImVec2(size, size));
}

}  // namespace qv
