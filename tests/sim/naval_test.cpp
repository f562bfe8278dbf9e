// Transport ships: boarding, riding, unloading, sinking; where docks may stand.
#include <gtest/gtest.h>

#include <set>

#include "sim/player_view.h"
#include "sim_fixture.h"
#include "tests/sim/command_stream.h"

namespace qv {
namespace {

using test::Bare;
using test::drawnMap;
using test::expectIgnored;

// 40 x 40: land in columns 0-9 and 26-39, a sea 16 cells wide between them.
std::vector<std::string> seaRows() {
  return std::vector<std::string>(40, std::string(10, '.') + std::string(16, '~') + std::string(14, '.'));
}

// A two-player game on the sea map, with shortcuts for reading cells and filling ships. The
// helpers work on the world directly, so a test can start from a loaded ship without playing the
// boarding first.
struct Sea : Bare {
  Sea() : Bare(drawnMap(seaRows()), 2) {}
  // The 40 is the width of the map from seaRows and has to change with it.
  int64_t cell(int64_t x, int64_t y) const { return y * 40 + x; }
  int64_t cellOf(int64_t u) const { return sim.cellAt(sim.world.x[u], sim.world.y[u]); }
  // Units already aboard, without the walk.
  std::vector<int64_t> aboard(int64_t ship, int64_t n, int64_t type = units::spearman) {
    std::vector<int64_t> out;
    for (int64_t k = 0; k < n; ++k) {
      // A rider starts on the ship's own cell, which is water, and with the ship's owner. Dividing
      // by 1024 turns the ship's position into the cell that unit expects.
      const int64_t u = unit(type, sim.world.x[ship] / 1024, sim.world.y[ship] / 1024, sim.world.owner[ship]);
      // Writing container directly skips the boarding order and its limit of ten, so callers must
      // keep n within what a ship may hold.
      sim.world.container[u] = ship;
      out.push_back(u);
    }
    return out;
  }
  // The base class is built before this member, so sim already exists when the reference is bound
  // to its world.
  World& w = sim.world;
};

// ------------------------------------------------------------ boarding

TEST(Boarding, UnitsWalkToTheShoreByTheShipAndStepAboard) {
  Sea s;
  const int64_t ship = s.unit(units::transport, 11, 12);
  const int64_t spear = s.unit(units::spearman, 2, 3), villager = s.unit(units::villager, 1, 25);
  // The spearman is named twice on purpose. A repeated id must not board twice, which the
  // passenger count of 2 below confirms.
  s.sim.naval.cmdBoard(0, {villager, spear, spear}, ship);
  EXPECT_EQ(s.w.order[spear], orders::board);
  EXPECT_EQ(s.w.target[villager], ship);
  const int64_t took = s.runUntil([&] { return s.w.container[spear] == ship && s.w.container[villager] == ship; });
  // The units start 8 or more columns from the ship, so boarding within a few ticks would mean
  // they were lifted aboard without walking.
  ASSERT_GT(took, 20);  // they walked
  for (int64_t u : {spear, villager}) {
    EXPECT_EQ(s.w.order[u], orders::idle);
    EXPECT_EQ(s.w.group[u], -1);
    // A passenger has no place of its own: its position is the ship's. Its order and group are
    // cleared too, or it would still try to walk while aboard.
    EXPECT_EQ(s.w.x[u], s.w.x[ship]);
    EXPECT_EQ(s.w.y[u], s.w.y[ship]);
  }
  const PlayerView view(s.sim, 0);
  EXPECT_EQ(view.passengers(ship), 2);
  EXPECT_TRUE(view.aboard(spear));
  // Even its owner doesn't see a passenger as a unit on the map; the view reports it through
  // aboard and the ship's passenger count.
  EXPECT_FALSE(view.canSee(spear));
}

// A transport holds ten. The archers stand on the shore cell beside it, so they all try in the
// first tick, and the limit has to count those who boarded earlier in that same tick.
TEST(Boarding, TheEleventhUnitStopsWhereItIs) {
  Sea s;
  const int64_t ship = s.unit(units::transport, 10, 10);
  std::vector<int64_t> crowd;
  for (int k = 0; k < 11; ++k) crowd.push_back(s.unit(units::archer, 9, 10));
  s.sim.naval.cmdBoard(0, crowd, ship);
  s.run(1);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(s.w.container[crowd[k]], ship) << k;
  const int64_t last = crowd.back();
  EXPECT_EQ(s.w.container[last], -1);
  EXPECT_EQ(s.w.order[last], orders::idle);
  EXPECT_EQ(s.cellOf(last), s.cell(9, 10));
  // Ordered again to the full ship, it stops again.
  s.sim.naval.cmdBoard(0, {last}, ship);
  s.run(1);
  EXPECT_EQ(s.w.order[last], orders::idle);
  EXPECT_EQ(s.w.container[last], -1);
}

// Room made by unloading counts at once: a unit further down the tick's
// order boards the ship that landed its passengers earlier in the same tick,
// even after another boarder elsewhere had the passengers counted first.
TEST(Boarding, AShipThatUnloadedTakesBoardersInTheSameTick) {
  Sea s;
  // The order of creation matters, since ids follow it: this archer boards the other ship first,
  // then the full ship unloads, and the last archer tries to board after that.
  const int64_t early = s.unit(units::archer, 9, 20);
  const int64_t other = s.unit(units::transport, 10, 20);
  const int64_t ship = s.unit(units::transport, 10, 10);
  const std::vector<int64_t> riders = s.aboard(ship, 10);
  const int64_t late = s.unit(units::archer, 9, 10);
  s.sim.naval.cmdBoard(0, {early}, other);
  s.sim.naval.cmdBoard(0, {late}, ship);
  // Coordinates of -1, -1 mean unloading on the spot, so the ship can land its riders in the
  // coming tick without sailing.
  s.sim.naval.cmdUnload(0, ship, -1, -1);
  s.run(1);
  EXPECT_EQ(s.w.container[early], other);
  for (const int64_t r : riders) EXPECT_EQ(s.w.container[r], -1) << r;
  // This fails if the number of passengers counted for the first archer is kept for the whole
  // tick, because the ship would still appear to hold ten.
  EXPECT_EQ(s.w.container[late], ship);
}

TEST(Boarding, OnlyOwnLandUnitsBoardOwnTransports) {
  Sea s;
  const int64_t ship = s.unit(units::transport, 11, 10);
  const int64_t theirShip = s.unit(units::transport, 11, 14, 1);
  const int64_t boat = s.unit(units::fishingBoat, 12, 10);
  const int64_t galley = s.unit(units::warGalley, 12, 11);
  const int64_t spear = s.unit(units::spearman, 7, 10);
  const int64_t theirs = s.unit(units::spearman, 7, 11, 1);
  const int64_t sunk = s.unit(units::transport, 14, 10);
  // The type still says transport, so refusing this ship depends on looking at its kind as well.
  s.w.kind[sunk] = kinds::dead;
  // Beside one proper spearman the list holds the ship itself, two other vessels, an enemy unit
  // and two ids that name nothing. Bad entries are skipped one by one and don't cancel the order
  // for the rest.
  const std::vector<int64_t> everyone{ship, boat, galley, spear, theirs, -1, 1 << 20};
  for (int64_t notMine : {theirShip, boat, sunk, spear, int64_t{-1}, int64_t{99999}}) {
    s.sim.naval.cmdBoard(0, everyone, notMine);
    EXPECT_EQ(s.w.order[spear], orders::idle) << notMine;
  }
  s.sim.naval.cmdBoard(0, everyone, ship);
  EXPECT_EQ(s.w.order[spear], orders::board);
  for (int64_t skipped : {ship, boat, galley, theirs}) EXPECT_EQ(s.w.order[skipped], orders::idle) << skipped;

  // Units already inside something are not free to board.
  const int64_t inside = s.aboard(ship, 1)[0];
  s.sim.naval.cmdBoard(0, {inside}, ship);
  EXPECT_EQ(s.w.order[inside], orders::idle);
}

TEST(Boarding, AUnitOnTheShoreCellByAShipOffACornerStillBoards) {
  Sea s;
  // Three cells off the coast, the first land of the ship's shore search is
  // the corner (9, 7), more than three cells away.
  const int64_t ship = s.unit(units::transport, 12, 10);
  // Ring 3 around (12, 10) is the first to touch land, and its search begins at the top left
  // corner, (9, 7). That cell is three across and three up, about 4.2 cells in a straight line.
  EXPECT_EQ(s.sim.naval.shoreBy(ship), s.cell(9, 7));
  const int64_t spear = s.unit(units::spearman, 2, 10);
  s.sim.naval.cmdBoard(0, {spear}, ship);
  // A limit of three cells measured in a straight line would leave a unit on that corner waiting
  // beside a ship it could never enter.
  EXPECT_GT(s.runUntil([&] { return s.w.container[spear] == ship; }, 200), 0);
}

TEST(Boarding, WithNoShoreNearTheShipAUnitTriesThreeTimesAndGivesUp) {
  Sea s;
  const int64_t ship = s.unit(units::transport, 18, 10);  // eight cells or more from either coast
  // Land begins at column 9 to the west and column 26 to the east, nine and eight cells away, both
  // beyond the shore search.
  EXPECT_EQ(s.sim.naval.shoreBy(ship), -1);
  const int64_t spear = s.unit(units::spearman, 3, 10);
  s.sim.naval.cmdBoard(0, {spear}, ship);
  // The waits of 40 and 80 ticks end at about tick 120. Tick 100 falls inside the second wait and
  // tick 130 after the third try, so the two checks bracket the moment of giving up.
  s.run(100);
  EXPECT_EQ(s.w.order[spear], orders::board);  // waiting 40, then 80 ticks
  EXPECT_EQ(s.w.retries[spear], 2);
  s.run(30);
  EXPECT_EQ(s.w.order[spear], orders::idle);
  EXPECT_EQ(s.w.retries[spear], 0);
  // With no shore cell to head for, the spearman never left its place.
  EXPECT_EQ(s.cellOf(spear), s.cell(3, 10));
}

// ------------------------------------------------------------ riding and sinking

TEST(Passengers, RideWithTheShipAndGoDownWithIt) {
  Sea s;
  const int64_t ship = s.unit(units::transport, 11, 4);
  const auto riders = s.aboard(ship, 3);
  s.sim.movement.cmdMove(0, {ship}, cellCentre(24), cellCentre(30), Formation::box, false);
  s.run(40);
  // The ship started in row 4, so it has sailed more than two rows, and the riders' positions must
  // have been updated along the way.
  EXPECT_GT(s.w.y[ship], cellCentre(6));
  for (int64_t u : riders) {
    EXPECT_EQ(s.w.x[u], s.w.x[ship]);
    EXPECT_EQ(s.w.y[u], s.w.y[ship]);
  }
  // The ship and its three riders make four.
  EXPECT_EQ(s.w.players[0].population, 4);  // riders count

  s.w.hp[ship] = 0;
  s.run(1);  // the ship sinks in this tick's combat phase
  EXPECT_EQ(s.w.kind[ship], kinds::dead);
  // Passengers outlive the ship by one tick: the sinking and the clearing of those aboard fall in
  // separate ticks. Code that reads container must expect it to name a dead ship in between.
  EXPECT_EQ(s.w.kind[riders[0]], kinds::unit);
  s.run(1);  // and takes everyone aboard with it in the next
  for (int64_t u : riders) {
    EXPECT_EQ(s.w.kind[u], kinds::dead);
    EXPECT_EQ(s.w.container[u], -1);
    EXPECT_EQ(s.w.diedAt[u], -1);  // no body to draw
  }
  EXPECT_EQ(s.w.players[0].population, 0);
}

TEST(Passengers, ARulerOnASunkShipMakesItsPlayerFallInTheSameTick) {
  Sea s;
  s.w.victory = VictoryCondition::regicide;
  const int64_t ship = s.unit(units::transport, 11, 4);
  const int64_t ruler = s.aboard(ship, 1, units::king)[0];
  s.w.players[0].royal = ruler;
  s.w.players[1].royal = s.unit(units::king, 35, 35, 1);
  // A tick with the ship afloat shows that a king aboard still counts as living, so the fall below
  // comes from the sinking alone.
  s.run(1);
  EXPECT_TRUE(s.w.players[0].alive);
  s.w.hp[ship] = 0;
  // Ordinary riders are cleared a tick after the ship sinks, but the player must fall at once. The
  // check therefore can't wait for the king's own kind to change.
  s.run(1);
  EXPECT_FALSE(s.w.players[0].alive);
  EXPECT_TRUE(s.sim.isOver());
}

// ------------------------------------------------------------ unloading

TEST(Unloading, AtAPointInlandTheShipSailsToTheNearestWaterAndPutsEveryoneAshoreRingByRing) {
  Sea s;
  const int64_t ship = s.unit(units::transport, 11, 20);
  const auto riders = s.aboard(ship, 5);
  s.sim.naval.cmdUnload(0, ship, cellCentre(30), cellCentre(10));
  EXPECT_EQ(s.w.order[ship], orders::unload);
  // The ship keeps the point that was asked for, not the water cell it will sail to.
  EXPECT_EQ(s.w.resumeX[ship], cellCentre(30));
  EXPECT_GE(s.w.group[ship], 0);
  // The ring search from (30, 10) first meets water at (25, 5), in ring 5.
  ASSERT_GT(s.runUntil([&] { return s.w.container[riders[0]] < 0; }), 0);
  // Ring 5 around (30, 10) covers columns 25 to 35 and starts at its top left cell, (25, 5), in
  // the last column of the sea. Water straight west at (25, 10) is just as many rings out but
  // comes later.
  EXPECT_EQ(s.cellOf(ship), s.cell(25, 5));
  EXPECT_EQ(s.w.order[ship], orders::idle);
  // Ring 1 around the ship holds three land cells, rows top to bottom; ring
  // 2 starts on its top row.
  const int64_t expected[] = {s.cell(26, 4), s.cell(26, 5), s.cell(26, 6), s.cell(26, 3), s.cell(27, 3)};
  for (std::size_t k = 0; k < riders.size(); ++k) {
    const int64_t u = riders[k];
    EXPECT_EQ(s.cellOf(u), expected[k]) << k;
    EXPECT_EQ(s.w.x[u] % 1024, 512);  // at the cell's centre
    EXPECT_EQ(s.w.container[u], -1);
    EXPECT_EQ(s.w.order[u], orders::idle);
  }
}

TEST(Unloading, WhereThereIsNoWaterNearThePointTheShipUnloadsWhereItIs) {
  struct Case {
    const char* what;
    int64_t x, y;
  };
  // Points off the map must be refused before they become cell numbers. Column 45 of row 3 would
  // give 3 * 40 + 45 = 165, the real cell (5, 4), and -5 / 1024 rounds to row 0. Both cells lie
  // near the sea, so the ship would sail off.
  const Case cases[] = {
      {"here", -1, -1},
      {"fourteen cells inland", cellCentre(39), cellCentre(39)},
      {"off the map", cellCentre(45), cellCentre(3)},
      {"far off the map", int64_t{1} << 62, int64_t{-1} << 62},
      {"above the first row", cellCentre(3), -5},
  };
  for (const auto& c : cases) {
    Sea s;
    const int64_t ship = s.unit(units::transport, 11, 20);
    const auto riders = s.aboard(ship, 2);
    s.sim.naval.cmdUnload(0, ship, c.x, c.y);
    // No group means no voyage was started; the unload order then completes at the ship's own cell
    // in the next tick.
    EXPECT_EQ(s.w.group[ship], -1) << c.what;
    s.run(1);
    EXPECT_EQ(s.w.order[ship], orders::idle) << c.what;
    EXPECT_EQ(s.cellOf(ship), s.cell(11, 20)) << c.what;
    EXPECT_EQ(s.cellOf(riders[0]), s.cell(9, 18)) << c.what;  // ring 1 is all water; ring 2's top row
    EXPECT_EQ(s.cellOf(riders[1]), s.cell(9, 19)) << c.what;
  }
}

TEST(Unloading, InOpenSeaNobodyLandsAndTheOrderEnds) {
  Sea s;
  const int64_t ship = s.unit(units::transport, 18, 10);
  const auto riders = s.aboard(ship, 3);
  s.sim.naval.cmdUnload(0, ship, -1, -1);
  s.run(1);
  // The order ends although nobody could land. Kept alive, it would search for a shore again each
  // tick.
  EXPECT_EQ(s.w.order[ship], orders::idle);
  for (int64_t u : riders) EXPECT_EQ(s.w.container[u], ship);
}

TEST(Unloading, WhenTheShoreRunsOutOfCellsTheRestStayAboard) {
  auto rows = seaRows();
  // Mountains replace the western land, and the eastern coast is 15 columns from the ship, so the
  // ledge is the one place to land.
  for (auto& row : rows) row.replace(0, 10, "##########");
  rows[10][9] = rows[11][9] = '.';  // a ledge of two cells
  Bare b(drawnMap(rows));
  World& w = b.sim.world;
  const int64_t ship = b.unit(units::transport, 11, 10);
  std::vector<int64_t> riders;
  for (int k = 0; k < 3; ++k) {
    riders.push_back(b.unit(units::spearman, 11, 10));
    w.container[riders.back()] = ship;
  }
  b.sim.naval.cmdUnload(0, ship, -1, -1);
  b.run(1);
  EXPECT_EQ(b.sim.cellAt(w.x[riders[0]], w.y[riders[0]]), 10 * 40 + 9);
  EXPECT_EQ(b.sim.cellAt(w.x[riders[1]], w.y[riders[1]]), 11 * 40 + 9);
  // A landing cell takes one unit, so two cells serve two riders. The third keeps its place aboard
  // and the ship still goes idle, leaving it free for a new order.
  EXPECT_EQ(w.container[riders[2]], ship);
  EXPECT_EQ(w.order[ship], orders::idle);
}

TEST(Unloading, OnlyTheOwnerCanUnloadItsTransport) {
  Sea s;
  const int64_t ship = s.unit(units::transport, 11, 20);
  const int64_t boat = s.unit(units::fishingBoat, 12, 20);
  const auto riders = s.aboard(ship, 1);
  // Player 1 names a ship it doesn't own. The ship lies two columns from land, so an accepted
  // order would put the rider ashore within the tick below.
  s.sim.naval.cmdUnload(1, ship, -1, -1);
  for (int64_t notATransport : {boat, riders[0], int64_t{-1}, int64_t{1} << 40})
    s.sim.naval.cmdUnload(0, notATransport, -1, -1);
  s.run(1);
  EXPECT_EQ(s.w.container[riders[0]], ship);
  EXPECT_EQ(s.w.order[boat], orders::idle);
}

TEST(NavalCommands, HostileFieldsChangeNothing) {
  // The fields hold negative and huge ids, an empty list, one id repeated 5000 times and
  // coordinates at the far ends of the number range. None of these may alter the game.
  expectIgnored({Command(Board{{-1, 0, 1, 5, 1 << 30}, 3}), Command(Board{{}, -7}),
                 Command(Board{std::vector<int64_t>(5000, 2), int64_t{1} << 62}),
                 Command(Unload{4, int64_t{1} << 62, int64_t{-1} << 62}), Command(Unload{-1, 0, 0}),
                 Command(Unload{99999, -1, -1})});
}

// Two players with ships, soldiers and passengers take random Board and
// Unload orders, plausible and hostile, while ships now and then sink: the
// hash after every tick.
std::vector<uint32_t> playBoardingStream(uint64_t seed) {
  // The game is built anew inside the function, so its result depends on the seed alone and two
  // calls can be compared hash by hash.
  Sea s;
  for (int64_t p = 0; p < 2; ++p) {
    const int64_t ship = s.unit(units::transport, 11 + 2 * p, 6 + 20 * p, p);
    // Each player has one transport already carrying four or five riders and, below, an empty one.
    // Both boarding and unloading therefore have something to act on from the first order.
    s.aboard(ship, 4 + p);
    s.unit(units::transport, 15, 10 + 20 * p, p);
    s.unit(units::fishingBoat, 17, 12 + 20 * p, p);
    for (int k = 0; k < 12; ++k) s.unit(k % 3 == 0 ? units::villager : units::spearman, 2 + k % 6, 4 + k / 6 + 20 * p, p);
    for (int k = 0; k < 6; ++k) s.unit(units::archer, 30 + k, 8 + 20 * p, p);
  }
  return test::playTwoClassStream<Board, Unload>(s.sim, seed, [&](int64_t id) {
    // The stream asks this to tell transports from other ids. It reads the current kind, so a ship
    // that has sunk during the run stops counting.
    return s.w.kind[id] == kinds::unit && s.w.type[id] == units::transport;
  });
}

TEST(NavalCommands, RandomStreamsStaySafeAndReplayIdentically) {
  test::expectReplaysIdentically(playBoardingStream);
}

// ------------------------------------------------------------ docks

TEST(Docks, ADockStraddlesTheShore) {
  // Land is columns 0 to 5 and sea 6 to 11. The tree added at (4, 9) spoils a site that would
  // otherwise do.
  auto rows = std::vector<std::string>(12, std::string(6, '.') + std::string(6, '~'));
  rows[9][4] = 'T';
  Bare b(drawnMap(rows));
  const Naval& n = b.sim.naval;
  struct Case {
    const char* what;
    int64_t x, y;
    bool ok;
  };
  // x and y give the top left cell of a site three cells square. At x = 5 it covers columns 5 to
  // 7, three land cells and six of water; at x = 10 it would need column 12, which doesn't exist.
  const Case cases[] = {
      {"one land column, six water cells", 5, 0, true},
      {"two land columns, three water cells", 4, 0, true},
      {"all land", 3, 0, false},
      {"all water", 6, 0, false},
      {"a tree on its land", 4, 8, false},
      {"off the right edge", 10, 0, false},
      {"off the bottom", 5, 10, false},
  };
  for (const auto& c : cases) EXPECT_EQ(n.dockSiteOk(c.y * 12 + c.x), c.ok) << c.what;
  EXPECT_FALSE(n.dockSiteOk(-1));
  // The map has 144 cells, numbered 0 to 143, so this is the first number past the end.
  EXPECT_FALSE(n.dockSiteOk(144));
  b.building(buildings::house, 4, 2);
  // The house covers rows 2 and 3 from column 4 to 5. A dock at (5, 1) reaches down to row 3 and
  // meets it in column 5.
  EXPECT_FALSE(n.dockSiteOk(1 * 12 + 5));  // a building on its land

  // A corner of water: two water cells are not enough, three are.
  auto corner = std::vector<std::string>(12, std::string(12, '.'));
  corner[0][0] = corner[0][1] = '~';
  Bare c(drawnMap(corner));
  // The site covers rows and columns 0 to 2, with water at (0, 0) and (1, 0). The cell added next,
  // (0, 1), brings it to three, the least a dock accepts.
  EXPECT_FALSE(c.sim.naval.dockSiteOk(0));
  corner[1][0] = '~';
  Bare d(drawnMap(corner));
  EXPECT_TRUE(d.sim.naval.dockSiteOk(0));
}

}  // namespace
}  // namespace qv
