// Shelters: walking in, room, healing, coming out to the remembered work,
// ejection from a shelter that changed hands, the arrow count; gates.
#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace qv {
namespace {

using test::Bare;
using test::blankMap;
using test::cellOfUnit;
using test::drawnMap;
using test::expectIgnored;

// Steps until the unit is inside something, at most `limit` ticks; the ticks taken, or -1.
int64_t ticksToEnter(Bare& b, int64_t u, int64_t limit = 600) {
  // The check comes after the step, so the result is at least 1 even for a unit that is already
  // inside. A caller waiting for two units in turn can therefore test both results with > 0, and
  // -1 fails that test.
  for (int64_t t = 1; t <= limit; ++t) {
    b.sim.step();
    if (b.sim.world.container[u] >= 0) return t;
  }
  return -1;
}

TEST(Garrison, TwelveArchersOrderedIntoATowerFiveGetInTheRestStopAtOnce) {
  Bare b(blankMap(40));
  World& w = b.sim.world;
  const int64_t tower = b.building(buildings::tower, 30, 20);
  // In a row, farther and farther from the tower: the five nearest arrive first.
  std::vector<int64_t> archers;
  // The columns run from 25 down to 3 in the tower's own row 20, so the index in the list is also
  // the order of arrival.
  for (int k = 0; k < 12; ++k) archers.push_back(b.unit(units::archer, 25 - 2 * k, 20));
  b.sim.garrisons.cmdGarrison(0, archers, tower);
  // All twelve take the order although five will fit: room is not counted when the command is
  // given, but later, once the tower has filled up.
  for (int64_t u : archers) EXPECT_EQ(w.order[u], orders::garrison);

  // The cap of 600 ticks keeps a garrison that never fills from hanging the test; the assertion
  // after the loop then reports it.
  int64_t ticks = 0;
  while (b.sim.garrisons.garrisoned(tower) < 5 && ticks < 600) b.sim.step(), ++ticks;
  ASSERT_EQ(b.sim.garrisons.garrisoned(tower), 5);
  b.sim.step();  // the pass after the fifth got in
  for (std::size_t k = 0; k < archers.size(); ++k) {
    const int64_t u = archers[k];
    if (k < 5) {
      EXPECT_EQ(w.container[u], tower) << k;
      // A unit inside takes over its shelter's position, so its x and y no longer say where it
      // walked in.
      EXPECT_EQ(w.x[u], w.x[tower]) << k;
      EXPECT_EQ(w.y[u], w.y[tower]) << k;
    } else {
      EXPECT_EQ(w.container[u], -1) << k;
      EXPECT_EQ(w.order[u], orders::idle) << k;
      EXPECT_EQ(w.group[u], -1) << k;  // no longer walking
    }
  }
  // The arrow counts are keyed by the building's id, and at() throws if the tower has no entry.
  // Five archers inside give 5.
  EXPECT_EQ(b.sim.garrisons.garrisonArrows().at(tower), 5);
}

TEST(Garrison, VillagersComeOutToTheWorkTheyLeft) {
  // A woodcutter, a builder and a villager carrying wood home, each sent
  // into the town centre and let out again.
  struct Case {
    const char* what;
    int64_t order;
  };
  const Case cases[] = {{"cutting wood", orders::gather}, {"building", orders::build}, {"carrying home", orders::returnGoods}};
  for (const Case& c : cases) {
    std::vector<std::string> rows(32, std::string(32, '.'));
    rows[4][20] = 'T';
    Bare b(drawnMap(rows));
    World& w = b.sim.world;
    const int64_t town = b.building(buildings::townCenter, 4, 20);
    const int64_t site = b.building(buildings::house, 24, 4, 0, false);
    // Cells are numbered row by row: row 4, column 20 on a map 32 wide is 4 * 32 + 20 = 148, the
    // 'T' set in rows[4][20].
    const int64_t tree = 4 * 32 + 20;
    const int64_t v = b.unit(units::villager, 20, 5);
    if (c.order == orders::gather) b.sim.economy.cmdGather(0, {v}, tree);
    if (c.order == orders::build) b.sim.economy.cmdHelpBuild(0, {v}, site);
    // No wood has been cut in this case, so the load and the tree it came from are written by hand
    // before the walk home starts. The tree's cell must be set too, because it is compared again
    // after the villager comes out.
    if (c.order == orders::returnGoods) {
      w.carryType[v] = kWood;
      w.carryAmount[v] = 7;
      w.targetCell[v] = tree;
      w.gatherFeature[v] = features::tree;
      b.sim.economy.startDropOff(v);
    }
    // Taken before the detour, these are the values that letting the villager out has to bring
    // back, along with the order itself.
    const int64_t target = w.target[v], targetCell = w.targetCell[v];
    b.run(3);
    ASSERT_EQ(w.order[v], c.order) << c.what;

    b.sim.garrisons.cmdGarrison(0, {v}, town);
    // While the villager walks to the shelter, auxA holds the order it will resume. Once it is out
    // again the memory is cleared, to 0 in auxA and -1 in auxB.
    EXPECT_EQ(w.auxA[v], c.order) << c.what;
    ASSERT_GT(ticksToEnter(b, v), 0) << c.what;
    EXPECT_EQ(w.container[v], town) << c.what;
    // Letting out works at once: the checks below run without another tick.
    b.sim.garrisons.cmdUngarrison(0, town);
    EXPECT_EQ(w.container[v], -1) << c.what;
    EXPECT_EQ(w.order[v], c.order) << c.what;
    EXPECT_EQ(w.target[v], target) << c.what;
    EXPECT_EQ(w.targetCell[v], targetCell) << c.what;
    EXPECT_EQ(w.auxA[v], 0) << c.what;
    EXPECT_EQ(w.auxB[v], -1) << c.what;
  }
}

TEST(Garrison, AWoodcutterLetOutGoesBackToTheSameTreeAndCutsIt) {
  std::vector<std::string> rows(32, std::string(32, '.'));
  rows[4][20] = 'T';
  rows[4][22] = 'T';
  Bare b(drawnMap(rows));
  World& w = b.sim.world;
  const int64_t town = b.building(buildings::townCenter, 4, 20);
  const int64_t v = b.unit(units::villager, 20, 5);
  b.sim.economy.cmdGather(0, {v}, 4 * 32 + 20);
  b.run(50);
  const int64_t carried = w.carryAmount[v];
  // Without a load at this point the comparison of the tree's amount at the end would prove
  // nothing.
  ASSERT_GT(carried, 0);
  // Clicked twice, the second time on the way: the work is not forgotten.
  b.sim.garrisons.cmdGarrison(0, {v}, town);
  b.run(5);
  b.sim.garrisons.cmdGarrison(0, {v}, town);
  // At the second click the unit's current order is already garrison. Storing that one would
  // overwrite the remembered gather order and leave the villager with no work to return to.
  EXPECT_EQ(w.auxA[v], orders::gather);
  ASSERT_GT(ticksToEnter(b, v), 0);
  b.sim.garrisons.cmdUngarrison(0, town);
  b.run(400);
  EXPECT_EQ(w.targetCell[v], 4 * 32 + 20);
  // Cutting just the load carried into the town centre would leave exactly the full amount less
  // that load. Strictly less means that the villager cut again after coming out.
  EXPECT_LT(w.amount[4 * 32 + 20], kFeatureAmount[features::tree] - carried);
  // The second tree stands two cells from the first, so a villager that merely looked for some
  // tree nearby could have ended up here.
  EXPECT_EQ(w.amount[4 * 32 + 22], kFeatureAmount[features::tree]);
}

TEST(Garrison, WhoMayGoInFollowsTheUnitAndTheShelter) {
  struct Case {
    int64_t unit, building;
    bool goes;
  };
  const Case cases[] = {
      {units::cavalry, buildings::townCenter, false}, {units::cavalry, buildings::tower, false},
      {units::cavalry, buildings::fort, true},        {units::scout, buildings::fort, true},
      {units::ram, buildings::fort, false},           {units::catapult, buildings::fort, false},
      {units::transport, buildings::fort, false},     {units::caravan, buildings::fort, false},
      {units::villager, buildings::tower, true},      {units::priest, buildings::townCenter, true},
      {units::king, buildings::tower, true},          {units::spearman, buildings::barracks, false},
  };
  // Each pair gets a fresh world, and the order is read with no tick run: a pair that does not fit
  // is refused by the command itself, not at the door.
  for (const Case& c : cases) {
    Bare b(blankMap(32));
    const int64_t shelter = b.building(c.building, 10, 10);
    const int64_t u = b.unit(c.unit, 10, 16);
    b.sim.garrisons.cmdGarrison(0, {u}, shelter);
    EXPECT_EQ(b.sim.world.order[u] == orders::garrison, c.goes) << c.unit << " into " << c.building;
  }
}

TEST(Garrison, OnlyOwnFinishedSheltersAndOwnFreeUnits) {
  Bare b(blankMap(32), 2);
  World& w = b.sim.world;
  const int64_t tower = b.building(buildings::tower, 10, 10);
  const int64_t theirs = b.building(buildings::tower, 20, 10, 1);
  const int64_t unfinished = b.building(buildings::tower, 10, 20, 0, false);
  const int64_t house = b.building(buildings::house, 20, 20);
  const int64_t own = b.unit(units::spearman, 12, 12);
  const int64_t enemy = b.unit(units::spearman, 13, 12, 1);
  const int64_t inside = b.unit(units::spearman, 14, 12);
  w.container[inside] = tower;
  // After three real buildings that must not qualify come ids that are no building at all: a unit,
  // -1, the first id past the end and a huge one. The same spearman is used throughout, so it must
  // still be idle after each refusal.
  for (int64_t shelter : {theirs, unfinished, house, own, int64_t{-1}, w.entityCount(), int64_t{1} << 50}) {
    b.sim.garrisons.cmdGarrison(0, {own}, shelter);
    EXPECT_EQ(w.order[own], orders::idle) << shelter;
  }
  // One bad id does not spoil the list: the enemy, the unit already inside and the ids out of
  // range are passed over, while the valid unit still goes, even though it is named twice.
  b.sim.garrisons.cmdGarrison(0, {enemy, inside, -5, w.entityCount(), own, own}, tower);
  EXPECT_EQ(w.order[enemy], orders::idle);
  EXPECT_EQ(w.order[inside], orders::idle);
  EXPECT_EQ(w.order[own], orders::garrison);
  // Only the owner lets the garrison out.
  b.sim.garrisons.cmdUngarrison(1, tower);
  EXPECT_EQ(w.container[inside], tower);
  b.sim.garrisons.cmdUngarrison(0, tower);
  EXPECT_EQ(w.container[inside], -1);
}

TEST(Garrison, HostileCommandsChangeNothing) {
  // The ids of the two-player match expectIgnored builds, found on a probe.
  auto probe = test::simWithPlayers(blankMap(48), {10 * 48 + 10, 36 * 48 + 36});
  const World& pw = probe->world;
  int64_t ownTown = -1, theirTown = -1, ownVillager = -1, theirVillager = -1;
  for (int64_t i = 0; i < pw.entityCount(); ++i) {
    // There is no break, so with several villagers the last one found is kept. The four ids start
    // at -1, and the minimum checked below shows that each was found.
    if (pw.kind[i] == kinds::building && pw.type[i] == buildings::townCenter) (pw.owner[i] == 0 ? ownTown : theirTown) = i;
    if (pw.kind[i] == kinds::unit && pw.type[i] == units::villager) (pw.owner[i] == 0 ? ownVillager : theirVillager) = i;
  }
  ASSERT_GE(std::min({ownTown, theirTown, ownVillager, theirVillager}), 0);
  // The next entity gets the current count as its id, so this holds as long as prepare places the
  // gate before anything else is spawned.
  const int64_t gate = pw.entityCount();  // placed by prepare, player 1's
  const auto prepare = [](CivSim& sim) {
    const int64_t g = sim.setup.placeBuilding(1, buildings::gate, 20 * 48 + 20);
    // The gate is finished and open, so a toggle that wrongly got through would show as a change
    // in carryAmount.
    sim.world.progress[g] = buildingType(buildings::gate).buildWork;
    sim.world.carryAmount[g] = 1;
  };
  const int64_t huge = int64_t{1} << 62;
  const std::vector<int64_t> many(3000, theirVillager);
  expectIgnored(
      {
          Garrison{{ownVillager}, theirTown},
          Garrison{{theirVillager}, ownTown},
          Garrison{{ownVillager}, -1},
          Garrison{{ownVillager}, huge},
          Garrison{{ownVillager}, ownVillager},
          Garrison{{}, ownTown},
          Garrison{many, ownTown},
          Garrison{{-1, huge, gate}, ownTown},
          Ungarrison{theirTown},
          Ungarrison{-7},
          Ungarrison{huge},
          ToggleGates{{gate}},
          ToggleGates{{ownTown, ownVillager, -1, huge}},
          ToggleGates{{}},
      },
      prepare);
}

TEST(Garrison, AWoundedUnitInsideHealsOnePointEveryTwentyTicks) {
  Bare b(blankMap(32));
  World& w = b.sim.world;
  const int64_t tower = b.building(buildings::tower, 10, 10);
  const int64_t u = b.unit(units::archer, 10, 11);
  const int64_t outside = b.unit(units::archer, 20, 20);
  w.hp[u] = w.hp[outside] = 1;
  // Setting the container directly skips the walk, so healing starts at tick 0 and the ticks can
  // be counted exactly.
  w.container[u] = tower;
  ASSERT_EQ(w.tick, 0);
  b.run(560);  // heals on ticks 0, 20, ..., 540
  // 560 ticks hold 28 healing ticks, so 1 + 28 = 29. The next tick run is number 560, which heals
  // the last point; the 100 after it include five more healing ticks that must not lift hp above
  // the type's maximum.
  EXPECT_EQ(w.hp[u], 29);
  b.run(1);
  EXPECT_EQ(w.hp[u], unitType(units::archer).hp);
  b.run(100);
  EXPECT_EQ(w.hp[u], unitType(units::archer).hp);
  EXPECT_EQ(w.hp[outside], 1);
}

TEST(Garrison, UnitsInsideAShelterThatChangedHandsArePutOutside) {
  Bare b(blankMap(32), 2);
  World& w = b.sim.world;
  const int64_t town = b.building(buildings::townCenter, 10, 10);
  const int64_t u = b.unit(units::spearman, 2, 2);
  const int64_t v = b.unit(units::villager, 3, 2);
  b.sim.garrisons.cmdGarrison(0, {u, v}, town);
  ASSERT_GT(ticksToEnter(b, u), 0);
  ASSERT_GT(ticksToEnter(b, v), 0);
  // Only the owner changes here; the units still name the town centre as their container, and the
  // next tick has to notice the mismatch and put them out.
  w.owner[town] = 1;
  b.run(1);
  for (int64_t x : {u, v}) {
    EXPECT_EQ(w.container[x], -1);
    EXPECT_EQ(w.order[x], orders::idle);
    EXPECT_TRUE(b.sim.passable(cellOfUnit(b.sim, x)));
  }
  EXPECT_EQ(b.sim.garrisons.garrisoned(town), 0);
}

TEST(Garrison, AShelterThatCannotBeReachedIsTriedThreeTimesThenGivenUp) {
  std::vector<std::string> rows(24, std::string(24, '.'));
  // The mountain fills the 3 x 3 block around the tower's cell (10, 10), so no neighbouring cell
  // can be walked on.
  for (int y = 9; y <= 11; ++y)
    for (int x = 9; x <= 11; ++x) rows[y][x] = '#';
  Bare b(drawnMap(rows));
  World& w = b.sim.world;
  const int64_t tower = b.building(buildings::tower, 10, 10);  // on the mountain, walled in by it
  const int64_t u = b.unit(units::archer, 2, 2);
  b.sim.garrisons.cmdGarrison(0, {u}, tower);
  b.run(1);
  EXPECT_EQ(w.retries[u], 1);
  // The wait grows with the number of failures: 40 * 1 after the first, 40 * 2 after the second.
  // With one tick for each new try, the tries fall on ticks 1, 42 and 123, and the third failure
  // drops the order and resets retries.
  EXPECT_EQ(w.timer[u], -40);
  b.run(41);
  EXPECT_EQ(w.retries[u], 2);
  EXPECT_EQ(w.timer[u], -80);
  EXPECT_EQ(w.order[u], orders::garrison);
  b.run(81);
  EXPECT_EQ(w.order[u], orders::idle);
  EXPECT_EQ(w.retries[u], 0);
  EXPECT_EQ(w.container[u], -1);
}

// ------------------------------------------------------------ gates

TEST(Gates, AClosedGateBlocksEveryoneAndTogglingTwiceInOneListChangesNothing) {
  // A mountain ridge down column 8 with one gap, where the gate stands.
  std::vector<std::string> rows(16, std::string(16, '.'));
  for (int y = 0; y < 16; ++y) rows[y][8] = y == 8 ? '.' : '#';
  Bare b(drawnMap(rows), 2);
  World& w = b.sim.world;
  CivSim& sim = b.sim;
  const int64_t gate = b.building(buildings::gate, 8, 8);
  // For a gate carryAmount is the open flag: 1 lets units through, 0 blocks the cell.
  w.carryAmount[gate] = 1;
  const int64_t cell = 8 * 16 + 8;
  const int64_t u = b.unit(units::spearman, 2, 8);
  ASSERT_TRUE(sim.passable(cell));

  // Both entries count, open to closed and back to open. If the repeated id were dropped, the gate
  // would end up closed.
  sim.applyInput("p0", ToggleGates{{gate, gate}});
  b.run(2);
  EXPECT_EQ(w.carryAmount[gate], 1);
  sim.applyInput("p1", ToggleGates{{gate}});  // not theirs
  b.run(2);
  EXPECT_EQ(w.carryAmount[gate], 1);
  sim.applyInput("p0", ToggleGates{{gate}});
  b.run(2);
  EXPECT_EQ(w.carryAmount[gate], 0);
  EXPECT_FALSE(sim.passable(cell));
  // The gap in row 8 is the ridge's one crossing, so with the gate closed there is no way to
  // column 13 and goTo returns false.
  EXPECT_FALSE(sim.movement.goTo(u, cellCentre(13), cellCentre(8)));  // its owner too

  sim.applyInput("p0", ToggleGates{{gate}});
  b.run(2);
  EXPECT_TRUE(sim.passable(cell));
  ASSERT_TRUE(sim.movement.goTo(u, cellCentre(13), cellCentre(8)));
  b.run(200);
  EXPECT_EQ(cellOfUnit(sim, u), 8 * 16 + 13);
}

TEST(Gates, AnUnfinishedGateMayBeToggledButLetsNobodyThrough) {
  Bare b(blankMap(16));
  World& w = b.sim.world;
  const int64_t gate = b.building(buildings::gate, 8, 8, 0, false);
  b.sim.garrisons.cmdToggleGates(0, {gate});
  // The flag flips even on a foundation, but passage needs both an open flag and a finished gate,
  // so the cell stays blocked.
  EXPECT_EQ(w.carryAmount[gate], 1);
  EXPECT_FALSE(b.sim.passable(8 * 16 + 8));
}

}  // namespace
}  // namespace qv
