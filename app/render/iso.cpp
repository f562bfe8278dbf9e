#include "app/render/iso.h"

#include <cmath>

namespace qv::Iso {

CellRange cellBounds(const RectD& rect, int n) {
  const Vec2 corners[] = {toCell({rect.left, rect.top}), toCell({rect.right, rect.top}),
                          toCell({rect.left, rect.bottom}), toCell({rect.right, rect.bottom})};
  double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Vec2& c : corners) {
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }
  // Clamp in floating point first: a rectangle far off the map would not fit
  // an int.
  const double hi = std::max(0, n - 1);
  const auto edge = [hi](double v) { return static_cast<int>(std::clamp(std::floor(v), 0.0, hi)); };
  return {edge(minX - 1.0), edge(minY - 1.0), edge(maxX + 1.0), edge(maxY + 1.0)};
}

}  // namespace qv::Iso
