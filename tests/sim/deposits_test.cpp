// Deposits: which cell is an anchor, and the hidden richness every client
// derives from the seed and the position alone.
#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace qv {
namespace {

using test::blankMap;
using test::drawnMap;

TEST(DepositRichness, KnownValuesForSeedsAndCells) {
  // Worked out by hand from the byte encoding and the hash, outside the game.
  struct Case {
    int64_t seed, cell, richness;
  };
  const Case cases[] = {
      {1, 0, 855}, {1, 200, 1898}, {7, 12345, 809},
      {-5, 77, 571},                   // only the seed's low 32 bits count
      {(int64_t{1} << 40) + 3, 999, 1099},  // the same as seed 3
  };
  for (const Case& c : cases) {
    CivSim sim(blankMap(128), false, c.seed, VictoryCondition::conquest);
    EXPECT_EQ(sim.deposits.depositRichness(c.cell), c.richness) << c.seed << " " << c.cell;
  }
  CivSim three(blankMap(128), false, 3, VictoryCondition::conquest);
  EXPECT_EQ(three.deposits.depositRichness(999), 1099);
}

TEST(DepositRichness, PoorNormalRichAndVeryRichComeInTheirShares) {
  CivSim sim(blankMap(256), false, 3, VictoryCondition::conquest);
  int64_t poor = 0, normal = 0, rich = 0, veryRich = 0, lowest = 1 << 20, highest = 0;
  for (int64_t cell = 0; cell < 256 * 256; ++cell) {
    const int64_t r = sim.deposits.depositRichness(cell);
    lowest = std::min(lowest, r);
    highest = std::max(highest, r);
    (r < 1024 ? poor : r < 2048 ? normal : r < 6144 ? rich : veryRich) += 1;
  }
  EXPECT_EQ(poor, 39425);
  EXPECT_EQ(normal, 19521);
  EXPECT_EQ(rich, 5950);
  EXPECT_EQ(veryRich, 640);
  EXPECT_GE(lowest, 512);
  EXPECT_LE(highest, 10236);
}

TEST(DepositAnchor, TheTopLeftCellOfEachBlock) {
  std::vector<std::string> rows(8, std::string(8, '.'));
  rows[0] = "GGSS....";
  rows[1] = "GGSS....";
  rows[4] = "...GG...";
  rows[5] = "...GG...";
  CivSim sim(drawnMap(rows), false, 1, VictoryCondition::conquest);
  struct Case {
    int64_t cell;
    bool anchor;
  };
  const Case cases[] = {
      {0, true},           // on the map's corner
      {2, true},           // stone right of gold: another deposit
      {1, false},  {8, false}, {9, false}, {3, false},
      {4 * 8 + 3, true},   {4 * 8 + 4, false}, {5 * 8 + 3, false},
      {4 * 8 + 2, false},  // no deposit
      {-1, false},         {64, false},
  };
  for (const Case& c : cases) EXPECT_EQ(sim.deposits.isDepositAnchor(c.cell), c.anchor) << c.cell;
  // Only anchors hold ore, as much as their richness says.
  for (int64_t cell : {0, 2, 4 * 8 + 3})
    EXPECT_EQ(sim.world.amount[static_cast<std::size_t>(cell)], sim.deposits.depositRichness(cell) * 2000 / 1024);
  for (int64_t cell : {1, 8, 9, 3, 10, 11, 4 * 8 + 4}) EXPECT_EQ(sim.world.amount[static_cast<std::size_t>(cell)], 0);
}

}  // namespace
}  // namespace qv
