// One ring of a ring search: the cells with max(|dx|, |dy|) = r, row by row
// (dy from -r to r), each row left to right. Searches that keep the first
// acceptable cell depend on this order.
#pragma once

#include <cstdint>

namespace qv {

// Calls visit(dx, dy) for every offset of ring r, cells off the map
// included; stops early when visit returns true, and says whether it did.
template <typename Visit>
bool forRingOffsets(int64_t r, Visit&& visit) {
  for (int64_t dy = -r; dy <= r; ++dy) {
    const bool fullRow = dy == -r || dy == r;
    for (int64_t dx = -r; dx <= r; dx += (fullRow || dx == r) ? 1 : 2 * r)
      if (visit(dx, dy)) return true;
  }
  return false;
}

}  // namespace qv
