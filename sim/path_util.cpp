/*
 * Tests straight lines over the grid and uses such a test to thin a path to fewer waypoints. Cells
 * are row-major indices and the line walk stays in integers. The smoothing gets its line test as a
 * callback, so it knows neither the grid's size nor what blocks a walker.
 */
#include "sim/path_util.h"

#include <algorithm>

namespace qv {

bool clearBetween(int64_t size, int64_t a, int64_t b, const CellTest& pass) {
  int64_t x = a % size, y = a / size;
  const int64_t bx = b % size, by = b / size;
  const int64_t dx = bx - x, dy = by - y;
  const int64_t sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  // ex and ey count half-cells (odd numbers) to the next vertical and
  // horizontal cell boundary; comparing |dy|*ex with |dx|*ey tells which
  // boundary the line meets first without any division.
  int64_t ex = 1, ey = 1;
  while (x != bx || y != by) {
    // From (0,0) to (2,1), adx is 2 and ady 1: 1 < 2 steps to (1,0), 3 >= 2 to (1,1), 3 < 6 to
    // (2,1). A tie is a corner and moves both axes.
    if (dx == 0 || (dy != 0 && ady * ex >= adx * ey)) {
      if (dy == 0 || (dx != 0 && adx * ey >= ady * ex)) {
        if (!pass(y * size + x + sx) || !pass((y + sy) * size + x)) return false;
        x += sx;
        ex += 2;
      }
      y += sy;
      ey += 2;
    } else {
      x += sx;
      ex += 2;
    }
    if (!pass(y * size + x)) return false;
  }
  return true;
}

std::vector<int64_t> smoothPath(int64_t start, const std::vector<int64_t>& path,
                                const std::function<bool(int64_t, int64_t)>& clear) {
  std::vector<int64_t> out;
  smoothPathInto(start, path, clear, out);
  return out;
}

void smoothPathInto(int64_t start, const std::vector<int64_t>& path,
                    const std::function<bool(int64_t, int64_t)>& clear, std::vector<int64_t>& out) {
  out.clear();
  if (path.size() < 2) {
    out.insert(out.end(), path.begin(), path.end());
    return;
  }
  const int64_t last = static_cast<int64_t>(path.size()) - 1;
  int64_t anchor = start;
  for (int64_t i = 0; i <= last; ++i) {
    // Farthest first, so the first hit skips the most. Without a hit path[i] is kept untested.
    for (int64_t j = std::min(i + kSmoothLookAhead, last); j > i; --j) {
      if (clear(anchor, path[j])) {
        i = j;
        break;
      }
    }
    out.push_back(path[i]);
    anchor = path[i];
  }
}

}  // namespace qv
