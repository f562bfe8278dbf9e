// Match setup: deposits and animals at creation, a joining player's start,
// and the cell operations other rules reuse.
#include <gtest/gtest.h>

#include "sim/fixed.h"
#include "sim/rng.h"
#include "sim_fixture.h"

namespace qv {
namespace {

using test::blankMap;
using test::drawnMap;
using test::simWithPlayers;

// The scan runs in ascending id order, so the result lists entities in the order they were
// spawned; tests below rely on that when they index it or pair it with a list of expected values.
// An entity whose kind has become dead no longer matches kinds::unit.
std::vector<int64_t> entitiesOf(const World& w, int64_t owner, int64_t kind) {
  std::vector<int64_t> out;
  for (int64_t i = 0; i < w.entityCount(); ++i)
    if (w.owner[i] == owner && w.kind[i] == kind) out.push_back(i);
  return out;
}

int64_t cellOfEntity(const CivSim& sim, int64_t i) { return sim.cellAt(sim.world.x[i], sim.world.y[i]); }

// Counts cells, not deposits: one 2 x 2 gold deposit adds 4.
int64_t countFeature(const World& w, int64_t f) {
  return std::count(w.feature.begin(), w.feature.end(), static_cast<uint8_t>(f));
}

TEST(SetupPlayer, LaysOutTheTownVillagersScoutAndRuler) {
  auto sim = simWithPlayers(blankMap(64), {20 * 64 + 20}, VictoryCondition::regicide);
  const World& w = sim->world;
  ASSERT_EQ(w.players.size(), 1u);
  const auto towns = entitiesOf(w, 0, kinds::building);
  ASSERT_EQ(towns.size(), 1u);
  const int64_t town = towns[0];
  // The footprint is centred on the start cell: top-left (18, 18).
  EXPECT_EQ(w.type[town], buildings::townCenter);
  EXPECT_EQ(w.footprintOrigin(town), 18 * 64 + 18);
  // The town is 4 cells wide, so its centre lies two cells (2048) right of its left edge at column
  // 18. That is the border between two cells, not a cell centre like the 512 remainder checked for
  // units.
  EXPECT_EQ(w.x[town], 18 * 1024 + 2048);
  // The starting town already carries its work, while a building from placeBuilding alone has
  // progress 0, as the house in the SetupCells test shows.
  EXPECT_EQ(w.progress[town], 1500);
  EXPECT_EQ(w.hp[town], 2400);
  const auto units = entitiesOf(w, 0, kinds::unit);
  ASSERT_EQ(units.size(), 5u);
  // In spawn order. The town covers columns and rows 18 to 21, so row 23 leaves one free row below
  // it, and column 23 one free column to its right. The king comes last, which is why units[4] is
  // checked as the royal below.
  const std::pair<int64_t, int64_t> expected[] = {{units::villager, 23 * 64 + 19}, {units::villager, 23 * 64 + 20},
                                                  {units::villager, 23 * 64 + 21}, {units::scout, 21 * 64 + 23},
                                                  {units::king, 23 * 64 + 22}};
  for (std::size_t k = 0; k < units.size(); ++k) {
    EXPECT_EQ(w.type[units[k]], expected[k].first) << k;
    EXPECT_EQ(cellOfEntity(*sim, units[k]), expected[k].second) << k;
    EXPECT_EQ(w.x[units[k]] % 1024, 512);  // cell centres
    EXPECT_EQ(w.hp[units[k]], unitType(expected[k].first).hp);
  }
  EXPECT_EQ(w.players[0].royal, units[4]);
  EXPECT_EQ(w.stance[units[4]], 3);
  EXPECT_EQ(w.players[0].resources, (Cost{200, 200, 200, 100}));
  // Berries, two gold deposits and a stone deposit, trees on an empty map.
  EXPECT_EQ(countFeature(w, features::berries), 6);
  // Two gold deposits of four cells each, then one stone deposit of four.
  EXPECT_EQ(countFeature(w, features::gold), 8);
  EXPECT_EQ(countFeature(w, features::stone), 4);
  EXPECT_EQ(countFeature(w, features::tree), 42);
}

TEST(SetupPlayer, ConquestHasNoRuler) {
  auto sim = simWithPlayers(blankMap(64), {20 * 64 + 20});
  EXPECT_EQ(sim->world.players[0].royal, -1);
  EXPECT_EQ(entitiesOf(sim->world, 0, kinds::unit).size(), 4u);
}

// Replays the generator next to the simulation: a fresh Rng with the same seed must make the same
// draws in the same order. An added, dropped or reordered draw in the setup changes what every
// later draw in the match returns.
TEST(SetupPlayer, DrawsOnceForTheLayoutThenOncePerAnimal) {
  const int64_t seed = 99;
  auto sim = simWithPlayers(blankMap(64), {20 * 64 + 20}, VictoryCondition::conquest, true, seed);
  const World& w = sim->world;
  const auto animals = entitiesOf(w, kNature, kinds::unit);
  ASSERT_EQ(animals.size(), 4u);
  Rng expected(seed);
  expected.nextInt(8);
  // Ids ascend in spawn order, so each nextInt(200) here lines up with the draw made for that
  // animal.
  for (int64_t a : animals) {
    // The step that applied the join has already counted one tick down.
    EXPECT_EQ(w.auxB[a], 20 + expected.nextInt(200) - 1);
    EXPECT_EQ(w.stance[a], 3);
    EXPECT_EQ(w.auxA[a], cellOfEntity(*sim, a));
  }
  // The values above cannot show a draw made after the last animal; comparing the whole generator
  // state does.
  EXPECT_EQ(w.rng.state(), expected.state());
}

// A start without room is no error: the player joins and gets the usual resources, but no town and
// no units. The town needs its 4 cells plus two free cells on either side, 8 in a row, and the
// island offers 6.
TEST(SetupPlayer, AStartOnATinyIslandGivesAPlayerWithNothing) {
  std::vector<std::string> rows(40, std::string(40, '~'));
  for (int y = 17; y < 23; ++y)
    for (int x = 17; x < 23; ++x) rows[y][x] = '.';  // 6 x 6: too small for a town and its margin
  auto sim = simWithPlayers(drawnMap(rows), {20 * 40 + 20});
  ASSERT_EQ(sim->world.players.size(), 1u);
  EXPECT_EQ(sim->world.players[0].resources, (Cost{200, 200, 200, 100}));
  EXPECT_EQ(sim->world.entityCount(), 0);
  // Seed 1 is what simWithPlayers uses when none is given. An unchanged state means the layout
  // draw is made only once a place for the town is found.
  EXPECT_EQ(sim->world.rng.state(), Rng(1).state());  // no draws either
}

TEST(SetupPlayer, ASecondTownOnTheSameStartStandsTwoFreeCellsAway) {
  auto sim = simWithPlayers(blankMap(64), {20 * 64 + 20, 20 * 64 + 20});
  const World& w = sim->world;
  const auto first = entitiesOf(w, 0, kinds::building);
  const auto second = entitiesOf(w, 1, kinds::building);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  // Ring 5 around (18, 18) cannot do: a footprint starting at column 13 covers 13 to 16 and leaves
  // only column 17 free. Starting at 12 it covers 12 to 15, with 16 and 17 free.
  EXPECT_EQ(w.footprintOrigin(first[0]), 18 * 64 + 18);
  // The first candidate of ring 6 in ring order, whose margin clears the first town.
  EXPECT_EQ(w.footprintOrigin(second[0]), 12 * 64 + 12);
}

TEST(SetupPlayer, ClearsAroundTheTownButKeepsTheForestBeyond) {
  std::vector<std::string> rows(64, std::string(64, 'T'));
  auto sim = simWithPlayers(drawnMap(rows), {32 * 64 + 32});
  const World& w = sim->world;
  const auto towns = entitiesOf(w, 0, kinds::building);
  ASSERT_EQ(towns.size(), 1u);
  // The cleared square reaches 5 cells from the start cell each way. Only trees are ruled out
  // here; the cells need not be empty.
  for (int64_t y = 27; y <= 37; ++y)
    for (int64_t x = 27; x <= 37; ++x)
      EXPECT_NE(w.feature[static_cast<std::size_t>(y * 64 + x)], features::tree) << x << "," << y;
  // Plenty of forest nearby: no trees are planted, and every other tree stands.
  for (int64_t y = 0; y < 64; ++y) {
    for (int64_t x = 0; x < 64; ++x) {
      if (x >= 10 && y >= 10 && x <= 54 && y <= 54) continue;  // where deposits may have cleared a few
      EXPECT_EQ(w.feature[static_cast<std::size_t>(y * 64 + x)], features::tree) << x << "," << y;
    }
  }
}

// With 25 trees in the square woods are still planted, with 50 they are not, so the limit lies
// between the two. The rows used, 20 and 21, are inside the square (20 to 44) but above the
// clearing, which begins at row 27, so the clearing does not remove them.
TEST(SetupPlayer, PlantsWoodsOnlyWhereTreesAreScarce) {
  struct Case {
    int64_t treeRows;  // rows of 25 trees inside the 25 x 25 square, outside the clearing
    bool planted;
  };
  const Case cases[] = {{0, true}, {1, true}, {2, false}};
  for (const auto& c : cases) {
    std::vector<std::string> rows(64, std::string(64, '.'));
    for (int64_t y = 0; y < c.treeRows; ++y)
      for (int64_t x = 20; x < 45; ++x) rows[static_cast<std::size_t>(20 + y)][static_cast<std::size_t>(x)] = 'T';
    auto sim = simWithPlayers(drawnMap(rows), {32 * 64 + 32});
    const int64_t before = c.treeRows * 25;
    const int64_t after = countFeature(sim->world, features::tree);
    if (c.planted) {
      EXPECT_GT(after, before) << c.treeRows;
    } else {
      // Not an exact match, because placing deposits may clear some of the trees drawn on the map.
      EXPECT_LE(after, before) << c.treeRows;
    }
  }
}

TEST(SetupCells, PlaceBuildingClaimsItsFootprintAndClearsFeaturesExceptUnderMines) {
  auto sim = std::make_unique<CivSim>(drawnMap({"GG..TT..", "GG..TT..", "........", "........", "........",
                                                "........", "........", "........"}),
                                      true, 1, VictoryCondition::conquest);
  World& w = sim->world;
  // On this 8-wide map the mine at cell 0 covers cells 0, 1, 8 and 9, and the house at cell 4
  // covers 4, 5, 12 and 13. The checks below look at the far corners, 9 and 13, to prove that the
  // whole footprint is handled and not just its origin.
  const int64_t mine = sim->setup.placeBuilding(0, buildings::mine, 0);
  const int64_t house = sim->setup.placeBuilding(0, buildings::house, 4);
  EXPECT_EQ(w.feature[0], features::gold);
  EXPECT_EQ(w.feature[9], features::gold);
  EXPECT_GT(w.amount[0], 0);
  EXPECT_EQ(w.feature[4], features::none);
  EXPECT_EQ(w.feature[13], features::none);
  EXPECT_EQ(w.amount[13], 0);
  EXPECT_EQ(w.occupancy.occupant(9), mine);
  EXPECT_EQ(w.occupancy.occupant(12), house);
  EXPECT_EQ(w.progress[house], 0);
  // Hit points do not wait for the work: the house has 550 while its progress is still 0.
  EXPECT_EQ(w.hp[house], 550);
  EXPECT_EQ(w.x[house], 4 * 1024 + 1024);
}

// A dead animal's auxB holds ~cell as the link to its carcass cell. The complement of a cell is
// negative, even for cell 0 (-1), so 0 is free to mean no link. Here cell 29 is stored as -30.
TEST(SetupCells, SetFeatureOnACarcassCellMovesTheBodyThereAndUnlinksIt) {
  auto sim = std::make_unique<CivSim>(blankMap(8), true, 1, VictoryCondition::conquest);
  World& w = sim->world;
  const int64_t cell = 3 * 8 + 5;
  sim->setup.setFeature(cell, features::hunt);
  EXPECT_EQ(w.amount[static_cast<std::size_t>(cell)], 150);
  // Spawned at (100, 100), inside cell 0 and far from the carcass cell, so that the move to that
  // cell's centre shows.
  const int64_t body = w.spawn(kinds::unit, units::animal, kNature, 100, 100, 7);
  w.kind[body] = kinds::dead;
  w.auxB[body] = ~cell;
  // A second body linked to the neighbouring cell: only the body whose link matches exactly may be
  // moved and unlinked.
  const int64_t other = w.spawn(kinds::unit, units::animal, kNature, 200, 200, 7);
  w.kind[other] = kinds::dead;
  w.auxB[other] = ~(cell + 1);
  sim->setup.setFeature(cell, features::tree);
  EXPECT_EQ(w.x[body], cellCentre(5));
  EXPECT_EQ(w.y[body], cellCentre(3));
  EXPECT_EQ(w.auxB[body], 0);
  EXPECT_EQ(w.auxB[other], ~(cell + 1));
  EXPECT_EQ(w.x[other], 200);
  EXPECT_EQ(w.feature[static_cast<std::size_t>(cell)], features::tree);
  // The amount is replaced by the new feature's own, not added to the 150 left from the hunt.
  EXPECT_EQ(w.amount[static_cast<std::size_t>(cell)], 100);
}

TEST(SetupCells, NearestPassableSearchesRingsRowByRow) {
  auto sim = std::make_unique<CivSim>(drawnMap({"......", ".TTT..", ".TTT..", ".TTT..", "......", "......"}), true,
                                      1, VictoryCondition::conquest);
  const int64_t centre = 2 * 6 + 2;
  EXPECT_EQ(sim->setup.nearestPassable(centre, 0), -1);
  // Ring 1 consists of the eight trees around the centre tree, so a radius of 1 still finds
  // nothing.
  EXPECT_EQ(sim->setup.nearestPassable(centre, 1), -1);
  EXPECT_EQ(sim->setup.nearestPassable(centre, 2), 0);  // ring 2 starts at its top-left corner
  EXPECT_EQ(sim->setup.nearestPassable(0, 3), 0);
  // A start outside the map gives -1 even though passable cells lie within the radius.
  EXPECT_EQ(sim->setup.nearestPassable(-1, 3), -1);
  // The predicate narrows the search further. Ring 2 around (2, 2) reaches only x = 4, so column 5
  // first appears in ring 3, whose top row (y = -1) is off the map.
  const auto onlyRight = [](int64_t c) { return c % 6 == 5; };
  EXPECT_EQ(sim->setup.nearestPassable(centre, 3, onlyRight), 5);  // (5, 0): first ring-3 cell in x = 5
}

TEST(SetupCells, DepositsAreTwoByTwoWithTheOreOnTheAnchor) {
  auto sim = std::make_unique<CivSim>(blankMap(16), true, 3, VictoryCondition::conquest);
  World& w = sim->world;
  // A tree on the requested spot does not push the deposit away; it is overwritten.
  sim->setup.setFeature(6 * 16 + 6, features::tree);
  sim->setup.deposit(6, 6, features::gold);
  const int64_t anchor = 6 * 16 + 6;
  for (int64_t c : {anchor, anchor + 1, anchor + 16, anchor + 17}) EXPECT_EQ(w.feature[static_cast<std::size_t>(c)], features::gold);
  // Richness is a factor in 1024ths on a base of 2000, rounded down: 1519 would give 1519 * 2000 /
  // 1024 = 2966.
  EXPECT_EQ(w.amount[static_cast<std::size_t>(anchor)], sim->deposits.depositRichness(anchor) * 2000 / 1024);
  EXPECT_EQ(w.amount[static_cast<std::size_t>(anchor + 1)], 0);
  EXPECT_TRUE(sim->deposits.isDepositAnchor(anchor));
  EXPECT_FALSE(sim->deposits.isDepositAnchor(anchor + 1));
  EXPECT_FALSE(sim->deposits.isDepositAnchor(anchor + 16));
  // A second deposit asked for at the same spot keeps a one-cell ring of
  // ground between the two.
  sim->setup.deposit(6, 6, features::stone);
  // The count shows that the second deposit was moved and not dropped, which the loop below would
  // not notice.
  EXPECT_EQ(countFeature(w, features::stone), 4);
  for (int64_t c = 0; c < 256; ++c) {
    if (w.feature[static_cast<std::size_t>(c)] != features::stone) continue;
    const int64_t x = c % 16, y = c / 16;
    // The gold covers 6 and 7 in both directions, so 5 to 8 is the gold with its ring. A stone
    // cell must be outside that range in at least one direction.
    EXPECT_TRUE(x > 8 || x < 5 || y > 8 || y < 5) << x << "," << y;
  }
}

TEST(SetupCells, NoDepositWithoutRoom) {
  auto sim = std::make_unique<CivSim>(blankMap(5), true, 3, VictoryCondition::conquest);
  // On a 5-cell map the one spot is (1, 1): x and y above 0 and x + 3 below 5.
  sim->setup.deposit(2, 2, features::gold);
  // Asked for at (2, 2), the deposit moves to the one spot that fits.
  EXPECT_EQ(sim->world.feature[1 * 5 + 1], features::gold);
  auto tiny = std::make_unique<CivSim>(blankMap(4), true, 3, VictoryCondition::conquest);
  tiny->setup.deposit(1, 1, features::gold);
  // With 4 cells, x above 0 and x + 3 below 4 cannot both hold, so the request is dropped without
  // an error.
  EXPECT_EQ(countFeature(tiny->world, features::gold), 0);
}

TEST(SetupCells, ScatterFillsFreeLandNearTheCentre) {
  auto sim = std::make_unique<CivSim>(drawnMap({"~~~~~~", "~.....", "~.....", "~.....", "~.....", "~....."}), true,
                                      1, VictoryCondition::conquest);
  sim->setup.placeBuilding(0, buildings::house, 2 * 6 + 2);
  // The house covers (2, 2) to (3, 3), which leaves exactly five free cells in ring 1: the request
  // uses up that ring without reaching ring 2.
  sim->setup.scatter(2, 2, features::berries, 5);
  const World& w = sim->world;
  // Ring 1 around (2, 2), row by row, skipping water and the house.
  const std::vector<int64_t> expected = {1 * 6 + 1, 1 * 6 + 2, 1 * 6 + 3, 2 * 6 + 1, 3 * 6 + 1};
  for (int64_t c : expected) EXPECT_EQ(w.feature[static_cast<std::size_t>(c)], features::berries) << c;
  EXPECT_EQ(countFeature(w, features::berries), 5);
}

TEST(Deposits, RichnessFollowsSeedAndCell) {
  struct Case {
    int64_t seed, cell, richness;
  };
  // Worked by hand from the FNV-1a of the two varints: one case per tier.
  const Case cases[] = {{1, 0, 855},   {12345, 777, 539}, {-1, 4096, 658},
                        {3, 3, 1519},  {3, 9, 2718},      {3, 243, 7288}};
  for (const auto& c : cases) {
    // Cells such as 777 and 4096 lie beyond this 64-cell map: richness depends on the seed and the
    // cell number alone, not on the map.
    CivSim sim(blankMap(8), false, c.seed, VictoryCondition::conquest);
    EXPECT_EQ(sim.deposits.depositRichness(c.cell), c.richness) << c.seed << " " << c.cell;
  }
  CivSim sim(blankMap(8), false, 5, VictoryCondition::conquest);
  for (int64_t cell = 0; cell < 2000; ++cell) {
    const int64_t r = sim.deposits.depositRichness(cell);
    // The floor of 512 means that no deposit holds less than 512 * 2000 / 1024 = 1000 ore.
    EXPECT_GE(r, 512);
    EXPECT_LE(r, 10236);
  }
}

TEST(Creation, MapDepositsGetOreOnTheirAnchorsOnly) {
  // The gold cell (1, 1) touches the stone cell (2, 1), number 6. That one is still an anchor,
  // since a neighbour of another ore does not count as part of its deposit.
  CivSim sim(drawnMap({"GG..", "GGSS", "..SS", "...."}), false, 12345, VictoryCondition::conquest);
  const World& w = sim.world;
  EXPECT_EQ(w.amount[0], sim.deposits.oreOf(0));
  EXPECT_EQ(w.amount[6], sim.deposits.oreOf(6));
  for (int64_t c : {1, 4, 5, 7, 10, 11}) EXPECT_EQ(w.amount[static_cast<std::size_t>(c)], 0) << c;
  EXPECT_GE(w.amount[0], 1000);
}

TEST(Creation, HuntMarkersBecomeAnimalsInCellOrder) {
  CivSim sim(drawnMap({"D...", "...D", "....", ".D.."}), false, 4, VictoryCondition::conquest);
  const World& w = sim.world;
  ASSERT_EQ(w.entityCount(), 3);
  // No player has joined, so no layout draw comes first, and no step has run, so the timers below
  // lack the -1 seen in the join test.
  Rng expected(4);
  const int64_t cells[] = {0, 7, 13};
  for (int64_t i = 0; i < 3; ++i) {
    EXPECT_EQ(w.feature[static_cast<std::size_t>(cells[i])], features::none);
    EXPECT_EQ(w.auxA[i], cells[i]);
    EXPECT_EQ(sim.cellAt(w.x[i], w.y[i]), cells[i]);
    EXPECT_EQ(w.owner[i], kNature);
    EXPECT_EQ(w.auxB[i], 20 + expected.nextInt(200));
  }
  // Entity 0 on grassland: an elephant (id divisible by 4), with its hit points.
  EXPECT_EQ(sim.wildlife.wildOf(0), Wildlife::elephant);
  EXPECT_EQ(w.hp[0], 80);
  EXPECT_EQ(w.hp[1], 7);
}

// The id picks the species within what the terrain allows. On steppe, 8 gives an elephant while 2
// and 10 give rhinos, so divisibility by 4 goes before being even. Id 3 is a bear in taiga but
// plain game in desert or grassland.
TEST(Wildlife, SpeciesFollowIdAndHabitat) {
  struct Case {
    uint8_t terrain;
    int64_t id;
    Wildlife::Species species;
  };
  const Case cases[] = {
      {kGrassland, 4, Wildlife::elephant}, {kGrassland, 2, Wildlife::game},   {kSteppe, 2, Wildlife::rhino},
      {kSteppe, 8, Wildlife::elephant},    {kSteppe, 10, Wildlife::rhino},    {kTaiga, 3, Wildlife::bear},
      {kHills, 11, Wildlife::bear},        {kTaiga, 4, Wildlife::game},       {kDesert, 3, Wildlife::game},
      {kGrassland, 3, Wildlife::game},     {kSteppe, 1, Wildlife::game},
  };
  for (const auto& c : cases) {
    // The whole map has one terrain, so the cell asked about matters only through its habitat. The
    // id is passed in, so no animal has to exist.
    CivSim sim(blankMap(40, c.terrain), false, 1, VictoryCondition::conquest);
    EXPECT_EQ(sim.wildlife.wildAt(5 * 40 + 5, c.id), c.species) << int(c.terrain) << " " << c.id;
  }
}

}  // namespace
}  // namespace qv
