#include "app/render/iso.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(Iso, CellCornersAreTheDiamondsCorners) {
  EXPECT_EQ(Iso::toWorld(0, 0), (Vec2{0, 0}));
  EXPECT_EQ(Iso::toWorld(1, 0), (Vec2{32, 16}));   // right corner of cell (0, 0)
  EXPECT_EQ(Iso::toWorld(1, 1), (Vec2{0, 32}));    // bottom corner
  EXPECT_EQ(Iso::toWorld(0, 1), (Vec2{-32, 16}));  // left corner
}

TEST(Iso, ToCellUndoesToWorld) {
  for (const Vec2 cell : {Vec2{0.5, 0.5}, Vec2{947.25, 847.75}, Vec2{-3.5, 12.0}, Vec2{2047.99, 0.01}}) {
    const Vec2 back = Iso::toCell(Iso::toWorld(cell.x, cell.y));
    EXPECT_NEAR(back.x, cell.x, 1e-9);
    EXPECT_NEAR(back.y, cell.y, 1e-9);
  }
}

TEST(Iso, CellBoundsCoverTheCornersWithAOneCellMargin) {
  // The rectangle around cell (10, 20)'s diamond.
  const Vec2 top = Iso::toWorld(10, 20);
  const RectD diamond{top.x - 32, top.y, top.x + 32, top.y + 32};
  // Its corners are at cells (9.5..11.5, 19.5..21.5) once turned back.
  EXPECT_EQ(Iso::cellBounds(diamond, 100), (CellRange{8, 18, 12, 22}));
}

TEST(Iso, CellBoundsAreClampedToTheMap) {
  const int n = 64;
  // Covers the whole map and more.
  EXPECT_EQ(Iso::cellBounds({-10000, -10000, 10000, 10000}, n), (CellRange{0, 0, n - 1, n - 1}));
  // Entirely off the map, beyond the top corner: the nearest edge cells, not
  // an empty range.
  EXPECT_EQ(Iso::cellBounds({-100, -5000, 100, -4000}, n), (CellRange{0, 0, 0, 0}));
  // Far beyond the bottom corner: the last cell.
  EXPECT_EQ(Iso::cellBounds({-100, 1e9, 100, 2e9}, n), (CellRange{n - 1, n - 1, n - 1, n - 1}));
}

}  // namespace
}  // namespace qv
