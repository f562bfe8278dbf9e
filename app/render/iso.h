#pragma once
// The isometric plane everything on the game screen is drawn in ("world
// space"): a map cell is a diamond 64 units wide and 32 high, the map's first
// row runs down to the right and its first column down to the left, and a
// larger world y is nearer the viewer.

#include <algorithm>

namespace qv {

struct Vec2 {
  double x = 0.0;
  double y = 0.0;

  friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vec2 operator*(Vec2 a, double k) { return {a.x * k, a.y * k}; }
  friend constexpr Vec2 operator/(Vec2 a, double k) { return {a.x / k, a.y / k}; }
  friend constexpr bool operator==(Vec2, Vec2) = default;
};

struct SizeD {
  double width = 0.0;
  double height = 0.0;
  friend constexpr bool operator==(SizeD, SizeD) = default;
};

// Left/top inclusive, right/bottom the far edges.
struct RectD {
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;

  double width() const { return right - left; }
  double height() const { return bottom - top; }
  Vec2 centre() const { return {(left + right) / 2.0, (top + bottom) / 2.0}; }
  RectD inflated(double by) const { return {left - by, top - by, right + by, bottom + by}; }
  friend constexpr bool operator==(RectD, RectD) = default;
};

// An inclusive range of cells.
struct CellRange {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
  friend constexpr bool operator==(CellRange, CellRange) = default;
};

namespace Iso {

inline constexpr double kHalfWidth = 32.0;   // half a cell's diamond, world units
inline constexpr double kHalfHeight = 16.0;

// Cell coordinates (fractional) to world space; cell (cx, cy) is the diamond
// whose top corner is toWorld(cx, cy).
constexpr Vec2 toWorld(double x, double y) { return {(x - y) * kHalfWidth, (x + y) * kHalfHeight}; }

// World space to fractional cell coordinates; the cell under a point is the
// floor of each coordinate.
constexpr Vec2 toCell(Vec2 p) {
  const double a = p.x / kHalfWidth;
  const double b = p.y / kHalfHeight;
  return {(a + b) / 2.0, (b - a) / 2.0};
}

// The cells of an n x n map that can touch the world rectangle: the cells
// under its four corners widened by one cell on every side (a diamond can
// overlap the rectangle with only a corner), clamped to the map. A rectangle
// entirely off the map yields the nearest edge cells, never an empty range.
CellRange cellBounds(const RectD& rect, int n);

}  // namespace Iso

}  // namespace qv
