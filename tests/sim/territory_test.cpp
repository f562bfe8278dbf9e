// Claims of town centres and forts, where they let players build, and attrition.
#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace qv {
namespace {

using test::Bare;
using test::blankMap;

// Checks which cells finished town centres and forts claim, and what a claim then decides: who may
// build there and which units lose hit points. The tests place buildings in a bare world, let the
// claims be built and ask the territory object about single cells or footprints. Claims are
// derived from the buildings, ages and technologies, so after changing any of these a test must
// call rebuildClaims() or run a step before it asks again. The attrition test instead runs whole
// steps and watches hit points.
TEST(Claims, FinishedTownCentresClaimSixteenCellsFortsTwelveAndEachAgeAddsFour) {
  Bare b(blankMap(96), 2);
  World& w = b.sim.world;
  b.building(buildings::townCenter, 10, 10, 0);
  b.building(buildings::fort, 60, 60, 1);
  b.building(buildings::townCenter, 40, 70, 1, false);  // a foundation claims nothing
  b.sim.territory.rebuildClaims();
  // The reference is kept across the second rebuild below, and the later checks read the new radii
  // through it.
  const Claims& c = b.sim.territory.claims();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c.cx[0], 12);
  EXPECT_EQ(c.cy[0], 12);
  EXPECT_EQ(c.radius[0], 16);
  EXPECT_EQ(c.owners[1], 1);
  EXPECT_EQ(c.radius[1], 12);

  // Two ways to grow: the age takes the fort from 12 to 16, the technology takes the town centre
  // from 16 to 20.
  w.players[1].age = 1;
  w.players[0].grantTech(14);  // civic code: +4 cells
  b.sim.territory.rebuildClaims();
  EXPECT_EQ(c.radius[0], 20);
  EXPECT_EQ(c.radius[1], 16);
  // The disc: 16 + 4 cells from the centre is still claimed, one more is not.
  EXPECT_EQ(b.sim.territory.territoryOf(12 * 96 + 32), 0);
  EXPECT_EQ(b.sim.territory.territoryOf(12 * 96 + 33), -1);
  EXPECT_EQ(b.sim.territory.claimAt(-1), -1);
  EXPECT_EQ(b.sim.territory.claimAt(96 * 96), -1);
}

TEST(Claims, AQueryBeforeTheFirstStepBuildsTheClaims) {
  Bare b(blankMap(48));
  b.building(buildings::townCenter, 10, 10);
  // Neither rebuildClaims() nor a step has run, so the query has to build the claims itself.
  EXPECT_EQ(b.sim.territory.territoryOf(12 * 48 + 12), 0);
}

TEST(Claims, EqualClaimsSplitAlongTheBisectorAndTheLowerIdWinsTheMiddle) {
  Bare b(blankMap(48), 2);
  b.building(buildings::townCenter, 10, 20, 0);  // claim centre (12, 22)
  b.building(buildings::townCenter, 20, 20, 1);  // claim centre (22, 22)
  Territory& t = b.sim.territory;
  t.rebuildClaims();
  const auto at = [&](int64_t x, int64_t y) { return t.territoryOf(y * 48 + x); };
  // The claim with more of its radius left at a cell wins it. Here that is 16 - 4 = 12 against 16
  // - 6 = 10.
  EXPECT_EQ(at(16, 22), 0);
  EXPECT_EQ(at(18, 22), 1);
  EXPECT_EQ(at(17, 22), 0);  // halfway: the earlier claim
  EXPECT_EQ(at(17, 30), 0);
  EXPECT_EQ(at(18, 10), 1);

  // A wider claim pushes the border toward the weaker one: with 20 against
  // 16 cells, the remaining distances are equal at x = 15.
  b.sim.world.players[1].age = 1;
  t.rebuildClaims();
  // At x = 15 it is 16 - 3 = 13 against 20 - 7 = 13, and the lower id wins the tie; at x = 16 it
  // is 12 against 14.
  EXPECT_EQ(at(14, 22), 0);
  EXPECT_EQ(at(15, 22), 0);
  EXPECT_EQ(at(16, 22), 1);
}

TEST(Claims, TheStampChangesOnlyWhenAClaimChanges) {
  Bare b(blankMap(48));
  const int64_t town = b.building(buildings::townCenter, 10, 10, 0, false);
  Territory& t = b.sim.territory;
  t.rebuildClaims();
  const uint32_t empty = t.territoryStamp();
  EXPECT_EQ(empty, 2166136261u);
  b.sim.world.progress[town] = buildingType(buildings::townCenter).buildWork;
  // A step brings the claims up to date, so the finished building shows in the stamp without a
  // call to rebuildClaims().
  b.run(1);
  const uint32_t one = t.territoryStamp();
  EXPECT_NE(one, empty);
  b.run(3);
  EXPECT_EQ(t.territoryStamp(), one);
  b.sim.world.players[0].age = 1;
  b.run(1);
  EXPECT_NE(t.territoryStamp(), one);
  const auto drawn = t.territoryClaims();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].cx, 12);
  EXPECT_EQ(drawn[0].radius, 20);
  EXPECT_EQ(drawn[0].owner, 0);
}

TEST(TerritoryAllows, TownCentresOnUnclaimedLandOnlyEverythingElseInsideOwnLand) {
  Bare b(blankMap(96), 2);
  b.building(buildings::townCenter, 10, 10, 0);  // claims around (12, 12), 16 cells
  b.building(buildings::townCenter, 60, 10, 1);  // claims around (62, 12)
  Territory& t = b.sim.territory;
  t.rebuildClaims();
  const auto cell = [](int64_t x, int64_t y) { return y * 96 + x; };
  struct Case {
    const char* why;
    int64_t player, type, cell;
    bool allowed;
  };
  // On row 12 the first claim ends at x = 28 and the second begins at x = 46. A town centre placed
  // at x = 28 covers (28, 12), exactly 16 cells from the first centre, and is refused; at x = 29
  // it clears the claim.
  const Case cases[] = {
      {"a house at home", 0, buildings::house, cell(20, 12), true},
      {"a house in the other's land", 0, buildings::house, cell(60, 20), false},
      {"a house in no one's land", 0, buildings::house, cell(40, 60), false},
      {"a barracks straddling the border of the claim", 0, buildings::barracks, cell(27, 12), false},
      {"a barracks just inside", 0, buildings::barracks, cell(25, 11), true},
      {"a town centre in no one's land", 0, buildings::townCenter, cell(40, 60), true},
      {"a town centre in own land", 0, buildings::townCenter, cell(20, 20), false},
      {"a town centre touching a claim by one cell", 1, buildings::townCenter, cell(28, 10), false},
      {"a town centre just outside", 1, buildings::townCenter, cell(29, 10), true},
      {"a footprint off the right edge", 0, buildings::townCenter, cell(94, 60), false},
      {"a footprint off the bottom", 0, buildings::townCenter, cell(40, 93), false},
      {"a cell before the map", 0, buildings::house, -1, false},
      {"a cell after the map", 0, buildings::house, 96 * 96, false},
      {"a building type below range", 0, -1, cell(20, 12), false},
      {"a building type above range", 0, 17, cell(20, 12), false},
      {"a huge cell", 0, buildings::house, int64_t{1} << 56, false},
  };
  for (const auto& c : cases) EXPECT_EQ(t.territoryAllows(c.player, c.type, c.cell), c.allowed) << c.why;
}

TEST(Attrition, AVillagerInEnemyLandLosesAHitPointEvery30TicksAndIsSpentAfter750) {
  Bare b(blankMap(64), 2);
  World& w = b.sim.world;
  b.building(buildings::townCenter, 30, 30, 1);
  // Inside the 16-cell claim but beyond the town centre's arrows.
  const int64_t intruder = b.unit(units::villager, 44, 32, 0);
  const int64_t home = b.unit(units::villager, 36, 34, 1);
  const int64_t wanderer = b.unit(units::villager, 5, 60, 0);  // unclaimed land
  // Inside its own tower in enemy land, out of the reach of its arrows to `home`.
  const int64_t sheltered = b.unit(units::villager, 30, 45, 0);
  w.container[sheltered] = b.building(buildings::tower, 30, 45, 0);
  const int64_t deer = b.sim.wildlife.spawnAnimal(38 * 64 + 32);
  const int64_t deerHp = w.hp[deer];

  std::vector<int64_t> lossTicks;
  for (int k = 0; k < 750; ++k) {
    // Both are read before the step, which advances the tick, so a loss is filed under the tick
    // that caused it.
    const int64_t before = w.hp[intruder], tick = w.tick;
    b.sim.step();
    if (w.hp[intruder] != before) lossTicks.push_back(tick);
  }
  // Any 750 ticks in a row hold 25 multiples of 30, one for each of the villager's 25 hit points.
  ASSERT_EQ(lossTicks.size(), 25u);
  for (int64_t t : lossTicks) EXPECT_EQ(t % 30, 0) << t;
  EXPECT_EQ(w.hp[intruder], 0);
  // Own land, unclaimed land, shelter in an own tower and belonging to no player each spare a
  // unit.
  EXPECT_EQ(w.hp[home], 25);
  EXPECT_EQ(w.hp[wanderer], 25);
  EXPECT_EQ(w.hp[sheltered], 25);
  EXPECT_EQ(w.hp[deer], deerHp);
}

}  // namespace
}  // namespace qv
