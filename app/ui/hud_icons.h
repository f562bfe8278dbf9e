#pragma once
// Atlas pictures at HUD size: a unit, building, feature or resource frame
// (and its player-colour mask) shrunk into a square cell of one texture that
// Dear ImGui can draw, made the first time a key is asked for. The atlas
// pages themselves are one array texture for the world's shader, which
// ImGui's cannot sample; the few dozen pictures the HUD shows fit in one
// small page instead.

#include "app/render/image.h"
#include "app/render/sprite_atlas.h"

#include <imgui.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// `source` drawn into a side x side square that `fit` fills: scaled
// uniformly by the smaller of fit's two ratios, fit centred, both anchors on
// the same point (a frame's "#team" mask over the frame), area-averaged,
// with straight (not premultiplied) alpha as ImGui blends it.
RgbaImage fitIcon(const SpriteAtlas& atlas, const SpriteFrame& fit, const SpriteFrame& source, int side);

class HudIcons {
 public:
  static constexpr int kCell = 64;
  static constexpr int kCells = 16;  // a side of the texture, in cells

  explicit HudIcons(const SpriteAtlas& atlas) : atlas_(atlas) {}
  ~HudIcons();
  HudIcons(const HudIcons&) = delete;
  HudIcons& operator=(const HudIcons&) = delete;

  const SpriteAtlas& atlas() const { return atlas_; }

  // Draws the key's picture in the square at `min` of `size` pixels, the
  // mask multiplied by `tint` over it; nothing when the atlas lacks the key.
  void draw(ImDrawList* list, std::string_view key, ImVec2 min, float size, std::optional<std::uint32_t> tint,
            float opacity = 1.0f);
  // The same as one layout item at the cursor.
  void item(std::string_view key, float size, std::optional<std::uint32_t> tint, float opacity = 1.0f);

 private:
  struct Cell {
    int frame = -1;  // cell index, -1 when the atlas has no such key
    int mask = -1;
  };
  const Cell& cell(std::string_view key);
  int upload(const RgbaImage& pixels);
  ImVec2 uv(int cell, float x, float y) const;

  const SpriteAtlas& atlas_;
  std::map<std::string, Cell, std::less<>> cells_;
  unsigned texture_ = 0;
  int used_ = 0;
};

}  // namespace qv
