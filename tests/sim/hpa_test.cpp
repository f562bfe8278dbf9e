#include "sim/hpa.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "sim/errors.h"
#include "sim/grid_search.h"
#include "allocations.h"
#include "lcg.h"

// Counts heap allocations while `gCountAllocations` is set, to show that warm
// searches (and other warm passes) reuse their storage.
namespace qv::test {
bool gCountAllocations = false;
int64_t gAllocations = 0;
}  // namespace qv::test

using qv::test::gAllocations;
using qv::test::gCountAllocations;

void* operator new(std::size_t n) {
  if (gCountAllocations) ++gAllocations;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
// The replacement new above takes its memory from malloc, so free is right;
// the compiler cannot see that pairing.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace qv {
namespace {

// A map of `size` x `size` cells: `open` is the path test, `land` the terrain
// test that sorts cells into landmasses. Everything starts open land.
struct TestMap {
  int64_t size;
  std::vector<uint8_t> open;
  std::vector<uint8_t> land;
  int64_t passCalls = 0;

  explicit TestMap(int64_t s) : size(s), open(s * s, 1), land(s * s, 1) {}
  int64_t cell(int64_t x, int64_t y) const { return y * size + x; }
  void block(int64_t x, int64_t y) { open[cell(x, y)] = 0; }
  void water(int64_t x, int64_t y) { open[cell(x, y)] = land[cell(x, y)] = 0; }
  CellTest pass() {
    return [this](int64_t c) {
      ++passCalls;
      return open[c] != 0;
    };
  }
  CellTest terrain() {
    return [this](int64_t c) { return land[c] != 0; };
  }
};

// Checks that the path is a legal 8-connected walk over passing cells from
// start to goal, and returns its cost.
int64_t checkWalk(const TestMap& m, int64_t start, int64_t goal, const std::vector<int64_t>& path) {
  int64_t cost = 0;
  int64_t prev = start;
  for (int64_t c : path) {
    const int64_t px = prev % m.size, py = prev / m.size, x = c % m.size, y = c / m.size;
    const int64_t dx = x - px, dy = y - py;
    EXPECT_TRUE(std::abs(dx) <= 1 && std::abs(dy) <= 1 && (dx != 0 || dy != 0))
        << "jump from (" << px << "," << py << ") to (" << x << "," << y << ")";
    EXPECT_TRUE(m.open[c]) << "walks through blocked cell (" << x << "," << y << ")";
    if (dx != 0 && dy != 0) {
      EXPECT_TRUE(m.open[m.cell(x, py)] && m.open[m.cell(px, y)]) << "cuts a corner at (" << x << "," << y << ")";
      cost += 14;
    } else {
      cost += 10;
    }
    prev = c;
  }
  EXPECT_EQ(prev, goal) << "path does not end at the goal";
  return cost;
}

// Where the path crosses from column `x` to column `x + 1` (or row to row
// when `vertical`): the row (column) of that crossing, -1 if none.
int64_t crossing(const TestMap& m, int64_t start, const std::vector<int64_t>& path, int64_t at,
                 bool vertical) {
  int64_t prev = start;
  for (int64_t c : path) {
    const int64_t a = vertical ? prev / m.size : prev % m.size;
    const int64_t b = vertical ? c / m.size : c % m.size;
    if (a == at && b == at + 1) return vertical ? c % m.size : c / m.size;
    prev = c;
  }
  return -1;
}

using test::Lcg;

TEST(Hpa, SameCellGivesTheEmptyPath) {
  TestMap m(32);
  Hpa hpa(m.size, m.pass(), m.terrain());
  auto path = hpa.find(m.cell(3, 3), m.cell(3, 3));
  ASSERT_TRUE(path.has_value());
  EXPECT_TRUE(path->empty());
}

TEST(Hpa, RefusesGoalsOnAnotherLandmassWithoutSearching) {
  TestMap m(64);
  for (int64_t y = 0; y < m.size; ++y) m.water(30, y);
  m.block(50, 9);
  Hpa hpa(m.size, m.pass(), m.terrain());

  struct Case { const char* name; int64_t start, goal; };
  const Case cases[] = {
      {"goal across the water", m.cell(5, 5), m.cell(50, 5)},
      {"goal across the water, nearby", m.cell(27, 5), m.cell(33, 5)},
      {"goal in the water", m.cell(5, 5), m.cell(30, 8)},
      {"goal that fails the cell test", m.cell(35, 5), m.cell(50, 9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.passCalls = 0;
    EXPECT_FALSE(hpa.find(c.start, c.goal).has_value());
    // At most the goal's own test: no search ran.
    EXPECT_LE(m.passCalls, 1);
  }
}

TEST(Hpa, StartWithoutALandmassIsNotRefused) {
  TestMap m(64);
  for (int64_t y = 0; y < m.size; ++y) m.water(30, y);
  Hpa hpa(m.size, m.pass(), m.terrain());
  const int64_t start = m.cell(30, 5), goal = m.cell(34, 5);
  auto path = hpa.find(start, goal);
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(checkWalk(m, start, goal, *path), 40);
}

TEST(Hpa, StartOnAFoundationFindsAWayOutNearAndFar) {
  TestMap m(64);
  for (int64_t y = 8; y <= 10; ++y) {
    for (int64_t x = 8; x <= 10; ++x) m.block(x, y);  // a foundation just placed
  }
  const int64_t start = m.cell(8, 9);  // a unit standing on its west side
  Hpa hpa(m.size, m.pass(), m.terrain());
  for (int64_t goal : {m.cell(16, 9), m.cell(60, 58)}) {
    SCOPED_TRACE(goal);
    auto path = hpa.find(start, goal);
    ASSERT_TRUE(path.has_value());
    checkWalk(m, start, goal, *path);
  }
}

// Entrances on a cluster edge: a run of fewer than six usable cells gets one
// in its middle, a longer one gets one at each end. Long routes cross edges
// only at entrances, so the crossing row shows where they are.
TEST(Hpa, EntrancesSitInTheMiddleOfShortRunsAndAtTheEndsOfLongOnes) {
  struct Case {
    const char* name;
    int64_t gapFirst, gapLast;  // rows of the opening in the wall
    int64_t routeRow;           // start and goal row
    int64_t expectedRow;        // where the route crosses the edge
  };
  const Case cases[] = {
      {"a run of 5 from its top row", 3, 7, 3, 5},
      {"a run of 5 from below", 3, 7, 40, 5},
      {"a run of 6 from its top row", 3, 8, 3, 3},
      {"a run of 6 from below", 3, 8, 40, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestMap m(64);
    // The wall stands on the last column of the first cluster column.
    for (int64_t y = 0; y < m.size; ++y) {
      if (y < c.gapFirst || y > c.gapLast) m.block(15, y);
    }
    Hpa hpa(m.size, m.pass(), m.terrain());
    const int64_t start = m.cell(2, c.routeRow), goal = m.cell(60, c.routeRow);
    auto path = hpa.find(start, goal);
    ASSERT_TRUE(path.has_value());
    checkWalk(m, start, goal, *path);
    EXPECT_EQ(crossing(m, start, *path, 15, false), c.expectedRow);
  }
}

// A building placed on one side of a cluster edge changes the entrances that
// both clusters see, whichever of them markDirty names.
TEST(Hpa, RoutesAroundABuildingAfterItsCellsAreMarkedDirty) {
  struct Case {
    const char* name;
    bool horizontal;  // the wall runs along a row instead of a column
    int64_t side;     // 15: the building is in the first cluster, 16: in the next
  };
  const Case cases[] = {
      {"building west of the edge", false, 15},
      {"building east of the edge", false, 16},
      {"building north of the edge", true, 15},
      {"building south of the edge", true, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestMap m(64);
    // (a, b): a across the wall, b along it; transposed for a horizontal wall.
    auto at = [&](int64_t a, int64_t b) { return c.horizontal ? m.cell(b, a) : m.cell(a, b); };
    // A wall on line 15 with an opening along the whole first cluster edge.
    for (int64_t b = 16; b < m.size; ++b) m.open[at(15, b)] = 0;
    Hpa hpa(m.size, m.pass(), m.terrain());
    const int64_t start = at(2, 15), goal = at(60, 15);
    auto before = hpa.find(start, goal);  // builds the clusters' data
    ASSERT_TRUE(before.has_value());
    checkWalk(m, start, goal, *before);

    // The building closes the opening from row 5 on, on one side of the edge.
    for (int64_t b = 5; b <= 15; ++b) {
      m.open[at(c.side, b)] = 0;
      hpa.markDirty(at(c.side, b));
    }
    auto after = hpa.find(start, goal);
    ASSERT_TRUE(after.has_value());
    checkWalk(m, start, goal, *after);
    // What is left is a run of five: its entrance is its middle cell.
    EXPECT_EQ(crossing(m, start, *after, 15, c.horizontal), 2);
  }
}

TEST(Hpa, LocalOnlyGivesUpWhereTheDirectSearchFails) {
  TestMap m(64);
  for (int64_t y = 0; y < 63; ++y) m.block(20, y);  // the way round is row 63
  Hpa hpa(m.size, m.pass(), m.terrain());
  const int64_t start = m.cell(10, 5), goal = m.cell(30, 5);
  EXPECT_FALSE(hpa.find(start, goal, true).has_value());
  auto path = hpa.find(start, goal);
  ASSERT_TRUE(path.has_value());
  checkWalk(m, start, goal, *path);
  EXPECT_EQ(crossing(m, start, *path, 20, false), 63);
}

// A perfect maze has exactly one simple path between two cells and allows no
// diagonal steps, so the hierarchical route must be exactly that path.
TEST(Hpa, FollowsTheOnlyPathThroughAMazeAcrossManyClusters) {
  TestMap m(96);
  std::fill(m.open.begin(), m.open.end(), 0);
  // Rooms at odd coordinates, carved by a depth-first walk.
  Lcg rng{2024};
  const int64_t rooms = 48;
  std::vector<uint8_t> seen(rooms * rooms, 0);
  std::vector<std::pair<int64_t, int64_t>> stack = {{0, 0}};
  seen[0] = 1;
  m.open[m.cell(1, 1)] = 1;
  while (!stack.empty()) {
    auto [rx, ry] = stack.back();
    std::vector<std::pair<int64_t, int64_t>> next;
    const int64_t steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (auto& s : steps) {
      const int64_t nx = rx + s[0], ny = ry + s[1];
      if (nx >= 0 && ny >= 0 && nx < rooms && ny < rooms && !seen[ny * rooms + nx]) next.push_back({nx, ny});
    }
    if (next.empty()) {
      stack.pop_back();
      continue;
    }
    auto [nx, ny] = next[rng.below(static_cast<int64_t>(next.size()))];
    seen[ny * rooms + nx] = 1;
    m.open[m.cell(2 * rx + 1 + (nx - rx), 2 * ry + 1 + (ny - ry))] = 1;
    m.open[m.cell(2 * nx + 1, 2 * ny + 1)] = 1;
    stack.push_back({nx, ny});
  }
  Hpa hpa(m.size, m.pass(), m.terrain());
  GridSearch full(m.size);
  const CellTest pass = m.pass();

  std::vector<std::pair<int64_t, int64_t>> pairs = {{m.cell(1, 1), m.cell(95, 95)},
                                                    {m.cell(95, 1), m.cell(1, 95)}};
  for (int i = 0; i < 12; ++i) {
    pairs.push_back({m.cell(2 * rng.below(rooms) + 1, 2 * rng.below(rooms) + 1),
                     m.cell(2 * rng.below(rooms) + 1, 2 * rng.below(rooms) + 1)});
  }
  for (auto [start, goal] : pairs) {
    SCOPED_TRACE("from " + std::to_string(start) + " to " + std::to_string(goal));
    auto expected = full.find(start, goal, pass, 0, m.size - 1, 0, m.size - 1);
    ASSERT_TRUE(expected.has_value());
    auto path = hpa.find(start, goal);
    ASSERT_TRUE(path.has_value());
    checkWalk(m, start, goal, *path);
    EXPECT_EQ(*path, *expected);
  }
}

TEST(Hpa, FindsAPathExactlyWhenOneExistsOnRandomMaps) {
  // 50 is not a multiple of 16: the last cluster row and column are narrower.
  const int64_t size = 50;
  Lcg rng{77};
  for (int round = 0; round < 6; ++round) {
    TestMap m(size);
    for (int64_t c = 0; c < size * size; ++c) {
      if (rng.below(100) < 30) m.open[c] = m.land[c] = 0;
    }
    Hpa hpa(m.size, m.pass(), m.terrain());
    GridSearch full(m.size);
    const CellTest pass = m.pass();
    for (int i = 0; i < 40; ++i) {
      const int64_t start = rng.below(size * size), goal = rng.below(size * size);
      SCOPED_TRACE("round " + std::to_string(round) + " from " + std::to_string(start) + " to " +
                   std::to_string(goal));
      auto best = full.find(start, goal, pass, 0, size - 1, 0, size - 1);
      auto path = hpa.find(start, goal);
      ASSERT_EQ(path.has_value(), best.has_value());
      if (!path) continue;
      EXPECT_GE(checkWalk(m, start, goal, *path), checkWalk(m, start, goal, *best));
    }
  }
}

TEST(Hpa, AbstractSearchGivesUpBeyondItsClosedNodeLimit) {
  // Start and goal 12 cells apart on either side of a wall whose only gap is
  // 500 rows away: reaching it would close far more than 12*24 + 400 nodes.
  TestMap m(512);
  for (int64_t y = 0; y < 511; ++y) m.block(256, y);
  Hpa hpa(m.size, m.pass(), m.terrain());
  const int64_t start = m.cell(250, 5), goal = m.cell(262, 5);
  EXPECT_FALSE(hpa.find(start, goal).has_value());
  // A goal far enough for a generous limit is found along the same detour.
  const int64_t far = m.cell(262, 500);
  auto path = hpa.find(start, far);
  ASSERT_TRUE(path.has_value());
  checkWalk(m, start, far, *path);
}

TEST(Hpa, ClusterOfCountsSixteenCellSquaresInRowOrder) {
  TestMap m(40);  // three clusters a side, the last only 8 cells wide
  Hpa hpa(m.size, m.pass(), m.terrain());
  struct Case { int64_t x, y, cluster; };
  const Case cases[] = {{0, 0, 0}, {15, 15, 0}, {16, 0, 1}, {39, 0, 2}, {0, 16, 3}, {39, 39, 8}};
  for (const Case& c : cases) EXPECT_EQ(hpa.clusterOf(m.cell(c.x, c.y)), c.cluster) << c.x << "," << c.y;
}

TEST(Hpa, RejectsCellsOutsideTheMap) {
  TestMap m(20);
  Hpa hpa(m.size, m.pass(), m.terrain());
  EXPECT_THROW(hpa.find(-1, 5), ArgumentError);
  EXPECT_THROW(hpa.find(5, 400), ArgumentError);
  EXPECT_THROW(hpa.markDirty(400), ArgumentError);
}

TEST(Hpa, WarmSearchesAllocateNothing) {
  TestMap m(256);
  Lcg rng{5};
  for (int i = 0; i < 300; ++i) {
    const int64_t x = rng.below(250), y = rng.below(250);
    for (int64_t dy = 0; dy < 4; ++dy) {
      for (int64_t dx = 0; dx < 4; ++dx) m.block(x + dx, y + dy);
    }
  }
  const int64_t start = m.cell(3, 3), near = m.cell(28, 20), far = m.cell(250, 251);
  m.open[start] = m.open[near] = m.open[far] = 1;
  Hpa hpa(m.size, m.pass(), m.terrain());
  std::vector<int64_t> path;
  path.reserve(4096);
  ASSERT_TRUE(hpa.findInto(start, far, false, path));
  path.clear();
  ASSERT_TRUE(hpa.findInto(start, near, false, path));

  gAllocations = 0;
  gCountAllocations = true;
  path.clear();
  const bool farFound = hpa.findInto(start, far, false, path);
  path.clear();
  const bool nearFound = hpa.findInto(start, near, false, path);
  gCountAllocations = false;
  EXPECT_TRUE(farFound);
  EXPECT_TRUE(nearFound);
  EXPECT_EQ(gAllocations, 0);
}

// Cluster data is a function of the cells under it: building every cluster
// while a match loads must give exactly the paths that building each one at
// the first search that needs it gives, also once cells have changed.
TEST(Hpa, BuildingEveryClusterAtOnceFindsTheSamePaths) {
  // 50 is not a multiple of 16: the last cluster row and column are narrower.
  for (const int64_t size : {int64_t{50}, int64_t{96}}) {
    Lcg rng{static_cast<uint64_t>(size)};
    TestMap m(size);
    for (int64_t c = 0; c < size * size; ++c) {
      const int64_t roll = rng.below(100);
      if (roll < 4) m.open[c] = m.land[c] = 0;  // water
      else if (roll < 22) m.open[c] = 0;         // trees, buildings
    }
    Hpa lazy(m.size, m.pass(), m.terrain());
    Hpa eager(m.size, m.pass(), m.terrain());
    eager.buildAll();
    for (int round = 0; round < 4; ++round) {
      for (int i = 0; i < 40; ++i) {
        const int64_t start = rng.below(size * size), goal = rng.below(size * size);
        SCOPED_TRACE("size " + std::to_string(size) + " round " + std::to_string(round) + " from " +
                     std::to_string(start) + " to " + std::to_string(goal));
        const auto expected = lazy.find(start, goal);
        const auto path = eager.find(start, goal);
        ASSERT_EQ(path.has_value(), expected.has_value());
        if (path) {
          EXPECT_EQ(*path, *expected);
        }
      }
      // Buildings go up and come down between the rounds.
      for (int j = 0; j < 30; ++j) {
        const int64_t c = rng.below(size * size);
        if (!m.land[c]) continue;
        m.open[c] = m.open[c] ? 0 : 1;
        lazy.markDirty(c);
        eager.markDirty(c);
      }
    }
  }
}

TEST(Hpa, KeepsTheSizeOfEveryComponentAndOnRequestItsShore) {
  // '~' is outside every component; A and B are components 0 and 1.
  const std::vector<std::string> rows = {
      "AA~~",
      "A~~B",
      "~~~B",
      "~~~~",
  };
  const int64_t size = 4;
  auto inside = [&](int64_t c) { return rows[c / size][c % size] != '~'; };
  auto pass = [](int64_t) { return true; };
  const Hpa plain(size, pass, inside);
  EXPECT_EQ(plain.componentSizes(), (std::vector<int64_t>{3, 2}));
  EXPECT_TRUE(plain.shore().empty());

  const Hpa withShore(size, pass, inside, true);
  constexpr uint16_t no = kNoComponent;
  struct Expected {
    int32_t cell;
    std::array<uint16_t, 4> beside;  // left, right, up, down
  };
  const Expected expected[] = {
      {2, {0, no, no, no}},   // right of A's top row
      {3, {no, no, no, 1}},   // above B, on the map's edge
      {5, {0, no, 0, no}},    // below A and right of it
      {6, {no, 1, no, no}},   // left of B
      {8, {no, no, 0, no}},   // below A's second row
      {10, {no, 1, no, no}},  // left of B's lower cell
      {15, {no, no, 1, no}},  // below B, at the map's corner
  };
  ASSERT_EQ(withShore.shore().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE("shore cell " + std::to_string(i));
    EXPECT_EQ(withShore.shore()[i].cell, expected[i].cell);
    EXPECT_EQ(withShore.shore()[i].beside, expected[i].beside);
  }
}

// A goal in a pocket shut off from the start is refused by counting the
// pocket's cells, before any planning over the clusters; a pocket the start
// stands in, or one with a gap, is searched as usual.
TEST(Hpa, AGoalShutInASmallPocketIsRefusedWithoutPlanning) {
  struct Case {
    const char* name;
    int64_t width, height;  // the yard inside its wall, which is one cell thick
    bool gap;               // a cell of the wall is left open
    bool startInside;       // the start stands at the yard's first cell, on a foundation
    bool found;
  };
  const Case cases[] = {
      {"small yard, start outside", 6, 6, false, false, false},
      {"small yard with a gap", 6, 6, true, false, true},
      {"long corridor, start on a foundation at its other end", 40, 1, false, true, true},
      {"yard larger than the count", 40, 40, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestMap m(256);
    const int64_t x0 = 150, y0 = 150;  // the yard's first cell
    for (int64_t y = y0 - 1; y <= y0 + c.height; ++y) {
      for (int64_t x = x0 - 1; x <= x0 + c.width; ++x) {
        if (x == x0 - 1 || y == y0 - 1 || x == x0 + c.width || y == y0 + c.height) m.block(x, y);
      }
    }
    if (c.gap) m.open[m.cell(x0 - 1, y0 + 2)] = 1;
    const int64_t goal = m.cell(x0 + c.width - 1, y0 + c.height - 1);
    const int64_t start = c.startInside ? m.cell(x0, y0) : m.cell(10, 10);
    if (c.startInside) m.block(x0, y0);
    Hpa hpa(m.size, m.pass(), m.terrain());
    m.passCalls = 0;
    const auto path = hpa.find(start, goal);
    ASSERT_EQ(path.has_value(), c.found);
    if (path) checkWalk(m, start, goal, *path);
    // Refused after testing the yard and its wall, not the clusters on the way.
    const int64_t walled = (c.width + 2) * (c.height + 2);
    if (!c.found && c.width * c.height <= Hpa::kPocketCells) {
      EXPECT_LE(m.passCalls, 4 * walled);
    }
  }
}

// A unit that cannot get somewhere may ask again and again: a search that
// found nothing is not run again until some cell changes, and then it is.
TEST(Hpa, ASearchThatFoundNothingIsNotRepeatedUntilACellChanges) {
  TestMap m(128);
  for (int64_t y = 0; y < m.size; ++y) m.block(64, y);  // a wall across the map
  Hpa hpa(m.size, m.pass(), m.terrain());
  const int64_t start = m.cell(10, 60), goal = m.cell(120, 60);
  ASSERT_FALSE(hpa.find(start, goal).has_value());
  m.passCalls = 0;
  EXPECT_FALSE(hpa.find(start, goal).has_value());
  EXPECT_LE(m.passCalls, 1);  // the goal's own test, no search
  // Another goal is searched for.
  m.passCalls = 0;
  EXPECT_FALSE(hpa.find(start, m.cell(120, 70)).has_value());
  EXPECT_GT(m.passCalls, 1);

  // A gap opens in the wall: the same question now has an answer.
  m.open[m.cell(64, 100)] = 1;
  hpa.markDirty(m.cell(64, 100));
  const auto path = hpa.find(start, goal);
  ASSERT_TRUE(path.has_value());
  checkWalk(m, start, goal, *path);
  EXPECT_EQ(crossing(m, start, *path, 64, false), 100);
}

TEST(Components, NumbersLandmassesInOrderOfTheirFirstCell) {
  const std::vector<std::string> rows = {
      "A~A~",  // the two A cells join through the row below
      "AAA~",
      "~~~B",
      "C~~B",
  };
  const int64_t size = 4;
  auto terrain = [&](int64_t c) { return rows[c / size][c % size] != '~'; };
  const auto ids = components(size, terrain);
  const std::vector<uint16_t> expected = {
      0,      0xFFFF, 0,      0xFFFF,  //
      0,      0,      0,      0xFFFF,  //
      0xFFFF, 0xFFFF, 0xFFFF, 1,       //
      2,      0xFFFF, 0xFFFF, 1,
  };
  EXPECT_EQ(ids, expected);

  std::vector<uint8_t> open(size * size, 1);
  Hpa hpa(size, [&](int64_t c) { return open[c] != 0; }, terrain);
  EXPECT_EQ(hpa.components(), expected);
}

TEST(Components, AllowsIdsUpTo65534AndStopsAtTheNext) {
  // Every other cell of a chequerboard is its own landmass.
  const int64_t size = 363;
  auto checker = [&](int64_t c) { return (c % size + c / size) % 2 == 0; };
  int64_t cells = 0, limit = 0;
  while (cells < 65535) cells += checker(limit++) ? 1 : 0;
  // `limit` now admits exactly 65535 landmasses: ids 0 to 65534.
  const auto ids = components(size, [&](int64_t c) { return c < limit && checker(c); });
  EXPECT_EQ(ids[limit - 1], 65534);
  while (!checker(limit)) ++limit;
  ++limit;  // one landmass more
  try {
    components(size, [&](int64_t c) { return c < limit && checker(c); });
    FAIL() << "expected a StateError";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "more than 65534 separate landmasses");
  }
}

}  // namespace
}  // namespace qv
