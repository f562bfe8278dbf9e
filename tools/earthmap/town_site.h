// The town-site rule of match setup, on bare terrain: where a civilisation
// starting at a cell would put its 4 x 4 town centre.
#pragma once

#include <cstdint>
#include <vector>

namespace qv::earthmap {

constexpr int64_t kTownSide = 4;
constexpr int64_t kSiteRings = 24;

inline bool walkableTerrain(uint8_t t) { return t >= 3 && t <= 9; }

// Ring search r = 0..24 around the start cell, rows top to bottom and cells
// left to right within a ring; for ring cell (sx+dx, sy+dy) the footprint's
// top-left is 2 up and left of it, and it is taken when the footprint plus a
// 2-cell margin (8 x 8) lies inside the map on walkable land. Returns the
// footprint's top-left cell, or -1.
inline int64_t findTownSite(const std::vector<uint8_t>& terrain, int64_t size, int64_t startCell) {
  if (startCell < 0 || startCell >= size * size) return -1;
  const int64_t sx = startCell % size, sy = startCell / size;
  const int64_t side = kTownSide + 4;
  auto clear = [&](int64_t x, int64_t y) {
    if (x < 0 || y < 0 || x + side > size || y + side > size) return false;
    for (int64_t yy = y; yy < y + side; ++yy) {
      for (int64_t xx = x; xx < x + side; ++xx) {
        if (!walkableTerrain(terrain[std::size_t(yy * size + xx)])) return false;
      }
    }
    return true;
  };
  for (int64_t r = 0; r <= kSiteRings; ++r) {
    for (int64_t dy = -r; dy <= r; ++dy) {
      for (int64_t dx = -r; dx <= r; ++dx) {
        if (dx != -r && dx != r && dy != -r && dy != r) continue;
        const int64_t cx = sx + dx - kTownSide / 2, cy = sy + dy - kTownSide / 2;
        if (clear(cx - 2, cy - 2)) return cy * size + cx;
      }
    }
  }
  return -1;
}

}  // namespace qv::earthmap
