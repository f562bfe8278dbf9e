// Production queues, the population cap, where trained units go, and ages.
#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace qv {
namespace {

using test::Bare;
using test::blankMap;
using test::drawnMap;
using test::expectIgnored;

// Player 0 (Rome) with a finished town centre at (10, 10) and barracks at
// (20, 10); player 1 with a barracks of its own. Plenty to spend; housing
// and population counted.
struct Town : Bare {
  explicit Town(std::shared_ptr<const WorldMap> map = blankMap(48)) : Bare(std::move(map), 2) {
    town = building(buildings::townCenter, 10, 10);
    barracks = building(buildings::barracks, 20, 10);
    theirs = building(buildings::barracks, 30, 30, 1);
    sim.world.players[0].resources = {5000, 5000, 5000, 5000};
    sim.world.players[1].civ = 1;
    sim.recount();
  }
  std::vector<int64_t>& queue(int64_t b) { return sim.world.queue[static_cast<std::size_t>(b)]; }
  PlayerState& me() { return sim.world.players[0]; }
  int64_t town = -1, barracks = -1, theirs = -1;
};

TEST(TrainCommand, EveryCheckRefusesItsCase) {
  Town t;
  World& w = t.sim.world;
  const int64_t unfinished = t.building(buildings::barracks, 20, 20, 0, false);
  const int64_t house = t.building(buildings::house, 16, 16);
  const int64_t villager = t.unit(units::villager, 5, 5);
  struct Case {
    const char* why;
    int64_t building, type;
  };
  const Case refused[] = {
      {"someone else's barracks", t.theirs, units::spearman},
      {"an unfinished barracks", unfinished, units::spearman},
      {"a house trains nothing", house, units::villager},
      {"a unit is no building", villager, units::spearman},
      {"no entity", -1, units::spearman},
      {"far past the table", int64_t{1} << 40, units::spearman},
      {"not trained here", t.barracks, units::archer},
      {"a type below range", t.barracks, -1},
      {"a type far above range", t.barracks, int64_t{1} << 40},
      {"a later age", t.barracks, units::swordsman},
      {"another civilisation's unique unit", t.barracks, units::immortal},
      {"the ruler", t.town, units::king},
  };
  for (const auto& c : refused) {
    t.sim.production.cmdTrain(0, c.building, c.type);
    EXPECT_EQ(t.me().resources, (Cost{5000, 5000, 5000, 5000})) << c.why;
  }
  for (int64_t b : {t.theirs, unfinished, house, t.barracks, t.town}) EXPECT_TRUE(t.queue(b).empty());

  t.sim.production.cmdTrain(0, t.barracks, units::spearman);
  EXPECT_EQ(t.queue(t.barracks), (std::vector<int64_t>{units::spearman}));
  EXPECT_EQ(t.me().resources, (Cost{5000 - 35, 5000 - 25, 5000, 5000}));

  // In the second age Rome's legionary takes the swordsman's place.
  t.me().age = 1;
  t.sim.production.cmdTrain(0, t.barracks, units::swordsman);
  t.sim.production.cmdTrain(0, t.barracks, units::legionary);
  EXPECT_EQ(t.queue(t.barracks), (std::vector<int64_t>{units::spearman, units::legionary}));

  // Thirty items at most, and only what the stock pays for.
  for (int k = 0; k < 40; ++k) t.sim.production.cmdTrain(0, t.town, units::villager);
  EXPECT_EQ(t.queue(t.town).size(), 30u);
  t.me().resources = {49, 0, 0, 0};
  t.sim.production.cmdTrain(0, t.barracks, units::spearman);
  EXPECT_EQ(t.queue(t.barracks).size(), 2u);
  EXPECT_EQ(w.players[1].resources, (Cost{}));
}

TEST(Training, APopulationAtItsCapHoldsTheQueueUntilAHouseStands) {
  Town t;
  World& w = t.sim.world;
  for (int k = 0; k < 5; ++k) t.unit(units::villager, 2 + k, 30);
  t.sim.recount();
  t.sim.production.cmdTrain(0, t.barracks, units::spearman);
  t.run(100);
  EXPECT_EQ(t.me().population, 5);
  EXPECT_EQ(t.me().housing, 5);
  EXPECT_EQ(w.timer[t.barracks], 0);
  t.building(buildings::house, 16, 20);
  t.sim.recount();
  const int64_t units = w.entityCount();
  t.run(219);
  EXPECT_EQ(w.timer[t.barracks], 219);
  EXPECT_EQ(w.entityCount(), units);
  t.run(1);
  EXPECT_EQ(w.entityCount(), units + 1);
  EXPECT_EQ(w.type[units], units::spearman);
  EXPECT_EQ(w.hp[units], 45);
  EXPECT_TRUE(t.queue(t.barracks).empty());
  EXPECT_EQ(w.timer[t.barracks], 0);
}

TEST(Training, TwoTownCentresAndOneFreeSlotTheFirstSpawnsTheSecondWaits) {
  Town t;
  World& w = t.sim.world;
  const int64_t second = t.building(buildings::townCenter, 30, 10);
  for (int k = 0; k < 9; ++k) t.unit(units::villager, 2 + k, 30);  // housing 10, one slot left
  for (int64_t tc : {t.town, second}) {
    t.queue(tc) = {units::villager};
    w.timer[tc] = 249;
  }
  t.sim.recount();
  const int64_t units = w.entityCount();
  t.run(1);
  EXPECT_EQ(w.entityCount(), units + 1);
  EXPECT_TRUE(t.sim.economy.nearBuilding(units, t.town));  // out of the first town centre
  EXPECT_TRUE(t.queue(t.town).empty());
  EXPECT_EQ(t.queue(second), (std::vector<int64_t>{units::villager}));
  EXPECT_EQ(w.timer[second], 249);
}

TEST(CancelCommand, TheLastItemIsRefundedAndTheHeadKeepsItsProgress) {
  Town t;
  World& w = t.sim.world;
  t.sim.production.cmdTrain(0, t.town, units::villager);
  t.sim.production.cmdTrain(0, t.town, units::villager);
  t.sim.techs.cmdResearch(0, t.town, 0);  // woven baskets, 75 wood
  w.timer[t.town] = 100;
  const Cost full = t.me().resources;
  t.sim.production.cmdCancel(0, t.town);
  EXPECT_EQ(t.me().resources, (Cost{full[0], full[1] + 75, full[2], full[3]}));
  EXPECT_EQ(w.timer[t.town], 100);
  t.sim.production.cmdCancel(0, t.town);
  EXPECT_EQ(t.queue(t.town), (std::vector<int64_t>{units::villager}));
  EXPECT_EQ(w.timer[t.town], 100);
  t.sim.production.cmdCancel(0, t.town);
  EXPECT_TRUE(t.queue(t.town).empty());
  EXPECT_EQ(w.timer[t.town], 0);
  EXPECT_EQ(t.me().resources, (Cost{5000, 5000, 5000, 5000}));
  // Nothing left to cancel, or not ours to cancel.
  t.sim.production.cmdCancel(0, t.town);
  w.queue[static_cast<std::size_t>(t.theirs)] = {units::spearman};
  for (int64_t b : {t.theirs, int64_t{-1}, int64_t{1} << 40, w.entityCount()}) t.sim.production.cmdCancel(0, b);
  EXPECT_EQ(t.me().resources, (Cost{5000, 5000, 5000, 5000}));
  EXPECT_EQ(t.queue(t.theirs).size(), 1u);
}

TEST(AgeAdvance, BoughtOnceAndReachedSixHundredTicksLater) {
  Town t;
  t.me().resources = {600, 0, 0, 200};
  t.sim.apply("p0", AdvanceAge{});
  t.sim.apply("p0", AdvanceAge{});
  EXPECT_EQ(t.me().resources, (Cost{100, 0, 0, 50}));
  EXPECT_EQ(t.me().ageProgress, 1);
  t.run(599);
  EXPECT_EQ(t.me().age, 0);
  EXPECT_EQ(t.me().ageProgress, 600);
  t.run(1);
  EXPECT_EQ(t.me().age, 1);
  EXPECT_EQ(t.me().ageProgress, 0);
  // There is no third age.
  t.me().resources = {5000, 5000, 5000, 5000};
  t.sim.production.cmdAdvanceAge(0);
  EXPECT_EQ(t.me().ageProgress, 0);
  EXPECT_EQ(t.me().resources, (Cost{5000, 5000, 5000, 5000}));
}

TEST(AgeAdvance, NeedsATownCentreFinishedOrNotAndTheFullPrice) {
  Bare b(blankMap(48), 2);
  PlayerState& me = b.sim.world.players[0];
  me.resources = {500, 0, 0, 149};
  b.sim.production.cmdAdvanceAge(0);
  EXPECT_EQ(me.ageProgress, 0);  // no town centre
  b.building(buildings::townCenter, 10, 10, 0, false);
  b.sim.production.cmdAdvanceAge(0);
  EXPECT_EQ(me.ageProgress, 0);  // one gold short
  me.resources[kGold] = 150;
  b.sim.production.cmdAdvanceAge(0);
  EXPECT_EQ(me.ageProgress, 1);
  EXPECT_EQ(me.resources, (Cost{}));
  for (int64_t p : {int64_t{-1}, int64_t{2}, int64_t{1} << 40}) b.sim.production.cmdAdvanceAge(p);
  EXPECT_EQ(b.sim.world.players[1].ageProgress, 0);
}

// The unit that one item of the queue makes, with the rally point at (x, y) (-1: none).
int64_t trainOne(Town& t, int64_t building, int64_t type, int64_t x, int64_t y) {
  World& w = t.sim.world;
  w.rallyX[building] = x;
  w.rallyY[building] = y;
  const int64_t before = w.entityCount();
  EXPECT_GE(t.sim.production.spawnFrom(building, type), 0);
  EXPECT_EQ(w.entityCount(), before + 1);
  return before;
}

TEST(Rally, TrainedUnitsGoWhereTheRallyPointSays) {
  auto rows = std::vector<std::string>(48, std::string(48, '.'));
  rows[20][14] = 'B';
  rows[24][14] = 'G';
  Town t(drawnMap(rows));
  World& w = t.sim.world;
  // No rally point: out on the side four cells below, and idle.
  const int64_t idle = trainOne(t, t.town, units::villager, -1, -1);
  EXPECT_EQ(t.sim.cellAt(w.x[idle], w.y[idle]), 14 * 48 + 11);
  EXPECT_EQ(w.order[idle], orders::idle);
  // A villager rallied to berries gathers them.
  const int64_t picker = trainOne(t, t.town, units::villager, cellCentre(14), cellCentre(20));
  EXPECT_EQ(w.order[picker], orders::gather);
  EXPECT_EQ(w.targetCell[picker], 20 * 48 + 14);
  EXPECT_EQ(w.gatherFeature[picker], features::berries);
  // A soldier rallied there, or a villager rallied to ore, only walks there.
  const int64_t soldier = trainOne(t, t.barracks, units::spearman, cellCentre(14), cellCentre(20));
  EXPECT_EQ(w.order[soldier], orders::move);
  const int64_t walker = trainOne(t, t.town, units::villager, cellCentre(14), cellCentre(24));
  EXPECT_EQ(w.order[walker], orders::move);
  EXPECT_GE(w.group[walker], 0);
  // A rally point off the map leaves the unit idle at the door.
  const int64_t lost = trainOne(t, t.town, units::villager, 200 * kCellUnits, 5);
  EXPECT_EQ(w.order[lost], orders::idle);

  t.run(200);
  EXPECT_EQ(w.order[picker], orders::gather);
  EXPECT_GT(w.carryAmount[picker], 0);
  // The berry bush itself cannot be stood on: the soldier waits beside it.
  EXPECT_LE(std::abs(w.x[soldier] - cellCentre(14)), 1536);
  EXPECT_LE(std::abs(w.y[soldier] - cellCentre(20)), 1536);
}

TEST(Rally, CaravansStartWithEvenRatiosAndShipsLeaveByWater) {
  auto rows = std::vector<std::string>(48, std::string(48, '.'));
  for (int y = 0; y < 48; ++y)
    for (int x = 40; x < 48; ++x) rows[y][x] = '~';
  Town t(drawnMap(rows));
  World& w = t.sim.world;
  const int64_t market = t.building(buildings::market, 16, 20);
  const int64_t dock = t.building(buildings::dock, 39, 20);
  const int64_t caravan = trainOne(t, market, units::caravan, -1, -1);
  EXPECT_EQ(w.progress[caravan], 0x1111);
  const int64_t boat = trainOne(t, dock, units::fishingBoat, -1, -1);
  EXPECT_TRUE(t.sim.sailable(t.sim.cellAt(w.x[boat], w.y[boat])));
}

TEST(Training, AWalledInBuildingUsesTheNearestFreeCellOrSpendsTheItem) {
  auto rows = std::vector<std::string>(48, std::string(48, '.'));
  for (int y = 9; y <= 13; ++y)
    for (int x = 19; x <= 23; ++x) rows[y][x] = '#';
  Town t(drawnMap(rows));
  World& w = t.sim.world;
  // The barracks (20..22, 10..12) stands in a ring of rock: the first free
  // cell by rings from its top-left cell is (18, 8).
  const int64_t spear = trainOne(t, t.barracks, units::spearman, -1, -1);
  EXPECT_EQ(t.sim.cellAt(w.x[spear], w.y[spear]), 8 * 48 + 18);

  std::vector<std::string> rock(16, std::string(16, '#'));
  for (int y = 6; y <= 8; ++y)
    for (int x = 6; x <= 8; ++x) rock[y][x] = '.';
  Bare sealed(drawnMap(rock));
  const int64_t b = sealed.building(buildings::barracks, 6, 6);
  sealed.sim.world.players[0].resources = {35, 25, 0, 0};
  sealed.unit(units::villager, 0, 0);  // someone to live in the house's room
  sealed.building(buildings::house, 0, 14);
  sealed.sim.production.cmdTrain(0, b, units::spearman);
  const int64_t units = sealed.sim.world.entityCount();
  sealed.run(230);
  EXPECT_EQ(sealed.sim.world.entityCount(), units);
  EXPECT_TRUE(sealed.sim.world.queue[static_cast<std::size_t>(b)].empty());
  EXPECT_EQ(sealed.sim.world.players[0].resources, (Cost{}));
}

// Entities of the standard two-player start: player 0's town centre is 0 and
// its units 5 to 8 (after four animals); player 1's town centre is 9.
TEST(HostileCommands, ProductionOrdersWithBadIdsTypesAndTechnologiesChangeNothing) {
  const int64_t huge = int64_t{1} << 62;
  const std::vector<int64_t> bad{-1, INT64_MIN, INT64_MAX, huge, 48 * 48, 5, 9};
  std::vector<Command> commands;
  for (int64_t b : bad) {
    commands.emplace_back(TrainUnit{b, units::villager});
    commands.emplace_back(CancelTrain{b});
    commands.emplace_back(Research{b, 0});
    commands.emplace_back(SetRally{b, 1000, 1000});
  }
  for (int64_t v : {int64_t{-1}, int64_t{21}, INT64_MIN, INT64_MAX, huge, int64_t{units::spearman}}) {
    commands.emplace_back(TrainUnit{0, v});
    commands.emplace_back(Research{0, v});
  }
  commands.emplace_back(Research{0, 1});   // researched at a lumber camp
  commands.emplace_back(Research{0, 6});   // a later age
  commands.emplace_back(CancelTrain{0});   // an empty queue
  commands.emplace_back(AdvanceAge{});     // 500 food and 150 gold are more than a start holds
  commands.emplace_back(SetRally{0, INT64_MAX, INT64_MIN});
  expectIgnored(commands);
  // A full queue takes no more, whatever the stock.
  std::vector<Command> more(5, TrainUnit{0, units::villager});
  expectIgnored(more, [](CivSim& sim) {
    sim.world.players[0].resources = {100000, 0, 0, 0};
    sim.world.queue[0].assign(30, units::villager);
  });
}

}  // namespace
}  // namespace qv
