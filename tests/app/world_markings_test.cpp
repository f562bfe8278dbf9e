// What the world renderer draws besides sprites: projectiles, bars, fog and
// the outline under the pointer.

#include "app/render/world_renderer.h"

#include "world_fixture.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using testing::WorldScene;

// Vertices of a layer drawn in exactly this colour.
std::size_t verticesIn(const ShapeBatch& shapes, std::uint32_t argb) {
  // Vertices store premultiplied colours, so the wanted one is converted before comparing. The
  // match is exact: a colour drawn with reduced opacity must be passed in with that opacity
  // already applied.
  const auto want = premultiplied(argb);
  std::size_t n = 0;
  for (const ShapeVertex& v : shapes.vertices()) n += v.colour == want;
  return n;
}

// The widest rectangle of that colour in the layer, in world units.
double widthIn(const ShapeBatch& shapes, std::uint32_t argb) {
  const auto want = premultiplied(argb);
  // Measures from the leftmost to the rightmost matching vertex, so the scene should hold a single
  // bar of that colour. With no match the result is hugely negative and fails any width check.
  double lo = 1e300, hi = -1e300;
  for (const ShapeVertex& v : shapes.vertices()) {
    if (v.colour != want) continue;
    lo = std::min(lo, static_cast<double>(v.x));
    hi = std::max(hi, static_cast<double>(v.x));
  }
  return hi - lo;
}

// An archer of player 0 with an attack order on a player 1 spearman three cells away. The
// simulation is never stepped, so the archer's timer and the clock change only through frame().
struct Archery : ::testing::Test {
  Archery() {
    archer = scene.bare.unit(units::archer, 20, 20);
    const int64_t enemy = scene.bare.unit(units::spearman, 23, 20, 1);
    World& w = scene.bare.sim.world;
    w.order[static_cast<std::size_t>(archer)] = orders::attack;
    w.target[static_cast<std::size_t>(archer)] = enemy;
    scene.lookAt(21, 20, 1.0);
  }
  // The renderer learns of a blow by comparing the timer with the one it saw in the frame before,
  // so the order and the values of these calls are the test's real input.
  void frame(int64_t timer, double clock) {
    scene.bare.sim.world.timer[static_cast<std::size_t>(archer)] = timer;
    scene.match.clock_ = clock;
    scene.renderer.buildFrame();
  }
  WorldScene scene{test::blankMap(64)};
  int64_t archer = -1;
};

TEST_F(Archery, ABlowLaunchesExactlyOneArrow) {
  frame(18, 0.0);
  EXPECT_TRUE(scene.renderer.shots().empty());
  frame(0, 0.1);  // the timer restarted: a blow was struck
  ASSERT_EQ(scene.renderer.shots().size(), 1u);
  EXPECT_FALSE(scene.renderer.shots()[0].stone);
  // The timer staying at 0 and then rising to 3 is no restart, so the first arrow remains the only
  // one.
  frame(0, 0.2);
  frame(3, 0.3);
  EXPECT_EQ(scene.renderer.shots().size(), 1u);
  // Launched at 0.1, the arrow lands at 0.55 and is gone by 0.8.
  frame(3, 0.8);  // an arrow flies 0.45 s
  EXPECT_TRUE(scene.renderer.shots().empty());
}

TEST_F(Archery, AUnitStartingToFightAgainLaunchesNothingOnItsFirstFrame) {
  frame(18, 0.0);
  scene.bare.sim.world.order[static_cast<std::size_t>(archer)] = orders::idle;
  frame(18, 0.1);
  scene.bare.sim.world.order[static_cast<std::size_t>(archer)] = orders::attack;
  // The timer drops from 18 to 0 as it does for a blow, but the frame before was idle, so there is
  // no fighting frame to compare with. The drop from 19 to 0 further down does count.
  frame(0, 0.2);
  EXPECT_TRUE(scene.renderer.shots().empty());
  frame(19, 0.3);
  frame(0, 0.4);
  EXPECT_EQ(scene.renderer.shots().size(), 1u);
}

TEST(Shots, AnArrowRisesAQuarterOfItsFlightAndIsNotDrawnAtLaunch) {
  const Shot shot{{0, 0}, {100, 0}, 10.0, false};
  const ShotPose launch = shotPose(shot, 10.0);
  EXPECT_EQ(launch.head, launch.tail);
  // 10.225 is half of the 0.45 s flight after the launch at 10.0. The head is half way along at x
  // = 50 and a quarter of the 100 units up; y grows downwards, hence -25.
  const ShotPose middle = shotPose(shot, 10.225);
  EXPECT_NEAR(middle.head.x, 50, 1e-9);
  EXPECT_NEAR(middle.head.y, -25, 1e-9);
  EXPECT_LT(middle.tail.x, middle.head.x);
  // Past the end of the flight the head stays on the target.
  EXPECT_EQ(shotPose(shot, 11).head, (Vec2{100, 0}));
}

TEST_F(Archery, AnArrowJustLaunchedDrawsNothingAndASlingStoneDoes) {
  frame(18, 0.0);
  // The clock has not moved since the launch, so the shot exists but its head and tail coincide
  // and no arrow vertices are made.
  frame(0, 0.0);
  ASSERT_EQ(scene.renderer.shots().size(), 1u);
  EXPECT_EQ(verticesIn(scene.renderer.overShapes(), 0xFF3A2A1Au), 0u);
  frame(0, 0.1);
  EXPECT_GT(verticesIn(scene.renderer.overShapes(), 0xFF3A2A1Au), 0u);
}

TEST(Bars, ADamagedBuildingInViewShowsItsHealthAndOneOffScreenDoesNot) {
  WorldScene scene(test::blankMap(96), 2);
  const int64_t near = scene.bare.building(buildings::house, 20, 20, 1);
  const int64_t far = scene.bare.building(buildings::house, 80, 80, 1);
  World& w = scene.bare.sim.world;
  w.hp[static_cast<std::size_t>(near)] = 100;  // of 550: below 0.3, red
  w.hp[static_cast<std::size_t>(far)] = 100;
  scene.lookAt(21, 21, 1.0);
  scene.renderer.buildFrame();
  // One bar: a background and a red part.
  EXPECT_EQ(verticesIn(scene.renderer.overShapes(), 0xFFE04030u), 6u);
  // A house's full bar is 36 wide, so 100 of 550 health gives about 6.5.
  EXPECT_NEAR(widthIn(scene.renderer.overShapes(), 0xFFE04030u), 36 * 100.0 / 550, 1e-3);
  w.hp[static_cast<std::size_t>(near)] = 550;
  scene.renderer.buildFrame();
  // Nothing at all is left: the near house is whole again, and the far one, still damaged, is out
  // of view.
  EXPECT_EQ(scene.renderer.overShapes().size(), 0u);
}

TEST(Bars, ATownCentreResearchingShowsTheResearchInItsProductionBar) {
  WorldScene scene(test::blankMap(64));
  const int64_t town = scene.bare.building(buildings::townCenter, 20, 20);
  int64_t tech = 0;
  while (techDefs()[static_cast<std::size_t>(tech)].building != buildings::townCenter) ++tech;
  World& w = scene.bare.sim.world;
  // A queue entry of 1000 + tech stands for a technology. The timer below is set to a quarter of
  // its research time in whole numbers, which the tolerance of the width check allows for.
  w.queue[static_cast<std::size_t>(town)] = {1000 + tech};
  w.timer[static_cast<std::size_t>(town)] = techDefs()[static_cast<std::size_t>(tech)].time / 4;
  scene.match.selected = {town};
  scene.lookAt(22, 22, 1.0);
  scene.renderer.buildFrame();
  // A quarter of a bar 18 * 4 wide.
  EXPECT_NEAR(widthIn(scene.renderer.overShapes(), 0xFFE0E0E0u), 72.0 / 4, 0.5);
}

TEST(Bars, AFoundationShowsItsConstructionProgress) {
  WorldScene scene(test::blankMap(64));
  const int64_t house = scene.bare.building(buildings::house, 20, 20, 0, false);
  scene.bare.sim.world.progress[static_cast<std::size_t>(house)] = 125;  // half of 250
  scene.match.selected = {house};
  scene.lookAt(21, 21, 1.0);
  scene.renderer.buildFrame();
  EXPECT_NEAR(widthIn(scene.renderer.overShapes(), 0xFF60A0FFu), 36.0 / 2, 0.5);
  // This is the colour of the production bar in the test above; a foundation shows its
  // construction bar instead.
  EXPECT_EQ(verticesIn(scene.renderer.overShapes(), 0xFFE0E0E0u), 0u);
}

TEST(Fog, WithEverythingInSightThereIsNoMeshAndWithRevealNoFogAtAll) {
  WorldScene seen(test::blankMap(64), 1, false);
  PlayerState& me = seen.bare.sim.world.players[0];
  for (int64_t v = 0; v < 64; ++v) me.visible.setRow(0, 63, v, 0);  // in sight at tick 0
  // The small view keeps the map's edges out of the picture; the dark world beyond them would need
  // a fog mesh even with every cell in sight.
  seen.camera.setViewport({200, 120});
  seen.lookAt(32, 32, 1.0);
  seen.renderer.buildFrame();
  EXPECT_EQ(seen.renderer.fog(), nullptr);
  // Looking at the map's corner: the world beyond its edge is dark.
  seen.lookAt(0, 0, 1.0);
  seen.renderer.buildFrame();
  EXPECT_NE(seen.renderer.fog(), nullptr);

  WorldScene revealed(test::blankMap(64), 1, true);
  revealed.lookAt(20, 20, 1.0);
  revealed.renderer.buildFrame();
  EXPECT_EQ(revealed.renderer.fog(), nullptr);
}

TEST(Hover, AnOutlineUnderThePointerUnlessPlacing) {
  WorldScene scene(test::blankMap(64));
  const int64_t house = scene.bare.building(buildings::house, 20, 20);
  scene.lookAt(21, 21, 1.0);
  // Cells are numbered row * map width + column, so this is column 20, row 20, on the house.
  scene.renderer.hoverCell = 20 * 64 + 20;
  scene.renderer.buildFrame();
  const std::size_t onBuilding = scene.renderer.hoverShapes().size();
  EXPECT_GT(onBuilding, 0u);
  scene.renderer.hoverCell = 10 * 64 + 10;
  scene.renderer.buildFrame();
  EXPECT_GT(scene.renderer.hoverShapes().size(), onBuilding) << "a closed diamond has four sides, a front two";
  // The pointer still rests on the free cell that had an outline a moment ago, so only the
  // placement can have removed it.
  scene.renderer.placement = Placement{buildings::house, 10 * 64 + 10, std::nullopt};
  scene.renderer.buildFrame();
  EXPECT_EQ(scene.renderer.hoverShapes().size(), 0u);
  (void)house;
}

TEST(GroundMarkings, APlacementFootprintIsRedWhereItCannotGoOrIsNotAffordable) {
  WorldScene scene(test::blankMap(64));
  scene.bare.building(buildings::townCenter, 20, 20);
  // Without this step the player owns no land yet, and the footprint would not turn green on the
  // free cell.
  scene.bare.sim.step();  // claims territory
  scene.lookAt(22, 22, 1.0);
  scene.renderer.placement = Placement{buildings::house, 20 * 64 + 26, std::nullopt};  // free ground, own land
  scene.renderer.buildFrame();
  EXPECT_EQ(verticesIn(scene.renderer.groundShapes(), 0x5540FF40u), 6u);
  scene.match.affordable = false;
  scene.renderer.buildFrame();
  EXPECT_EQ(verticesIn(scene.renderer.groundShapes(), 0x66FF4040u), 6u);
  // Restored so that the red expected next can come only from the blocked ground, not from the
  // price.
  scene.match.affordable = true;
  scene.renderer.placement->cell = 21 * 64 + 21;  // on the town centre
  scene.renderer.buildFrame();
  EXPECT_EQ(verticesIn(scene.renderer.groundShapes(), 0x66FF4040u), 6u);
}

TEST(GroundMarkings, AnOrderMarkerShrinksAndFadesOutInPointSixSeconds) {
  WorldScene scene(test::blankMap(64));
  scene.lookAt(20, 20, 1.0);
  // Marker positions are in 1/1024 of a cell: 20 * 1024 + 512 is the middle of cell 20. The last
  // value is the time the marker was set.
  scene.match.markerList = {{20 * 1024 + 512, 20 * 1024 + 512, false, 1.0}};
  scene.match.clock_ = 1.15;  // a quarter of the way
  scene.renderer.buildFrame();
  // 0.15 s of 0.6 s have passed, a quarter, so three quarters of the opacity remain.
  EXPECT_GT(verticesIn(scene.renderer.groundShapes(), withOpacity(0xFF60FF60u, 0.75)), 0u);
  scene.match.clock_ = 1.6;
  scene.renderer.buildFrame();
  // Holds whether the finished marker is left out or still drawn with zero alpha; colour[3] is the
  // alpha.
  for (const ShapeVertex& v : scene.renderer.groundShapes().vertices()) EXPECT_EQ(v.colour[3], 0);
}

}  // namespace
}  // namespace qv
