// Where things go: home cells, building sites with their walkway, and who
// builds.
#include <gtest/gtest.h>

#include "ai/places.h"
#include "ai_fixture.h"

namespace qv {
namespace {

using test::AiWorld;
using test::blankMap;
using test::drawnMap;

struct Ground : AiWorld {
  explicit Ground(std::shared_ptr<const WorldMap> map) : AiWorld(std::move(map), 2) { look(0); }
  Think think() { return Think(view, w.size, sim.hpaWater().components(), ai.state()); }
  SkirmishAi ai{0, "p0", {}, 1};
  PlayerView view{sim, 0};
};

TEST(AiPlaces, TheHomeCellIsTheFirstLandCellOfTheRingsBelowAboveRightLeft) {
  // Water on the four rows below the town centre's ring 2.
  std::vector<std::string> rows(24, std::string(24, '.'));
  for (int64_t y = 12; y < 24; ++y) rows[static_cast<std::size_t>(y)] = std::string(24, '~');
  Ground g(drawnMap(rows));
  const int64_t tc = g.building(buildings::townCenter, 6, 6);  // centre cell (8, 8)
  Think t = g.think();
  EXPECT_EQ(homeCell(t, tc), g.cell(6, 10));  // ring 2, j = -2, below
  const int64_t farm = g.building(buildings::farm, 2, 10);  // centre cell (3, 11): ring 2 below is water
  EXPECT_EQ(homeCell(t, farm), g.cell(1, 9));               // ring 2, j = -2, above
  EXPECT_EQ(besideCell(t, farm), g.cell(1, 9));             // rings 2 to 4 for a 2-cell building
}

TEST(AiPlaces, BesideLandLooksAtTheEightNeighboursOnly) {
  std::vector<std::string> rows(16, std::string(16, '.'));
  for (auto& row : rows) row[0] = '~', row[1] = '~', row[15] = '~';
  Ground g(drawnMap(rows));
  Think t = g.think();
  const int64_t land = g.cell(5, 5);
  EXPECT_TRUE(besideLand(t, g.cell(1, 5), land));   // its right neighbour is land
  EXPECT_FALSE(besideLand(t, g.cell(0, 5), land));  // water all round, and no wrapping to row 4's end
  EXPECT_FALSE(besideLand(t, g.cell(3, 3), g.cell(0, 0)));  // water has no landmass
}

TEST(AiPlaces, SitesKeepAWalkwayAroundBuildingsUntilThereIsNoOtherRoom) {
  Ground g(blankMap(32));
  g.building(buildings::townCenter, 14, 14);
  g.look(0);
  Think t = g.think();
  for (int64_t k = 0; k < 6; ++k) {
    const int64_t site = siteNear(t, buildings::house, cellCentre(16), cellCentre(16), 4, 6);
    ASSERT_GE(site, 0);
    EXPECT_TRUE(hasMargin(t, site, 2));
    g.sim.setup.placeBuilding(0, buildings::house, site);
  }
  // A frame cell under a building, or off the map, spoils the walkway.
  EXPECT_FALSE(hasMargin(t, g.cell(12, 14), 2));  // the town centre starts at column 14
  EXPECT_TRUE(hasMargin(t, g.cell(2, 26), 2));
  EXPECT_FALSE(hasMargin(t, g.cell(0, 20), 2));
}

TEST(AiPlaces, NoBuildingGoesUpOverAUnit) {
  // The same search twice, the same draw: the second time a deer stands on
  // the first site, and the search moves on to a site clear of it.
  Ground g(blankMap(32));
  g.building(buildings::townCenter, 14, 14);
  g.look(0);
  const Rng start = g.ai.state().rng;
  Think first = g.think();
  const int64_t site = siteSearch(first, buildings::barracks, cellCentre(16), cellCentre(16), 5, 5, true);
  ASSERT_GE(site, 0);
  const int64_t deer = g.unit(units::animal, site % 32 + 1, site / 32 + 1, kNature);
  g.look(0);
  g.ai.state().rng = start;
  Think second = g.think();
  const int64_t other = siteSearch(second, buildings::barracks, cellCentre(16), cellCentre(16), 5, 5, true);
  ASSERT_GE(other, 0);
  EXPECT_NE(other, site);
  const int64_t dx = g.w.x[deer] / 1024 - other % 32, dy = g.w.y[deer] / 1024 - other / 32;
  EXPECT_FALSE(dx >= 0 && dx < 3 && dy >= 0 && dy < 3);
}

TEST(AiPlaces, BuildersAreIdleVillagersFirstThenGatherersAndNeverTwiceInAThink) {
  Ground g(blankMap(32));
  g.building(buildings::townCenter, 14, 14);
  const int64_t gatherer = g.unit(units::villager, 10, 20);
  const int64_t idle = g.unit(units::villager, 11, 20);
  const int64_t builder = g.unit(units::villager, 12, 20);
  g.w.order[gatherer] = orders::gather;
  g.w.order[builder] = orders::build;
  Think t = g.think();
  t.idle = {idle};
  t.homeVillagers = {gatherer, idle, builder};
  EXPECT_EQ(pickBuilder(t), idle);
  t.place({idle}, buildings::house, g.cell(2, 2));
  EXPECT_EQ(pickBuilder(t), gatherer);
  t.helpBuild({gatherer}, 0);
  EXPECT_EQ(pickBuilder(t), -1);
}

}  // namespace
}  // namespace qv
