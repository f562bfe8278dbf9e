// Trade routes between markets and between docks, the goods a trip brings
// and how they are shared out.
#include <gtest/gtest.h>

#include "sim_fixture.h"
#include "tests/sim/command_stream.h"

namespace qv {
namespace {

using test::Bare;
using test::blankMap;
using test::drawnMap;
using test::expectIgnored;

constexpr int64_t kEqualShares = 0x1111;

// Player 0 with town centres at (2, 20) and (40, 20): two territories whose
// claims (16 cells around (4, 22) and (42, 22)) do not meet. A market at
// (10, 20) lies in the first, one at (30, 20) in the second, their centres
// 20 cells apart.
struct TwoTowns : Bare {
  explicit TwoTowns(std::shared_ptr<const WorldMap> map = blankMap(64)) : Bare(std::move(map), 2) {
    building(buildings::townCenter, 2, 20);
    building(buildings::townCenter, 40, 20);
    west = building(buildings::market, 10, 20);
    east = building(buildings::market, 30, 20);
  }
  int64_t caravan(int64_t cx, int64_t cy, int64_t owner = 0) {
    const int64_t c = unit(units::caravan, cx, cy, owner);
    w.progress[c] = kEqualShares;  // as trained
    return c;
  }
  const Cost& stock() const { return w.players[0].resources; }
  World& w = sim.world;
  int64_t west = -1, east = -1;
};

// ------------------------------------------------------------ routes

TEST(TradeRoute, ACaravanGoesHomeFirstThenEveryRoundTripBringsThirtyTwoGoods) {
  TwoTowns t;
  const int64_t c = t.caravan(10, 25);
  t.sim.trade.cmdTradeRoute(0, {c}, t.east);
  EXPECT_EQ(t.w.order[c], orders::trade);
  EXPECT_EQ(t.w.auxA[c], t.west);  // home: the nearest other market
  EXPECT_EQ(t.w.auxB[c], t.east);
  EXPECT_EQ(t.w.targetCell[c], 1);

  // The first visit home carries nothing and fixes the ratio of the first trip.
  ASSERT_GT(t.runUntil([&] { return t.w.targetCell[c] == 0; }), 0);
  EXPECT_EQ(t.stock(), (Cost{0, 0, 0, 0}));
  EXPECT_EQ(t.w.rallyX[c], kEqualShares);
  // At the far market it loads goods worth 20 + 400 / 32.
  ASSERT_GT(t.runUntil([&] { return t.w.targetCell[c] == 1; }), 100);
  EXPECT_EQ(t.w.rallyY[c], 32);
  EXPECT_TRUE(t.sim.economy.nearBuilding(c, t.east));
  ASSERT_GT(t.runUntil([&] { return t.stock()[kFood] > 0; }), 100);
  EXPECT_EQ(t.stock(), (Cost{8, 8, 8, 8}));
  EXPECT_EQ(t.w.rallyY[c], 0);
  ASSERT_GT(t.runUntil([&] { return t.stock()[kFood] > 8; }), 200);
  EXPECT_EQ(t.stock(), (Cost{16, 16, 16, 16}));
  EXPECT_EQ(t.w.order[c], orders::trade);
  EXPECT_EQ(t.w.retries[c], 0);
}

TEST(TradeRoute, ANewRatioCountsFromTheNextVisitHome) {
  TwoTowns t;
  const int64_t c = t.caravan(10, 25);
  t.sim.trade.cmdTradeRoute(0, {c}, t.east);
  ASSERT_GT(t.runUntil([&] { return t.w.targetCell[c] == 0; }), 0);
  // Food 9, gold 1, set while the first trip is under way.
  t.sim.trade.cmdTradeRatio(0, {c}, 0x1009);
  EXPECT_EQ(t.w.progress[c], 0x1009);
  EXPECT_EQ(t.w.rallyX[c], kEqualShares);
  ASSERT_GT(t.runUntil([&] { return t.stock()[kFood] > 0; }), 0);
  EXPECT_EQ(t.stock(), (Cost{8, 8, 8, 8}));  // this trip still had the old ratio
  EXPECT_EQ(t.w.rallyX[c], 0x1009);
  ASSERT_GT(t.runUntil([&] { return t.stock()[kFood] > 8; }), 0);
  // 32 goods: food 9 * 32 / 10 = 28, gold 3, and the one left over to food.
  EXPECT_EQ(t.stock(), (Cost{8 + 29, 8, 8, 8 + 3}));
}

TEST(TradeRoute, TradeShipsRunBetweenDocksAcrossTheWater) {
  // Land in rows 0-19, sea below; docks straddle the shore at row 19.
  std::vector<std::string> rows(64, std::string(64, '~'));
  for (int y = 0; y < 20; ++y) rows[y] = std::string(64, '.');
  Bare b(drawnMap(rows), 1);
  World& w = b.sim.world;
  b.building(buildings::townCenter, 2, 10);
  b.building(buildings::townCenter, 40, 10);
  const int64_t home = b.building(buildings::dock, 8, 19);
  const int64_t far = b.building(buildings::dock, 30, 19);
  const int64_t ship = b.unit(units::tradeShip, 9, 26);
  w.progress[ship] = kEqualShares;
  b.sim.trade.cmdTradeRoute(0, {ship}, far);
  ASSERT_EQ(w.order[ship], orders::trade);
  EXPECT_EQ(w.auxA[ship], home);
  ASSERT_GT(b.runUntil([&] { return w.players[0].resources[kWood] > 0; }), 0);
  // 22 cells: 22 + 484 / 32 = 37 goods, 9 of each and the one left over to
  // the first of the equal shares.
  EXPECT_EQ(w.players[0].resources, (Cost{10, 9, 9, 9}));
}

TEST(TradeRoute, ARouteMustJoinTwoTerritoriesMoreThanSevenCellsApart) {
  struct Case {
    const char* what;
    int64_t secondTown;  // x of the second town centre, -1 for none
    int64_t destX, destY;
    bool set;
  };
  const Case cases[] = {
      {"20 cells, two territories", 40, 30, 20, true},
      {"both in the first town's territory", 40, 10, 32, false},
      {"both on unclaimed land", -1, 30, 20, false},
      // With the second town at x = 30 the border runs at x = 18.
      {"7 cells, two territories", 30, 20, 20, false},
      {"8 cells, two territories", 30, 21, 20, true},
  };
  for (const auto& c : cases) {
    Bare b(blankMap(64), 1);
    World& w = b.sim.world;
    if (c.secondTown >= 0) {
      b.building(buildings::townCenter, 2, 20);
      b.building(buildings::townCenter, c.secondTown, 20);
    }
    const int64_t home = b.building(buildings::market, c.secondTown == 30 ? 13 : 10, 20);
    const int64_t dest = b.building(buildings::market, c.destX, c.destY);
    const int64_t caravan = b.unit(units::caravan, 11, 25);
    b.sim.trade.cmdTradeRoute(0, {caravan}, dest);
    EXPECT_EQ(w.order[caravan], c.set ? orders::trade : orders::idle) << c.what;
    if (c.set) {
      EXPECT_EQ(w.auxA[caravan], home) << c.what;
    }
  }
}

TEST(TradeRoute, OnlyOwnTradersGoAndOnlyToOwnFinishedBuildingsOfTheirKind) {
  TwoTowns t;
  const int64_t caravan = t.caravan(10, 25);
  const int64_t theirs = t.caravan(11, 25, 1);
  const int64_t ship = t.unit(units::tradeShip, 12, 25);  // a trade ship goes to docks only
  const int64_t spear = t.unit(units::spearman, 13, 25);
  const int64_t house = t.building(buildings::house, 30, 30);
  const int64_t unfinished = t.building(buildings::market, 30, 26, 0, false);
  const int64_t foreign = t.building(buildings::market, 34, 26, 1);
  const std::vector<int64_t> everyone{caravan, theirs, ship, spear, -1, 1 << 30};
  for (int64_t dest : {house, unfinished, foreign, caravan, int64_t{-1}, int64_t{1} << 40}) {
    t.sim.trade.cmdTradeRoute(0, everyone, dest);
    EXPECT_EQ(t.w.order[caravan], orders::idle) << dest;
  }
  t.sim.trade.cmdTradeRoute(0, everyone, t.east);
  EXPECT_EQ(t.w.order[caravan], orders::trade);
  for (int64_t u : {theirs, ship, spear}) EXPECT_EQ(t.w.order[u], orders::idle) << u;

  // With only one market there is no home to start from.
  Bare lone(blankMap(32), 1);
  const int64_t market = lone.building(buildings::market, 10, 10);
  const int64_t c = lone.unit(units::caravan, 5, 5);
  lone.sim.trade.cmdTradeRoute(0, {c}, market);
  EXPECT_EQ(lone.sim.world.order[c], orders::idle);
}

// ------------------------------------------------------------ broken routes

TEST(TradeRoute, LosingTheDestinationStopsTheCaravanAndItsGoodsAreGone) {
  TwoTowns t;
  const int64_t c = t.caravan(10, 25);
  t.sim.trade.cmdTradeRoute(0, {c}, t.east);
  ASSERT_GT(t.runUntil([&] { return t.w.rallyY[c] > 0; }), 0);
  t.w.hp[t.east] = 0;
  t.run(1);  // the market falls in this tick's combat phase
  EXPECT_EQ(t.w.kind[t.east], kinds::dead);
  EXPECT_EQ(t.w.order[c], orders::trade);
  t.run(1);
  EXPECT_EQ(t.w.order[c], orders::idle);
  t.run(400);
  EXPECT_EQ(t.stock(), (Cost{0, 0, 0, 0}));
}

TEST(TradeRoute, ACaravanThatCannotReachAMarketTriesThreeTimesAndStops) {
  std::vector<std::string> rows(64, std::string(64, '.'));
  for (int y = 19; y <= 23; ++y)
    for (int x = 29; x <= 33; ++x) rows[y][x] = '#';  // the east market's ring is rock
  TwoTowns t(drawnMap(rows));
  const int64_t c = t.caravan(10, 23);  // already beside its home
  t.sim.trade.cmdTradeRoute(0, {c}, t.east);
  t.run(100);
  EXPECT_EQ(t.w.order[c], orders::trade);  // waiting 40, then 80 ticks between tries
  EXPECT_EQ(t.w.retries[c], 2);
  t.run(30);
  EXPECT_EQ(t.w.order[c], orders::idle);
  EXPECT_EQ(t.w.retries[c], 0);
}

// Both players with markets, caravans and a trade ship take random
// TradeRoute and TradeRatio orders, plausible and hostile, while markets now
// and then fall: the hash after every tick.
std::vector<uint32_t> playTradeStream(uint64_t seed) {
  TwoTowns t;
  t.building(buildings::townCenter, 2, 50, 1);
  t.building(buildings::townCenter, 40, 50, 1);
  t.building(buildings::market, 10, 50, 1);
  t.building(buildings::market, 30, 50, 1);
  t.building(buildings::market, 20, 10);  // unclaimed land
  for (int64_t p = 0; p < 2; ++p) {
    for (int k = 0; k < 6; ++k) t.caravan(12 + 3 * k, 26 + 30 * p, p);
    t.unit(units::tradeShip, 5, 60 - p, p);
    t.unit(units::spearman, 6, 40 + p, p);
  }
  return test::playTwoClassStream<TradeRoute, TradeRatio>(t.sim, seed, [&](int64_t id) {
    return t.w.kind[id] == kinds::building && t.w.type[id] == buildings::market;
  });
}

TEST(TradeCommands, RandomStreamsStaySafeAndReplayIdentically) {
  test::expectReplaysIdentically(playTradeStream);
}

// ------------------------------------------------------------ ratios and shares

TEST(TradeRatio, SharesAboveNineAreStoredAsNineAndOnlyTradersTakeThem) {
  TwoTowns t;
  const int64_t caravan = t.caravan(10, 25);
  const int64_t ship = t.unit(units::tradeShip, 12, 25);
  const int64_t theirs = t.caravan(11, 25, 1);
  const int64_t spear = t.unit(units::spearman, 13, 25);
  struct Case {
    int64_t sent, stored;
  };
  const Case cases[] = {{0xF3A1, 0x9391}, {0x4321, 0x4321}, {-1, 0x9999}, {0x12345, 0x2345}, {0, 0}};
  for (const auto& c : cases) {
    t.sim.trade.cmdTradeRatio(0, {caravan, ship, theirs, spear, -3}, c.sent);
    EXPECT_EQ(t.w.progress[caravan], c.stored) << c.sent;
    EXPECT_EQ(t.w.progress[ship], c.stored) << c.sent;
  }
  EXPECT_EQ(t.w.progress[theirs], kEqualShares);
  EXPECT_EQ(t.w.progress[spear], 0);
}

TEST(TradeDeliver, SharesFollowTheRatioAndTheRemainderGoesToTheLargest) {
  struct Case {
    const char* what;
    int64_t value, ratio;
    Cost got;
  };
  const Case cases[] = {
      {"equal shares", 32, 0x1111, {8, 8, 8, 8}},
      {"food 9, gold 1", 32, 0x1009, {29, 0, 0, 3}},
      {"all zero counts as equal", 32, 0, {8, 8, 8, 8}},
      {"3, 2, 1, 0", 10, 0x0123, {6, 3, 1, 0}},
      {"a tie for the largest: the first wins", 7, 0x0990, {0, 4, 3, 0}},
      {"the remainder to gold", 6, 0x2111, {1, 1, 1, 3}},
      {"nothing carried", 0, 0x1111, {0, 0, 0, 0}},
      {"less than nothing", -40, 0x1111, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Bare b(blankMap(16), 1);
    b.sim.trade.deliver(0, c.value, c.ratio);
    EXPECT_EQ(b.sim.world.players[0].resources, c.got) << c.what;
    b.sim.trade.deliver(7, c.value, c.ratio);  // no such player: nothing happens
  }
}

TEST(TradeCells, DistancesInWholeCellsTruncateEachAxisThenRoundDown) {
  Bare b(blankMap(64), 1);
  World& w = b.sim.world;
  const int64_t a = b.unit(units::caravan, 0, 0);
  const int64_t o = b.unit(units::caravan, 0, 0);
  struct Case {
    int64_t dx, dy, cells;
  };
  const Case cases[] = {{0, 0, 0}, {1023, 1023, 0}, {1024, 0, 1}, {3 * 1024, 4 * 1024, 5},
                        {-3 * 1024 - 1000, 4 * 1024 + 1000, 5}, {20 * 1024, 0, 20}, {7 * 1024, 7 * 1024, 9}};
  for (const auto& c : cases) {
    w.x[a] = w.x[o] + c.dx;
    w.y[a] = w.y[o] + c.dy;
    EXPECT_EQ(b.sim.trade.cellsBetween(a, o), c.cells) << c.dx << "," << c.dy;
    EXPECT_EQ(b.sim.trade.cellsBetween(o, a), c.cells) << c.dx << "," << c.dy;
  }
}

TEST(TradeCommands, HostileFieldsChangeNothing) {
  expectIgnored({Command(TradeRoute{{-1, 0, 1, 5, 1 << 30}, 3}), Command(TradeRoute{{}, -7}),
                 Command(TradeRoute{std::vector<int64_t>(5000, 2), int64_t{1} << 62}),
                 Command(TradeRatio{{-1, 1 << 30, 0, 1, 2, 3}, int64_t{1} << 62}), Command(TradeRatio{{}, -1})});
}

}  // namespace
}  // namespace qv
