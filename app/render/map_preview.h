#pragma once
// The menu's map preview: a one-pixel-per-cell picture of the map in the
// terrain palette, laid out as the isometric diamond the game shows, with a
// marker on every player's start. The layout is pure geometry (no GL, no
// ImGui) so the painter in app/ui stays a few draw calls.

#include "app/render/image.h"
#include "app/render/iso.h"
#include "map/world_map.h"

#include <cstdint>
#include <span>
#include <vector>

namespace qv {

// The preview colour of a cell (0xAARRGGBB): transparent on the map edge;
// trees, gold and stone by feature; otherwise the terrain palette. No shading.
std::uint32_t previewColour(std::uint8_t terrain, std::uint8_t feature);

// n x n pixels, pixel (x, y) for cell (x, y).
RgbaImage mapPreviewPicture(const WorldMap& map);

// Where the preview goes in a drawing area: preview units are world units
// divided by 32, so a cell is a diamond 2 units wide and 1 high.
struct MapPreviewLayout {
  double scale = 0.0;  // drawing-area pixels per preview unit
  Vec2 origin;         // where preview point (0, 0), the map's top corner, lands

  // Cell coordinates (fractional) to drawing-area pixels.
  Vec2 toArea(double cx, double cy) const { return origin + Iso::toWorld(cx, cy) / 32.0 * scale; }
};

// Fits the map's play area (the same one the camera is kept in) into a
// drawing area of width x height, centred.
MapPreviewLayout layoutMapPreview(const WorldMap& map, double width, double height);

struct PreviewMarker {
  Vec2 centre;          // drawing-area pixels
  std::uint32_t colour;  // the player's colour
  bool local;           // the first start: the person playing
};

// One marker per start, for as many starts as there are colours; starts
// outside the map are skipped.
std::vector<PreviewMarker> previewMarkers(const MapPreviewLayout& layout, std::int64_t mapSize,
                                          std::span<const std::int64_t> startCells,
                                          std::span<const std::uint32_t> colours);

}  // namespace qv
