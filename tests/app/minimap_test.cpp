// The minimap over a prepared terrain layer (GL through the offscreen test
// context): its shape, the fog picture, the view rectangle and moving the
// camera by pressing and dragging on it.

#include "app/render/minimap.h"

#include "app/render/iso_camera.h"
#include "app/render/terrain_layer.h"
#include "gl_test_context.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Checks fog pictures and camera control at two levels. The MinimapFog tests hand a bare
// simulation's player view straight to minimapFogPicture, while the MinimapTest cases go through a
// placed Minimap that shares its camera, match and event loop with a world scene. Input sent to
// the minimap is read back from that camera, and fog changes made in the simulation appear only
// once the loop is run on by hand.
const AssetLocator kShipped({std::filesystem::path(QV_SOURCE_DIR) / "assets"});

// The minimap is declared last, so it is destroyed before the scene and loop it was built from.
struct MinimapTest : testing::GlTest {
  void SetUp() override {
    GlTest::SetUp();
    const Future<Done> done = scene.terrain.init(loop, kShipped);
    // Loading finishes through the loop; the limit of 20 turns keeps a load that never completes
    // from hanging the test.
    for (int turn = 0; turn < 20 && !done.ready(); ++turn) loop.runDue(loop.now());
    minimap = std::make_unique<Minimap>(scene.terrain, scene.camera, scene.match, loop, kShipped);
    // The point is the bottom-left corner: at 250 wide and high, the minimap covers y 460 to 710.
    minimap->place({10, 710}, Minimap::kWidth);
  }
  EventLoop loop;
  testing::WorldScene scene{test::blankMap(64), 1, false};
  std::unique_ptr<Minimap> minimap;
};

TEST(MinimapFog, APlayAreaTwiceAsWideAsHighGetsA512By256Picture) {
  test::Bare bare(test::blankMap(16));
  const PlayerView view(bare.sim, 0);
  const RgbaImage wide = minimapFogPicture(view, 16, {0, 0, 2000, 1000}, false);
  EXPECT_EQ(wide.width, 512);
  EXPECT_EQ(wide.height, 256);
  // In proportion the height would be 5120, so the cap applies; the next case would round to 0 but
  // keeps one row.
  EXPECT_EQ(minimapFogPicture(view, 16, {0, 0, 100, 1000}, false).height, 512) << "never taller than 512";
  EXPECT_EQ(minimapFogPicture(view, 16, {0, 0, 100000, 1}, false).height, 1);
}

TEST(MinimapFog, SeenExploredUnexploredAndOffTheMap) {
  test::Bare bare(test::blankMap(16));
  PlayerState& me = bare.sim.world.players[0];
  for (int64_t v = 0; v < 8; ++v) me.visible.setRow(0, 15, v, 0);  // the top half is in sight
  // Only row 8 is explored without being in sight; rows 9 to 15 stay unexplored.
  me.explored.setRow(0, 15, 8, 1);
  const PlayerView view(bare.sim, 0);
  // The box around the map's diamond, whose left, right and bottom corners are cells (0, 16), (16,
  // 0) and (16, 16).
  const RectD area{Iso::toWorld(0, 16).x, 0, Iso::toWorld(16, 0).x, Iso::toWorld(16, 16).y};
  const RgbaImage picture = minimapFogPicture(view, 16, area, false);
  const auto alphaAtCell = [&](double cx, double cy) {
    const Vec2 w = Iso::toWorld(cx, cy);
    const int x = static_cast<int>((w.x - area.left) / area.width() * picture.width);
    const int y = static_cast<int>((w.y - area.top) / area.height() * picture.height);
    return picture.argb(x, y) >> 24;
  };
  EXPECT_EQ(alphaAtCell(4.5, 3.5), 0u);
  EXPECT_EQ(alphaAtCell(4.5, 8.5), 110u);
  EXPECT_EQ(alphaAtCell(4.5, 12.5), 235u);
  EXPECT_EQ(picture.argb(0, 0) >> 24, 255u) << "the corner beyond the diamond";
  // The middle of the picture is cell (8, 8), in the explored row, so it would be shaded without
  // the reveal flag.
  const RgbaImage revealed = minimapFogPicture(view, 16, area, true);
  EXPECT_EQ(revealed.argb(256, 128) >> 24, 0u);
}

TEST_F(MinimapTest, ASquareMapsDiamondShowsSquare) {
  EXPECT_DOUBLE_EQ(minimap->height(), minimap->width());
  EXPECT_EQ(minimap->bounds(), (RectD{10, 460, 260, 710}));
  EXPECT_TRUE(minimap->fogPicture().has_value());
}

TEST_F(MinimapTest, PressingAndDraggingMovesTheCameraUntilTheRelease) {
  scene.camera.setViewport({1280, 720});
  const RectD area = scene.terrain.playArea();
  EXPECT_FALSE(minimap->press({300, 500})) << "outside the minimap";
  ASSERT_TRUE(minimap->press({135, 585}));  // its middle
  EXPECT_NEAR(scene.camera.center().x, area.centre().x, 1e-9);
  EXPECT_NEAR(scene.camera.center().y, area.centre().y, 1e-9);
  // 25 of 250 pixels is a tenth of the play area's width.
  ASSERT_TRUE(minimap->drag({135 + 25, 585}));
  EXPECT_NEAR(scene.camera.center().x, area.centre().x + area.width() / 10, 1e-9);
  // Dragged past the edge, the camera stays in the play area.
  minimap->drag({400, 585});
  EXPECT_LE(scene.camera.center().x, area.right);
  EXPECT_TRUE(minimap->release());
  // The point is inside the minimap, but a drag counts only after a press.
  EXPECT_FALSE(minimap->drag({135, 585}));
}

TEST_F(MinimapTest, TheViewRectangleIsTheCamerasViewCutToTheMinimap) {
  scene.camera.setViewport({1280, 720});
  scene.camera.lookAt(scene.terrain.playArea().centre(), 0.5);
  const auto view = minimap->viewRectangle();
  ASSERT_TRUE(view);
  const RectD area = scene.terrain.playArea();
  EXPECT_NEAR(view->width(), 1280 / 0.5 / area.width() * 250, 1e-6);
  // 125, not 135: the rectangle is measured from the minimap's own corner.
  EXPECT_NEAR(view->centre().x, 125, 1e-6);
  scene.camera.lookAt(scene.terrain.playArea().centre(), 0.02);  // more than the whole map
  EXPECT_EQ(minimap->viewRectangle(), (RectD{0, 0, 250, 250}));
}

TEST_F(MinimapTest, WithTheMapRevealedNoFogIsShownThoughAPictureExists) {
  EXPECT_TRUE(minimap->fogShown());
  testing::WorldScene revealed{test::blankMap(64), 1, true};
  revealed.terrain.init(loop, kShipped);
  for (int turn = 0; turn < 20 && !revealed.terrain.ready(); ++turn) loop.runDue(loop.now());
  Minimap map(revealed.terrain, revealed.camera, revealed.match, loop, kShipped);
  EXPECT_TRUE(map.fogPicture().has_value());
  EXPECT_FALSE(map.fogShown());
}

TEST_F(MinimapTest, TheFogPictureIsRebuiltEverySecond) {
  const std::vector<std::uint8_t> before = minimap->fogPicture()->pixels;
  PlayerState& me = scene.bare.sim.world.players[0];
  // Without this change a rebuilt picture would equal the old one and prove nothing.
  for (int64_t v = 0; v < 64; ++v) me.explored.setRow(0, 63, v, 1);
  loop.runDue(loop.now() + std::chrono::milliseconds(500));
  EXPECT_EQ(minimap->fogPicture()->pixels, before);
  // Counted on from the first step, this reaches 1100 ms, past the one-second mark.
  loop.runDue(loop.now() + std::chrono::milliseconds(600));
  EXPECT_NE(minimap->fogPicture()->pixels, before);
}

}  // namespace
}  // namespace qv
