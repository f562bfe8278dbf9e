// Where a civilisation starting at a cell founds its town: the first place,
// in ring order around the start, where the town centre's footprint and a
// two-cell margin round it (so units can walk out) lie on free land inside
// the map. Match setup asks it of the live world; the Earth map tool asks it
// of bare terrain to make sure every capital has room.
#pragma once

#include <cstdint>
#include <vector>

#include "map/int_math.h"
#include "map/rings.h"
#include "map/world_map.h"

namespace qv {

constexpr int64_t kTownSiteRings = 24;
constexpr int64_t kTownSiteMargin = 2;

// The footprint (side x side) is centred on the ring cell; returns its
// top-left cell, or -1. `free(cell)` is asked only of cells inside the map.
template <class Free>
int64_t findTownSite(int64_t size, int64_t startCell, int64_t side, Free&& free) {
  const int64_t half = side / 2;
  const int64_t outer = side + 2 * kTownSiteMargin;
  const auto clear = [&](int64_t x, int64_t y) {
    if (x < 0 || y < 0 || x + outer > size || y + outer > size) return false;
    for (int64_t cy = y; cy < y + outer; ++cy)
      for (int64_t cx = x; cx < x + outer; ++cx)
        if (!free(cy * size + cx)) return false;
    return true;
  };
  int64_t site = -1;
  forRing(mod(startCell, size), startCell / size, kTownSiteRings, [&](int64_t x, int64_t y) {
    const int64_t cx = x - half, cy = y - half;
    if (!clear(cx - kTownSiteMargin, cy - kTownSiteMargin)) return false;
    site = cy * size + cx;
    return true;
  });
  return site;
}

// The same search on bare terrain (no features, no buildings), as a map is
// before a match starts on it; -1 also for a start cell off the map.
inline int64_t findTownSite(const std::vector<uint8_t>& terrain, int64_t size, int64_t startCell) {
  if (startCell < 0 || startCell >= size * size) return -1;
  return findTownSite(size, startCell, 4,
                      [&](int64_t c) { return walkableTerrain(terrain[static_cast<std::size_t>(c)]); });
}

}  // namespace qv
