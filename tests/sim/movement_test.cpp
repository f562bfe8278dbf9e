// Movement groups, formations, walking, separation and the cell tests.
#include <gtest/gtest.h>

#include "sim/fixed.h"
#include "sim_fixture.h"

namespace qv {
namespace {

using test::Bare;
using test::blankMap;
using test::drawnMap;

// Straight-line distance from unit u to a point, in position units of which 1024 make one cell.
// The integer root gives whole units, so callers compare the result with a tolerance.
int64_t dist(const World& w, int64_t u, int64_t x, int64_t y) {
  return isqrt((w.x[u] - x) * (w.x[u] - x) + (w.y[u] - y) * (w.y[u] - y));
}

TEST(CellTests, TreesBerriesHuntWaterMountainsAndBuildingsBlock) {
  // Cells are numbered row by row, here y * 4 + x, so cell 5 is the '~' at (1, 1) and cell 6 the
  // '#' beside it.
  Bare b(drawnMap({"..T.", "B~#.", "....", "...."}));
  CivSim& sim = b.sim;
  EXPECT_TRUE(sim.passable(0));
  EXPECT_FALSE(sim.passable(2));  // tree
  EXPECT_FALSE(sim.passable(4));  // berries
  EXPECT_FALSE(sim.passable(5));  // water
  EXPECT_FALSE(sim.passable(6));  // mountain
  EXPECT_TRUE(sim.sailable(5));
  EXPECT_FALSE(sim.sailable(4));
  // The house is placed by its first cell, (0, 2). Its footprint must also close (1, 2) and record
  // its id at (1, 3), the far corner.
  const int64_t house = sim.setup.placeBuilding(0, buildings::house, 2 * 4 + 0);
  EXPECT_FALSE(sim.passable(2 * 4 + 1));
  EXPECT_EQ(sim.world.occupancy.occupant(3 * 4 + 1), house);
}

// A gate keeps its open flag in carryAmount, so passability depends on that field and on progress
// together. The test writes both directly, so the answer has to follow their current values.
TEST(CellTests, AGateLetsUnitsThroughOnlyWhenOpenAndFinished) {
  Bare b(blankMap(8));
  CivSim& sim = b.sim;
  const int64_t gate = sim.setup.placeBuilding(0, buildings::gate, 3 * 8 + 3);
  const int64_t cell = 3 * 8 + 3;
  struct Case {
    int64_t open, progress;
    bool passable;
  };
  // 120 counts as finished and 119 is one short: an open gate at 119 still blocks, and a finished
  // one blocks while its flag is 0.
  const Case cases[] = {{0, 120, false}, {1, 119, false}, {1, 120, true}, {0, 0, false}};
  for (const auto& c : cases) {
    sim.world.carryAmount[gate] = c.open;
    sim.world.progress[gate] = c.progress;
    EXPECT_EQ(sim.passable(cell), c.passable) << c.open << " " << c.progress;
  }
  EXPECT_FALSE(sim.sailable(cell));
}

// A lone unit's slot has no offset from the lead point, so it must end on the ordered point
// itself, here (100, 900) inside cell (20, 25), and not at the cell's centre.
TEST(MoveOrders, ASingleUnitWalksToTheExactPoint) {
  Bare b(blankMap(32));
  const int64_t scout = b.unit(units::scout, 3, 3);
  b.sim.movement.cmdMove(0, {scout}, 20 * 1024 + 100, 25 * 1024 + 900, Formation::line, false);
  const World& w = b.sim.world;
  EXPECT_EQ(w.order[scout], orders::move);
  EXPECT_EQ(w.slotSide[scout], 0);
  EXPECT_EQ(w.slotBack[scout], 0);
  // From (3584, 3584) the way is 16996 by 22916, about 28530 units, so 200 ticks are enough if the
  // scout averages some 143 units a tick.
  b.run(200);
  EXPECT_LE(dist(w, scout, 20 * 1024 + 100, 25 * 1024 + 900), 16);
  EXPECT_EQ(w.order[scout], orders::idle);
  EXPECT_EQ(w.group[scout], -1);
}

TEST(MoveOrders, AttackMoveSetsItsOwnOrderAndClearsTargets) {
  Bare b(blankMap(32));
  const int64_t a = b.unit(units::spearman, 3, 3), c = b.unit(units::archer, 4, 3);
  // A leftover target from an earlier order. The move must reset it to -1, or the unit would set
  // out still holding it.
  b.sim.world.target[a] = 7;
  b.sim.movement.cmdMove(0, {a, c}, 20000, 20000, Formation::box, true);
  EXPECT_EQ(b.sim.world.order[a], orders::attackMove);
  EXPECT_EQ(b.sim.world.target[a], -1);
  EXPECT_EQ(b.sim.world.group[a], b.sim.world.group[c]);
}

TEST(MoveOrders, AFormationOutsideTheEnumerationIsIgnored) {
  Bare b(blankMap(32));
  const int64_t a = b.unit(units::spearman, 3, 3);
  // The values lie just below and just above the enumerators and far beyond them. The refusal must
  // come before any change to the unit, so its order and group keep their initial values.
  for (const int64_t f : {-1, 4, 99}) {
    b.sim.movement.cmdMove(0, {a}, 20000, 20000, static_cast<Formation>(f), false);
    EXPECT_EQ(b.sim.world.order[a], orders::idle) << f;
    EXPECT_EQ(b.sim.world.group[a], -1) << f;
  }
}

TEST(MoveOrders, TargetsInAForestMoveToTheNearestOpenCellOrNowhere) {
  std::vector<std::string> rows(24, std::string(24, '.'));
  // Trees fill rows and columns 4 to 20, leaving an open border four cells wide to the north and
  // west and three to the south and east.
  for (int y = 4; y < 21; ++y)
    for (int x = 4; x < 21; ++x) rows[y][x] = 'T';
  Bare b(drawnMap(rows));
  const int64_t u = b.unit(units::villager, 1, 1);
  // (8, 12) is four cells into the forest: the group heads for the first
  // open cell in ring order, (3, 7), five rings out.
  b.sim.movement.cmdMove(0, {u}, cellCentre(8), cellCentre(12), Formation::box, false);
  ASSERT_EQ(b.sim.world.order[u], orders::move);
  b.run(300);
  const int64_t cell = b.sim.cellAt(b.sim.world.x[u], b.sim.world.y[u]);
  EXPECT_TRUE(b.sim.passable(cell));
  // Ring 5 around (8, 12) spans columns 3 to 13 and rows 7 to 17. Its top row starts at (3, 7),
  // which lies in the open western border.
  EXPECT_EQ(cell, 7 * 24 + 3);
  // The forest's heart is more than 8 cells from any open cell.
  const int64_t other = b.unit(units::villager, 2, 1);
  // From (12, 12) the nearest open columns are 3 and 21, nine cells away either way and one past
  // the limit, so the order is dropped and no group is made.
  b.sim.movement.cmdMove(0, {other}, cellCentre(12), cellCentre(12), Formation::box, false);
  EXPECT_EQ(b.sim.world.order[other], orders::idle);
  EXPECT_EQ(b.sim.world.group[other], -1);
}

TEST(MoveOrders, LandAndNavalUnitsFormSeparateGroups) {
  std::vector<std::string> rows(24, std::string(24, '.'));
  for (int y = 0; y < 24; ++y)
    for (int x = 12; x < 24; ++x) rows[y][x] = '~';
  Bare b(drawnMap(rows));
  const int64_t foot = b.unit(units::spearman, 3, 3);
  const int64_t boat = b.unit(units::fishingBoat, 15, 3);
  // One order names both units, but they can't share a route. The point (8, 20) is land, so the
  // spearman can go there while the boat needs water, which begins at column 12, four cells east.
  b.sim.movement.cmdMove(0, {boat, foot}, cellCentre(8), cellCentre(20), Formation::box, false);
  const World& w = b.sim.world;
  EXPECT_EQ(w.order[foot], orders::move);
  EXPECT_GE(w.group[foot], 0);
  // The point is on land: ships go to the nearest water within 8 cells.
  EXPECT_EQ(w.order[boat], orders::move);
  // The spearman's group was just shown to be a real index, so a difference here can't come from
  // two units that both lack a group.
  EXPECT_NE(w.group[boat], w.group[foot]);
  b.run(300);
  EXPECT_TRUE(b.sim.sailable(b.sim.cellAt(w.x[boat], w.y[boat])));
  EXPECT_TRUE(b.sim.passable(b.sim.cellAt(w.x[foot], w.y[foot])));
}

// Two columns of water cut the map from top to bottom. The target is open land, so the order fails
// for want of a route and not because its cell is blocked.
TEST(MoveOrders, AnUnreachableTargetLeavesOrdersAlone) {
  Bare b(drawnMap({"....~~....", "....~~....", "....~~....", "....~~....", "....~~....", "....~~....",
                   "....~~....", "....~~....", "....~~....", "....~~...."}));
  const int64_t u = b.unit(units::villager, 1, 1);
  // Starting from gather tells an untouched order apart from one that was reset to idle.
  b.sim.world.order[u] = orders::gather;
  b.sim.movement.cmdMove(0, {u}, cellCentre(8), cellCentre(8), Formation::box, false);
  EXPECT_EQ(b.sim.world.order[u], orders::gather);
  EXPECT_EQ(b.sim.world.group[u], -1);
}

// Slots fill row by row, seven to a row, and each row is centred by its own number of units. Men 0
// to 6 form the front and men 7 to 9 stand behind its middle.
TEST(Formations, TenInfantryInALineMakeRowsOfSevenAndThree) {
  Bare b(blankMap(40));
  std::vector<int64_t> men;
  for (int k = 0; k < 10; ++k) men.push_back(b.unit(units::spearman, 5 + k % 5, 5 + k / 5));
  ASSERT_GE(b.sim.movement.makeGroup(men, cellCentre(30), cellCentre(30), Formation::line), 0);
  const World& w = b.sim.world;
  // Two spearman radii of 220 plus a gap of 160 give 600 units between neighbouring slots.
  const int64_t spacing = 2 * 220 + 160;
  for (int j = 0; j < 10; ++j) {
    const int64_t u = men[j];  // spawned in id order, all of rank 0
    const int64_t row = j / 7, column = j % 7, inRow = row == 0 ? 7 : 3;
    EXPECT_EQ(w.slotBack[u], spacing * row) << j;
    // Twice the column keeps the centring in whole numbers. The front row runs from 600 * (0 - 7 +
    // 1) / 2 = -1800 to 1800, the second from -600 to 600.
    EXPECT_EQ(w.slotSide[u], spacing * (2 * column - inRow + 1) / 2) << j;
  }
  EXPECT_EQ(w.slotSide[men[7]], -spacing);  // the second row is centred
  EXPECT_EQ(w.slotSide[men[8]], 0);
}

TEST(Formations, SlotsRankFightersThenArchersThenVillagersAndSpaceByTheWidest) {
  Bare b(blankMap(40));
  const int64_t villager = b.unit(units::villager, 5, 5);
  const int64_t archer = b.unit(units::archer, 6, 5);
  const int64_t cavalry = b.unit(units::cavalry, 7, 5);
  const int64_t spear = b.unit(units::spearman, 8, 5);
  // The list is passed with the villager first, so slots given out in list order would fail. Rank
  // decides first, and between cavalry and spearman, which share a rank, the lower id goes first.
  b.sim.movement.makeGroup({villager, archer, cavalry, spear}, cellCentre(30), cellCentre(30), Formation::column);
  const World& w = b.sim.world;
  // This makes 760, so the two files of the column stand 380 to either side of the route and the
  // second row 760 behind the first.
  const int64_t spacing = 2 * 300 + 160;  // cavalry is the widest
  // Two columns: cavalry and spearman first (by id), then the archer and the villager.
  EXPECT_EQ(w.slotBack[cavalry], 0);
  EXPECT_EQ(w.slotSide[cavalry], -spacing / 2);
  EXPECT_EQ(w.slotSide[spear], spacing / 2);
  EXPECT_EQ(w.slotBack[archer], spacing);
  EXPECT_EQ(w.slotBack[villager], spacing);
  EXPECT_EQ(w.slotSide[villager], spacing / 2);
  // Loose spreads the same group half as wide again.
  b.sim.movement.makeGroup({villager, archer, cavalry, spear}, cellCentre(30), cellCentre(30), Formation::loose);
  // Loose spacing is 760 * 3 / 2 = 1140. The villager, last in rank, is still in the second row,
  // so its distance back is one full spacing.
  EXPECT_EQ(w.slotBack[villager], 3 * spacing / 2);
}

// A group takes the speed of its slowest member after its owner's techs are applied. The
// villager's 110 becomes 121 with the ten per cent bonus, still slower than the scout.
TEST(Formations, GroupsMoveAtTheSlowestMembersBoostedSpeed) {
  Bare b(blankMap(40));
  b.sim.world.players[0].grantTech(6);  // wheelbarrow: villagers +10%
  const int64_t villager = b.unit(units::villager, 5, 5);
  const int64_t scout = b.unit(units::scout, 6, 5);
  const int64_t g = b.sim.movement.makeGroup({villager, scout}, cellCentre(30), cellCentre(30), Formation::box);
  EXPECT_EQ(b.sim.world.groupSpeed[static_cast<std::size_t>(g)], 121);
  EXPECT_EQ(b.sim.movement.speedOf(villager), 121);
  // A unit of kNature gets nothing from player 0's tech, so its speed stays at the plain 110.
  const int64_t wild = b.unit(units::villager, 7, 5, kNature);
  EXPECT_EQ(b.sim.movement.speedOf(wild), 110);
}

// The lead point stands still while a member is too far back, counting the ticks in groupWait.
// After 49 such ticks the next one moves it anyway, so one lost unit can't hold the group for
// good.
TEST(GroupMovement, TheLeadPointWaitsForStragglersAtMost49Ticks) {
  Bare b(blankMap(64));
  const int64_t a = b.unit(units::spearman, 5, 5);
  const int64_t c = b.unit(units::spearman, 6, 5);
  const int64_t g = b.sim.movement.makeGroup({a, c}, cellCentre(60), cellCentre(5), Formation::box);
  World& w = b.sim.world;
  // Pin one member far behind: it cannot keep up, and is not counted stuck.
  w.x[c] = cellCentre(1);
  const auto gi = static_cast<std::size_t>(g);
  b.sim.movement.movement();  // the straggler is far: the group waits
  EXPECT_EQ(w.groupProgress[gi], 0);
  EXPECT_EQ(w.groupWait[gi], 1);
  // The call above was the first waiting tick, so 48 more bring the count to 49 with the lead
  // point still at 0.
  for (int k = 0; k < 48; ++k) {
    // The member walks during each pass, so it is put back every time. Clearing its timer keeps it
    // from being treated as stuck and leaving the group, which would end the wait early.
    w.x[c] = cellCentre(1), w.y[c] = cellCentre(5), w.timer[c] = 0;
    b.sim.movement.movement();
  }
  EXPECT_EQ(w.groupProgress[gi], 0);
  EXPECT_EQ(w.groupWait[gi], 49);
  w.x[c] = cellCentre(1), w.timer[c] = 0;
  b.sim.movement.movement();  // the fiftieth tick: one step
  // One step at the spearmen's speed of 100. The wait count starts again from 0, so another wait
  // can follow.
  EXPECT_EQ(w.groupProgress[gi], 100);
  EXPECT_EQ(w.groupWait[gi], 0);
}

// The timer counts ticks in a row without movement and is cleared when the unit gives up. The
// walls go up after the order, since a unit already enclosed would get no route and no group.
TEST(GroupMovement, ATrappedUnitGivesUpAfter61TicksWithoutProgress) {
  Bare b(blankMap(12));
  World& w = b.sim.world;
  const int64_t u = b.unit(units::villager, 4, 4);
  b.sim.movement.cmdMove(0, {u}, cellCentre(9), cellCentre(9), Formation::box, false);
  ASSERT_GE(w.group[u], 0);
  // Walls rise all round it after it set off.
  for (int64_t dy = -1; dy <= 1; ++dy)
    for (int64_t dx = -1; dx <= 1; ++dx)
      if (dx != 0 || dy != 0) b.sim.setup.placeBuilding(0, buildings::wall, (4 + dy) * 12 + 4 + dx);
  // Count the ticks in which it stayed put while its slot was out of reach.
  std::vector<int64_t> timers;
  // The loop ends when the unit leaves its group. The cap of 200 ticks stops a unit that never
  // gives up from hanging the test.
  for (int k = 0; k < 200 && w.group[u] >= 0; ++k) {
    const int64_t x = w.x[u], y = w.y[u];
    b.sim.movement.movement();
    // Any change of position empties the list, because the unit may still shift inside its own
    // cell. What remains is the last unbroken run of ticks spent standing still.
    if (w.x[u] != x || w.y[u] != y) timers.clear();
    else timers.push_back(w.timer[u]);
  }
  EXPECT_EQ(w.group[u], -1);
  // This has to be an ASSERT: with fewer than 61 entries, timers.end() - 61 below would point
  // before the start of the vector.
  ASSERT_GE(timers.size(), 61u);
  const std::vector<int64_t> last(timers.end() - 61, timers.end());
  for (int64_t k = 0; k < 60; ++k) EXPECT_EQ(last[static_cast<std::size_t>(k)], k + 1);
  EXPECT_EQ(last.back(), 0);  // the 61st: it gave up
  EXPECT_EQ(w.order[u], orders::idle);
  EXPECT_EQ(w.timer[u], 0);
}

// A wood shaped like a cup, open to the north, with the group's road to the
// south of it: a member standing in the cup walks at its slot, meets the
// cup's bottom and slides from corner to corner while the road goes east.
std::vector<std::string> cupInAWood() {
  // The bottom is row 7 from column 7 to 13, and the sides are columns 7 and 13 from row 3 down.
  // Inside, columns 8 to 12 are free, and the way out is over row 3.
  std::vector<std::string> rows(32, std::string(32, '.'));
  for (int x = 7; x <= 13; ++x) rows[7][x] = 'T';
  for (int y = 3; y <= 7; ++y) rows[y][7] = rows[y][13] = 'T';
  return rows;
}

// The flank member first steers straight at its slot and is held by the trees. It must then be
// moved to a group of its own, with a route out of the cup to where the slot will end up, while
// the lead carries on undisturbed.
TEST(GroupMovement, AFlankMemberStuckOnAWoodEdgeFindsItsOwnWayToItsSlot) {
  Bare b(drawnMap(cupInAWood()));
  World& w = b.sim.world;
  const int64_t lead = b.unit(units::spearman, 4, 12);
  const int64_t flank = b.unit(units::spearman, 10, 5);
  b.sim.movement.cmdMove(0, {lead, flank}, cellCentre(28), cellCentre(12), Formation::line, true);
  const int64_t g = w.group[flank];
  ASSERT_GE(g, 0);
  ASSERT_NE(w.slotSide[flank], 0);
  // Where its slot stands once the group has arrived.
  const auto slot = b.sim.movement.slotTargetAt(flank, w.groupLength(g));

  bool resent = false;
  for (int k = 0; k < 1200 && w.group[flank] >= 0; ++k) {
    b.sim.step();
    // A different index that isn't -1 means the unit was sent on in a new group. Plain removal
    // from the old group wouldn't count.
    if (w.group[flank] >= 0 && w.group[flank] != g) {
      resent = true;
      EXPECT_EQ(w.slotSide[flank], 0);  // alone now: a one-unit group
      EXPECT_EQ(w.order[flank], orders::attackMove);  // it keeps its order
    }
  }
  EXPECT_TRUE(resent);
  EXPECT_EQ(w.group[flank], -1);
  EXPECT_EQ(w.order[flank], orders::idle);
  EXPECT_LE(dist(w, flank, slot.x, slot.y), 400);
  EXPECT_LE(dist(w, lead, cellCentre(28), cellCentre(12)), 1024);
}

// Both cases start with a valid route that is cut after the order is given. A fresh route can't
// help inside a closed cup, so the unit must end idle instead of asking for new routes without
// end.
TEST(GroupMovement, StuckUnitsWithNoWayOutGiveUpWhetherAloneOrInAGroup) {
  for (const bool inGroup : {false, true}) {
    SCOPED_TRACE(inGroup ? "flank member" : "lone unit");
    Bare b(drawnMap(cupInAWood()));
    World& w = b.sim.world;
    const int64_t u = b.unit(units::spearman, 10, 5);
    std::vector<int64_t> ordered{u};
    if (inGroup) ordered.push_back(b.unit(units::spearman, 4, 12));
    b.sim.movement.cmdMove(0, ordered, cellCentre(28), cellCentre(12), Formation::line, false);
    ASSERT_GE(w.group[u], 0);
    // The cup closes behind its orders.
    for (int x = 8; x <= 12; ++x) b.sim.setup.setFeature(3 * 32 + x, features::tree);
    int64_t ticks = 0;
    while (w.group[u] >= 0 && ticks < 1200) b.sim.step(), ++ticks;
    EXPECT_EQ(w.group[u], -1);
    EXPECT_EQ(w.order[u], orders::idle);
    const int64_t cell = b.sim.cellAt(w.x[u], w.y[u]);  // still inside the cup
    // Trees now stand on row 3 too, so what is left of the inside is rows 4 to 6 and columns 8 to
    // 12. Ending elsewhere would mean the unit walked through trees.
    EXPECT_TRUE(cell / 32 >= 4 && cell / 32 <= 6 && cell % 32 >= 8 && cell % 32 <= 12) << cell;
  }
}

// Once its last unit is released and a movement pass has run, the group is no longer live and its
// index waits in groupFree. The next makeGroup takes that index, so the group arrays needn't grow.
TEST(GroupMovement, EmptyGroupsAreFreedForReuse) {
  Bare b(blankMap(32));
  const int64_t u = b.unit(units::scout, 3, 3);
  const int64_t g = b.sim.movement.makeGroup({u}, cellCentre(20), cellCentre(3), Formation::box);
  b.sim.release(u);
  b.sim.movement.movement();
  EXPECT_FALSE(b.sim.world.groupLive[static_cast<std::size_t>(g)]);
  EXPECT_EQ(b.sim.world.groupFree, (std::vector<int64_t>{g}));
  EXPECT_EQ(b.sim.movement.makeGroup({u}, cellCentre(20), cellCentre(3), Formation::box), g);
}

TEST(Walking, SlidesAlongAWallOneAxisAtATime) {
  Bare b(drawnMap({"........", "........", "........", "########", "........", "........", "........", "........"}));
  World& w = b.sim.world;
  const int64_t u = b.unit(units::villager, 2, 2);
  // Straight at the wall, diagonally: the y part is refused, the x part slides.
  w.y[u] = 3 * 1024 - 50;
  const int64_t x0 = w.x[u];
  // The target is 1000 across and 650 down, so a step of 110 is about 92 by 60. From y = 3022 that
  // would cross into the wall's row at 3072, and just the x part can be taken.
  const int64_t moved = b.sim.movement.walk(u, x0 + 1000, 3 * 1024 + 600, 110);
  EXPECT_GT(moved, 0);
  EXPECT_GT(w.x[u], x0);
  EXPECT_EQ(w.y[u], 3 * 1024 - 50);
  // A target equal to the unit's own position has no direction to step in, so the walk reports 0.
  EXPECT_EQ(b.sim.movement.walk(u, w.x[u], w.y[u], 110), 0);
}

// A unit whose own cell gets built over may still stand anywhere in that cell, or it could not
// move at all. The exception doesn't reach the house's other cells, such as (4, 3), nor points off
// the map.
TEST(Walking, AUnitMayStayOnACellThatClosedUnderIt) {
  Bare b(blankMap(8));
  const int64_t u = b.unit(units::villager, 3, 3);
  b.sim.setup.placeBuilding(0, buildings::house, 3 * 8 + 3);
  EXPECT_TRUE(b.sim.movement.canStand(u, cellCentre(3) + 100, cellCentre(3)));
  EXPECT_FALSE(b.sim.movement.canStand(u, cellCentre(4), cellCentre(3)));
  EXPECT_FALSE(b.sim.movement.canStand(u, -2000, cellCentre(3)));
}

// Two units on one spot have no direction between them, so the parity of their ids picks one. That
// keeps the result the same on each run, with no random number needed.
TEST(Separation, UnitsOnTheSameSpotArePushedApartByIdParity) {
  for (bool gap : {false, true}) {
    Bare b(blankMap(16));
    const int64_t i = b.unit(units::villager, 8, 8);
    if (gap) b.unit(units::villager, 0, 0);  // makes i + j even; far from the pair
    const int64_t j = b.unit(units::villager, 8, 8);
    b.sim.movement.separation();
    const World& w = b.sim.world;
    // Without the gap unit the ids are neighbours and their sum is odd, giving -1. With it they
    // differ by two and the sum is even, giving 1.
    const int64_t sign = (i + j) % 2 == 0 ? 1 : -1;
    // dist 1, push min((400 - 1) / 2 + 1, 40) = 40 along (sign, sign).
    EXPECT_EQ(w.x[j] - cellCentre(8), 40 * sign);
    EXPECT_EQ(w.y[j] - cellCentre(8), 40 * sign);
    EXPECT_EQ(w.x[i] - cellCentre(8), -40 * sign);
  }
}

TEST(Separation, OnlyOverlappingUnitsOfTheSameKindArePushed) {
  Bare b(drawnMap({"......~~", "......~~", "......~~", "......~~", "......~~", "......~~", "......~~", "......~~"}));
  World& w = b.sim.world;
  const int64_t a = b.unit(units::villager, 2, 2);
  const int64_t c = b.unit(units::villager, 2, 2);
  w.x[c] += 401;  // just apart: radii 200 + 200
  const int64_t boat = b.unit(units::fishingBoat, 6, 2);
  const int64_t walker = b.unit(units::villager, 5, 2);
  // This puts the walker at 6656 - 600 = 6056, still in land column 5, so walker and boat are
  // close together but on different kinds of ground.
  w.x[walker] = w.x[boat] - 600;
  // A copy of the whole column, so a push on any unit shows. Both pairs share a y and lie apart
  // along x, so a push between them would change x.
  const auto before = w.x;
  b.sim.movement.separation();
  EXPECT_EQ(w.x, before);
  (void)a;
}

TEST(Separation, ForNearVisitsBucketsInRowOrderHighestIdFirst) {
  Bare b(blankMap(32));
  const int64_t u0 = b.unit(units::villager, 1, 1);
  const int64_t u1 = b.unit(units::villager, 2, 1);
  const int64_t u2 = b.unit(units::villager, 9, 1);  // two buckets east
  const int64_t u3 = b.unit(units::villager, 1, 9);  // two buckets down
  const int64_t far = b.unit(units::villager, 30, 30);
  // forNear reads the buckets, not the positions, so they have to be built after the units are
  // placed. No tick runs here to do it.
  b.sim.movement.rebuildBuckets();
  std::vector<int64_t> seen;
  b.sim.movement.forNear(cellCentre(4), cellCentre(4), 4096, [&](int64_t u) { seen.push_back(u); });
  // The search spans 4608 - 4096 to 4608 + 4096 on both axes and takes whole buckets. Unit u2,
  // 5120 units east of the centre, is reported although it lies outside the radius, so a caller
  // needing exact range must measure it.
  EXPECT_EQ(seen, (std::vector<int64_t>{u1, u0, u2, u3}));
  (void)far;
}

TEST(OpenGround, EnclosedPocketsAreNotOpen) {
  Bare b(drawnMap({"..........", ".#####....", ".#...#....", ".#...#....", ".#####....", "..........",
                   "..........", "..........", "..........", ".........."}));
  // The cell itself is passable; what fails is the ground around it, columns 2 to 4 of rows 2 and
  // 3, which has no way out.
  EXPECT_FALSE(b.sim.movement.openGround(3 * 10 + 3));  // six cells walled in
  EXPECT_TRUE(b.sim.movement.openGround(7 * 10 + 7));
}

}  // namespace
}  // namespace qv
