// Fog of war: sight discs, stamps that expire on their own, exploration and
// the wrap of the stamps.
#include <gtest/gtest.h>

#include "allocations.h"
#include "lcg.h"
#include "sim/fog.h"
#include "sim_fixture.h"

namespace qv {
namespace {

using test::Arena;
using test::blankMap;

bool seen(const World& w, int64_t player, int64_t cx, int64_t cy) {
  return w.players[static_cast<std::size_t>(player)].visible.getUV(cx, cy) == fogStamp(w.tick);
}

bool known(const World& w, int64_t player, int64_t cx, int64_t cy) {
  return w.players[static_cast<std::size_t>(player)].explored.getUV(cx, cy) == 1;
}

int64_t exploredCount(const World& w, int64_t player) {
  int64_t n = 0;
  for (int64_t cy = 0; cy < w.size; ++cy)
    for (int64_t cx = 0; cx < w.size; ++cx) n += known(w, player, cx, cy);
  return n;
}

TEST(SightOffsets, RadiusFourCovers69CellsRowByRow) {
  const auto& four = offsetsFor(4);
  ASSERT_EQ(four.size(), 2u * 69);
  for (std::size_t k = 0; k < four.size(); k += 2) {
    EXPECT_LE(four[k] * four[k] + four[k + 1] * four[k + 1], 20);
    if (k > 0) {
      // Rows from dy = -4 down to 4, each from left to right.
      const bool sameRow = four[k + 1] == four[k - 1];
      EXPECT_TRUE(sameRow ? four[k] == four[k - 2] + 1 : four[k + 1] == four[k - 1] + 1) << k;
    }
  }
  EXPECT_EQ(four[0], -2);
  EXPECT_EQ(four[1], -4);
  EXPECT_EQ(offsetsFor(0), (std::vector<int64_t>{0, 0}));
  EXPECT_EQ(offsetsFor(1).size(), 2u * 9);
  EXPECT_EQ(offsetsFor(-3), offsetsFor(0));
}

TEST(SightOffsets, ListsAreKeptWhileTheCacheGrows) {
  const auto* four = &offsetsFor(4);
  const std::vector<int64_t> copy = *four;
  offsetsFor(40);
  EXPECT_EQ(&offsetsFor(4), four);
  EXPECT_EQ(*four, copy);
}

TEST(FogStamp, IsTheTickModulo65535) {
  const std::pair<int64_t, uint16_t> cases[] = {{0, 0}, {1, 1}, {65534, 65534}, {65535, 0}, {65635, 100}, {-1, 65534}};
  for (const auto& [tick, stamp] : cases) EXPECT_EQ(fogStamp(tick), stamp) << tick;
}

TEST(Fog, AUnitSeesItsDiscAndWhatItLeavesFallsBackIntoFog) {
  Arena a(blankMap(40), 2);
  const int64_t scout = a.unit(units::scout, 10, 10, 0);  // sight 7: dx*dx + dy*dy <= 56
  a.unit(units::spearman, 30, 30, 1);
  a.run(1);
  EXPECT_TRUE(seen(a.w, 0, 17, 10));
  EXPECT_TRUE(seen(a.w, 0, 16, 14));   // 36 + 16 = 52
  EXPECT_FALSE(seen(a.w, 0, 17, 13));  // 49 + 9 = 58
  EXPECT_FALSE(seen(a.w, 1, 10, 10));  // another player's eyes are its own
  EXPECT_TRUE(seen(a.w, 1, 30, 30));

  a.w.x[scout] = cellCentre(30);
  a.run(1);
  EXPECT_FALSE(seen(a.w, 0, 10, 10));
  EXPECT_TRUE(known(a.w, 0, 10, 10));
  EXPECT_TRUE(seen(a.w, 0, 30, 10));
}

TEST(Fog, ShelteredUnitsSeeNothingTheirShelterSeesForThem) {
  Arena a(blankMap(40), 1);
  const int64_t tower = a.building(buildings::tower, 5, 5);  // sight 8
  const int64_t archer = a.unit(units::archer, 30, 30);
  a.w.container[archer] = tower;
  a.run(1);
  EXPECT_FALSE(known(a.w, 0, 30, 30));
  EXPECT_TRUE(seen(a.w, 0, 13, 5));
}

TEST(Fog, FoundationsSeeAsFarAsTheFinishedBuildingAndFarmsOnlyTheirCentre) {
  Arena a(blankMap(40), 1);
  const int64_t centre = a.sim.setup.placeBuilding(0, buildings::townCenter, 10 * 40 + 10);  // progress 0
  ASSERT_EQ(a.w.progress[centre], 0);
  a.building(buildings::farm, 30, 30);  // 2 x 2, centre in cell (31, 31)
  a.run(1);
  EXPECT_TRUE(seen(a.w, 0, 12 + 8, 12));  // the town centre's centre is in cell (12, 12); sight 8
  EXPECT_TRUE(seen(a.w, 0, 31, 31));
  EXPECT_FALSE(known(a.w, 0, 30, 30));
  EXPECT_FALSE(known(a.w, 0, 32, 31));
}

TEST(Fog, AnimalsAndTheDeadGiveNoVision) {
  Arena a(blankMap(40), 1);
  a.unit(units::spearman, 2, 2);  // keeps the player in the match
  const int64_t dead = a.unit(units::spearman, 20, 20);
  a.w.kind[dead] = kinds::dead;
  a.w.spawn(kinds::unit, units::animal, kNature, cellCentre(30), cellCentre(30), 7);
  a.run(1);
  EXPECT_FALSE(known(a.w, 0, 20, 20));
  EXPECT_FALSE(known(a.w, 0, 30, 30));
}

TEST(Fog, AUnitInTheCornerStampsOnlyTheMapsPartOfItsDisc) {
  Arena a(blankMap(40), 1);
  a.w.spawn(kinds::unit, units::villager, 0, 100, 100, 25);  // sight 4, in cell (0, 0)
  a.run(1);
  // The quarter disc with dx, dy >= 0 and dx*dx + dy*dy <= 20: 5 + 5 + 5 + 4 + 3 cells.
  EXPECT_EQ(exploredCount(a.w, 0), 22);
}

TEST(Fog, TheCellsInViewAreExactlyTheUnionOfTheSightDiscs) {
  // 130 cells a side: rows of three words, the last one partly off the map.
  Arena a(blankMap(130), 3);
  test::Lcg rng{7};
  const int64_t types[] = {units::villager, units::archer, units::scout, units::warGalley, units::catapult};
  for (int k = 0; k < 150; ++k) {
    const int64_t u = a.unit(types[rng.below(5)], rng.below(130), rng.below(130), rng.below(3));
    a.w.x[u] += rng.below(1024) - 512;  // anywhere in or next to its cell, off the map's edge too
  }
  a.building(buildings::fort, 60, 62, 1);
  a.building(buildings::farm, 0, 128, 2);
  // Explored: every cell any pass has seen, whether first seen now or long
  // ago, and a run of cells in view that is partly new and partly known.
  std::vector<std::vector<uint8_t>> everSeen(3, std::vector<uint8_t>(130 * 130, 0));
  for (int pass = 0; pass < 3; ++pass) {  // later passes find the marks of the earlier ones cleared
    a.w.tick = 10 + pass;
    a.sim.fog.fog();
    std::vector<std::vector<uint8_t>> expected(3, std::vector<uint8_t>(130 * 130, 0));
    for (int64_t i = 0; i < a.w.entityCount(); ++i) {
      const bool unit = a.w.kind[i] == kinds::unit;
      const int64_t r = unit ? unitType(a.w.type[i]).sight : buildingType(a.w.type[i]).sight;
      const auto& offsets = offsetsFor(r);
      for (std::size_t k = 0; k < offsets.size(); k += 2) {
        const int64_t x = a.w.x[i] / 1024 + offsets[k], y = a.w.y[i] / 1024 + offsets[k + 1];
        if (x >= 0 && y >= 0 && x < 130 && y < 130) {
          expected[static_cast<std::size_t>(a.w.owner[i])][y * 130 + x] = 1;
          everSeen[static_cast<std::size_t>(a.w.owner[i])][y * 130 + x] = 1;
        }
      }
    }
    for (int64_t p = 0; p < 3; ++p)
      for (int64_t c = 0; c < 130 * 130; ++c) {
        ASSERT_EQ(seen(a.w, p, c % 130, c / 130), expected[static_cast<std::size_t>(p)][c] == 1)
            << "player " << p << " cell " << c % 130 << "," << c / 130 << " pass " << pass;
        ASSERT_EQ(known(a.w, p, c % 130, c / 130), everSeen[static_cast<std::size_t>(p)][c] == 1)
            << "player " << p << " cell " << c % 130 << "," << c / 130 << " pass " << pass;
      }
    for (int64_t i = 0; i < a.w.entityCount(); ++i) {
      a.w.y[i] = std::min<int64_t>(a.w.y[i] + 3000, 130 * 1024 - 1);
      a.w.x[i] = std::min<int64_t>(a.w.x[i] + 2000 * pass, 130 * 1024 - 1);  // across the words' edges
    }
  }
}

TEST(Fog, StampsFromTheLastCycleNeverCountAsInView) {
  Arena a(blankMap(40), 1);
  const int64_t scout = a.unit(units::scout, 5, 5);
  a.w.tick = 100;
  a.sim.fog.fog();
  ASSERT_TRUE(seen(a.w, 0, 5, 5));
  a.w.x[scout] = cellCentre(30);
  a.w.tick = 65535;  // stamp 0: last cycle's stamps are forgotten
  a.sim.fog.fog();
  a.w.tick = 65535 + 100;  // stamp 100 again
  a.sim.fog.fog();
  EXPECT_FALSE(seen(a.w, 0, 5, 5));
  EXPECT_TRUE(known(a.w, 0, 5, 5));
  EXPECT_TRUE(seen(a.w, 0, 30, 5));
}

TEST(Fog, APassAllocatesNothingOnceWarm) {
  Arena a(blankMap(128), 8);
  for (int64_t k = 0; k < 400; ++k) a.unit(k % 3 == 0 ? units::scout : units::archer, k % 100 + 10, k / 8 + 10, k % 8);
  a.building(buildings::fort, 60, 60, 3);
  a.sim.fog.fog();  // warm: chunks and offset lists exist
  for (int64_t k = 0; k < 400; ++k) a.w.x[k] += (k % 2 == 0 ? 1 : -1) * 700;
  test::gAllocations = 0;
  test::gCountAllocations = true;
  for (int64_t t = 1; t <= 20; ++t) {
    a.w.tick = t;
    a.sim.fog.fog();
  }
  test::gCountAllocations = false;
  EXPECT_EQ(test::gAllocations, 0);
}

}  // namespace
}  // namespace qv
