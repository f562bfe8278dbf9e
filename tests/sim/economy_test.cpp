// Gathering, drop-off, construction, the approach rules and building removal.
#include <gtest/gtest.h>

#include <set>

#include "sim_fixture.h"

namespace qv {
namespace {

using test::Bare;
using test::blankMap;
using test::drawnMap;

std::vector<std::string> grass(int64_t size) { return std::vector<std::string>(size, std::string(size, '.')); }

int64_t cellOfUnit(const CivSim& sim, int64_t u) { return sim.cellAt(sim.world.x[u], sim.world.y[u]); }

// ------------------------------------------------------------ destroyBuilding

TEST(DestroyBuilding, FreesTheCellsAndTheSlotAndLetsPathsThrough) {
  // A wall of water with a single gap, and a house filling the gap.
  auto rows = grass(24);
  for (int y = 0; y < 24; ++y) rows[y][12] = rows[y][13] = '~';
  rows[10][12] = rows[10][13] = rows[11][12] = rows[11][13] = '.';
  Bare b(drawnMap(rows));
  CivSim& sim = b.sim;
  const int64_t house = b.building(buildings::house, 12, 10);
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
  EXPECT_EQ(w.occupancy.freeSlots().size(), 1u);
  EXPECT_TRUE(sim.hpa.find(10 * 24 + 4, 10 * 24 + 20).has_value());

  // A second removal, a unit and ids off the table change nothing.
  const auto slots = w.occupancy.freeSlots();
  const int64_t villager = b.unit(units::villager, 2, 2);
  for (int64_t id : {house, villager, int64_t{-1}, w.entityCount(), int64_t{1} << 40}) sim.economy.destroyBuilding(id);
  EXPECT_EQ(w.occupancy.freeSlots(), slots);
  EXPECT_EQ(w.kind[villager], kinds::unit);
}

TEST(DestroyBuilding, AFallenShelterPutsItsGarrisonOutsideAndBackToWork) {
  Bare b(blankMap(32));
  CivSim& sim = b.sim;
  World& w = sim.world;
  const int64_t town = b.building(buildings::townCenter, 10, 10);  // cells 10..13
  const int64_t woodcutter = b.unit(units::villager, 2, 2);
  const int64_t guard = b.unit(units::spearman, 3, 2);
  for (int64_t u : {woodcutter, guard}) {
    w.container[u] = town;
    w.x[u] = w.x[town];
    w.y[u] = w.y[town];
  }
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
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(sim.economy.approachBuilding(builders[k], house, k));
  b.run(200);
  std::set<int64_t> cells;
  for (int64_t u : builders) {
    EXPECT_TRUE(sim.economy.nearBuilding(u, house)) << u;
    EXPECT_EQ(sim.world.group[u], -1);
    cells.insert(cellOfUnit(sim, u));
  }
  EXPECT_EQ(cells.size(), 3u);
}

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
  for (const auto& [unit, building] : std::vector<std::pair<int64_t, int64_t>>{
           {-1, open}, {u, -1}, {u, u}, {u, 1 << 20}, {1 << 20, open}, {open, open}}) {
    EXPECT_FALSE(sim.economy.approachBuilding(unit, building)) << unit << " " << building;
  }
  EXPECT_EQ(sim.world.group[u], -1);
}

TEST(Retries, AFailedApproachWaitsFortyThenEightyTicksThenGivesUp) {
  Bare b(blankMap(16));
  World& w = b.sim.world;
  const int64_t u = b.unit(units::villager, 1, 1);
  w.order[u] = orders::returnGoods;
  b.sim.economy.failed(u);
  EXPECT_EQ(w.timer[u], -40);
  b.sim.economy.failed(u);
  EXPECT_EQ(w.timer[u], -80);
  b.sim.economy.failed(u);
  EXPECT_EQ(w.retries[u], 0);
  EXPECT_EQ(w.order[u], orders::idle);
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
  EXPECT_EQ(b.sim.economy.exitCell(house, cellCentre(8), toward), 9 * 20 + 7);
}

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
  rock[5][5] = rock[5][6] = rock[6][5] = rock[6][6] = '.';
  Bare sealed(drawnMap(rock));
  const int64_t cell = sealed.building(buildings::house, 5, 5);
  EXPECT_EQ(sealed.sim.economy.exitCell(cell, 0, 0), -1);
}

}  // namespace
}  // namespace qv
