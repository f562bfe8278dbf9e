/*
 * Checks clearBetween, which tells whether the straight line between two cell centres meets no
 * blocked cell, and smoothPath, which drops the cells of a path that a clear line can jump over.
 * The line cases draw small maps as text and pass clearBetween a cell test taken from Grid. The
 * smoothing cases need no map: a lambda answers for each pair of cells, so the expected list
 * follows from that rule and the order of the search.
 */
#include "sim/path_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qv {
namespace {

struct Grid {
  // Declared before rows on purpose: members are initialised in declaration order, so size is read
  // from text before text is moved away.
  int64_t size;
  std::vector<std::string> rows;
  explicit Grid(std::vector<std::string> text) : size(static_cast<int64_t>(text.size())), rows(std::move(text)) {}
  int64_t cell(int64_t x, int64_t y) const { return y * size + x; }
  // The returned test captures this, so the Grid must outlive it. With size 4, cell 6 is row 1,
  // column 2.
  CellTest pass() const {
    return [this](int64_t c) { return rows[c / size][c % size] != '#'; };
  }
};

TEST(ClearBetween, FollowsTheCellsUnderTheLineBetweenCentres) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int64_t ax, ay, bx, by;
    bool expected;
  };
  // The steep case meets a corner too: from (1,3) the line crosses (1,2) and reaches the point
  // shared with (0,2), (1,1) and (0,1), so the obstacle at (0,2) blocks it.
  const Case cases[] = {
      {"open row", {"....", "....", "....", "...."}, 0, 0, 3, 0, true},
      {"obstacle on the row", {"..#.", "....", "....", "...."}, 0, 0, 3, 0, false},
      {"obstacle on the goal", {"...#", "....", "....", "...."}, 0, 0, 3, 0, false},
      {"the start is not tested", {"#...", "....", "....", "...."}, 0, 0, 3, 0, true},
      // From (0,0) to (2,1) the line enters (1,0), then (1,1): (2,0) is never touched.
      {"shallow line passes beside an obstacle", {"..#.", "....", "....", "...."}, 0, 0, 2, 1, true},
      {"shallow line through an obstacle", {"....", ".#..", "....", "...."}, 0, 0, 2, 1, false},
      {"steep line, backwards", {"....", "....", "#...", "...."}, 1, 3, 0, 0, false},
      // Exact corners: both cells beside the corner must pass.
      {"diagonal, corners open", {"....", "....", "....", "...."}, 0, 0, 3, 3, true},
      {"diagonal, one corner cell blocked", {".#..", "....", "....", "...."}, 0, 0, 3, 3, false},
      {"diagonal, the other corner cell blocked", {"....", "....", ".#..", "...."}, 0, 0, 3, 3, false},
      {"anti-diagonal, corner cell blocked", {"....", "....", "..#.", "...."}, 3, 0, 0, 3, false},
      // (0,0) to (3,1) crosses the corner between (1,0), (2,0), (1,1) and (2,1).
      {"line through one corner, cell above it blocked", {"..#.", "....", "....", "...."}, 0, 0, 3, 1, false},
      {"line through one corner, cell below it blocked", {"....", ".#..", "....", "...."}, 0, 0, 3, 1, false},
      {"line through one corner, cells beside it open", {"...#", "#...", "....", "...."}, 0, 0, 3, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid g(c.rows);
    EXPECT_EQ(clearBetween(g.size, g.cell(c.ax, c.ay), g.cell(c.bx, c.by), g.pass()), c.expected);
  }
}

TEST(ClearBetween, IsTrueFromACellToItself) {
  Grid g({"#."});
  // Cell 0 is an obstacle, but the start is not tested and the line enters no other cell.
  EXPECT_TRUE(clearBetween(2, 0, 0, g.pass()));
}

TEST(SmoothPath, ReturnsShortPathsAsTheyAre) {
  auto never = [](int64_t, int64_t) { return false; };
  EXPECT_TRUE(smoothPath(0, {}, never).empty());
  EXPECT_EQ(smoothPath(0, {7}, never), (std::vector<int64_t>{7}));
}

TEST(SmoothPath, LooksAtMostTwentyFourCellsAhead) {
  std::vector<int64_t> path;
  for (int64_t i = 1; i <= 30; ++i) path.push_back(i);  // a straight row from cell 0
  std::vector<std::pair<int64_t, int64_t>> asked;
  auto always = [&](int64_t a, int64_t b) {
    asked.push_back({a, b});
    return true;
  };
  EXPECT_EQ(smoothPath(0, path, always), (std::vector<int64_t>{25, 30}));
  // The farthest candidate is asked first and a yes ends the search, hence two questions in all.
  // From 0 the next cell is 1, and 24 further on is 25; from 25 the path's end cuts the range at
  // 30.
  EXPECT_EQ(asked, (std::vector<std::pair<int64_t, int64_t>>{{0, 25}, {25, 30}}));
}

TEST(SmoothPath, KeepsTheCornerOfAnLShapedPath) {
  // Cells on a 10-wide grid; only lines along one row or column are clear.
  const int64_t size = 10;
  auto straight = [&](int64_t a, int64_t b) { return a % size == b % size || a / size == b / size; };
  const std::vector<int64_t> path = {1, 2, 3, 13, 23, 33};
  // From 0, the cells 33, 23 and 13 share neither row nor column, so 3 is the farthest clear one;
  // from 3, cell 33 is in the same column.
  EXPECT_EQ(smoothPath(0, path, straight), (std::vector<int64_t>{3, 33}));
}

TEST(SmoothPath, KeepsEveryCellWhenNothingIsClear) {
  auto never = [](int64_t, int64_t) { return false; };
  const std::vector<int64_t> path = {1, 2, 3, 4};
  // With no clear line the next cell of the path is kept unasked for, so the result still leads to
  // the goal.
  EXPECT_EQ(smoothPath(0, path, never), path);
}

TEST(SmoothPath, LooksFromTheLastKeptCell) {
  // Clear only between neighbours two apart: from the start, cell 2 is
  // reachable, then from 2 cell 4, and so on.
  auto twoApart = [](int64_t a, int64_t b) { return b - a == 2; };
  const std::vector<int64_t> path = {1, 2, 3, 4, 5, 6, 7};
  // From 6 the one cell left is 7, which is not clear but is kept as the path's next cell.
  EXPECT_EQ(smoothPath(0, path, twoApart), (std::vector<int64_t>{2, 4, 6, 7}));
}

}  // namespace
}  // namespace qv
