// The ring search that every "nearest free cell" rule shares: ring r holds
// the cells with max(|dx|, |dy|) = r, visited row by row (dy from -r to r),
// each row left to right. The first accepted cell wins, so the order is part
// of the rules.
#pragma once

#include <cstdint>

namespace qv {

// Calls visit(x, y) for rings 0..maxRing around (cx, cy), including cells
// off the map (the visitor checks); stops when visit returns true and
// returns whether it stopped.
template <typename Visit>
bool forRing(int64_t cx, int64_t cy, int64_t maxRing, Visit&& visit) {
  for (int64_t r = 0; r <= maxRing; ++r) {
    for (int64_t dy = -r; dy <= r; ++dy) {
      const bool fullRow = dy == -r || dy == r;
      for (int64_t dx = -r; dx <= r; dx += (fullRow || dx == r) ? 1 : 2 * r) {
        if (visit(cx + dx, cy + dy)) return true;
      }
    }
  }
  return false;
}

}  // namespace qv
