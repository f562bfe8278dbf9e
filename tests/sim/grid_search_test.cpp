#include "sim/grid_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "lcg.h"
#include "sim/errors.h"

namespace qv {
namespace {

// A square grid drawn as rows of text: '#' fails the cell test, anything else
// passes. Letters mark cells the test looks up by name.
struct Grid {
  int64_t size = 0;
  std::vector<uint8_t> open;
  std::vector<std::string> rows;

  explicit Grid(std::vector<std::string> text) : size(static_cast<int64_t>(text.size())), rows(text) {
    for (const std::string& row : text) {
      EXPECT_EQ(static_cast<int64_t>(row.size()), size) << "grid rows must be square";
      for (char ch : row) open.push_back(ch == '#' ? 0 : 1);
    }
  }
  int64_t at(char mark) const {
    for (int64_t y = 0; y < size; ++y) {
      auto x = rows[y].find(mark);
      if (x != std::string::npos) return y * size + static_cast<int64_t>(x);
    }
    ADD_FAILURE() << "no cell marked " << mark;
    return 0;
  }
  int64_t cell(int64_t x, int64_t y) const { return y * size + x; }
  CellTest pass() const {
    return [this](int64_t c) { return open[c] != 0; };
  }
};

using test::Lcg;

constexpr int64_t kInf = std::numeric_limits<int64_t>::max();

// Plain quadratic Dijkstra with the same moves: straight steps into passing
// cells, diagonal steps only when both cells beside the diagonal pass. The
// start is entered without testing it.
std::vector<int64_t> bruteCosts(int64_t size, int64_t start, const std::vector<uint8_t>& open,
                                int64_t minX, int64_t maxX, int64_t minY, int64_t maxY) {
  const int64_t n = size * size;
  std::vector<int64_t> dist(n, kInf);
  std::vector<bool> done(n, false);
  auto inside = [&](int64_t x, int64_t y) { return x >= minX && x <= maxX && y >= minY && y <= maxY; };
  auto ok = [&](int64_t x, int64_t y) { return inside(x, y) && open[y * size + x]; };
  dist[start] = 0;
  for (;;) {
    int64_t u = -1;
    for (int64_t c = 0; c < n; ++c) {
      if (!done[c] && dist[c] != kInf && (u < 0 || dist[c] < dist[u])) u = c;
    }
    if (u < 0) break;
    done[u] = true;
    const int64_t x = u % size, y = u / size;
    for (int64_t dy = -1; dy <= 1; ++dy) {
      for (int64_t dx = -1; dx <= 1; ++dx) {
        if ((dx == 0 && dy == 0) || !ok(x + dx, y + dy)) continue;
        if (dx != 0 && dy != 0 && (!ok(x + dx, y) || !ok(x, y + dy))) continue;
        const int64_t v = (y + dy) * size + x + dx;
        const int64_t d = dist[u] + (dx != 0 && dy != 0 ? 14 : 10);
        if (d < dist[v]) dist[v] = d;
      }
    }
  }
  return dist;
}

// Checks that a path is a legal walk and returns its cost.
int64_t walkCost(int64_t size, int64_t start, const std::vector<int64_t>& path,
                 const std::vector<uint8_t>& open, int64_t minX, int64_t maxX, int64_t minY,
                 int64_t maxY) {
  int64_t cost = 0;
  int64_t prev = start;
  for (int64_t c : path) {
    const int64_t px = prev % size, py = prev / size, x = c % size, y = c / size;
    const int64_t dx = x - px, dy = y - py;
    EXPECT_TRUE(dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1 && (dx != 0 || dy != 0))
        << "step from " << prev << " to " << c << " is not to a neighbour";
    EXPECT_TRUE(open[c]) << "path enters blocked cell " << c;
    EXPECT_TRUE(x >= minX && x <= maxX && y >= minY && y <= maxY) << "path leaves the rectangle at " << c;
    if (dx != 0 && dy != 0) {
      EXPECT_TRUE(open[py * size + x] && open[y * size + px]) << "diagonal step cuts a corner at " << c;
      cost += 14;
    } else {
      cost += 10;
    }
    prev = c;
  }
  return cost;
}

TEST(Octile, CountsStraightAndDiagonalSteps) {
  struct Case { int64_t ax, ay, bx, by, expected; };
  const Case cases[] = {
      {0, 0, 0, 0, 0}, {0, 0, 3, 0, 30}, {0, 0, 0, 3, 30}, {0, 0, 3, 3, 42},
      {3, 1, 0, 5, 52}, {9, 9, 2, 7, 78},
  };
  const int64_t size = 10;
  for (const Case& c : cases) {
    EXPECT_EQ(octile(size, c.ay * size + c.ax, c.by * size + c.bx), c.expected)
        << "(" << c.ax << "," << c.ay << ") to (" << c.bx << "," << c.by << ")";
  }
}

TEST(GridSearch, FindsTheEmptyPathWhenStartIsGoal) {
  Grid g({"...", ".S.", "..."});
  GridSearch search(g.size);
  auto path = search.find(g.at('S'), g.at('S'), g.pass(), 0, 2, 0, 2);
  ASSERT_TRUE(path.has_value());
  EXPECT_TRUE(path->empty());
}

TEST(GridSearch, PathsAreLegalAndAsCheapAsBruteForceOnRandomGrids) {
  const int64_t size = 12;
  Lcg rng{12345};
  GridSearch search(size);  // one search object reused by every query, as in play
  for (int64_t round = 0; round < 40; ++round) {
    std::vector<uint8_t> open(size * size);
    const int64_t density = 15 + rng.below(25);
    for (auto& c : open) c = rng.below(100) < density ? 0 : 1;
    CellTest pass = [&open](int64_t c) { return open[c] != 0; };
    // The start may itself be blocked: units standing on a new foundation.
    const int64_t start = rng.below(size * size);
    const int64_t sx = start % size, sy = start / size;
    int64_t minX = 0, maxX = size - 1, minY = 0, maxY = size - 1;
    if (round % 2 == 1) {
      minX = sx - rng.below(6);
      maxX = sx + rng.below(6);
      minY = sy - rng.below(6);
      maxY = sy + rng.below(6);
    }
    const int64_t cMinX = std::max<int64_t>(minX, 0), cMaxX = std::min(maxX, size - 1);
    const int64_t cMinY = std::max<int64_t>(minY, 0), cMaxY = std::min(maxY, size - 1);
    const auto expected = bruteCosts(size, start, open, cMinX, cMaxX, cMinY, cMaxY);

    std::vector<int64_t> everyCell(size * size);
    for (int64_t c = 0; c < size * size; ++c) everyCell[c] = c;
    const auto costs = search.costsTo(start, everyCell, pass, minX, minY, maxX, maxY);

    for (int64_t goal = 0; goal < size * size; ++goal) {
      SCOPED_TRACE("round " + std::to_string(round) + ", start " + std::to_string(start) +
                   ", goal " + std::to_string(goal));
      EXPECT_EQ(costs[goal], expected[goal] == kInf ? -1 : expected[goal]);
      auto path = search.find(start, goal, pass, minX, maxX, minY, maxY);
      if (expected[goal] == kInf) {
        EXPECT_FALSE(path.has_value());
        continue;
      }
      ASSERT_TRUE(path.has_value());
      if (goal == start) {
        EXPECT_TRUE(path->empty());
        continue;
      }
      ASSERT_FALSE(path->empty());
      EXPECT_EQ(path->back(), goal);
      EXPECT_EQ(walkCost(size, start, *path, open, cMinX, cMaxX, cMinY, cMaxY), expected[goal]);
    }
  }
}

TEST(GridSearch, NeverStepsDiagonallyPastABlockedCorner) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int64_t expectedLength;  // -1: no path
  };
  const Case cases[] = {
      {"both orthogonal cells blocked", {"S#.", "#G.", "..#"}, -1},
      {"one orthogonal cell blocked", {"S#.", ".G.", "..."}, 2},
      {"both orthogonal cells open", {"S..", ".G.", "..."}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid g(c.rows);
    GridSearch search(g.size);
    auto path = search.find(g.at('S'), g.at('G'), g.pass(), 0, 2, 0, 2);
    if (c.expectedLength < 0) {
      EXPECT_FALSE(path.has_value());
    } else {
      ASSERT_TRUE(path.has_value());
      EXPECT_EQ(static_cast<int64_t>(path->size()), c.expectedLength);
    }
  }
}

TEST(GridSearch, StartCellThatFailsTheTestStillFindsAWayOut) {
  Grid g({"#####", "#.#G#", "#.#.#", "#...#", "#####"});
  std::vector<uint8_t> open = g.open;
  const int64_t start = g.cell(1, 1);
  open[start] = 0;  // a foundation was just placed under the unit
  GridSearch search(g.size);
  CellTest pass = [&open](int64_t c) { return open[c] != 0; };
  auto path = search.find(start, g.at('G'), pass, 0, 4, 0, 4);
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(walkCost(g.size, start, *path, open, 0, 4, 0, 4), 60);
  EXPECT_EQ(search.costsTo(start, {start, g.at('G')}, pass, 0, 0, 4, 4),
            (std::vector<int64_t>{0, 60}));
}

// Among routes of equal cost the open list's order (key, then lower cell
// index) decides; every client must pick the same one.
TEST(GridSearch, EqualCostRoutesAreBrokenTowardsLowerCellIndices) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::vector<std::pair<int64_t, int64_t>> expected;
  };
  const Case cases[] = {
      {"around a pillar: along the top row first",
       {"S..", ".#.", "..G"},
       {{1, 0}, {2, 0}, {2, 1}, {2, 2}}},
      {"knight's move east: the straight step first", {"S..", "..G", "..."}, {{1, 0}, {2, 1}}},
      {"knight's move south: the straight step first", {"S..", "...", ".G."}, {{0, 1}, {1, 2}}},
      // The east neighbour is pushed before the west one, yet the west side
      // wins: its cells have the lower indices.
      {"around a wall: the west side",
       {".......", "...S...", ".#####.", "...G...", ".......", ".......", "......."},
       {{2, 1}, {1, 1}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid g(c.rows);
    GridSearch search(g.size);
    auto path = search.find(g.at('S'), g.at('G'), g.pass(), 0, g.size - 1, 0, g.size - 1);
    ASSERT_TRUE(path.has_value());
    std::vector<int64_t> expected;
    for (auto [x, y] : c.expected) expected.push_back(g.cell(x, y));
    EXPECT_EQ(*path, expected);
  }
}

TEST(GridSearch, GivesUpAfterMaxExpandedCellsButStillAcceptsAGoalPoppedAtTheLimit) {
  Grid g({"S.G..", ".....", ".....", ".....", "....."});
  GridSearch search(g.size);
  const int64_t start = g.at('S'), near = g.cell(1, 0), far = g.at('G');
  // The goal test comes before the count: reaching a neighbour needs one
  // expansion (the start), reaching a cell two steps away needs two.
  EXPECT_FALSE(search.find(start, near, g.pass(), 0, 4, 0, 4, 0).has_value());
  EXPECT_TRUE(search.find(start, near, g.pass(), 0, 4, 0, 4, 1).has_value());
  EXPECT_FALSE(search.find(start, far, g.pass(), 0, 4, 0, 4, 1).has_value());
  EXPECT_TRUE(search.find(start, far, g.pass(), 0, 4, 0, 4, 2).has_value());
}

TEST(GridSearch, StaysInsideItsRectangle) {
  Grid g({"......", "S#..G.", ".#....", ".#....", ".#....", "......"});
  GridSearch search(g.size);
  // Without rows 0 and 5 there is no way round the wall.
  EXPECT_FALSE(search.find(g.at('S'), g.at('G'), g.pass(), 0, 5, 1, 4).has_value());
  auto path = search.find(g.at('S'), g.at('G'), g.pass(), 0, 5, 1, 5);
  ASSERT_TRUE(path.has_value());
  for (int64_t c : *path) EXPECT_GE(c / g.size, 1);
  // A rectangle reaching past the map is clamped to it.
  EXPECT_TRUE(search.find(g.at('S'), g.at('G'), g.pass(), -10, 50, -10, 50).has_value());
  // A goal outside the rectangle is never reached.
  EXPECT_FALSE(search.find(g.at('S'), g.at('G'), g.pass(), 0, 2, 0, 5).has_value());
}

TEST(GridSearch, CostsToMarksUnreachableAndOutsideTargetsWithMinusOne) {
  Grid g({"S..#.", "...#U", "####.", "..O..", "....."});
  GridSearch search(g.size);
  const int64_t start = g.at('S');
  const std::vector<int64_t> targets = {
      g.cell(2, 1),  // reachable: 14 + 10
      g.at('U'),     // walled off
      g.cell(3, 0),  // blocked itself
      g.at('O'),     // outside the rectangle below
      start,         // the start costs nothing
      g.cell(1, 1),  // one diagonal
  };
  EXPECT_EQ(search.costsTo(start, targets, g.pass(), 0, 0, 4, 1),
            (std::vector<int64_t>{24, -1, -1, -1, 0, 14}));
}

TEST(GridSearch, RejectsCellsOutsideTheMap) {
  Grid g({"..", ".."});
  GridSearch search(g.size);
  EXPECT_THROW(search.find(-1, 0, g.pass(), 0, 1, 0, 1), ArgumentError);
  EXPECT_THROW(search.find(0, 4, g.pass(), 0, 1, 0, 1), ArgumentError);
  EXPECT_THROW(search.costsTo(9, {0}, g.pass(), 0, 0, 1, 1), ArgumentError);
  EXPECT_THROW(GridSearch(0), ArgumentError);
}

}  // namespace
}  // namespace qv
