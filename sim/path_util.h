// Grid geometry shared by the path finders and movement: the straight-line
// test between two cell centres and the smoothing that drops waypoints a
// straight walk can skip.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "sim/grid_search.h"

namespace qv {

// How far ahead along a path smoothing looks for a cell it can walk to straight.
constexpr int64_t kSmoothLookAhead = 24;

// True if a straight walk from the centre of cell `a` to the centre of cell
// `b` crosses only cells that pass. The start cell is not tested; where the
// line passes exactly through a cell corner, both cells beside the corner must
// pass, so a walk never squeezes between two diagonal obstacles.
bool clearBetween(int64_t size, int64_t a, int64_t b, const CellTest& pass);

// The path with every waypoint dropped that a straight walk from the previous
// kept waypoint (the start at first) can skip, looking at most 24 cells ahead.
// The last cell is always kept; paths of fewer than two cells come back as is.
std::vector<int64_t> smoothPath(int64_t start, const std::vector<int64_t>& path,
                                const std::function<bool(int64_t, int64_t)>& clear);
// The same, written into `out` (cleared first) so that a warm caller allocates nothing.
void smoothPathInto(int64_t start, const std::vector<int64_t>& path,
                    const std::function<bool(int64_t, int64_t)>& clear, std::vector<int64_t>& out);

}  // namespace qv
