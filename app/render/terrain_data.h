#pragma once
// Everything the terrain layer prepares on the CPU from a map, once per match:
// the play area, the per-cell data texture the terrain shader reads and the
// overview picture drawn at far zoom. Pure functions; no GL.

#include "app/render/image.h"
#include "app/render/iso.h"
#include "map/world_map.h"

#include <cstdint>
#include <vector>

namespace qv {

// Zoom below which the ground is drawn from the overview picture.
inline constexpr double kOverviewZoom = 0.06;
inline constexpr int kOverviewWidth = 4096;

// The world rectangle the camera is kept inside: the map's four corners, or
// on the Earth map the projected rectangle (the square's corners beyond it are
// ocean nobody plays on).
RectD terrainPlayArea(const WorldMap& map);

// Steps from each water cell to the nearest land cell, 0 on land, capped at
// 24; the map edge (terrain 0, and beyond the array) counts as 24 away.
std::vector<std::uint8_t> shoreDistances(const WorldMap& map);

// The n x n data texture, one pixel per cell:
//   red   terrain code * 16, + 8 under forest (the map's trees);
//   green water depth (0 on land), from the shore distance and the sea floor;
//   blue  slope shade, 128 on flat ground and near the map edge;
//   alpha 255.
RgbaImage buildTerrainCells(const WorldMap& map);

// A cell's colour in the overview: features over the terrain palette, land
// lit by its slope, water darkened with depth. 0 (transparent) on the map edge.
std::uint32_t shadedColor(const WorldMap& map, std::int64_t cell);

// The whole play area, kOverviewWidth pixels wide and as high as its shape
// asks; pixels off the map or on its edge are transparent.
RgbaImage buildTerrainOverview(const WorldMap& map, const RectD& playArea);

}  // namespace qv
