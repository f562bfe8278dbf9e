// Gathering, drop-off, construction, the approach rules and building removal.
#include <gtest/gtest.h>

#include <set>

#include "sim_fixture.h"

namespace qv {
namespace {

using test::Bare;
using test::blankMap;
using test::cellOfUnit;
using test::drawnMap;
using test::expectIgnored;

// Maps here are square and drawn as rows of characters, so a place is written rows[y][x], while
// cell indices in the tests are y * size + x. On a 24 map, rows[8][11] is cell 8 * 24 + 11 = 203.
std::vector<std::string> grass(int64_t size) { return std::vector<std::string>(size, std::string(size, '.')); }

// A 2 x 2 gold ('G') or stone ('S') deposit with its top-left cell at (x, y).
void deposit(std::vector<std::string>& rows, int x, int y, char ore) {
  // There is no bounds check: x + 1 and y + 1 must still lie on the map, so on a 16 map 14 is the
  // largest x or y that works.
  rows[y][x] = rows[y][x + 1] = rows[y + 1][x] = rows[y + 1][x + 1] = ore;
}

// A villager standing next to cell (x, y) of the map's features, told to gather it.
int64_t gathererAt(Bare& b, int64_t x, int64_t y, int64_t owner = 0) {
  // The villager is put in the cell just below the target, so y must not be the last row. Standing
  // next to the work keeps walking time out of the tick counts.
  const int64_t u = b.unit(units::villager, x, y + 1, owner);
  b.sim.economy.cmdGather(owner, {u}, y * b.sim.world.size + x);
  return u;
}

// Ticks until the unit's carry reaches `amount` (or -1 after `limit` ticks).
int64_t ticksToCarry(Bare& b, int64_t u, int64_t amount, int64_t limit = 5000) {
  // The load is read after each step, so the result counts the tick that brought the last unit. It
  // is counted from this call, not from the start of the game.
  for (int64_t t = 1; t <= limit; ++t) {
    b.sim.step();
    if (b.sim.world.carryAmount[u] >= amount) return t;
  }
  // The limit turns a gatherer that never gets there into a failed comparison instead of an
  // endless loop.
  return -1;
}

// ------------------------------------------------------------ gathering

TEST(Gathering, TicksPerUnitFollowTheResourceTheCarcassAndTheBonuses) {
  struct Case {
    const char* what;
    char feature;
    int64_t tech;  // -1 = none
    int64_t ticksForTen;
  };
  // ticksForTen is ten times the ticks for one unit: wood takes 22 ticks a unit and 18 with the
  // axes, berries 20 and 18. A carcass stays at 14 with the plough, which shows that the farming
  // bonus must not be applied to every kind of food.
  const Case cases[] = {
      {"wood", 'T', -1, 220},        {"wood with bronze axes", 'T', 1, 180},
      {"berries", 'B', -1, 200},     {"berries with the plough", 'B', 2, 180},
      {"a carcass", 'D', -1, 140},   {"a carcass with the plough", 'D', 2, 140},
  };
  for (const auto& c : cases) {
    auto rows = grass(12);
    rows[5][5] = c.feature;
    Bare b(drawnMap(rows));
    if (c.feature == 'D') {
      // A carcass lies where an animal fell: the map's hunt marker became a
      // live animal, so lay the carcass afresh.
      b.sim.setup.setFeature(5 * 12 + 5, features::hunt);
    }
    // The tech has to be granted before the first tick, because work starts at once and a slower
    // first unit would shift the total.
    if (c.tech >= 0) b.sim.world.players[0].grantTech(c.tech);
    const int64_t u = gathererAt(b, 5, 5);
    // Already next to the cell: every tick from the first is work.
    EXPECT_EQ(ticksToCarry(b, u, 10), c.ticksForTen) << c.what;
    // What the villager carries has left the cell: after ten units the cell holds its starting
    // amount less ten.
    EXPECT_EQ(b.sim.world.amount[5 * 12 + 5], kFeatureAmount[static_cast<std::size_t>(b.sim.world.feature[5 * 12 + 5])] - 10)
        << c.what;
  }
}

// A villager carries one kind of goods at a time. Goods of another kind are lost on the switch,
// not delivered first.
TEST(Gathering, VillagerDropsStoneWhenSentToATree) {
  auto rows = grass(12);
  rows[5][5] = 'T';
  Bare b(drawnMap(rows));
  World& w = b.sim.world;
  const int64_t u = b.unit(units::villager, 5, 6);
  w.carryType[u] = kStone;
  w.carryAmount[u] = 7;
  b.sim.economy.cmdGather(0, {u}, 5 * 12 + 5);
  // One tick is far short of the 22 that a unit of wood takes, so the zero below is the discarded
  // stone and not yet any new wood.
  b.run(1);
  EXPECT_EQ(w.carryType[u], kWood);
  EXPECT_EQ(w.carryAmount[u], 0);
}

// Follows one whole round trip: fill up, choose a drop-off, deliver, and walk back to the same
// tree. The two decoys are closer than the right camp, so distance alone would pick wrongly.
TEST(Gathering, AFullLoadGoesToTheNearestDropOffAndTheVillagerComesBack) {
  auto rows = grass(32);
  rows[5][5] = 'T';
  Bare b(drawnMap(rows));
  World& w = b.sim.world;
  const int64_t near = b.building(buildings::lumberCamp, 8, 8);
  b.building(buildings::townCenter, 20, 20);
  b.building(buildings::mill, 5, 9);             // nearer, but takes no wood
  b.building(buildings::lumberCamp, 2, 8, 0, false);  // nearer, but not finished
  const int64_t u = gathererAt(b, 5, 5);
  ASSERT_EQ(ticksToCarry(b, u, 10), 220);
  // A full load is ten units. The last one arrives on tick 220, and it takes the tick after that
  // to turn the gatherer into a carrier.
  b.run(1);
  EXPECT_EQ(w.order[u], orders::returnGoods);
  EXPECT_EQ(w.target[u], near);
  // Stops on the very tick of delivery, so the checks below see the state right after unloading.
  // The 300 only bounds a trip that never ends.
  for (int k = 0; k < 300 && w.players[0].resources[kWood] == 0; ++k) b.run(1);
  EXPECT_EQ(w.players[0].resources[kWood], 10);
  EXPECT_EQ(w.carryAmount[u], 0);
  EXPECT_EQ(w.order[u], orders::gather);
  // targetCell outlives the delivery. Without it the villager would not know which tree to return
  // to.
  EXPECT_EQ(w.targetCell[u], 5 * 32 + 5);
  // A hundred ticks cover the walk back and at least one 22 tick unit of wood.
  b.run(100);
  EXPECT_TRUE(b.sim.economy.nearCell(u, 5 * 32 + 5));
  EXPECT_GT(w.carryAmount[u], 0);
}

// Two columns of water cut the map from top to bottom. The camp at x = 16 is the nearer building,
// but a villager at (5, 6) cannot walk there, so the town centre far below wins.
TEST(Gathering, ADropOffOnAnotherShoreIsNoUse) {
  auto rows = grass(32);
  for (int y = 0; y < 32; ++y) rows[y][14] = rows[y][15] = '~';
  rows[5][5] = 'T';
  Bare b(drawnMap(rows));
  b.building(buildings::lumberCamp, 16, 5);  // just across the water
  const int64_t far = b.building(buildings::townCenter, 2, 24);
  EXPECT_EQ(b.sim.economy.nearestDropOff(0, kWood, cellCentre(5), cellCentre(6), false), far);
  // The second argument must be a real resource. Both -1 and 4, one past the last of the four,
  // give -1 instead of a lookup outside the table.
  EXPECT_EQ(b.sim.economy.nearestDropOff(0, -1, cellCentre(5), cellCentre(6), false), -1);
  EXPECT_EQ(b.sim.economy.nearestDropOff(0, 4, cellCentre(5), cellCentre(6), false), -1);
  EXPECT_EQ(b.sim.economy.nearestDropOff(1, kWood, cellCentre(5), cellCentre(6), false), -1);
  // The last argument leaves out one building. With the town centre excluded and the camp across
  // the water, no candidate remains.
  EXPECT_EQ(b.sim.economy.nearestDropOff(0, kWood, cellCentre(5), cellCentre(6), false, far), -1);
}

// When a tree runs out the villager looks for another by itself, although it already carries one
// wood. Compare the case with nothing left nearby, where such a load is taken home.
TEST(Gathering, AnExhaustedTreeSendsTheCutterToTheNearestTreeOfTheClosestRing) {
  auto rows = grass(24);
  rows[10][10] = 'T';
  rows[12][12] = 'T';  // ring 2, distance squared 8
  rows[13][10] = 'T';  // ring 3
  rows[8][11] = 'T';   // ring 2, distance squared 5: the winner
  Bare b(drawnMap(rows));
  World& w = b.sim.world;
  const int64_t u = gathererAt(b, 10, 10);
  w.amount[10 * 24 + 10] = 1;
  // The single unit left takes 22 ticks to cut, so the cell is bare by tick 23. The new target is
  // checked one tick later.
  b.run(23);
  EXPECT_EQ(w.feature[10 * 24 + 10], features::none);
  b.run(1);
  EXPECT_EQ(w.targetCell[u], 8 * 24 + 11);
  EXPECT_EQ(w.order[u], orders::gather);
}

// A ring is the set of cells at the same larger-of-dx-and-dy from the centre. The search finishes
// a ring before it looks at the next, so a corner of ring 3 beats a straight line on ring 4, even
// though 18 is more than 16.
TEST(FindFeature, RingsDecideFirstThenDistanceThenScanOrder) {
  auto rows = grass(24);
  rows[13][13] = 'T';  // ring 3, distance squared 18
  rows[10][14] = 'T';  // ring 4, distance squared 16: nearer, but on a farther ring
  rows[8][9] = 'B';
  Bare b(drawnMap(rows));
  const Economy& e = b.sim.economy;
  const int64_t centre = 10 * 24 + 10;
  EXPECT_EQ(e.findFeature(centre, features::tree, 10), 13 * 24 + 13);
  // The radius counts rings and is inclusive: 2 misses the tree on ring 3 but still finds the
  // berries at (9, 8) on ring 2.
  EXPECT_EQ(e.findFeature(centre, features::tree, 2), -1);
  EXPECT_EQ(e.findFeature(centre, features::berries, 2), 8 * 24 + 9);
  EXPECT_EQ(e.findFeature(13 * 24 + 13, features::tree, 0), 13 * 24 + 13);  // radius 0: the cell itself
  EXPECT_EQ(e.findFeature(13 * 24 + 12, features::tree, 0), -1);
  b.sim.world.amount[13 * 24 + 13] = 0;  // nothing left counts as nothing there
  // With the tree at (13, 13) emptied, the search goes on to ring 4 and finds (14, 10). The
  // feature itself is still on the map, so the amount has to be tested as well.
  EXPECT_EQ(e.findFeature(centre, features::tree, 10), 10 * 24 + 14);
  EXPECT_EQ(e.findFeature(-1, features::tree, 3), -1);
  // 24 * 24 is the first index past the map, the usual off-by-one case.
  EXPECT_EQ(e.findFeature(24 * 24, features::tree, 3), -1);
  // Two trees on one ring at the same distance: the first in scan order.
  rows[2][1] = rows[1][2] = 'T';
  // The trees at (2, 1) and (1, 2) both lie one cell from (2, 2). Rows are scanned from the top,
  // so y = 1 comes first and cell 26 wins over cell 49. A fixed tie-break like this gives the same
  // choice on every run.
  Bare tie(drawnMap(rows));
  EXPECT_EQ(tie.sim.economy.findFeature(2 * 24 + 2, features::tree, 3), 1 * 24 + 2);
}

// The two villagers differ only in their load, and that alone decides between returnGoods and idle
// once the search finds no other bush.
TEST(Gathering, WithNothingLeftNearbyTheGathererCarriesHomeWhatItHasOrStops) {
  auto rows = grass(32);
  rows[5][5] = 'B';
  Bare b(drawnMap(rows));
  World& w = b.sim.world;
  const int64_t mill = b.building(buildings::mill, 8, 8);
  const int64_t carrier = gathererAt(b, 5, 5);
  const int64_t empty = b.unit(units::villager, 6, 5);
  b.sim.economy.cmdGather(0, {empty}, 5 * 32 + 5);
  // Takes the bush away from under both gatherers after they have their orders, so they find out
  // during the next tick.
  b.sim.setup.setFeature(5 * 32 + 5, features::none);
  w.carryType[carrier] = kFood;
  w.carryAmount[carrier] = 4;
  b.run(1);
  EXPECT_EQ(w.order[carrier], orders::returnGoods);
  EXPECT_EQ(w.target[carrier], mill);
  EXPECT_EQ(w.order[empty], orders::idle);
}

// A square of water from 6 to 10 encloses the bush at (8, 8), and the villager stands outside it.
TEST(Gathering, AGathererThatCannotReachItsCellStopsAtOnce) {
  auto rows = grass(16);
  rows[8][8] = 'B';
  for (int y = 6; y <= 10; ++y)
    for (int x = 6; x <= 10; ++x)
      if (y == 6 || y == 10 || x == 6 || x == 10) rows[y][x] = '~';
  Bare b(drawnMap(rows));
  const int64_t u = b.unit(units::villager, 1, 1);
  b.sim.economy.cmdGather(0, {u}, 8 * 16 + 8);
  // cmdGather accepts the cell without asking whether it can be reached. That is found out on the
  // first tick, when the villager tries to walk.
  EXPECT_EQ(b.sim.world.order[u], orders::gather);
  b.run(1);
  EXPECT_EQ(b.sim.world.order[u], orders::idle);
  // There is no waiting and trying again here, unlike a failed drop-off. The counter must also be
  // back at zero, so that the next order starts with all its tries.
  EXPECT_EQ(b.sim.world.retries[u], 0);
}

// Covers the retry rule in the running game, where the waits are counted down tick by tick. The
// Retries test further down checks the same rule by calling failed directly.
TEST(Gathering, DropOffRetriesWaitFortyAndEightyTicksThenEndIdle) {
  auto rows = grass(24);
  // A town centre ringed by trees: on this land, but no cell beside it to stand on.
  for (int y = 9; y <= 14; ++y)
    for (int x = 9; x <= 14; ++x)
      if (y == 9 || y == 14 || x == 9 || x == 14) rows[y][x] = 'T';
  Bare b(drawnMap(rows));
  World& w = b.sim.world;
  const int64_t town = b.building(buildings::townCenter, 10, 10);
  const int64_t u = b.unit(units::villager, 2, 2);
  w.carryType[u] = kWood;
  w.carryAmount[u] = 10;
  b.sim.economy.startDropOff(u);
  ASSERT_EQ(w.target[u], town);
  std::vector<int64_t> failures;
  for (int t = 0; t < 200 && w.order[u] == orders::returnGoods; ++t) {
    const int64_t before = w.retries[u];
    b.run(1);
    // A failure shows either as a change of the retry counter or, the last time, as the end of the
    // order. Both are watched because giving up resets the counter to zero.
    if (w.retries[u] != before || w.order[u] != orders::returnGoods) failures.push_back(w.tick);
  }
  // The first try fails on tick 1. Forty ticks of waiting put the second on 1 + 40 + 1 = 42, and
  // eighty more put the third on 42 + 80 + 1 = 123.
  EXPECT_EQ(failures, (std::vector<int64_t>{1, 42, 123}));  // waits of 40 and 80 ticks between
  EXPECT_EQ(w.order[u], orders::idle);
  EXPECT_EQ(w.retries[u], 0);
  // Giving up keeps the load, so the player can still send the villager to another drop-off.
  EXPECT_EQ(w.carryAmount[u], 10);
}

// The carrier's target is checked again while it is under way. When the camp is gone, the next
// tick picks a new drop-off, and the five wood still arrive.
TEST(Gathering, ADropOffThatIsGoneIsReplacedByTheNearestOther) {
  Bare b(blankMap(32));
  World& w = b.sim.world;
  const int64_t camp = b.building(buildings::lumberCamp, 6, 6);
  const int64_t town = b.building(buildings::townCenter, 20, 20);
  const int64_t u = b.unit(units::villager, 2, 2);
  w.carryType[u] = kWood;
  w.carryAmount[u] = 5;
  b.sim.economy.startDropOff(u);
  ASSERT_EQ(w.target[u], camp);
  b.sim.economy.destroyBuilding(camp);
  b.run(1);
  EXPECT_EQ(w.target[u], town);
  b.run(400);
  EXPECT_EQ(w.players[0].resources[kWood], 5);
}

TEST(GatherCommand, ChecksTheCellTheFeatureAndWhoMayGather) {
  auto rows = grass(24);
  rows[3][3] = 'T';
  deposit(rows, 6, 3, 'G');
  rows[10][10] = '~';
  Bare b(drawnMap(rows), 2);
  World& w = b.sim.world;
  // The fish are written straight into the world, on the single water cell at (10, 10).
  w.feature[10 * 24 + 10] = features::fish;
  w.amount[10 * 24 + 10] = 200;
  const int64_t villager = b.unit(units::villager, 1, 1);
  const int64_t scout = b.unit(units::scout, 1, 2);
  const int64_t boat = b.unit(units::fishingBoat, 1, 3);
  const int64_t theirs = b.unit(units::villager, 2, 1, 1);
  // Each unit is released first, so an idle order after the command means that it was refused and
  // not that an older order was left in place. The two ids at the end belong to no entity, and
  // must be skipped without spoiling the order for the rest.
  const auto gather = [&](int64_t cell) {
    for (int64_t u : {villager, scout, boat, theirs}) b.sim.release(u);
    b.sim.economy.cmdGather(0, {villager, scout, boat, theirs, -1, 1 << 30}, cell);
  };
  gather(3 * 24 + 3);
  EXPECT_EQ(w.order[villager], orders::gather);
  EXPECT_EQ(w.gatherFeature[villager], features::tree);
  // Work on a map cell leaves target at -1 and uses targetCell and gatherFeature. Only farms and
  // mines, which are entities, fill in target.
  EXPECT_EQ(w.target[villager], -1);
  EXPECT_EQ(w.order[scout], orders::idle);
  EXPECT_EQ(w.order[boat], orders::idle);  // boats fish and nothing else
  EXPECT_EQ(w.order[theirs], orders::idle);
  gather(10 * 24 + 10);
  EXPECT_EQ(w.order[boat], orders::gather);
  EXPECT_EQ(w.order[villager], orders::gather);
  // The first two cells are the top-left and bottom-right of the gold deposit, so ore is refused
  // anywhere on it. The last is too large for 32 bits.
  for (int64_t cell : {int64_t{3 * 24 + 6}, int64_t{4 * 24 + 7}, int64_t{0}, int64_t{-1}, int64_t{24 * 24},
                       int64_t{1} << 50}) {
    gather(cell);
    EXPECT_EQ(w.order[villager], orders::idle) << cell;  // ore, bare ground, off the map
  }
  // The tree is still drawn on the map but holds nothing, which is enough to refuse the order.
  w.amount[3 * 24 + 3] = 0;
  gather(3 * 24 + 3);
  EXPECT_EQ(w.order[villager], orders::idle);
}

// A building on the clicked cell decides what the gatherer does: an own finished farm or mine
// becomes the target, with a special gatherFeature in place of a map feature.
TEST(GatherCommand, OwnFinishedFarmsAndMinesAreWorkedOthersAreNot) {
  auto rows = grass(24);
  deposit(rows, 6, 3, 'G');
  Bare b(drawnMap(rows), 2);
  World& w = b.sim.world;
  const int64_t farm = b.building(buildings::farm, 10, 10);
  b.building(buildings::farm, 14, 10, 0, false);
  const int64_t theirs = b.building(buildings::farm, 18, 10, 1);
  const int64_t mine = b.building(buildings::mine, 6, 3);
  // A farm keeps the food left in its field in carryAmount. The other player's farm is filled too,
  // so that it is refused for its owner and not for being empty.
  w.carryAmount[farm] = w.carryAmount[theirs] = 300;
  const int64_t u = b.unit(units::villager, 1, 1);
  const int64_t boat = b.unit(units::fishingBoat, 1, 2);
  // The cell is inside the farm but not its origin: any cell under the footprint must lead to the
  // building.
  b.sim.economy.cmdGather(0, {u, boat}, 11 * 24 + 11);
  EXPECT_EQ(w.order[u], orders::gather);
  EXPECT_EQ(w.target[u], farm);
  EXPECT_EQ(w.gatherFeature[u], Economy::kWorkingFarm);
  EXPECT_EQ(w.order[boat], orders::idle);
  // First the own farm that is not finished, then the finished farm of player 1.
  for (int64_t cell : {int64_t{10 * 24 + 14}, int64_t{10 * 24 + 18}}) {
    b.sim.release(u);
    b.sim.economy.cmdGather(0, {u}, cell);
    EXPECT_EQ(w.order[u], orders::idle) << cell;
  }
  b.sim.economy.cmdGather(0, {u}, 4 * 24 + 7);
  EXPECT_EQ(w.order[u], orders::gather);
  EXPECT_EQ(w.target[u], mine);
  EXPECT_EQ(w.gatherFeature[u], Economy::kWorkingMine);
  // An unfinished mine is only its deposit, which is not gathered by hand.
  b.sim.release(u);
  w.progress[mine] = 0;
  b.sim.economy.cmdGather(0, {u}, 4 * 24 + 7);
  EXPECT_EQ(w.order[u], orders::idle);
}

// A mine holds thirty villagers. Those inside keep the gather order with the mine as target, and
// their container field says where they are.
TEST(Mining, VillagersWalkIntoTheirMineAndTheThirtyFirstStopsAtTheDoor) {
  auto rows = grass(32);
  deposit(rows, 6, 3, 'G');
  Bare b(drawnMap(rows));
  World& w = b.sim.world;
  const int64_t mine = b.building(buildings::mine, 6, 3);
  // A mine's carryType is the ore it yields, and the villagers take it over when they enter. Here
  // it is set by hand, as the mine was not placed through cmdPlace.
  w.carryType[mine] = kGold;
  std::vector<int64_t> diggers;
  // Fills rows of ten from (2, 12), so the thirty-first villager stands alone in the fourth row at
  // (2, 15), farthest from the mine.
  for (int k = 0; k < 31; ++k) diggers.push_back(b.unit(units::villager, 2 + k % 10, 12 + k / 10));
  // Gives the first digger a load, to show below that what a villager carries is lost when it goes
  // in.
  w.carryAmount[diggers[0]] = 6;
  b.sim.economy.cmdGather(0, diggers, 4 * 32 + 7);
  b.run(400);
  int64_t inside = 0;
  for (int64_t u : diggers) inside += w.container[u] == mine;
  EXPECT_EQ(inside, 30);
  EXPECT_EQ(b.sim.garrisons.garrisoned(mine), 30);
  const int64_t first = diggers[0];
  EXPECT_EQ(w.container[first], mine);
  EXPECT_EQ(w.order[first], orders::gather);
  EXPECT_EQ(w.target[first], mine);
  EXPECT_EQ(w.carryType[first], kGold);
  EXPECT_EQ(w.carryAmount[first], 0);
  // A unit inside takes the position of its building, so code that reads x and y gets a sensible
  // place for it.
  EXPECT_EQ(w.x[first], w.x[mine]);
  const int64_t last = diggers[30];
  EXPECT_EQ(w.container[last], -1);
  EXPECT_EQ(w.order[last], orders::idle);

  // Released workers come out by the door, stopped; only the owner may call them out.
  b.sim.mines.cmdRelease(1, mine);
  EXPECT_EQ(b.sim.garrisons.garrisoned(mine), 30);
  // A villager's id and -1 are not mines, so these two calls must release nobody. The third call
  // then empties the mine.
  b.sim.mines.cmdRelease(0, first);
  b.sim.mines.cmdRelease(0, -1);
  b.sim.mines.cmdRelease(0, mine);
  EXPECT_EQ(b.sim.garrisons.garrisoned(mine), 0);
  EXPECT_EQ(w.order[first], orders::idle);
  // The door has to lead to a cell the villager can stand on, or it could not take another order.
  EXPECT_TRUE(b.sim.passable(cellOfUnit(b.sim, first)));
}

// mineSiteOk takes only the deposit's anchor, its top-left cell. The 'S' deposits touch the right
// and the lower edge of the map to check that a block which just fits is still allowed.
TEST(Mining, MineSitesNeedAWholeUntouchedDepositWithOreLeft) {
  auto rows = grass(16);
  deposit(rows, 6, 3, 'G');
  deposit(rows, 14, 10, 'S');
  deposit(rows, 2, 14, 'S');
  Bare b(drawnMap(rows));
  World& w = b.sim.world;
  const Mines& m = b.sim.mines;
  EXPECT_TRUE(m.mineSiteOk(3 * 16 + 6));
  EXPECT_FALSE(m.mineSiteOk(3 * 16 + 7));  // not the anchor
  EXPECT_FALSE(m.mineSiteOk(4 * 16 + 6));
  EXPECT_TRUE(m.mineSiteOk(10 * 16 + 14));
  EXPECT_TRUE(m.mineSiteOk(14 * 16 + 2));
  EXPECT_FALSE(m.mineSiteOk(-1));
  EXPECT_FALSE(m.mineSiteOk(16 * 16));
  EXPECT_FALSE(m.mineSiteOk(15 * 16 + 15));  // its block would leave the map
  // The anchor's amount stands for the whole deposit, so emptying that one cell rules out the
  // site.
  w.amount[14 * 16 + 2] = 0;
  EXPECT_FALSE(m.mineSiteOk(14 * 16 + 2));
  // A mine already standing there uses up its deposit for any further mine.
  b.building(buildings::mine, 14, 10);
  EXPECT_FALSE(m.mineSiteOk(10 * 16 + 14));
}

// Water starts at x = 12 and the dock sits on the shore at x = 11. The town centre takes food as
// well, but it is inland, so the boat must pass it over.
TEST(Fishing, ABoatFishesAndUnloadsAtADock) {
  auto rows = grass(32);
  for (int y = 0; y < 32; ++y)
    for (int x = 12; x < 32; ++x) rows[y][x] = '~';
  Bare b(drawnMap(rows));
  World& w = b.sim.world;
  const int64_t shoal = 10 * 32 + 20;
  w.feature[shoal] = features::fish;
  w.amount[shoal] = 200;
  const int64_t dock = b.building(buildings::dock, 11, 4);
  b.building(buildings::townCenter, 2, 10);  // takes food, but no ship can reach it
  const int64_t boat = b.unit(units::fishingBoat, 25, 25);
  b.sim.economy.cmdGather(0, {boat}, shoal);
  // The boat has to cross the water, fill up with ten fish and sail to the dock, so the bound is
  // generous. The loop ends on the tick of unloading.
  for (int k = 0; k < 1500 && w.players[0].resources[kFood] == 0; ++k) b.run(1);
  EXPECT_EQ(w.players[0].resources[kFood], 10);
  // Unloading clears the dock from target and puts the boat back on its shoal.
  EXPECT_EQ(w.target[boat], -1);
  EXPECT_EQ(w.order[boat], orders::gather);
  // The last argument asks for a drop-off that a ship can reach, where the land tests pass false.
  EXPECT_EQ(b.sim.economy.nearestDropOff(0, kFood, w.x[boat], w.y[boat], true), dock);
}

// Once the meat is gone the hunter turns to live animals. One stands eight cells to the right of
// the carcass and one four cells below, and the closer one must be chosen.
TEST(Hunting, AHunterWhoseCarcassIsEatenUpGoesAfterTheNearestGame) {
  Bare b(blankMap(32));
  World& w = b.sim.world;
  const int64_t carcass = 10 * 32 + 10;
  b.sim.setup.setFeature(carcass, features::hunt);
  w.amount[carcass] = 1;
  const int64_t far = b.sim.wildlife.spawnAnimal(10 * 32 + 18);
  const int64_t near = b.sim.wildlife.spawnAnimal(14 * 32 + 10);
  b.run(1);  // the buckets that answer "who is near" are built at the end of a step
  const int64_t hunter = gathererAt(b, 10, 10);
  // One unit of meat takes 14 ticks, so the hunter has just taken the last one.
  b.run(14);
  EXPECT_EQ(w.carryAmount[hunter], 1);
  EXPECT_EQ(w.feature[carcass], features::none);
  b.run(1);  // carrying: home first
  EXPECT_EQ(w.order[hunter], orders::idle);  // no drop-off for food here
  // Empties the hunter's hands and renews its order, because only a gatherer with nothing to carry
  // goes after new game.
  w.carryAmount[hunter] = 0;
  w.order[hunter] = orders::gather;
  b.run(1);
  EXPECT_EQ(w.order[hunter], orders::attack);
  EXPECT_EQ(w.target[hunter], near);
  // engageX takes the hunter's own position at the moment the attack begins.
  EXPECT_EQ(w.engageX[hunter], w.x[hunter]);
  EXPECT_EQ(b.sim.wildlife.nearestAnimal(hunter), near);
  (void)far;
}

// ------------------------------------------------------------ construction

// Player 0's finished town centre at (10, 10) and player 1's at (34, 34), on
// a 48 map with the claims in place and plenty to spend.
struct Towns : Bare {
  explicit Towns(std::shared_ptr<const WorldMap> map) : Bare(std::move(map), 2) {
    town = building(buildings::townCenter, 10, 10, 0);
    building(buildings::townCenter, 34, 34, 1);
    sim.world.players[0].resources = {5000, 5000, 5000, 5000};
    // The claims are worked out last, once both town centres stand. cmdPlace asks whose land a
    // cell is, and the tests call it before any tick has run.
    sim.territory.rebuildClaims();
  }
  int64_t cell(int64_t x, int64_t y) const { return y * sim.world.size + x; }
  int64_t town = -1;
};

// Puts a tree at (4, 20), gold at (20, 4), stone at (20, 20) and two columns of water along the
// left edge. The case table for cmdPlace relies on these places.
std::vector<std::string> townMap() {
  auto rows = grass(48);
  rows[20][4] = 'T';
  deposit(rows, 20, 4, 'G');
  deposit(rows, 20, 20, 'S');
  for (int y = 0; y < 48; ++y) rows[y][0] = rows[y][1] = '~';
  return rows;
}

// A placement either goes through whole, with one new entity and the price paid, or changes
// neither the entity count nor the resources.
TEST(PlaceCommand, EveryCheckRefusesItsCaseAndASitePaysOnce) {
  Towns t(drawnMap(townMap()));
  World& w = t.sim.world;
  struct Case {
    const char* why;
    int64_t type, cell;
    bool placed;
  };
  // The cases share one game and their order matters: the house at (17, 17) is refused because the
  // first case put one at (16, 16). Several look harmless by their origin alone: a house at (4,
  // 19) covers the tree at (4, 20), and one at (1, 12) has its left half in the water.
  const Case cases[] = {
      {"a house at home", buildings::house, t.cell(16, 16), true},
      {"a type below range", -1, t.cell(16, 20), false},
      {"a type above range", 17, t.cell(16, 20), false},
      {"a huge type", int64_t{1} << 40, t.cell(16, 20), false},
      {"a cell before the map", buildings::house, -1, false},
      {"a cell past the map", buildings::house, 48 * 48, false},
      {"a huge cell", buildings::house, int64_t{1} << 50, false},
      {"a wall before its age", buildings::wall, t.cell(18, 10), false},
      {"a house in the other's land", buildings::house, t.cell(36, 30), false},
      {"a house on a tree", buildings::house, t.cell(4, 19), false},
      {"a house in the water", buildings::house, t.cell(1, 12), false},
      {"a house on the town centre", buildings::house, t.cell(12, 12), false},
      {"a house on the house", buildings::house, t.cell(17, 17), false},
      {"a house on ore", buildings::house, t.cell(20, 20), false},
      {"a mine beside the deposit", buildings::mine, t.cell(21, 20), false},
      {"a mine on stone", buildings::mine, t.cell(20, 20), true},
      {"a mine on gold", buildings::mine, t.cell(20, 4), true},
      {"a dock inland", buildings::dock, t.cell(5, 5), false},
      {"a dock on the shore", buildings::dock, t.cell(1, 5), true},
      {"a town centre in own land", buildings::townCenter, t.cell(20, 10), false},
  };
  for (const auto& c : cases) {
    const Cost before = w.players[0].resources;
    const int64_t entities = w.entityCount();
    t.sim.economy.cmdPlace(0, {}, c.type, c.cell);
    EXPECT_EQ(w.entityCount(), entities + (c.placed ? 1 : 0)) << c.why;
    if (!c.placed) {
      EXPECT_EQ(w.players[0].resources, before) << c.why;
      continue;
    }
    // New entities are appended, so the count taken before the command is the id of the new
    // building.
    const int64_t b = entities;
    const BuildingType& bt = buildingType(c.type);
    for (std::size_t r = 0; r < 4; ++r) EXPECT_EQ(w.players[0].resources[r], before[r] - bt.cost[r]) << c.why;
    EXPECT_EQ(w.type[b], c.type);
    EXPECT_EQ(w.footprintOrigin(b), c.cell);
    // A fresh foundation starts with a tenth of its full hit points and one more: 121 for a
    // building with 1200. Without any it would look like one that is already destroyed.
    EXPECT_EQ(w.hp[b], bt.hp / 10 + 1) << c.why;
    EXPECT_EQ(w.progress[b], 0);
  }
  // The mines yield what their deposits hold, and keep the deposit under them.
  EXPECT_EQ(w.carryType[w.occupancy.occupant(t.cell(20, 20))], kStone);
  EXPECT_EQ(w.carryType[w.occupancy.occupant(t.cell(21, 5))], kGold);
  EXPECT_EQ(w.feature[static_cast<std::size_t>(t.cell(21, 5))], features::gold);

  // Age and money.
  w.players[0].age = 1;
  // The same wall on the same cell as in the table. It was refused there, and only the player's
  // age has changed.
  t.sim.economy.cmdPlace(0, {}, buildings::wall, t.cell(18, 10));
  EXPECT_EQ(w.type[w.occupancy.occupant(t.cell(18, 10))], buildings::wall);
  // A house costs 25 wood, so 24 is one short.
  w.players[0].resources = {0, 24, 0, 0};
  const int64_t entities = w.entityCount();
  t.sim.economy.cmdPlace(0, {}, buildings::house, t.cell(16, 24));
  EXPECT_EQ(w.entityCount(), entities);
  // A player index that is no player.
  t.sim.economy.cmdPlace(7, {}, buildings::house, t.cell(16, 24));
  t.sim.economy.cmdPlace(-1, {}, buildings::house, t.cell(16, 24));
  EXPECT_EQ(w.entityCount(), entities);
}

// The builder list is filtered one by one: the scout keeps its move order, the other player's
// villager stays idle, and neither the repeated id nor -3 stops the house from being placed.
TEST(PlaceCommand, VillagersNamedAsBuildersStartBuildingOthersAreLeftAlone) {
  Towns t(blankMap(48));
  World& w = t.sim.world;
  const int64_t v = t.unit(units::villager, 20, 20);
  const int64_t scout = t.unit(units::scout, 21, 20);
  const int64_t theirs = t.unit(units::villager, 22, 20, 1);
  w.order[scout] = orders::move;
  t.sim.economy.cmdPlace(0, {v, scout, theirs, v, -3}, buildings::house, t.cell(16, 16));
  const int64_t house = w.entityCount() - 1;
  EXPECT_EQ(w.order[v], orders::build);
  EXPECT_EQ(w.target[v], house);
  EXPECT_EQ(w.order[scout], orders::move);
  EXPECT_EQ(w.order[theirs], orders::idle);
}

// Builders of one site get different cells around it, and each adds one point of progress per
// tick. A barracks needs 500 points.
TEST(Construction, ThreeBuildersSpreadAroundTheSiteAndEachAddsOnePerTick) {
  Towns t(blankMap(48));
  World& w = t.sim.world;
  std::vector<int64_t> builders;
  for (int k = 0; k < 3; ++k) builders.push_back(t.unit(units::villager, 20 + k, 24));
  t.sim.economy.cmdPlace(0, builders, buildings::barracks, t.cell(16, 16));
  const int64_t site = w.entityCount() - 1;
  const auto allNear = [&] {
    for (int64_t u : builders)
      if (!t.sim.economy.nearBuilding(u, site) || w.group[u] >= 0) return false;
    return true;
  };
  for (int k = 0; k < 200 && !allNear(); ++k) t.run(1);
  ASSERT_TRUE(allNear());
  std::set<int64_t> cells;
  for (int64_t u : builders) cells.insert(cellOfUnit(t.sim, u));
  EXPECT_EQ(cells.size(), 3u);
  // Progress is read only now, because builders that arrived earlier have already worked for some
  // ticks.
  const int64_t before = w.progress[site];
  t.run(10);
  EXPECT_EQ(w.progress[site], before + 30);
  const int64_t maxHp = 1200;
  // Hit points grow with progress from a tenth to the full value, in whole numbers. At progress 30
  // that is 120 + 30 * 1080 / 500 = 120 + 64 = 184.
  EXPECT_EQ(w.hp[site], maxHp / 10 + w.progress[site] * (maxHp - maxHp / 10) / 500);
  for (int k = 0; k < 200 && w.progress[site] < 500; ++k) t.run(1);
  // Three builders may have more strokes in the last tick than there is work left, but progress
  // must end at exactly 500.
  EXPECT_EQ(w.progress[site], 500);
  EXPECT_EQ(w.hp[site], maxHp);
  t.run(1);  // builders that worked before the last stroke see it finished now
  for (int64_t u : builders) EXPECT_EQ(w.order[u], orders::idle);  // nothing more to do near a barracks
}

// A builder standing next to a foundation of the type, at (x, y) on the town map.
int64_t buildNextTo(Towns& t, int64_t type, int64_t x, int64_t y) {
  // The builder stands directly left of the origin, so x must be at least 1 and that cell must be
  // free.
  const int64_t u = t.unit(units::villager, x - 1, y);
  t.sim.economy.cmdPlace(0, {u}, type, t.cell(x, y));
  // This holds only if the placement was accepted. If it was refused, the newest entity is the
  // villager. Callers fetch the building's id in the same way, so they must do it before they
  // create anything else.
  const int64_t b = t.sim.world.entityCount() - 1;
  // Leaves a single stroke to do, so that one tick by one builder finishes the building.
  t.sim.world.progress[b] = buildingType(type).buildWork - 1;
  return u;
}

TEST(AfterBuilding, TheBuilderMovesOnToTheNearestFoundationWithinTwelveCells) {
  // Foundations by their origin's squared distance from the finished house's (16, 16).
  struct Site {
    int64_t x, y;
  };
  const Site beyond{18, 3}, twelve{16, 4}, near{24, 20};  // 173, 144, 80
  struct Case {
    std::vector<Site> sites;
    int64_t chosen;  // index into sites, -1 = none
  };
  // The best site is listed last, so picking the first one found would fail. The limit is
  // inclusive: 144 is exactly twelve squared and still counts, while 173 leaves the builder idle.
  const Case cases[] = {{{beyond, twelve, near}, 2}, {{beyond, twelve}, 1}, {{beyond}, -1}};
  for (const auto& c : cases) {
    Towns t(blankMap(48));
    World& w = t.sim.world;
    const int64_t u = buildNextTo(t, buildings::house, 16, 16);
    std::vector<int64_t> ids;
    for (const Site& site : c.sites) {
      // These foundations name no builders, so the villager can only get to them by choosing one
      // itself.
      t.sim.economy.cmdPlace(0, {}, buildings::house, t.cell(site.x, site.y));
      ids.push_back(w.entityCount() - 1);
      ASSERT_EQ(w.footprintOrigin(ids.back()), t.cell(site.x, site.y));
    }
    t.run(1);
    EXPECT_EQ(w.order[u], c.chosen < 0 ? orders::idle : orders::build) << c.sites.size();
    EXPECT_EQ(w.target[u], c.chosen < 0 ? -1 : ids[static_cast<std::size_t>(c.chosen)]) << c.sites.size();
  }
}

// A finished drop-off sets its builder to work on something that the building accepts. The gold is
// nearer to the camp at (18, 17), at squared distance 20 against 58 for the tree, but ore cannot
// be gathered by hand.
TEST(AfterBuilding, ANewDropOffSendsItsBuilderToCarriableWorkAndNeverToOre) {
  auto rows = grass(48);
  rows[20][25] = 'T';  // eight cells from the camp's origin
  deposit(rows, 20, 13, 'G');  // nearer, but ore
  Towns t(drawnMap(rows));
  World& w = t.sim.world;
  const int64_t u = buildNextTo(t, buildings::lumberCamp, 18, 17);
  t.run(1);
  EXPECT_EQ(w.order[u], orders::gather);
  EXPECT_EQ(w.targetCell[u], t.cell(25, 20));
  EXPECT_EQ(w.gatherFeature[u], features::tree);
  EXPECT_EQ(w.target[u], -1);

  // A mill takes no wood: its builder has nothing to carry here and stops.
  const int64_t miller = buildNextTo(t, buildings::mill, 18, 24);
  t.run(1);
  EXPECT_EQ(w.order[miller], orders::idle);
}

// Finishing a farm fills its field and makes the builder its farmer. Finishing a mine takes the
// builder inside within the same tick.
TEST(AfterBuilding, AFinishedFarmIsFarmedByItsBuilderAndAFinishedMineEntered) {
  auto rows = grass(48);
  deposit(rows, 20, 20, 'S');
  Towns t(drawnMap(rows));
  World& w = t.sim.world;
  // Has to come before the farm is finished, since the amount of food is set at that moment: 375
  // with the plough where it is 300 without.
  w.players[0].grantTech(2);  // the plough: farms hold 375
  const int64_t farmer = buildNextTo(t, buildings::farm, 16, 16);
  const int64_t farm = w.entityCount() - 1;
  const int64_t digger = buildNextTo(t, buildings::mine, 20, 20);
  const int64_t mine = w.entityCount() - 1;
  t.run(1);
  EXPECT_EQ(w.carryAmount[farm], 375);
  EXPECT_EQ(w.order[farmer], orders::gather);
  EXPECT_EQ(w.target[farmer], farm);
  EXPECT_EQ(w.targetCell[farmer], t.cell(16, 16));
  EXPECT_EQ(w.gatherFeature[farmer], Economy::kWorkingFarm);
  EXPECT_EQ(w.container[digger], mine);
  t.run(20);
  EXPECT_EQ(w.carryType[farmer], kFood);
  EXPECT_EQ(w.carryAmount[farmer], 1);  // 20 ticks per unit, less 10% with the plough: 18
  // Each unit the farmer picks up is taken from the field: 375 - 1 = 374.
  EXPECT_EQ(w.carryAmount[farm], 374);
}

// A column of water at x = 18 splits the map, and the gate stands in its only gap. The unfinished
// gate blocks the way like any building.
TEST(AfterBuilding, AFinishedGateOpensAndLetsPathsThrough) {
  auto rows = grass(48);
  for (int y = 0; y < 48; ++y) rows[y][18] = '~';
  rows[16][18] = '.';
  Towns t(drawnMap(rows));
  World& w = t.sim.world;
  w.players[0].age = 1;
  const int64_t u = buildNextTo(t, buildings::gate, 18, 16);
  const int64_t gate = w.entityCount() - 1;
  EXPECT_FALSE(t.sim.hpa.find(t.cell(16, 20), t.cell(22, 20)).has_value());
  t.run(1);
  // For a gate, carryAmount holds whether it is open, and 1 means open.
  EXPECT_EQ(w.carryAmount[gate], 1);
  EXPECT_TRUE(t.sim.passable(t.cell(18, 16)));
  // The path search keeps its own picture of the map, so opening the gate has to update it.
  // Testing the cell alone would not show that.
  EXPECT_TRUE(t.sim.hpa.find(t.cell(16, 20), t.cell(22, 20)).has_value());
  EXPECT_EQ(w.order[u], orders::idle);
}

// An emptied field uses up one prepaid reseed if there is one. Otherwise the farm is removed and
// its cells become free.
TEST(Farms, AnEmptiedFieldIsReseededWhenPaidForAndDisappearsWhenNot) {
  Towns t(blankMap(48));
  World& w = t.sim.world;
  PlayerState& me = w.players[0];
  const int64_t farmer = buildNextTo(t, buildings::farm, 16, 16);
  const int64_t farm = w.entityCount() - 1;
  t.run(1);
  ASSERT_EQ(w.carryAmount[farm], 300);
  me.reseeds = 1;
  // Leaves one unit in the field. Without the plough that takes 20 ticks, so the run below ends
  // just as the field is emptied.
  w.carryAmount[farm] = 1;
  t.run(20);
  EXPECT_EQ(w.kind[farm], kinds::building);
  EXPECT_EQ(w.carryAmount[farm], 300);
  EXPECT_EQ(me.reseeds, 0);
  w.carryAmount[farm] = 1;
  t.run(20);
  EXPECT_EQ(w.kind[farm], kinds::dead);
  EXPECT_EQ(w.occupancy.occupant(t.cell(16, 16)), -1);
  // The farmer learns that its farm is gone on the tick after, and then takes its load to the town
  // centre.
  t.run(1);
  EXPECT_EQ(w.order[farmer], orders::returnGoods);  // home with the last of the field
  EXPECT_EQ(w.target[farmer], t.town);
}

// A reseed costs 60 wood, paid when it is queued and not when it is used. The count belongs to the
// player and not to a mill, which is why cancelling names no building.
TEST(Farms, ReseedsArePaidAtAFinishedMillUpToFortyAndRefundedOnCancel) {
  Towns t(blankMap(48));
  World& w = t.sim.world;
  PlayerState& me = w.players[0];
  const int64_t mill = t.building(buildings::mill, 16, 16);
  const int64_t unfinished = t.building(buildings::mill, 20, 16, 0, false);
  const int64_t theirs = t.building(buildings::mill, 30, 30, 1);
  const int64_t house = t.building(buildings::house, 20, 20);
  me.resources = {0, 121, 0, 0};
  // An unfinished mill, another player's mill, a house and two ids off the table: none of them may
  // take the order.
  for (int64_t b : {unfinished, theirs, house, int64_t{-1}, int64_t{1} << 33}) t.sim.economy.cmdQueueReseed(0, b);
  EXPECT_EQ(me.reseeds, 0);
  // Two reseeds cost 120 of the 121 wood, so the third order finds 1 left and is refused.
  t.sim.economy.cmdQueueReseed(0, mill);
  t.sim.economy.cmdQueueReseed(0, mill);
  t.sim.economy.cmdQueueReseed(0, mill);  // 1 wood left
  EXPECT_EQ(me.reseeds, 2);
  EXPECT_EQ(me.resources[kWood], 1);
  t.sim.economy.cmdCancelReseed(0);
  EXPECT_EQ(me.reseeds, 1);
  EXPECT_EQ(me.resources[kWood], 61);
  me.resources[kWood] = 10000;
  // One reseed is still queued, so 39 of the 45 orders go through and the last six are refused
  // without payment: 10000 - 39 * 60 = 7660.
  for (int k = 0; k < 45; ++k) t.sim.economy.cmdQueueReseed(0, mill);
  EXPECT_EQ(me.reseeds, 40);
  EXPECT_EQ(me.resources[kWood], 10000 - 39 * 60);
  me.reseeds = 0;
  // With nothing queued there is nothing to pay back. Player 5 does not exist and is ignored.
  t.sim.economy.cmdCancelReseed(0);
  t.sim.economy.cmdCancelReseed(5);
  EXPECT_EQ(me.reseeds, 0);
  EXPECT_EQ(me.resources[kWood], 10000 - 39 * 60);
}

// A foundation gives back its price, while a finished building gives back only what waits in its
// queue. Otherwise players could sell buildings that had already served them.
TEST(DeleteCommand, FoundationsAreRefundedFinishedBuildingsOnlyGiveBackTheirQueue) {
  Towns t(blankMap(48));
  World& w = t.sim.world;
  PlayerState& me = w.players[0];
  const int64_t foundation = t.building(buildings::house, 16, 16, 0, false);
  const int64_t barracks = t.building(buildings::barracks, 20, 16);
  const int64_t theirs = t.building(buildings::house, 30, 30, 1, false);
  w.queue[static_cast<std::size_t>(barracks)] = {units::spearman, units::spearman};
  // A queue holds both units and research. Research is stored as kResearchBase plus the tech's
  // number, which keeps it apart from the unit types.
  w.queue[static_cast<std::size_t>(t.town)] = {Techs::kResearchBase + 0};
  me.resources = {0, 0, 0, 0};
  // The foundation is named twice and must be refunded once. The other player's house and the ids
  // off the table give nothing.
  t.sim.economy.cmdDelete(0, {foundation, foundation, barracks, t.town, theirs, -1, int64_t{1} << 40,
                              w.entityCount()});
  // The house's 25 wood once, two spearmen, and woven baskets (75 wood).
  EXPECT_EQ(me.resources, (Cost{70, 25 + 50 + 75, 0, 0}));
  for (int64_t b : {foundation, barracks, t.town}) {
    // All this is checked without a tick in between: the command itself takes the hit points to
    // zero and empties the queue, so no queued item can be paid back again.
    EXPECT_EQ(w.hp[b], 0);
    EXPECT_TRUE(w.queue[static_cast<std::size_t>(b)].empty());
  }
  EXPECT_GT(w.hp[theirs], 0);
}

TEST(DeleteCommand, AFoundationDeletedUnderItsBuilderStaysDeleted) {
  Towns t(blankMap(48));
  World& w = t.sim.world;
  PlayerState& me = w.players[0];
  const int64_t u = t.unit(units::villager, 15, 16);
  t.sim.economy.cmdPlace(0, {u}, buildings::house, t.cell(16, 16));
  const int64_t house = w.entityCount() - 1;
  t.run(5);
  ASSERT_GT(w.progress[house], 0);
  // Taken after the house was paid for, so the refund shows as exactly 25 wood more.
  const Cost paid = me.resources;
  t.sim.apply("p0", DeleteBuildings{{house}});
  t.sim.step();  // the builder works in the same tick as the deletion
  // Building raises hit points. A builder that still struck in this tick could lift the house
  // above zero again and keep a building that has already been refunded.
  EXPECT_EQ(w.hp[house], 0);
  EXPECT_EQ(me.resources[kWood], paid[kWood] + 25);
  EXPECT_EQ(w.order[u], orders::idle);
  EXPECT_EQ(w.target[u], -1);
}

// The workers are let out by the command itself, with no tick between the deletion and the check.
TEST(DeleteCommand, DeletingAMineSendsItsWorkersOut) {
  auto rows = grass(48);
  deposit(rows, 20, 20, 'S');
  Towns t(drawnMap(rows));
  World& w = t.sim.world;
  const int64_t digger = buildNextTo(t, buildings::mine, 20, 20);
  const int64_t mine = w.entityCount() - 1;
  t.run(1);
  ASSERT_EQ(w.container[digger], mine);
  t.sim.economy.cmdDelete(0, {mine});
  EXPECT_EQ(w.container[digger], -1);
  EXPECT_EQ(w.hp[mine], 0);
}

TEST(DestroyBuilding, AMineThatFallsPutsTheVillagerWhoJustWalkedInOutside) {
  auto rows = grass(32);
  deposit(rows, 10, 10, 'G');
  Bare b(drawnMap(rows));
  World& w = b.sim.world;
  const int64_t mine = b.building(buildings::mine, 10, 10);
  const int64_t v = b.unit(units::villager, 9, 12);
  // Puts the villager inside directly. The mine falls before any step has run, so getting out must
  // not depend on something that a tick would have set up.
  b.sim.mines.enterMine(v, mine);
  ASSERT_EQ(w.container[v], mine);
  b.sim.economy.destroyBuilding(mine);
  EXPECT_EQ(w.container[v], -1);
  EXPECT_EQ(w.order[v], orders::idle);
  EXPECT_TRUE(b.sim.passable(cellOfUnit(b.sim, v)));
}

// The builder must look at the owner on every tick and not only when it gets the order. Otherwise
// it would go on building for the other player.
TEST(Construction, BuildersStopWhenTheirFoundationChangesHands) {
  Bare b(blankMap(32), 2);
  World& w = b.sim.world;
  const int64_t site = b.building(buildings::house, 10, 10, 0, false);
  const int64_t v = b.unit(units::villager, 9, 10);
  b.sim.economy.cmdHelpBuild(0, {v}, site);
  b.run(5);
  const int64_t progress = w.progress[site];
  ASSERT_GT(progress, 0);
  w.owner[site] = 1;
  b.run(5);
  EXPECT_EQ(w.order[v], orders::idle);
  // The value was read just before the change of owner, so not even one more stroke may have been
  // added.
  EXPECT_EQ(w.progress[site], progress);
}

TEST(HelpBuild, OnlyOwnUnfinishedBuildingsAndOnlyVillagers) {
  Towns t(blankMap(48));
  World& w = t.sim.world;
  const int64_t site = t.building(buildings::house, 16, 16, 0, false);
  const int64_t theirs = t.building(buildings::house, 30, 30, 1, false);
  const int64_t v = t.unit(units::villager, 20, 20);
  const int64_t spear = t.unit(units::spearman, 21, 20);
  // In turn: an own building that is already finished, a foundation of player 1, a unit, and two
  // ids off the table.
  for (int64_t b : {t.town, theirs, v, int64_t{-1}, int64_t{1} << 45}) {
    t.sim.economy.cmdHelpBuild(0, {v}, b);
    EXPECT_EQ(w.order[v], orders::idle) << b;
  }
  t.sim.economy.cmdHelpBuild(0, {v, spear}, site);
  EXPECT_EQ(w.order[v], orders::build);
  EXPECT_EQ(w.target[v], site);
  EXPECT_EQ(w.order[spear], orders::idle);
}

TEST(WallCommand, SixtyFourPiecesAtMostAndOnlyTheFirstGetsTheBuilders) {
  Towns t(blankMap(48));
  World& w = t.sim.world;
  w.players[0].age = 1;
  const int64_t u = t.unit(units::villager, 13, 16);
  std::vector<int64_t> cells;
  // Lays the 64 pieces out as a block of eight by eight from (14, 14), all on free ground.
  for (int64_t k = 0; k < 64; ++k) cells.push_back(t.cell(14 + k % 8, 14 + k / 8));
  cells.push_back(t.cell(22, 14));
  const int64_t before = w.entityCount();
  // One piece too many refuses the whole command. It is not cut down to the first 64.
  t.sim.apply("p0", PlaceWall{{u}, cells});
  EXPECT_EQ(w.entityCount(), before);
  cells.pop_back();
  t.sim.apply("p0", PlaceWall{{u}, cells});
  EXPECT_EQ(w.entityCount(), before + 64);
  EXPECT_EQ(w.order[u], orders::build);
  // The first piece gets the first new id, which is the entity count from before the command.
  EXPECT_EQ(w.target[u], before);
  // Each piece costs 8 stone, so 64 of them leave 5000 - 512 = 4488.
  EXPECT_EQ(w.players[0].resources[kStone], 5000 - 64 * 8);
}

// ------------------------------------------------------------ hostile input

// Entities of the standard two-player start: player 0's town centre is 0 and
// its units 5 to 8 (after four animals); player 1's town centre is 9.
TEST(HostileCommands, EconomyOrdersWithBadIdsCellsTypesAndListsChangeNothing) {
  const int64_t huge = int64_t{1} << 62;
  // Mixes ids off the table with some that exist, among them 9, the other player's town centre, so
  // that both the range and the owner have to be checked.
  const std::vector<int64_t> bad{-1, INT64_MIN, INT64_MAX, huge, 48 * 48, 9, 10, 11};
  const std::vector<int64_t> cells{-1, INT64_MIN, INT64_MAX, 48 * 48, huge};
  std::vector<int64_t> crowd(100000, 5);  // one villager named a hundred thousand times
  crowd.push_back(-7);
  std::vector<Command> commands;
  for (int64_t cell : cells) {
    // These villagers belong to the player who gives the order, so the cell alone is wrong.
    commands.emplace_back(GatherAt{{5, 6, 7}, cell});
    commands.emplace_back(PlaceBuilding{{5}, buildings::house, cell});
    commands.emplace_back(PlaceWall{{5}, {cell, cell}});
  }
  commands.emplace_back(GatherAt{bad, 12 * 48 + 20});
  commands.emplace_back(GatherAt{crowd, 0});  // bare ground
  for (int64_t type : {int64_t{-1}, int64_t{17}, INT64_MIN, INT64_MAX, huge})
    commands.emplace_back(PlaceBuilding{{5}, type, 20 * 48 + 20});
  commands.emplace_back(PlaceBuilding{bad, buildings::house, 36 * 48 + 30});  // in the other's land
  // All 65 entries name the same cell. The length of the list has to count, not the number of
  // different cells.
  commands.emplace_back(PlaceWall{{5}, std::vector<int64_t>(65, 20 * 48 + 20)});
  commands.emplace_back(PlaceWall{{5}, {}});
  for (int64_t b : bad) {
    commands.emplace_back(HelpBuild{{5, 6}, b});
    commands.emplace_back(QueueReseed{b});
  }
  commands.emplace_back(HelpBuild{crowd, 0});  // a finished town centre needs no help
  commands.emplace_back(DeleteBuildings{bad});
  commands.emplace_back(DeleteBuildings{{}});
  commands.emplace_back(QueueReseed{0});  // not a mill
  commands.emplace_back(CancelReseed{});  // none paid
  // Confirms that the ids above stand for what the commands assume. If the start layout changed,
  // the orders could be ignored for some other reason and the test would prove nothing.
  expectIgnored(commands, [](CivSim& sim) {
    const World& w = sim.world;
    EXPECT_EQ(w.type[0], buildings::townCenter);
    EXPECT_EQ(w.kind[9], kinds::building);
    EXPECT_EQ(w.owner[9], 1);
    for (int64_t u : {5, 6, 7}) EXPECT_EQ(w.type[u], units::villager);
  });
}

// ------------------------------------------------------------ destroyBuilding

TEST(DestroyBuilding, FreesTheCellsAndTheSlotAndLetsPathsThrough) {
  // A wall of water with a single gap, and a house filling the gap.
  auto rows = grass(24);
  for (int y = 0; y < 24; ++y) rows[y][12] = rows[y][13] = '~';
  rows[10][12] = rows[10][13] = rows[11][12] = rows[11][13] = '.';
  Bare b(drawnMap(rows));
  CivSim& sim = b.sim;
  const int64_t house = b.building(buildings::house, 12, 10);
  // Fills the queue so that the check below can see it being cleared.
  sim.world.queue[static_cast<std::size_t>(house)] = {0, 0};
  ASSERT_FALSE(sim.hpa.find(10 * 24 + 4, 10 * 24 + 20).has_value());

  sim.economy.destroyBuilding(house);
  const World& w = sim.world;
  EXPECT_EQ(w.kind[house], kinds::dead);
  EXPECT_TRUE(w.queue[static_cast<std::size_t>(house)].empty());
  for (int64_t cell : {10 * 24 + 12, 10 * 24 + 13, 11 * 24 + 12, 11 * 24 + 13}) {
    EXPECT_EQ(w.occupancy.occupant(cell), -1);
    EXPECT_TRUE(sim.passable(cell));
  }
  EXPECT_TRUE(w.occupancy.slotOf().empty());
  // The house held one slot. It must go back to the free list exactly once, so that a later
  // building can use it.
  EXPECT_EQ(w.occupancy.freeSlots().size(), 1u);
  EXPECT_TRUE(sim.hpa.find(10 * 24 + 4, 10 * 24 + 20).has_value());

  // A second removal, a unit and ids off the table change nothing.
  const auto slots = w.occupancy.freeSlots();
  // This villager stands for an id that exists but is no building. Slots are compared because
  // freeing the house twice would list its slot twice and hand it to two buildings.
  const int64_t villager = b.unit(units::villager, 2, 2);
  for (int64_t id : {house, villager, int64_t{-1}, w.entityCount(), int64_t{1} << 40}) sim.economy.destroyBuilding(id);
  EXPECT_EQ(w.occupancy.freeSlots(), slots);
  EXPECT_EQ(w.kind[villager], kinds::unit);
}

// The two units leave in different ways: the woodcutter takes up the work it had before, while the
// guard had none and stays idle.
TEST(DestroyBuilding, AFallenShelterPutsItsGarrisonOutsideAndBackToWork) {
  Bare b(blankMap(32));
  CivSim& sim = b.sim;
  World& w = sim.world;
  const int64_t town = b.building(buildings::townCenter, 10, 10);  // cells 10..13
  const int64_t woodcutter = b.unit(units::villager, 2, 2);
  const int64_t guard = b.unit(units::spearman, 3, 2);
  for (int64_t u : {woodcutter, guard}) {
    // Puts the units inside by writing the fields directly, position included, as a unit in a
    // building shares the building's place.
    w.container[u] = town;
    w.x[u] = w.x[town];
    w.y[u] = w.y[town];
  }
  // auxA holds the order to take up again on leaving. It must be cleared on the way out, as the
  // check below shows, or a later exit could bring back old work.
  w.auxA[woodcutter] = orders::gather;
  w.auxB[woodcutter] = -1;

  sim.economy.destroyBuilding(town);
  for (int64_t u : {woodcutter, guard}) {
    EXPECT_EQ(w.container[u], -1);
    // Out on the side below: the ring cell nearest to three cells under the centre.
    EXPECT_EQ(cellOfUnit(sim, u), 14 * 32 + 11) << u;
  }
  EXPECT_EQ(w.order[woodcutter], orders::gather);
  EXPECT_EQ(w.auxA[woodcutter], 0);
  EXPECT_EQ(w.auxB[woodcutter], -1);
  EXPECT_EQ(w.order[guard], orders::idle);
}

// ------------------------------------------------------------ approaching

TEST(ApproachBuilding, BuildersWithDifferentSlotsTakeDifferentRingCells) {
  Bare b(blankMap(32));
  CivSim& sim = b.sim;
  const int64_t house = b.building(buildings::house, 15, 15, 0, false);
  std::vector<int64_t> builders;
  for (int k = 0; k < 3; ++k) builders.push_back(b.unit(units::villager, 4 + k, 4));
  // The third argument is the builder's slot. It shifts the choice of cell around the building, so
  // that units sent together do not all head for the same one.
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(sim.economy.approachBuilding(builders[k], house, k));
  b.run(200);
  std::set<int64_t> cells;
  for (int64_t u : builders) {
    EXPECT_TRUE(sim.economy.nearBuilding(u, house)) << u;
    // A unit that has arrived must have left its walking group, or it would still count as being
    // on the way.
    EXPECT_EQ(sim.world.group[u], -1);
    cells.insert(cellOfUnit(sim, u));
  }
  EXPECT_EQ(cells.size(), 3u);
}

// The house at (6, 6) fills the whole islet inside its moat, so no land cell next to it is left
// for a villager. The boat floats in that same ring.
TEST(ApproachBuilding, RefusesBadIdsAndBuildingsWithNoFreeRing) {
  auto rows = grass(16);
  for (int y = 5; y <= 8; ++y)
    for (int x = 5; x <= 8; ++x) rows[y][x] = (y == 5 || y == 8 || x == 5 || x == 8) ? '~' : '.';
  Bare b(drawnMap(rows));
  CivSim& sim = b.sim;
  const int64_t moated = b.building(buildings::house, 6, 6);
  const int64_t open = b.building(buildings::house, 11, 11);
  const int64_t u = b.unit(units::villager, 1, 1);
  const int64_t boat = b.unit(units::fishingBoat, 8, 5);  // afloat in the moat
  EXPECT_FALSE(sim.economy.approachBuilding(u, moated));
  EXPECT_TRUE(sim.economy.approachBuilding(boat, moated));  // ships use the water ring
  // Covers ids off the table on either side, a unit given as the building, and a building given as
  // the unit.
  for (const auto& [unit, building] : std::vector<std::pair<int64_t, int64_t>>{
           {-1, open}, {u, -1}, {u, u}, {u, 1 << 20}, {1 << 20, open}, {open, open}}) {
    EXPECT_FALSE(sim.economy.approachBuilding(unit, building)) << unit << " " << building;
  }
  // Refused attempts must leave no walking group behind.
  EXPECT_EQ(sim.world.group[u], -1);
}

TEST(Retries, AFailedApproachWaitsFortyThenEightyTicksThenGivesUp) {
  Bare b(blankMap(16));
  World& w = b.sim.world;
  const int64_t u = b.unit(units::villager, 1, 1);
  w.order[u] = orders::returnGoods;
  // failed is called three times with no tick in between, so the timer shows the bare waits. They
  // are stored as negative numbers: 40 ticks for the first failure, twice that for the second.
  b.sim.economy.failed(u);
  EXPECT_EQ(w.timer[u], -40);
  b.sim.economy.failed(u);
  EXPECT_EQ(w.timer[u], -80);
  b.sim.economy.failed(u);
  EXPECT_EQ(w.retries[u], 0);
  EXPECT_EQ(w.order[u], orders::idle);
  // Giving up clears the timer too, so that the next order does not begin with a leftover wait.
  EXPECT_EQ(w.timer[u], 0);
}

// ------------------------------------------------------------ exitCell

TEST(ExitCell, OpenGroundBeatsANearerPocket) {
  auto rows = grass(20);
  // The two ring cells under the house open only into a closed pocket.
  rows[10][7] = rows[10][10] = '#';
  rows[11][8] = rows[11][9] = '#';
  Bare b(drawnMap(rows));
  const int64_t house = b.building(buildings::house, 8, 8);
  const int64_t toward = cellCentre(18);
  // The target is (8, 18). The pocket cell (8, 10) is nearest, at squared distance 64, but it
  // leads nowhere. Of the open ring cells (7, 9) has 1 + 81 = 82 and (10, 9) has 4 + 81 = 85, so
  // the left one wins.
  EXPECT_EQ(b.sim.economy.exitCell(house, cellCentre(8), toward), 9 * 20 + 7);
}

// With no usable cell in the ring around the building, the search widens from the footprint's
// top-left cell. Ring 1 around (8, 8) is all rock or house, and ring 2 begins at (6, 6).
TEST(ExitCell, AWalledInBuildingUsesTheNearestPassableCellOrNone) {
  auto rows = grass(20);
  for (int y = 7; y <= 10; ++y)
    for (int x = 7; x <= 10; ++x)
      if (y == 7 || y == 10 || x == 7 || x == 10) rows[y][x] = '#';
  Bare b(drawnMap(rows));
  const int64_t house = b.building(buildings::house, 8, 8);
  // Ring search from the footprint's top-left cell: (6, 6) is the first open cell.
  EXPECT_EQ(b.sim.economy.exitCell(house, 0, 0), 6 * 20 + 6);

  std::vector<std::string> rock(12, std::string(12, '#'));
  // The only open cells are the four the house will cover, so once it stands the map has no
  // passable cell.
  rock[5][5] = rock[5][6] = rock[6][5] = rock[6][6] = '.';
  Bare sealed(drawnMap(rock));
  const int64_t cell = sealed.building(buildings::house, 5, 5);
  // Callers must be ready for -1, as there may be nowhere to put the unit.
  EXPECT_EQ(sealed.sim.economy.exitCell(cell, 0, 0), -1);
}

}  // namespace
}  // namespace qv
