#include "map/map_generator_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace qv::mapgen {
namespace {

TEST(GeneratorRng, SeedThatCancelsTheMixingConstantStartsAtOne) {
  Rng rng(0x2545F491u);
  EXPECT_EQ(rng.state(), 1u);
  // xorshift32 from 1: 1 ^ 1<<13 = 8193; ^ >>17 keeps it; ^ <<5 gives 270369.
  EXPECT_EQ(rng.next(), 270369u);
  // The generator masks the caller's seed first, so bit 31 cannot undo this.
  EXPECT_EQ(Generator(16, MapFlavour::pangaea, 0x2545F491 + (int64_t{1} << 31)).rng.state(), 1u);
}

TEST(GeneratorRng, OtherSeedsAreMixedWithTheConstant) {
  EXPECT_EQ(Rng(0).state(), 0x2545F491u);
  EXPECT_EQ(Rng(1).state(), 0x2545F490u);
  EXPECT_EQ(Rng(0xFFFFFFFFu).state(), 0xDABA0B6Eu);
}

TEST(GeneratorRng, BelowIsThePlainRemainderOfNext) {
  Rng a(777), b(777);
  for (int64_t k : {1, 3, 100, 360, 100000}) EXPECT_EQ(a.below(k), static_cast<int64_t>(b.next() % k));
}

TEST(GeneratorHash, MatchesReferenceValues) {
  // Worked out independently with 32-bit wrap-around.
  struct Case {
    uint32_t a, b, c, h;
  };
  const Case cases[] = {
      {0, 0, 0, 2746606380u},
      {1, 2, 3, 3435834567u},
      {12345, 7, 9, 352408721u},
      {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 1385517715u},
      {0x80000005u, 0xFFFFFFFFu, 0xFFFFFFFEu, 1727339495u},  // 2^31 + 5, -1, -2 mod 2^32
  };
  for (const Case& c : cases) EXPECT_EQ(hash(c.a, c.b, c.c), c.h) << c.a << "," << c.b << "," << c.c;
}

TEST(GeneratorNoise, MatchesReferenceValues) {
  struct Case {
    uint32_t seed;
    int64_t x, y, scale, salt, value;
  };
  const Case cases[] = {
      {12345, 0, 0, 8, 91, 277},          // a lattice corner: c00 itself
      {12345, 5, 3, 8, 91, 665},          // inside the same lattice square
      {12345, 100, 37, 38, 101, 99},      // fractions 708/1024 and 1021/1024 after smoothing
      {0x7FFFFFFF, 13, 250, 7, 31, 144},  // salt + seed wraps past 2^31
      {42, 3, 3, 4, 0, 772},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(noise(c.seed, c.x, c.y, c.scale, c.salt), c.value) << c.x << "," << c.y << " scale " << c.scale;
  }
}

TEST(GeneratorNoise, StaysWithin0To1023) {
  int64_t lo = 1023, hi = 0;
  for (int64_t y = 0; y < 200; y += 3) {
    for (int64_t x = 0; x < 200; x += 2) {
      const int64_t v = noise(99, x, y, 5, 61);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  EXPECT_GE(lo, 0);
  EXPECT_LE(hi, 1023);
  EXPECT_LT(lo, 100);  // and uses the range
  EXPECT_GT(hi, 900);
}

TEST(GeneratorNoise, PrecomputedFieldAgreesWithNoiseEverywhere) {
  const int64_t size = 97;
  for (int64_t scale : {2, 5, 7, 19, 50}) {
    const NoiseField field(31337, size, scale, 101);
    for (int64_t y = 0; y < size; ++y) {
      for (int64_t x = 0; x < size; ++x) {
        ASSERT_EQ(field.at(x, y), noise(31337, x, y, scale, 101)) << x << "," << y << " scale " << scale;
      }
    }
  }
}

TEST(GeneratorCircle, QuarterTableHasTheRoundedSines) {
  EXPECT_EQ(kQuarterSine[0], 0);
  EXPECT_EQ(kQuarterSine[1], 18);
  EXPECT_EQ(kQuarterSine[30], 512);
  EXPECT_EQ(kQuarterSine[45], 724);
  EXPECT_EQ(kQuarterSine[60], 887);
  EXPECT_EQ(kQuarterSine[90], 1024);
  for (std::size_t d = 1; d < kQuarterSine.size(); ++d) EXPECT_GE(kQuarterSine[d], kQuarterSine[d - 1]) << d;
}

TEST(GeneratorCircle, FoldsTheQuarterIntoAllFourQuadrants) {
  struct Case {
    int64_t angle, cos, sin;
  };
  const Case cases[] = {
      {0, 1024, 0},     {1, 1024, 18},    {45, 724, 724},    {90, 0, 1024},
      {135, -724, 724}, {180, -1024, 0},  {200, -962, -350}, {270, 0, -1024},
      {315, 724, -724}, {359, 1024, -18}, {360, 1024, 0},    {-90, 0, -1024},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(circle(c.angle), (std::pair<int64_t, int64_t>{c.cos, c.sin})) << c.angle;
  }
}

TEST(GeneratorPercentile, ReturnsTheFirstValueReachingTheShare) {
  struct Case {
    std::vector<int32_t> values;
    int64_t p, expected;
  };
  const Case cases[] = {
      {{5, 1, 3, 3, -2}, 50, 1},   // target 2: the -2 counts at 0, then 1
      {{5, 1, 3, 3, -2}, 60, 3},   // target 3
      {{5, 1, 3, 3, -2}, 100, 5},  // target 5: the largest
      {{5, 1, 3, 3, -2}, 0, 0},    // target 0 is reached at once
      {{7, 7, 7, 7}, 58, 7},
      {{-4, -9}, 100, 0},  // all negative: everything counts at 0
      {{}, 50, 0},
      {{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 55, 50},  // target 5
  };
  for (const Case& c : cases) EXPECT_EQ(percentile(c.values, c.p), c.expected) << "p " << c.p;
}

// A small generator whose layers a test paints by hand.
class GeneratorFixture : public ::testing::Test {
 public:
  static constexpr int64_t kSize = 24;
  Generator gen{kSize, MapFlavour::continents, 5};

  void SetUp() override { fill(kGrassland); }
  void fill(uint8_t t) {
    std::fill(gen.terrain.begin(), gen.terrain.end(), t);
    refreshWater();
  }
  void refreshWater() { gen.waterDist = gen.distanceFrom(terrainSet({1, 2}), 2); }
  int64_t at(int64_t x, int64_t y) const { return y * kSize + x; }
  int64_t count(uint8_t f) const { return std::count(gen.features.begin(), gen.features.end(), f); }
};

TEST_F(GeneratorFixture, DistanceFromCountsCityBlockStepsAndCaps) {
  fill(kGrassland);
  gen.terrain[at(10, 10)] = kDeepWater;
  const std::vector<uint8_t> d = gen.distanceFrom(terrainSet({1, 2}), 3);
  EXPECT_EQ(d[at(10, 10)], 0);
  EXPECT_EQ(d[at(11, 10)], 1);
  EXPECT_EQ(d[at(11, 11)], 2);
  EXPECT_EQ(d[at(10, 7)], 3);
  EXPECT_EQ(d[at(12, 12)], 4);  // beyond maxD: maxD + 1
  EXPECT_EQ(d[at(0, 0)], 4);
  fill(kGrassland);
  const std::vector<uint8_t> none = gen.distanceFrom(terrainSet({1, 2}), 2);
  EXPECT_EQ(std::count(none.begin(), none.end(), 3), kSize * kSize);
}

TEST_F(GeneratorFixture, DepositIsATwoByTwoBlockOnClearOpenLand) {
  gen.deposit(at(10, 10), 2);
  for (int64_t c : {at(10, 10), at(11, 10), at(10, 11), at(11, 11)}) EXPECT_EQ(gen.features[c], 2);
  EXPECT_EQ(count(2), 4);
}

TEST_F(GeneratorFixture, DepositRefusesCrowdedWetOrEdgePlaces) {
  struct Case {
    const char* what;
    int64_t x, y;
    void (*prepare)(GeneratorFixture&);
  };
  const Case cases[] = {
      {"too near the left edge", 1, 10, [](GeneratorFixture&) {}},
      {"too near the top edge", 10, 1, [](GeneratorFixture&) {}},
      {"too near the right edge", kSize - 3, 10, [](GeneratorFixture&) {}},
      {"too near the bottom edge", 10, kSize - 3, [](GeneratorFixture&) {}},
      {"a deposit diagonally touching", 10, 10, [](GeneratorFixture& f) { f.gen.features[f.at(9, 9)] = 3; }},
      {"a deposit on the far ring side", 10, 10,
       [](GeneratorFixture& f) { f.gen.features[f.at(12, 12)] = 2; }},
      {"a tree in the block", 10, 10, [](GeneratorFixture& f) { f.gen.features[f.at(11, 11)] = 1; }},
      {"a block cell beside water", 10, 10,
       [](GeneratorFixture& f) {
         f.gen.terrain[f.at(12, 11)] = kShallowWater;
         f.refreshWater();
       }},
      {"snow in the block", 10, 10, [](GeneratorFixture& f) { f.gen.terrain[f.at(10, 11)] = kSnow; }},
      {"mountain in the block", 10, 10,
       [](GeneratorFixture& f) { f.gen.terrain[f.at(11, 10)] = kMountains; }},
  };
  for (const Case& c : cases) {
    fill(kGrassland);
    std::fill(gen.features.begin(), gen.features.end(), 0);
    c.prepare(*this);
    const std::vector<uint8_t> before = gen.features;
    gen.deposit(at(c.x, c.y), 2);
    EXPECT_EQ(gen.features, before) << c.what;
  }
  // A tree in the ring (not a deposit) does not stop it.
  fill(kGrassland);
  std::fill(gen.features.begin(), gen.features.end(), 0);
  gen.features[at(9, 9)] = 1;
  gen.deposit(at(10, 10), 3);
  EXPECT_EQ(count(3), 4);
}

TEST_F(GeneratorFixture, ClusterDrawsOnceMoreAfterItsLastBush) {
  Rng reference = gen.rng;
  gen.cluster(at(12, 12), 4, 1);
  EXPECT_EQ(gen.features[at(12, 12)], 4);
  EXPECT_EQ(count(4), 1);
  reference.next();
  EXPECT_EQ(gen.rng.state(), reference.state());
}

TEST_F(GeneratorFixture, ClusterOnClosedLandGivesUpAfterFourStepsPerBush) {
  // Nothing is open land; 20 steps from the middle never leave the map.
  Generator big(200, MapFlavour::continents, 5);
  std::fill(big.terrain.begin(), big.terrain.end(), kMountains);
  big.waterDist = big.distanceFrom(terrainSet({1, 2}), 2);
  Rng reference = big.rng;
  big.cluster(100 * 200 + 100, 4, 5);
  for (int i = 0; i < 20; ++i) reference.next();
  EXPECT_EQ(big.rng.state(), reference.state());
  EXPECT_EQ(std::count(big.features.begin(), big.features.end(), 4), 0);
}

TEST_F(GeneratorFixture, ClusterStopsWhenTheWalkLeavesTheMap) {
  // From cell 0 a first step left or up leaves the index range: one draw and
  // one bush. Right or down keeps walking.
  std::set<bool> leftAtOnce;
  for (int64_t seed = 1; seed <= 12; ++seed) {
    Generator g(kSize, MapFlavour::continents, seed);
    std::fill(g.terrain.begin(), g.terrain.end(), kGrassland);
    g.waterDist.assign(g.terrain.size(), 3);
    Rng reference = g.rng;
    const uint32_t first = reference.next();
    g.cluster(0, 4, 6);
    const bool leaves = (first & 3) == 1 || (first & 3) == 3;
    leftAtOnce.insert(leaves);
    EXPECT_EQ(g.rng.state() == reference.state(), leaves) << "seed " << seed;
    EXPECT_EQ(std::count(g.features.begin(), g.features.end(), 4) == 1, leaves) << "seed " << seed;
  }
  EXPECT_EQ(leftAtOnce.size(), 2u);  // both branches seen
}

TEST_F(GeneratorFixture, StartsAllAtTheCentreWhenNoPlaceIsRoomy) {
  Generator rugged(96, MapFlavour::highlands, 3);
  std::fill(rugged.terrain.begin(), rugged.terrain.end(), kMountains);
  rugged.waterDist.assign(rugged.terrain.size(), 3);
  EXPECT_EQ(rugged.starts(5), std::vector<int64_t>(5, 48 * 96 + 48));
}

TEST_F(GeneratorFixture, LaterStartsGoToTheFarthestCandidate) {
  Generator open(64, MapFlavour::pangaea, 8);
  std::fill(open.terrain.begin(), open.terrain.end(), kGrassland);
  open.waterDist.assign(open.terrain.size(), 3);
  Rng reference = open.rng;
  const std::vector<int64_t> starts = open.starts(4);
  // Candidates run 10, 13, ..., 52 on both axes (15 x 15, row by row).
  const int64_t firstIndex = reference.below(15 * 15);
  const int64_t first = (10 + firstIndex / 15 * 3) * 64 + 10 + firstIndex % 15 * 3;
  ASSERT_EQ(starts.size(), 4u);
  EXPECT_EQ(starts[0], first);
  // The second start is a corner of the candidate square: the farthest one
  // from the first.
  const std::set<int64_t> corners = {10 * 64 + 10, 10 * 64 + 52, 52 * 64 + 10, 52 * 64 + 52};
  EXPECT_TRUE(corners.count(starts[1])) << starts[1];
  EXPECT_EQ(std::set<int64_t>(starts.begin(), starts.end()).size(), 4u);
}

TEST_F(GeneratorFixture, ConnectPocketsClearsTheCheapestWayIntoAClosedPocket) {
  // A 24 x 24 meadow (map edge on the rim) split by a tree wall at x = 12,
  // two trees thick in rows 1..10: the way through the thin part costs one tree.
  fill(kGrassland);
  for (int64_t i = 0; i < kSize; ++i) {
    for (int64_t c : {at(i, 0), at(i, kSize - 1), at(0, i), at(kSize - 1, i)}) gen.terrain[c] = kEdge;
  }
  for (int64_t y = 1; y < kSize - 1; ++y) {
    gen.features[at(12, y)] = 1;
    if (y <= 10) gen.features[at(13, y)] = 1;
  }
  // A small closed pocket on the left: 2 x 2 cells ringed by trees (under 30 cells).
  for (int64_t y = 3; y <= 6; ++y) {
    for (int64_t x = 3; x <= 6; ++x) {
      if (x == 3 || x == 6 || y == 3 || y == 6) gen.features[at(x, y)] = 1;
    }
  }
  const int64_t treesBefore = count(1);
  gen.connectPockets();
  EXPECT_EQ(count(1), treesBefore - 1);
  int64_t cleared = -1;
  for (int64_t y = 11; y < kSize - 1; ++y) {
    if (gen.features[at(12, y)] == 0) cleared = y;
  }
  EXPECT_GE(cleared, 11) << "the opening must be in the one-tree-thick part of the wall";
  // The small pocket stays closed.
  for (int64_t c : {at(4, 3), at(3, 4), at(6, 5), at(5, 6)}) EXPECT_EQ(gen.features[c], 1);
}

TEST_F(GeneratorFixture, ConnectPocketsJoinsPocketsWithinEachLandmass) {
  // Two meadows divided by water, each split by a column of trees. Each
  // meadow is a landmass with its own main pocket: the left one's larger half
  // (x 0..5), the right one's lower-numbered half on a tie (x 13..17).
  fill(kGrassland);
  for (int64_t y = 0; y < kSize; ++y) {
    gen.terrain[at(12, y)] = kDeepWater;
    gen.features[at(6, y)] = 1;
    gen.features[at(18, y)] = 1;
  }
  refreshWater();
  gen.connectPockets();
  // One gap per column, where each search first reaches its main pocket:
  // the top row, since the searches start from their pockets' first cells.
  EXPECT_EQ(count(1), 2 * kSize - 2);
  EXPECT_EQ(gen.features[at(6, 0)], 0);
  EXPECT_EQ(gen.features[at(18, 0)], 0);
}

TEST_F(GeneratorFixture, ConnectPocketsTakesTheLowerNumberedOfEqualPocketsAsMain) {
  // A diagonal of trees splits the meadow into two equal halves: above it
  // (x > y, id 0, holding cell (1, 0)) and below it (id 1, from (0, 1)). The
  // lower half searches from (0, 1) and first crosses at (1, 1); the upper
  // half, searching from (1, 0), would first cross at (0, 0).
  fill(kGrassland);
  for (int64_t k = 0; k < kSize; ++k) gen.features[at(k, k)] = 1;
  gen.connectPockets();
  EXPECT_EQ(count(1), kSize - 1);
  EXPECT_EQ(gen.features[at(1, 1)], 0);
}

TEST(GeneratorShape, DepositsAreExactTwoByTwoBlocksBeforeThePocketsAreOpened) {
  for (MapFlavour flavour : {MapFlavour::continents, MapFlavour::highlands, MapFlavour::goldRush}) {
    for (int64_t seed : {3, 17}) {
      Generator gen(160, flavour, seed);
      gen.shape(4);
      const int64_t size = gen.size;
      auto isDeposit = [&](int64_t c) { return gen.features[c] == 2 || gen.features[c] == 3; };
      int64_t blocks = 0;
      for (int64_t y = 1; y < size - 1; ++y) {
        for (int64_t x = 1; x < size - 1; ++x) {
          const int64_t c = y * size + x;
          if (!isDeposit(c) || isDeposit(c - 1) || isDeposit(c - size)) continue;
          ++blocks;  // top-left corner of a block
          const std::string at = std::string(flavourName(flavour)) + " seed " + std::to_string(seed) +
                                 " at " + std::to_string(x) + "," + std::to_string(y);
          for (int64_t dy = -1; dy <= 2; ++dy) {
            for (int64_t dx = -1; dx <= 2; ++dx) {
              const int64_t nb = c + dy * size + dx;
              const bool inBlock = dx >= 0 && dx <= 1 && dy >= 0 && dy <= 1;
              if (inBlock) {
                ASSERT_EQ(gen.features[nb], gen.features[c]) << at;
                ASSERT_TRUE(gen.openLand(nb)) << at;
              } else {
                ASSERT_FALSE(isDeposit(nb)) << at << " ring " << dx << "," << dy;
              }
            }
          }
        }
      }
      EXPECT_GT(blocks, 5) << flavourName(flavour) << " seed " << seed;
    }
  }
}

TEST(GeneratorShape, IslandsAt96UseAFourByFourGrid) {
  int64_t places = 0, islands = 0;
  for (int64_t seed = 1; seed <= 40; ++seed) {
    Generator gen(96, MapFlavour::islands, seed);
    Rng draws = gen.rng;
    gen.shape(2);
    // The same draws, replayed for 16 places: an island wherever r mod 100 > 11.
    std::vector<Blob> expected;
    const int64_t c = 96 * 8 / 10 / 4;  // 19 cells a place
    for (int64_t i = 0; i < 4; ++i) {
      for (int64_t j = 0; j < 4; ++j) {
        if (draws.next() % 100 > 11) {
          const int64_t ox = draws.next() % (c / 2), oy = draws.next() % (c / 2), v = draws.next();
          expected.push_back({9 + c * j + c / 4 + ox, 9 + c * i + c / 4 + oy, c * (v % 18 + 28) / 100});
        }
      }
    }
    ASSERT_EQ(gen.blobs.size(), expected.size()) << "seed " << seed;
    for (std::size_t k = 0; k < expected.size(); ++k) {
      EXPECT_EQ(gen.blobs[k].x, expected[k].x);
      EXPECT_EQ(gen.blobs[k].y, expected[k].y);
      EXPECT_EQ(gen.blobs[k].r, expected[k].r);
    }
    places += 16;
    islands += static_cast<int64_t>(gen.blobs.size());
  }
  // About 12 places in 100 stay empty.
  const int64_t empty = places - islands;
  EXPECT_GT(empty * 100, places * 6);
  EXPECT_LT(empty * 100, places * 20);
}

TEST(GeneratorShape, ContinentsAreTwoToFourBlobsOnARing) {
  std::set<std::size_t> counts;
  for (int64_t seed = 1; seed <= 30; ++seed) {
    Generator gen(128, MapFlavour::continents, seed);
    gen.shape(2);
    counts.insert(gen.blobs.size());
    for (const Blob& b : gen.blobs) {
      // 26% of the size from the centre, give or take the table's rounding.
      const int64_t d2 = (b.x - 64) * (b.x - 64) + (b.y - 64) * (b.y - 64);
      EXPECT_NEAR(std::sqrt(static_cast<double>(d2)), 128 * 0.26, 1.5) << "seed " << seed;
    }
  }
  EXPECT_EQ(counts, (std::set<std::size_t>{2, 3, 4}));
}

class GoldRushMaps : public ::testing::Test {
 protected:
  struct Tally {
    int64_t goldIsland = 0, stoneIsland = 0, goldElsewhere = 0, stoneElsewhere = 0;
    int64_t islandCells = 0, otherLand = 0;
  };
  static void SetUpTestSuite() { tally_ = tally(12, 192); }

  // Counts 2 x 2 deposits (by their top-left cell) on and off the island.
  static Tally tally(int64_t seeds, int64_t size) {
    Tally t;
    for (int64_t seed = 1; seed <= seeds; ++seed) {
      Generator gen(size, MapFlavour::goldRush, seed);
      const GeneratedMap map = gen.run(4);
      const auto& f = map.map.features();
      for (int64_t c = size + 1; c < size * size - size - 1; ++c) {
        const bool island = gen.zone[c] == 2;
        if (island) {
          ++t.islandCells;
        } else if (gen.terrain[c] >= kBeach && gen.terrain[c] <= kHills) {
          ++t.otherLand;
        }
        const bool deposit = f[c] == 2 || f[c] == 3;
        const bool corner = deposit && f[c - 1] != f[c] && f[c - size] != f[c];
        if (!corner) continue;
        if (f[c] == 2) {
          ++(island ? t.goldIsland : t.goldElsewhere);
        } else {
          ++(island ? t.stoneIsland : t.stoneElsewhere);
        }
      }
    }
    return t;
  }

  static Tally tally_;
};

GoldRushMaps::Tally GoldRushMaps::tally_;

TEST_F(GoldRushMaps, GoldLiesMostlyOnTheCentralIsland) {
  const Tally& t = tally_;
  EXPECT_GT(t.goldIsland, t.goldElsewhere);
  // Deposits per cell of land: the island is many times richer.
  const double islandDensity = static_cast<double>(t.goldIsland + t.stoneIsland) / t.islandCells;
  const double otherDensity = static_cast<double>(t.goldElsewhere + t.stoneElsewhere) / t.otherLand;
  EXPECT_GT(islandDensity, 10 * otherDensity);
  // One island deposit in about eight is stone.
  EXPECT_GT(t.stoneIsland, 0);
  EXPECT_LT(t.stoneIsland * 4, t.goldIsland);
}

TEST_F(GoldRushMaps, OnlyEvenDrawsGiveGoldAwayFromTheIsland) {
  // Away from the island gold and stone have equal draw ranges, but gold
  // rush drops the odd gold draws: about half as much gold as stone.
  const Tally& t = tally_;
  EXPECT_GT(t.goldElsewhere * 100, t.stoneElsewhere * 30);
  EXPECT_LT(t.goldElsewhere * 100, t.stoneElsewhere * 70);
}

TEST_F(GoldRushMaps, PlayersStartBeyondTheLake) {
  for (int64_t seed : {4, 9}) {
    Generator gen(192, MapFlavour::goldRush, seed);
    const GeneratedMap map = gen.run(5);
    ASSERT_EQ(map.starts.size(), 5u);
    for (int64_t cell : map.starts) {
      EXPECT_EQ(gen.zone[cell], 0) << "seed " << seed;
      const int64_t dx = cell % 192 - 96, dy = cell / 192 - 96;
      EXPECT_GT(dx * dx + dy * dy, gen.lakeR * gen.lakeR) << "seed " << seed;
    }
  }
}

}  // namespace
}  // namespace qv::mapgen
