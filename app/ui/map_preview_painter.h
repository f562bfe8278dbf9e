#pragma once
// The menu's map preview on screen: the one-pixel-per-cell picture drawn as
// the isometric diamond the game shows, fitted and centred in its panel, with
// a marker on every start (the person's own outlined in white).

#include "map/world_map.h"

#include <imgui.h>

#include <cstdint>
#include <span>

namespace qv {

// `picture` is a texture of mapPreviewPicture(map), best with mipmaps so that
// a large map shrinks smoothly. `colours` are the players' colours
// (0xAARRGGBB) in start order; starts beyond the colours are not marked.
void paintMapPreview(ImDrawList* list, ImVec2 topLeft, ImVec2 size, ImTextureID picture, const WorldMap& map,
                     std::span<const std::int64_t> startCells, std::span<const std::uint32_t> colours);

}  // namespace qv
