#pragma once
// The fog of war over the view: a grid of vertices at cell corners, each as
// dark as the four cells around it are hidden (unexplored 255, explored 120,
// in sight 0, off the map 255, averaged), colours blended across each
// square. Squares whose four corners are clear are left out. Far out the
// grid coarsens to every 2nd, 4th, 8th or 16th corner, which bounds the
// vertices of a wide view.

#include "app/render/iso.h"
#include "app/render/shape_batch.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace qv {

class PlayerView;

inline constexpr std::uint32_t kFogColour = 0x05080Cu;

struct FogMesh {
  std::vector<ShapeVertex> vertices;
  // Three corner indices a triangle; empty when the mesh has too many
  // vertices for 16-bit indices and `vertices` lists every triangle's
  // corners instead.
  std::vector<std::uint16_t> indices;
  std::size_t triangles = 0;
};

// 255 off the map, 0 in sight now, 120 explored, 255 unexplored.
int fogCellAlpha(const PlayerView& view, int64_t n, int64_t x, int64_t y);

// The corner step for a zoom: 1, doubled while below 16 and step * zoom < 0.25.
int fogStep(double zoom);

// The mesh over `visibleWorld` grown by 64, or none when nothing there is
// fogged.
std::optional<FogMesh> buildFogMesh(const PlayerView& view, int64_t n, const RectD& visibleWorld, double zoom);

}  // namespace qv
