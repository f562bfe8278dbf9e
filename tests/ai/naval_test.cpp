// The AI at sea: what it learns of the seas, its dock, boats and galleys,
// settling trips and the landings they must really make.
#include <gtest/gtest.h>

#include "ai/geography.h"
#include "ai/naval.h"
#include "ai_fixture.h"

namespace qv {
namespace {

using test::AiWorld;
using test::commandsOf;
using test::countOf;
using test::drawnMap;

// 64 x 64: home land west of column 16; east of it an upper sea A (rows 0 to
// 30) and a lower sea C (rows 32 to 63), kept apart by a mountain ridge on
// row 31; the land L east of column 31 touches both seas; the island M
// (columns 20 to 27, rows 44 to 52, 72 cells) lies in sea C alone. Player
// 0's town centre stands at (4, 40), near sea C; its dock on sea A.
std::shared_ptr<const WorldMap> twoSeas() {
  std::vector<std::string> rows;
  for (int64_t y = 0; y < 64; ++y) {
    std::string row;
    for (int64_t x = 0; x < 64; ++x) {
      const bool island = x >= 20 && x <= 27 && y >= 44 && y <= 52;
      row += x < 16 || x > 31 || island ? '.' : y == 31 ? '#' : '~';
    }
    rows.push_back(row);
  }
  return drawnMap(rows);
}

struct Coast : AiWorld {
  explicit Coast(int64_t villagers = 0, bool withDock = true) : AiWorld(twoSeas(), 2) {
    tc = building(buildings::townCenter, 4, 40);
    if (withDock) dock = building(buildings::dock, 14, 10);
    for (int64_t k = 0; k < villagers; ++k) people.push_back(unit(units::villager, 1 + k % 10, 46 + k / 10));
    for (int64_t k = 0; k < 6; ++k) building(buildings::house, 1 + 3 * k, 58);  // housing to spare
    player(0).resources = {0, 0, 0, 0};
  }
  int64_t water(int64_t cx, int64_t cy) { return sim.hpaWater().components()[static_cast<std::size_t>(cell(cx, cy))]; }
  int64_t land(int64_t cx, int64_t cy) { return sim.hpa.components()[static_cast<std::size_t>(cell(cx, cy))]; }
  std::vector<Command> think() { return AiWorld::think(ai); }
  AiState& state() { return ai.state(); }

  SkirmishAi ai{0, "p0", {}, 1};
  int64_t tc, dock = -1;
  std::vector<int64_t> people;
};

TEST(AiNaval, EveryLandKeepsAnAnchorOnEachHomeSeaItTouches) {
  Coast c;
  c.think();
  ASSERT_TRUE(c.state().geo);
  const Geo& geo = *c.state().geo;
  const int64_t seaA = c.water(20, 5), seaC = c.water(20, 60);
  EXPECT_EQ(geo.home, c.land(0, 0));
  EXPECT_EQ(geo.seas, (std::vector<int64_t>{std::min(seaA, seaC), std::max(seaA, seaC)}));
  ASSERT_EQ(geo.lands.size(), 2u);
  const Land* east = geo.land(c.land(40, 5));
  const Land* island = geo.land(c.land(22, 48));
  ASSERT_TRUE(east && island);
  // The town centre's cell is (6, 42).
  EXPECT_EQ(east->anchor, c.cell(32, 42));
  EXPECT_EQ(east->anchorDist, 26 * 26);
  ASSERT_TRUE(east->anchorFor(seaA) && east->anchorFor(seaC));
  EXPECT_EQ(east->anchorFor(seaA)->cell, c.cell(32, 30));
  EXPECT_EQ(east->anchorFor(seaA)->dist, 26 * 26 + 12 * 12);
  EXPECT_EQ(east->anchorFor(seaC)->cell, c.cell(32, 42));
  EXPECT_EQ(island->anchorFor(seaA), nullptr);
  EXPECT_EQ(island->anchor, c.cell(20, 44));
  EXPECT_EQ(island->cells, 72);
}

TEST(AiNaval, OnlyLandsOfSixtyCellsOrMoreAreWorthSettling) {
  // Home west of column 10, sea east of it, an island of `cells` cells
  // filled row by row, six wide, from (24, 20).
  for (const int64_t cells : {59, 60}) {
    std::vector<std::string> rows(48, std::string(10, '.') + std::string(38, '~'));
    for (int64_t k = 0; k < cells; ++k) rows[static_cast<std::size_t>(20 + k / 6)][static_cast<std::size_t>(24 + k % 6)] = '.';
    AiWorld a(drawnMap(rows), 2);
    SkirmishAi ai(0, "p0", {}, 1);
    a.building(buildings::townCenter, 4, 20);
    a.think(ai);
    ASSERT_TRUE(ai.state().geo);
    EXPECT_EQ(ai.state().geo->lands.size(), cells >= 60 ? 1u : 0u) << cells;
  }
}

TEST(AiNaval, ATripLandsOnlyWhereItsShipCanSail) {
  Coast c(14);
  const int64_t ship = c.unit(units::transport, 20, 12);
  c.think();  // learns the seas; the ship floats on sea A
  const int64_t east = c.land(40, 5), island = c.land(22, 48);
  // Without a ship the nearer island would be next; from sea A it cannot be
  // landed on, so the trip goes to the east land.
  const PlayerView view(c.sim, 0);
  Think t(view, 64, c.sim.hpaWater().components(), c.state());
  EXPECT_EQ(targetLand(t, *c.state().geo, kNoComponent), island);
  EXPECT_EQ(targetLand(t, *c.state().geo, c.water(20, 5)), east);
  EXPECT_EQ(c.state().tripShip, ship);
  EXPECT_EQ(c.state().tripLand, east);
  EXPECT_EQ(c.state().tripState, 1);
  // Someone is aboard: the unload goes to the east land's landing on sea A.
  c.w.container[c.state().tripUnits[0]] = ship;
  const auto unload = commandsOf<Unload>(c.think());
  ASSERT_EQ(unload.size(), 1u);
  EXPECT_EQ(std::pair(unload[0].x, unload[0].y), std::pair(cellCentre(32), cellCentre(30)));
  EXPECT_EQ(c.state().tripState, 2);
}

TEST(AiNaval, BoardingGivesUpOnALandWithoutALandingOnTheShipsSea) {
  Coast c(14);
  const int64_t ship = c.unit(units::transport, 20, 12);
  c.think();
  c.state().tripState = 1;
  c.state().tripLand = c.land(22, 48);  // the island of sea C
  c.state().tripUnits = {c.people[0]};
  c.w.container[c.people[0]] = ship;
  EXPECT_TRUE(commandsOf<Unload>(c.think()).empty());
  EXPECT_EQ(c.state().tripState, 0);
}

TEST(AiNaval, ALandIsClaimedOnlyWhenSomeoneOfTheTripStandsOnIt) {
  for (const bool landed : {false, true}) {
    Coast c(14);
    c.unit(units::transport, 20, 12);
    c.think();
    const int64_t east = c.land(40, 5);
    c.state().tripState = 2;
    c.state().tripLand = east;
    c.state().tripMilitary = false;
    c.state().tripUnits = {c.people[0], c.people[1]};
    if (landed) {
      c.w.x[c.people[1]] = cellCentre(33);
      c.w.y[c.people[1]] = cellCentre(29);
    }
    c.think();
    EXPECT_EQ(c.state().tripState, 3);
    EXPECT_EQ(c.state().claimedLands, landed ? std::vector<int64_t>{east} : std::vector<int64_t>{});
    EXPECT_EQ(c.state().failedLands, landed ? std::vector<int64_t>{} : std::vector<int64_t>{east});
    // A failed land is never chosen again for settling...
    c.state().tripState = 0;
    if (!landed) {
      c.think();
      EXPECT_EQ(c.state().tripState, 0);
      EXPECT_EQ(commandsOf<Board>(c.think()).size(), 0u);
    }
    // ...but a wave may still be ferried there: the settlers may have been
    // killed on the beach.
    const PlayerView view(c.sim, 0);
    Think t(view, 64, c.sim.hpaWater().components(), c.state());
    EXPECT_TRUE(ferryArmy(t, {c.people[2]}, c.cell(40, 5)));
  }
}

TEST(AiNaval, TheTransportComesToWaterItsPassengersCanBoardFrom) {
  // Sea A's nearest cell to the first passenger (1, 46) whose boarding cell
  // lies on home land is (16, 30), 16 rings away.
  struct Case {
    int64_t shipX, shipY;
    bool sent;
  };
  for (const Case& k : {Case{28, 5, true}, Case{18, 28, false}}) {
    Coast c(14);
    const int64_t ship = c.unit(units::transport, k.shipX, k.shipY);
    // The first think takes the transport for trips and starts one.
    bool sent = false;
    for (const MoveUnits& m : commandsOf<MoveUnits>(c.think()))
      if (m.units == std::vector<int64_t>{ship}) {
        sent = true;
        EXPECT_EQ(std::pair(m.x, m.y), std::pair(cellCentre(16), cellCentre(30)));
        EXPECT_FALSE(m.attackMove);
      }
    EXPECT_EQ(sent, k.sent) << k.shipX;
    ASSERT_EQ(c.state().tripState, 1);
    ASSERT_EQ(c.state().tripUnits.front(), c.people[0]);
    // Still idle there and nobody aboard: not sent again within 300 ticks.
    c.w.tick = 290;
    EXPECT_EQ(countOf<MoveUnits>(c.think()), 0) << k.shipX;
    c.w.tick = 300;
    EXPECT_EQ(countOf<MoveUnits>(c.think()), k.sent ? 1 : 0) << k.shipX;
  }
}

TEST(AiNaval, AFerriedWaveThatLandsNobodyGivesUpNoLand) {
  Coast c(14);
  c.unit(units::transport, 20, 12);
  c.think();
  const int64_t east = c.land(40, 5);
  c.state().tripState = 2;
  c.state().tripLand = east;
  c.state().tripMilitary = true;
  c.state().tripUnits = {c.people[0]};  // put down at home
  c.think();
  EXPECT_EQ(c.state().tripState, 3);
  EXPECT_TRUE(c.state().failedLands.empty());
  EXPECT_TRUE(c.state().claimedLands.empty());
  EXPECT_EQ(c.state().ferryFailures[east], 1);
}

// Three ferried waves in a row that land nobody on a land give it up; one
// that lands someone starts the count again.
TEST(AiNaval, ThreeFerriedWavesInARowThatLandNobodyGiveUpTheLand) {
  Coast c(14);
  c.unit(units::transport, 20, 12);
  c.think();
  const int64_t east = c.land(40, 5);
  const auto wave = [&](bool landed) {
    c.state().tripState = 2;
    c.state().tripLand = east;
    c.state().tripMilitary = true;
    c.state().tripUnits = {c.people[1]};
    c.w.x[c.people[1]] = cellCentre(landed ? 33 : 2);
    c.w.y[c.people[1]] = cellCentre(landed ? 29 : 46);
    c.think();
    ASSERT_EQ(c.state().tripState, 3);
    c.state().tripState = 0;
  };
  const auto ferries = [&] {
    const PlayerView view(c.sim, 0);
    Think t(view, 64, c.sim.hpaWater().components(), c.state());
    const bool started = ferryArmy(t, {c.people[2]}, c.cell(40, 5));
    c.state().tripState = 0;
    return started;
  };
  wave(false), wave(false);
  EXPECT_TRUE(ferries());
  wave(true);  // the count starts again
  EXPECT_FALSE(c.state().ferryFailures.contains(east));
  wave(false), wave(false);
  EXPECT_TRUE(ferries());
  wave(false);
  EXPECT_FALSE(ferries());
}

TEST(AiNaval, GalleysHuntShipsOnTheirWaterAtAnyDistanceAndAllButTheFirstPatrolWhenNoneIsKnown) {
  // Home land west of column 10, one open sea east of it to column 99.
  std::vector<std::string> rows(100, std::string(10, '.') + std::string(90, '~'));
  AiWorld a(drawnMap(rows));
  SkirmishAi ai(0, "p0", {}, 1);
  a.building(buildings::townCenter, 2, 2);
  a.building(buildings::dock, 9, 12);
  const int64_t first = a.unit(units::warGalley, 12, 5), second = a.unit(units::warGalley, 12, 8);
  const int64_t boat = a.unit(units::fishingBoat, 80, 10, 1);  // 68 cells off
  auto attacks = commandsOf<AttackTarget>(a.think(ai));
  ASSERT_EQ(attacks.size(), 2u);
  EXPECT_EQ(attacks[0].units, std::vector<int64_t>{first});
  EXPECT_EQ(attacks[0].target, boat);
  EXPECT_EQ(attacks[1].units, std::vector<int64_t>{second});

  // The boat is gone, the sea east of column 50 out of sight: the first
  // galley keeps its guard post by home (it is there), the second goes
  // looking where nothing is seen, ready to fight.
  a.w.kind[boat] = kinds::dead;
  a.w.tick = 100;
  a.look(0);
  for (int64_t y = 0; y < 100; ++y) a.player(0).visible.setRow(50, 99, y, 0);
  const auto moves = commandsOf<MoveUnits>(ai.think(a.sim));
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].units, std::vector<int64_t>{second});
  EXPECT_TRUE(moves[0].attackMove);
  EXPECT_GE(moves[0].x / kCellUnits, 50);
}

TEST(AiNaval, AFerriedWaveFillsTheTripShipThenUpToTwoIdleEmptyTransportsOnItsWater) {
  struct Case {
    int64_t soldiers;
    std::vector<std::size_t> loads;  // soldiers boarding each ship used, trip ship first
  };
  for (const Case& k : {Case{25, {10, 10, 5}}, Case{35, {10, 10, 10}}, Case{8, {8}}}) {
    Coast c(0);
    std::vector<int64_t> ships;
    for (int64_t n = 0; n < 4; ++n) ships.push_back(c.unit(units::transport, 20 + 2 * n, 12));
    const int64_t busy = c.unit(units::transport, 20, 16);
    c.w.order[busy] = orders::move;  // on its way somewhere: never taken
    c.w.group[busy] = 0;
    std::vector<int64_t> army;
    for (int64_t n = 0; n < k.soldiers; ++n) army.push_back(c.unit(units::spearman, 1 + n % 10, 44 + n / 10));
    c.think();  // the geography, and the first transport for trips
    ASSERT_EQ(c.state().tripShip, ships[0]);
    const PlayerView view(c.sim, 0);
    Think t(view, 64, c.sim.hpaWater().components(), c.state());
    ASSERT_TRUE(ferryArmy(t, army, c.cell(40, 5)));
    const auto boards = commandsOf<Board>(t.commands);
    ASSERT_EQ(boards.size(), k.loads.size()) << k.soldiers;
    std::size_t from = 0;
    for (std::size_t n = 0; n < boards.size(); ++n) {
      EXPECT_EQ(boards[n].ship, ships[n]);
      EXPECT_EQ(boards[n].units, std::vector<int64_t>(army.begin() + static_cast<std::ptrdiff_t>(from),
                                                     army.begin() + static_cast<std::ptrdiff_t>(from + k.loads[n])));
      from += k.loads[n];
    }
    EXPECT_EQ(c.state().tripUnits.size(), from);
    EXPECT_EQ(c.state().tripFleet, std::vector<int64_t>(ships.begin() + 1, ships.begin() + static_cast<std::ptrdiff_t>(boards.size())));
  }
}

TEST(AiNaval, WithAnEnemyOverseasTheDockKeepsThreeTransports) {
  for (const int64_t have : {1, 2, 3}) {
    Coast c(0);
    c.state().enemyStarts = {c.cell(40, 20)};  // on the east land
    c.player(0).resources = {1000, 1000, 1000, 1000};
    for (int64_t n = 0; n < have; ++n) c.unit(units::transport, 20 + 2 * n, 12);
    c.unit(units::warGalley, 20, 20), c.unit(units::warGalley, 22, 20);  // the galleys wanted in age 0
    bool transport = false;
    for (const TrainUnit& u : commandsOf<TrainUnit>(c.think()))
      transport = transport || (u.building == c.dock && u.unitType == units::transport);
    EXPECT_EQ(transport, have < 3) << have;
  }
}

TEST(AiNaval, TheDocksWoodIsSetAsideBeforeAnythingElseIsBought) {
  // Ten home villagers and 300 wood: a barracks (175) is also due, but the
  // dock's 150 come first, and 150 are not enough for the barracks.
  Coast c(10, false);
  c.player(0).resources = {0, 300, 0, 0};
  bool dock = false, barracks = false;
  for (const PlaceBuilding& p : commandsOf<PlaceBuilding>(c.think())) {
    dock = dock || p.buildingType == buildings::dock;
    barracks = barracks || p.buildingType == buildings::barracks;
  }
  EXPECT_TRUE(dock);
  EXPECT_FALSE(barracks);
}

TEST(AiNaval, ATownFarFromTheShoreFoundsATownCentreByItThenDocksBesideIt) {
  // 64 x 64: home land west of column 50, a sea from 50 to 57, the land to
  // reach east of it. The town centre stands far inland.
  std::vector<std::string> rows(64, std::string(50, '.') + std::string(8, '~') + std::string(6, '.'));
  AiWorld a(drawnMap(rows));
  SkirmishAi ai(0, "p0", {}, 1);
  a.building(buildings::townCenter, 4, 30);
  for (int64_t k = 0; k < 8; ++k) a.building(buildings::house, 2 + 3 * k, 2);  // housing to spare
  for (int64_t k = 0; k < 14; ++k) a.unit(units::villager, 2 + k % 7, 40 + k / 7);
  a.player(0).resources = {0, 600, 100, 0};  // a barracks, the dock's savings and a town centre
  const auto centres = [](const std::vector<Command>& commands) {
    std::vector<PlaceBuilding> out;
    for (const PlaceBuilding& p : commandsOf<PlaceBuilding>(commands))
      if (p.buildingType == buildings::townCenter || p.buildingType == buildings::dock) out.push_back(p);
    return out;
  };
  a.w.tick = 310;  // not a think of the 300-tick search
  EXPECT_TRUE(centres(a.think(ai)).empty());
  a.w.tick = 600;
  auto placed = centres(a.think(ai));
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].buildingType, buildings::townCenter);
  EXPECT_GE(placed[0].cell % 64, 40);  // by the shore at column 49
  EXPECT_LE(placed[0].cell % 64, 49);

  // Once it stands, the dock goes up beside it.
  a.building(buildings::townCenter, placed[0].cell % 64, placed[0].cell / 64);
  a.w.tick = 900;
  placed = centres(a.think(ai));
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].buildingType, buildings::dock);
}

TEST(AiNaval, ATripTakesAtMostSixVillagersAndNineUnitsAndNoSoldiersForTwo) {
  Coast c(14);
  const int64_t ship = c.unit(units::transport, 20, 12);
  std::vector<int64_t> soldiers;
  for (int64_t k = 0; k < 5; ++k) soldiers.push_back(c.unit(units::spearman, 10 + k, 20));
  const auto board = commandsOf<Board>(c.think());
  ASSERT_EQ(board.size(), 1u);
  EXPECT_EQ(board[0].ship, ship);
  ASSERT_EQ(board[0].units.size(), 9u);
  EXPECT_EQ(std::vector<int64_t>(board[0].units.begin(), board[0].units.begin() + 6),
            std::vector<int64_t>(c.people.begin(), c.people.begin() + 6));
  EXPECT_EQ(std::vector<int64_t>(board[0].units.begin() + 6, board[0].units.end()),
            std::vector<int64_t>(soldiers.begin(), soldiers.begin() + 3));

  // Only two villagers free (the others building): no soldiers go along.
  Coast two(14);
  two.unit(units::transport, 20, 12);
  for (int64_t k = 0; k < 5; ++k) two.unit(units::spearman, 10 + k, 20);
  const int64_t site = two.building(buildings::barracks, 8, 30, 0, false);
  for (int64_t k = 2; k < 14; ++k) {
    two.w.order[two.people[k]] = orders::build;
    two.w.target[two.people[k]] = site;
  }
  const auto few = commandsOf<Board>(two.think());
  ASSERT_EQ(few.size(), 1u);
  EXPECT_EQ(few[0].units, (std::vector<int64_t>{two.people[0], two.people[1]}));
}

TEST(AiNaval, TheFirstTransportWaitsForFourteenHomeVillagersAndALandToSettle) {
  struct Case {
    const char* name;
    int64_t villagers;
    bool claimAll, overseasEnemy;
    bool transport;
  };
  const Case cases[] = {
      {"14 villagers, a land to settle", 14, false, false, true},
      {"13 villagers", 13, false, false, false},
      {"every land claimed and full", 14, true, false, false},
      {"13 villagers, an enemy overseas", 13, false, true, true},
  };
  for (const Case& k : cases) {
    Coast c(k.villagers);
    c.player(0).resources = {500, 500, 500, 500};
    if (k.overseasEnemy) c.state().enemyStarts = {c.cell(50, 50)};
    if (k.claimAll) {
      c.think();
      for (const Land& l : c.state().geo->lands) c.state().claimedLands.push_back(l.id);
      for (int64_t n = 0; n < 12; ++n) c.unit(units::villager, 40 + n, 10), c.unit(units::villager, 22 + n % 6, 46 + n / 6);
    }
    const auto commands = c.think();
    bool trains = false;
    for (const TrainUnit& t : commandsOf<TrainUnit>(commands))
      if (t.building == c.dock && t.unitType == units::transport) trains = true;
    EXPECT_EQ(trains, k.transport) << k.name;
  }
}

TEST(AiNaval, ADockIsBuiltForFishOnceThereAreTenHomeVillagers) {
  for (const int64_t villagers : {9, 10}) {
    Coast c(villagers, false);
    c.player(0).resources = {0, 150, 0, 0};
    c.w.queue[static_cast<std::size_t>(c.tc)] = {units::villager};  // no research there
    c.sim.setup.setFeature(c.cell(17, 45), features::fish);
    bool dock = false;
    for (const PlaceBuilding& p : commandsOf<PlaceBuilding>(c.think())) dock = dock || p.buildingType == buildings::dock;
    EXPECT_EQ(dock, villagers == 10) << villagers;
  }
}

TEST(AiNaval, AHomeWithoutSeaNeverGetsADock) {
  AiWorld a(test::blankMap(48));
  SkirmishAi ai(0, "p0", {a.cell(40, 40)}, 1);
  a.building(buildings::townCenter, 20, 20);
  for (int64_t k = 0; k < 20; ++k) a.unit(units::villager, 10 + k, 30);
  a.player(0).resources = {1000, 1000, 1000, 1000};
  for (const PlaceBuilding& p : commandsOf<PlaceBuilding>(a.think(ai))) EXPECT_NE(p.buildingType, buildings::dock);
  EXPECT_TRUE(ai.state().geo->seas.empty());
}

TEST(AiNaval, GalleysFightOnTheirOwnWaterAndTakeAGuardPostOncePer300Ticks) {
  Coast c;
  const int64_t galley = c.unit(units::warGalley, 20, 2);
  c.unit(units::warGalley, 20, 40, 1);  // enemy in sea C: out of reach
  c.state().failedLands = {c.land(22, 48)};  // the east land is the one to settle
  c.w.tick = 100;
  const auto first = c.think();
  EXPECT_TRUE(commandsOf<AttackTarget>(first).empty());
  // Guarding the east land, the target to settle: off its landing on sea A.
  const auto guard = commandsOf<MoveUnits>(first);
  ASSERT_EQ(guard.size(), 1u);
  EXPECT_EQ(guard[0].units, std::vector<int64_t>{galley});
  const int64_t post = c.sim.cellAt(guard[0].x, guard[0].y);
  EXPECT_EQ(c.water(post % 64, post / 64), c.water(20, 5));
  EXPECT_LE(std::max(std::abs(post % 64 - 32), std::abs(post / 64 - 30)), 6);
  // Still idle far from the post (it could not get there): not again yet.
  c.w.tick = 399;
  EXPECT_TRUE(commandsOf<MoveUnits>(c.think()).empty());
  c.w.tick = 400;
  EXPECT_EQ(commandsOf<MoveUnits>(c.think()).size(), 1u);
  // An enemy ship on its own sea within 40 cells is attacked.
  const int64_t prey = c.unit(units::fishingBoat, 26, 20, 1);
  const auto attack = commandsOf<AttackTarget>(c.think());
  ASSERT_EQ(attack.size(), 1u);
  EXPECT_EQ(attack[0].target, prey);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// An enemy ship seen once is remembered where it was seen: galleys that
// know of nothing else look there first; once that water is in sight with
// no ship on it, the note goes and they patrol.
TEST(AiNaval, GalleysLookWhereAnEnemyShipWasLastSeen) {
  std::vector<std::string> rows(100, std::string(10, '.') + std::string(90, '~'));
  test::AiWorld a(test::drawnMap(rows));
  SkirmishAi ai(0, "p0", {}, 1);
  a.building(buildings::townCenter, 2, 2);
  a.building(buildings::dock, 9, 12);
  a.unit(units::warGalley, 12, 5);
  const int64_t second = a.unit(units::warGalley, 12, 8);
  const int64_t boat = a.unit(units::fishingBoat, 80, 10, 1);
  a.think(ai);  // seen at (80, 10)
  EXPECT_EQ(ai.state().shipsSeen.at(boat), a.cell(80, 10));

  // It sails off out of sight; the galleys are idle again.
  a.w.x[boat] = cellCentre(90), a.w.y[boat] = cellCentre(90);
  a.w.tick = 100;
  a.look(0);
  for (int64_t y = 0; y < 100; ++y) a.player(0).visible.setRow(50, 99, y, 0);
  auto moves = commandsOf<MoveUnits>(ai.think(a.sim));
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].units, std::vector<int64_t>{second});
  EXPECT_EQ(std::pair(moves[0].x, moves[0].y), std::pair(cellCentre(80), cellCentre(10)));

  // (80, 10) in sight, no ship there: forgotten, and the galley patrols.
  a.w.tick = 200;
  a.look(0);
  for (int64_t y = 20; y < 100; ++y) a.player(0).visible.setRow(50, 99, y, 0);
  moves = commandsOf<MoveUnits>(ai.think(a.sim));
  EXPECT_FALSE(ai.state().shipsSeen.contains(boat));
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_GE(moves[0].y / kCellUnits, 20);
}

}  // namespace
}  // namespace qv
