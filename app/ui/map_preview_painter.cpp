/*
 * Draws the map picture and its start markers into an ImGui draw list. layoutMapPreview fits the
 * map into the area, and the picture's corners and the markers both come from that one layout, so
 * they stay aligned; adding topLeft turns area coordinates into screen ones.
 */
#include "app/ui/map_preview_painter.h"

#include "app/render/map_preview.h"
#include "app/ui/theme.h"

namespace qv {

void paintMapPreview(ImDrawList* list, ImVec2 topLeft, ImVec2 size, ImTextureID picture, const WorldMap& map,
                     std::span<const std::int64_t> startCells, std::span<const std::uint32_t> colours) {
  const MapPreviewLayout layout = layoutMapPreview(map, size.x, size.y);
  const double n = static_cast<double>(map.size());
  const auto at = [&](double cx, double cy) {
    const Vec2 p = layout.toArea(cx, cy);
    return ImVec2(topLeft.x + static_cast<float>(p.x), topLeft.y + static_cast<float>(p.y));
  };
  // The picture's corners are the map's: top, right, bottom, left.
  list->AddImageQuad(picture, at(0, 0), at(n, 0), at(n, n), at(0, n), ImVec2(0, 0), ImVec2(1, 0), ImVec2(1, 1),
                     ImVec2(0, 1));
  for (const PreviewMarker& marker : previewMarkers(layout, map.size(), startCells, colours)) {
    const ImVec2 centre(topLeft.x + static_cast<float>(marker.centre.x), topLeft.y + static_cast<float>(marker.centre.y));
    // Drawn back to front: the dark disc's radius is 1.5 larger than the coloured one's, so it
    // remains as a rim, and the outline goes on top.
    list->AddCircleFilled(centre, 7.0f, toImColour(0xFF000000u, 0.54f));
    list->AddCircleFilled(centre, 5.5f, toImColour(marker.colour));
    if (marker.local) {
      list->AddCircle(centre, 5.5f, toImColour(0xFFFFFFFFu), 0, 2.0f);
    } else {
      list->AddCircle(centre, 5.5f, toImColour(0xFFFFFFFFu, 0.7f), 0, 1.0f);
    }
  }
}

}  // namespace qv
