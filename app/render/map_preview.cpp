/*
 * Colours the map one pixel per cell and computes where that picture and the start markers land in
 * a drawing area. layoutMapPreview() fixes scale and origin first; previewMarkers() then places
 * cells through that layout, so both share one geometry.
 */
#include "app/render/map_preview.h"

#include "app/render/terrain_data.h"
#include "app/render/terrain_palette.h"

#include <algorithm>

namespace qv {

std::uint32_t previewColour(std::uint8_t terrain, std::uint8_t feature) {
  // The size check also keeps the palette index in the default case in range.
  if (terrain == kEdge || terrain >= kTerrainPalette.size()) return 0;
  switch (feature) {
    case 1: return kPreviewForest;
    case 2: return kPreviewGold;
    case 3: return kPreviewStone;
    default: return kTerrainPalette[terrain];
  }
}

RgbaImage mapPreviewPicture(const WorldMap& map) {
  const int n = static_cast<int>(map.size());
  RgbaImage picture(n, n);
  const auto& terrain = map.terrain();
  const auto& features = map.features();
  for (std::size_t i = 0; i < terrain.size(); ++i) picture.setArgb(i, previewColour(terrain[i], features[i]));
  return picture;
}

MapPreviewLayout layoutMapPreview(const WorldMap& map, double width, double height) {
  const RectD area = terrainPlayArea(map);
  const RectD bounds{area.left / 32.0, area.top / 32.0, area.right / 32.0, area.bottom / 32.0};
  MapPreviewLayout layout;
  // The smaller ratio lets the whole area fit: bounds of 100 x 50 in 300 x 200 give min(3, 4) = 3,
  // leaving 25 pixels above and below.
  layout.scale = std::min(width / bounds.width(), height / bounds.height());
  layout.origin = Vec2{width / 2.0, height / 2.0} - bounds.centre() * layout.scale;
  return layout;
}

std::vector<PreviewMarker> previewMarkers(const MapPreviewLayout& layout, std::int64_t mapSize,
                                          std::span<const std::int64_t> startCells,
                                          std::span<const std::uint32_t> colours) {
  std::vector<PreviewMarker> markers;
  const std::size_t count = std::min(startCells.size(), colours.size());
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t cell = startCells[i];
    if (cell < 0 || cell >= mapSize * mapSize) continue;
    // The half moves from the cell's top corner to its middle: on a map of size 100, cell 205
    // becomes (5.5, 2.5).
    const double cx = static_cast<double>(cell % mapSize) + 0.5;
    const double cy = static_cast<double>(cell / mapSize) + 0.5;
    // Tied to the index in startCells, so if the first start is skipped no marker is local.
    markers.push_back({layout.toArea(cx, cy), colours[i], i == 0});
  }
  return markers;
}

}  // namespace qv
