// The game screen's questions to the world renderer: what lies under a point
// of the screen, or inside a dragged box.

#include "app/render/world_renderer.h"

#include "world_fixture.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using testing::WorldScene;

Vec2 screenOf(const WorldScene& scene, double cx, double cy) { return scene.camera.toScreen(Iso::toWorld(cx, cy)); }

TEST(Picking, AUnitStandingOnABuildingIsPickedBeforeIt) {
  WorldScene scene(test::blankMap(64));
  const int64_t town = scene.bare.building(buildings::townCenter, 20, 20);
  const int64_t villager = scene.bare.unit(units::villager, 21, 21);
  scene.lookAt(22, 22, 1.0);
  // Its body stands above its feet.
  const Vec2 body = screenOf(scene, 21.5, 21.5) - Vec2{0, 16 * 0.65};
  EXPECT_EQ(scene.renderer.entityAt(body), villager);
  EXPECT_EQ(scene.renderer.entityAt(screenOf(scene, 23.5, 23.5)), town) << "its ground";
  // High on its roof, above any of its cells.
  EXPECT_EQ(scene.renderer.entityAt(screenOf(scene, 22, 22) - Vec2{0, 60}), town);
  EXPECT_EQ(scene.renderer.entityAt(screenOf(scene, 40.5, 40.5)), std::nullopt);
}

TEST(Picking, CellsOffTheMapOrOnItsEdgeAreNone) {
  std::vector<uint8_t> terrain(32 * 32, kGrassland);
  for (int i = 0; i < 32; ++i) terrain[static_cast<std::size_t>(i)] = 0;  // the first row is the map's edge
  WorldScene scene(std::make_shared<const WorldMap>(32, terrain, std::vector<uint8_t>(32 * 32, 0),
                                                    std::vector<int16_t>(32 * 32, 0)));
  scene.lookAt(10, 10, 1.0);
  EXPECT_EQ(scene.renderer.cellAt(screenOf(scene, 10.5, 5.5)), 5 * 32 + 10);
  EXPECT_EQ(scene.renderer.cellAt(screenOf(scene, 10.5, 0.5)), std::nullopt);
  EXPECT_EQ(scene.renderer.cellAt(screenOf(scene, -0.5, 5.5)), std::nullopt);
  EXPECT_EQ(scene.renderer.cellAt(screenOf(scene, 10.5, 32.5)), std::nullopt);
  const auto [x, y] = scene.renderer.subunitsAt(screenOf(scene, 10.25, 5.75));
  EXPECT_EQ(x, 10496);
  EXPECT_EQ(y, 5888);
}

TEST(Picking, ATreeIsPickedByItsCrownAndTheNearestOneInFrontWins) {
  std::vector<std::string> rows(64, std::string(64, '.'));
  rows[20][20] = rows[21][21] = 'T';
  WorldScene scene(test::drawnMap(rows));
  scene.lookAt(21, 21, 1.0);
  // Just above the lower tree's cell: both crowns reach there.
  EXPECT_EQ(scene.renderer.featureAt(screenOf(scene, 21.5, 21.5) - Vec2{0, 20}), 21 * 64 + 21);
  EXPECT_EQ(scene.renderer.featureAt(screenOf(scene, 20.5, 20.5) - Vec2{0, 60}), 20 * 64 + 20);
  EXPECT_EQ(scene.renderer.featureAt(screenOf(scene, 30.5, 30.5)), std::nullopt);
}

TEST(Picking, ABoxTakesTheLocalPlayersUnitsInside) {
  WorldScene scene(test::blankMap(64), 2);
  const int64_t a = scene.bare.unit(units::villager, 20, 20);
  const int64_t b = scene.bare.unit(units::spearman, 22, 20);
  scene.bare.unit(units::spearman, 21, 20, 1);  // someone else's
  const int64_t farAway = scene.bare.unit(units::spearman, 60, 60);
  scene.lookAt(21, 20, 1.0);
  const Vec2 pa = screenOf(scene, 20.5, 20.5), pb = screenOf(scene, 22.5, 20.5);
  const RectD box{std::min(pa.x, pb.x) - 5, std::min(pa.y, pb.y) - 5, std::max(pa.x, pb.x) + 5, std::max(pa.y, pb.y) + 5};
  EXPECT_EQ(scene.renderer.unitsInRect(box), (std::vector<int64_t>{a, b}));
  // Left and top edges are inside, right and bottom are not.
  EXPECT_EQ(scene.renderer.unitsInRect({pa.x, pa.y, pa.x + 1, pa.y + 1}), std::vector<int64_t>{a});
  EXPECT_TRUE(scene.renderer.unitsInRect({pa.x - 1, pa.y - 1, pa.x, pa.y}).empty());
  EXPECT_EQ(scene.renderer.unitsOfTypeOnScreen(units::spearman), std::vector<int64_t>{b});
  (void)farAway;
}

}  // namespace
}  // namespace qv
