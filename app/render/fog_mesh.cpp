/*
 * Builds the triangles that darken unseen land over the visible part of the map. Fog is sampled at
 * grid corners and stored as vertex alpha, so edges blend between cells. Zooming out widens the
 * grid step, and squares with no fog are left out.
 */
#include "app/render/fog_mesh.h"

#include "sim/player_view.h"

namespace qv {

namespace {
constexpr int kMaxStep = 16;
constexpr double kMargin = 64;
}  // namespace

int fogCellAlpha(const PlayerView& view, int64_t n, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= n || y >= n) return 255;
  const int64_t cell = y * n + x;
  if (view.visible(cell)) return 0;
  return view.explored(cell) ? 120 : 255;
}

// Doubles the step until it spans at least 0.25 at this zoom or reaches kMaxStep: zoom 0.1 gives
// 1, 2, then 4, as 4 * 0.1 = 0.4.
int fogStep(double zoom) {
  int k = 1;
  while (k < kMaxStep && k * zoom < 0.25) k *= 2;
  return k;
}

std::optional<FogMesh> buildFogMesh(const PlayerView& view, int64_t n, const RectD& visibleWorld, double zoom) {
  const CellRange r = Iso::cellBounds(visibleWorld.inflated(kMargin), static_cast<int>(n));
  const int64_t k = fogStep(zoom);
  const int64_t ox = r.x0 / k, oy = r.y0 / k;
  // Counts corners, one more than squares: cells 5 to 9 at step 4 give 2 - 1 + 2 = 3, at 4, 8 and
  // 12.
  const int64_t gx = r.x1 / k - ox + 2;
  const int64_t gy = r.y1 / k - oy + 2;
  if (gx < 2 || gy < 2) return std::nullopt;

  FogMesh mesh;
  mesh.vertices.reserve(static_cast<std::size_t>(gx * gy));
  std::vector<std::uint8_t> alpha(static_cast<std::size_t>(gx * gy));
  for (int64_t i = 0; i < gy; ++i) {
    const int64_t l = k * (oy + i);
    for (int64_t j = 0; j < gx; ++j) {
      const int64_t m = k * (ox + j);
      // Averages the four cells that meet at this corner: 0, 0, 120 and 255 give 93. Cells off the
      // map count as 255.
      const int a = (fogCellAlpha(view, n, m - 1, l - 1) + fogCellAlpha(view, n, m, l - 1) +
                     fogCellAlpha(view, n, m - 1, l) + fogCellAlpha(view, n, m, l)) /
                    4;
      alpha[static_cast<std::size_t>(i * gx + j)] = static_cast<std::uint8_t>(a);
      const Vec2 p = Iso::toWorld(static_cast<double>(m), static_cast<double>(l));
      mesh.vertices.push_back({static_cast<float>(p.x), static_cast<float>(p.y), 0, 0, 0,
                               premultiplied((static_cast<std::uint32_t>(a) << 24) | kFogColour)});
    }
  }
  std::vector<std::uint32_t> corners;
  for (int64_t i = 0; i + 1 < gy; ++i) {
    for (int64_t j = 0; j + 1 < gx; ++j) {
      const std::uint32_t a = static_cast<std::uint32_t>(i * gx + j), b = a + 1;
      const std::uint32_t c = a + static_cast<std::uint32_t>(gx), d = c + 1;
      if (!(alpha[a] | alpha[b] | alpha[c] | alpha[d])) continue;
      corners.insert(corners.end(), {a, b, d, a, d, c});
    }
  }
  if (corners.empty()) return std::nullopt;
  mesh.triangles = corners.size() / 3;
  // Below this count every index fits in 16 bits. Larger meshes repeat their vertices in triangle
  // order and leave indices empty.
  if (mesh.vertices.size() < 65536) {
    mesh.indices.assign(corners.begin(), corners.end());
  } else {
    std::vector<ShapeVertex> expanded;
    expanded.reserve(corners.size());
    for (const std::uint32_t c : corners) expanded.push_back(mesh.vertices[c]);
    mesh.vertices = std::move(expanded);
  }
  return mesh;
}

}  // namespace qv
