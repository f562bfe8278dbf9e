// One-pixel-per-cell pictures of a map, in the menu preview's colours, with
// markers drawn over them, written as PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "map/world_map.h"

namespace qv::cli {

// The preview's colours (0xAARRGGBB): map edge transparent; trees, gold and
// stone by feature; everything else by the terrain palette.
uint32_t previewColour(uint8_t terrain, uint8_t feature);

// size*size pixels, row-major like the map's cells.
std::vector<uint32_t> mapPreviewPixels(const WorldMap& map);

// A bright colour for the i-th start marker; neighbouring indices differ.
uint32_t startMarkerColour(int64_t index);

// A ring of radius 3 around the cell and a small plus on it in `colour`,
// separated and edged by dark pixels so the marker shows on every terrain.
// Pixels outside the picture are skipped.
void drawStartMarker(std::vector<uint32_t>& pixels, int64_t size, int64_t cell, uint32_t colour);

// Writes an RGBA PNG; throws std::runtime_error naming the path on failure.
void writePng(const std::string& path, int64_t size, const std::vector<uint32_t>& pixels);

}  // namespace qv::cli
