// The world renderer's frame without a window: what is drawn, in which
// order, with which picture and colour.

#include "app/render/world_renderer.h"

#include "world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv {
namespace {

using testing::WorldScene;
using testing::sharedAtlas;

// Cells are numbered row by row, so (5, 6) on a 64-wide map is 6 * 64 + 5 = 389. `n` has to match
// the side of the map in use, or the index names another cell.
int64_t cellIndex(int64_t x, int64_t y, int64_t n = 64) { return y * n + x; }

// Gives a position in the draw order of the last frame built, where later means painted on top. An
// id that is not in the list gives -1, below every real position.
std::ptrdiff_t orderOf(const WorldRenderer& renderer, int64_t id) {
  const auto& order = renderer.drawOrder();
  const auto it = std::find(order.begin(), order.end(), id);
  return it == order.end() ? -1 : it - order.begin();
}

// The second member of a Placement is its cell, or the far end of a line that starts at the third.
// A line takes as many steps as its longer axis: from (5, 2) to (8, 3) that is three, and y goes
// 2, 2.33, 2.67, 3, which rounds to 2, 2, 3, 3. The long wall would have 101 cells, so 64 shows
// the cut.
TEST(Placement, AnchorCellsOfABuildingAndOfAWallLine) {
  EXPECT_TRUE((Placement{1, std::nullopt, std::nullopt}.cells(64)).empty());
  EXPECT_EQ((Placement{1, cellIndex(5, 6), std::nullopt}.cells(64)), std::vector<int64_t>{cellIndex(5, 6)});
  // A line three across and one down: one step at a time, both ends in.
  EXPECT_EQ((Placement{14, cellIndex(8, 3), cellIndex(5, 2)}.cells(64)),
            (std::vector<int64_t>{cellIndex(5, 2), cellIndex(6, 2), cellIndex(7, 3), cellIndex(8, 3)}));
  // A diagonal steps in x and y together.
  EXPECT_EQ((Placement{14, cellIndex(3, 3), cellIndex(1, 1)}.cells(64)),
            (std::vector<int64_t>{cellIndex(1, 1), cellIndex(2, 2), cellIndex(3, 3)}));
  // A long wall is cut at 64 cells.
  EXPECT_EQ((Placement{14, cellIndex(100, 0, 128), cellIndex(0, 0, 128)}.cells(128)).size(), 64u);
}

// A building's key is the diagonal x + y of its front corner. Sorting by diagonal alone would put
// the unit at 43 before the barracks at 44 and let the wall cover it; the wing rule has to hold it
// back until the building is drawn. The unit at 40 shows that plain sorting still applies
// elsewhere.
TEST(DepthOrder, AUnitInFrontOfABuildingsWallIsDrawnAfterItAndOneBehindItBefore) {
  WorldScene scene(test::blankMap(64));
  const int64_t barracks = scene.bare.building(buildings::barracks, 20, 20);  // front corner (22, 22), key 44
  const int64_t inFront = scene.bare.unit(units::villager, 20, 23);           // diagonal 43, in the left wing
  const int64_t behind = scene.bare.unit(units::villager, 21, 19);            // diagonal 40
  scene.lookAt(21, 21, 1.0);
  scene.renderer.buildFrame();
  EXPECT_LT(orderOf(scene.renderer, behind), orderOf(scene.renderer, barracks));
  EXPECT_GT(orderOf(scene.renderer, inFront), orderOf(scene.renderer, barracks));
}

TEST(DepthOrder, ATreeInAWingWaitsForTheBuildingAndOtherTreesGoBeforeUnitsOfTheirDiagonal) {
  std::vector<std::string> rows(64, std::string(64, '.'));
  // Rows are indexed y first, so this tree is at x 20, y 23, on diagonal 43, one below the
  // barracks' key of 44.
  rows[23][20] = 'T';  // in the barracks' left wing
  rows[10][30] = 'T';  // diagonal 40, in no wing
  WorldScene scene(test::drawnMap(rows));
  scene.bare.building(buildings::barracks, 20, 20);
  const int64_t unit = scene.bare.unit(units::spearman, 31, 9);  // diagonal 40
  scene.lookAt(24, 18, 1.0);
  scene.renderer.buildFrame();
  const int barracksSprite = scene.spriteOf("barracks@rome");
  // Trees have no entity id to look up in the draw order, so they are found in the sprite batch by
  // picture and place. The half added to each coordinate gives the middle of the cell.
  const int inWing = scene.spriteNear(std::string(*scene.renderer.featureSprite(cellIndex(20, 23))), Iso::toWorld(20.5, 23.5));
  const int free = scene.spriteNear(std::string(*scene.renderer.featureSprite(cellIndex(30, 10))), Iso::toWorld(30.5, 10.5));
  ASSERT_GE(barracksSprite, 0);
  ASSERT_GE(inWing, 0);
  ASSERT_GE(free, 0);
  EXPECT_GT(inWing, barracksSprite);
  ASSERT_GE(orderOf(scene.renderer, unit), 0);
  EXPECT_LT(free, scene.spriteOf("spearman_r_0"));
}

// The house's own key, 45, would put it before the town centre at 46, yet it lies in the wing and
// must wait. The unit shares diagonal 45 but stands in no wing, so it keeps its place ahead of
// both.
TEST(DepthOrder, AHouseInATownCentresWingIsDrawnWithItInIdOrder) {
  WorldScene scene(test::blankMap(64));
  const int64_t town = scene.bare.building(buildings::townCenter, 20, 20);  // key 46
  const int64_t house = scene.bare.building(buildings::house, 19, 24);      // key 45, in the wing
  const int64_t unit = scene.bare.unit(units::villager, 30, 15);            // diagonal 45, in no wing
  scene.lookAt(24, 22, 1.0);
  scene.renderer.buildFrame();
  const auto t = orderOf(scene.renderer, town), h = orderOf(scene.renderer, house), u = orderOf(scene.renderer, unit);
  EXPECT_EQ(h, t + 1);
  EXPECT_LT(u, t);
}

// The fade covers the last 60 percent of the work. Progress 350 is 70 percent, half way through
// it, and gives half of 255, rounded to 128. At 205, or 41 percent, a straight line from zero
// would give only about 4, so the expected 40 shows that the building enters already visible.
TEST(BuildingSprites, AFoundationShowsItsScaffoldAndFadesInAboveFortyPercent) {
  const struct {
    int64_t progress;  // of 500
    int alpha;         // -1: no building sprite at all
  } cases[] = {{200, -1}, {205, 40}, {350, 128}};
  for (const auto& c : cases) {
    WorldScene scene(test::blankMap(64));
    const int64_t barracks = scene.bare.building(buildings::barracks, 20, 20, 0, false);
    scene.bare.sim.world.progress[static_cast<std::size_t>(barracks)] = c.progress;
    scene.lookAt(21, 21, 1.0);
    scene.renderer.buildFrame();
    const int body = scene.spriteOf("barracks@rome");
    const int scaffold = scene.spriteOf("scaffold_3");
    ASSERT_GE(scaffold, 0) << c.progress;
    if (c.alpha < 0) {
      EXPECT_EQ(body, -1) << c.progress;
      continue;
    }
    ASSERT_GE(body, 0) << c.progress;
    EXPECT_LT(body, scaffold) << "the scaffold stands over the walls";
    // Colours keep alpha in the top byte, so the shift leaves just that.
    EXPECT_EQ(static_cast<int>(scene.renderer.sprites().colour(body) >> 24), c.alpha) << c.progress;
    EXPECT_EQ(scene.spriteOf("barracks@rome#team"), -1) << "no mask while building";
  }
}

TEST(BuildingSprites, AFinishedBuildingWearsItsOwnersColourAndStyle) {
  WorldScene scene(test::blankMap(64), 2);
  // The civilisation picks both the style in the picture's name and the mask's colour, so it has
  // to be set before the frame is built.
  scene.bare.sim.world.players[1].civ = 3;  // han
  const int64_t house = scene.bare.building(buildings::house, 30, 30, 1);
  scene.lookAt(31, 31, 1.0);
  scene.renderer.buildFrame();
  const int mask = scene.spriteOf("house@han#team");
  ASSERT_GE(scene.spriteOf("house@han"), 0);
  ASSERT_GE(mask, 0);
  EXPECT_EQ(scene.renderer.sprites().colour(mask), civDefs()[3].color);
  (void)house;
}

// A wall's picture depends on which axes its neighbours lie on. The middle wall has them on both
// and becomes the crossing; the two ends have theirs along y alone, which calls for wall_x. The
// tower counts as a neighbour too.
TEST(BuildingSprites, WallsJoinTheirNeighboursAndAMineShowsItsResource) {
  std::vector<std::string> rows(64, std::string(64, '.'));
  rows[40][40] = rows[40][41] = rows[41][40] = rows[41][41] = 'S';
  WorldScene scene(test::drawnMap(rows));
  scene.bare.building(buildings::wall, 20, 19);
  scene.bare.building(buildings::wall, 20, 20);  // a wall above and below: runs along y
  scene.bare.building(buildings::wall, 20, 21);
  scene.bare.building(buildings::tower, 21, 20);  // and a tower beside: a crossing
  const int64_t mine = scene.bare.building(buildings::mine, 40, 40);
  scene.bare.sim.world.carryType[static_cast<std::size_t>(mine)] = kStone;
  scene.lookAt(30, 30, 0.5);
  scene.renderer.buildFrame();
  EXPECT_GE(scene.spriteOf("wall_cross@rome"), 0);
  EXPECT_GE(scene.spriteOf("wall_x@rome"), 0);
  EXPECT_GE(scene.spriteOf("mine_stone"), 0);
}

TEST(UnitSprites, AUnitKeepsFacingTheWayItLastMovedAndAFighterFacesItsTarget) {
  WorldScene scene(test::blankMap(64));
  const int64_t villager = scene.bare.unit(units::villager, 20, 20);
  const int64_t enemy = scene.bare.unit(units::spearman, 20, 22, 1);
  scene.lookAt(20, 20, 1.0);
  World& w = scene.bare.sim.world;
  // Each call builds a new frame, so the facing the renderer remembers carries from one check to
  // the next and their order matters. Any of the six animation frames will do; if no villager is
  // drawn, '?' fails the comparison.
  const auto side = [&]() -> char {
    scene.renderer.buildFrame();
    for (char s : {'l', 'r'}) {
      for (int f = 0; f < 6; ++f) {
        if (scene.spriteOf(std::string("villager_") + s + "_" + std::to_string(f)) >= 0) return s;
      }
    }
    return '?';
  };
  // Walking towards smaller x: up and to the left on screen.
  scene.match.previous[villager] = Vec2{static_cast<double>(w.x[villager] + 100), static_cast<double>(w.y[villager])};
  EXPECT_EQ(side(), 'l');
  // With no earlier position there is no movement to take a direction from, so the left facing has
  // to come from memory.
  scene.match.previous.erase(villager);  // it stopped
  EXPECT_EQ(side(), 'l');
  EXPECT_GE(scene.spriteOf("villager_l_0"), 0) << "standing, it is idle";
  // Fighting an enemy standing at larger y (down-left), then smaller y.
  w.order[villager] = orders::attack;
  w.target[villager] = enemy;
  EXPECT_EQ(side(), 'l');
  // Positions have 1024 units to a cell, so the enemy is now two cells away on the smaller-y side.
  // The villager faced left even before the fight; only this turn proves that the target decides.
  w.y[enemy] = w.y[villager] - 2048;
  EXPECT_EQ(side(), 'r');
}

TEST(UnitSprites, AShipIsDrawnAtFullSizeAndALandUnitAtTwoThirds) {
  std::vector<std::string> rows(64, std::string(64, '~'));
  for (int y = 30; y < 64; ++y) rows[y] = std::string(64, '.');
  WorldScene scene(test::drawnMap(rows));
  const int64_t boat = scene.bare.unit(units::fishingBoat, 20, 20);
  const int64_t villager = scene.bare.unit(units::villager, 20, 32);
  scene.lookAt(20, 26, 0.5);
  scene.renderer.buildFrame();
  const auto at = [&](int64_t id) {
    const World& w = scene.bare.sim.world;
    return Iso::toWorld(static_cast<double>(w.x[id]) / 1024, static_cast<double>(w.y[id]) / 1024);
  };
  EXPECT_GE(scene.spriteAt("fishing_boat_r_0", at(boat), 1.0), 0);
  EXPECT_GE(scene.spriteAt("villager_r_0", at(villager), 0.65), 0);
}

// A body of `type` owned by `owner`, dead `ageTicks` ago, at cell (20, 20).
int64_t body(WorldScene& scene, int64_t type, int64_t owner, int64_t ageTicks) {
  World& w = scene.bare.sim.world;
  // Late enough that the oldest body, 1650 ticks, still has a positive time of death, 2350.
  w.tick = 4000;
  const int64_t id = w.spawn(kinds::dead, type, owner, 20 * 1024 + 512, 20 * 1024 + 512, 0);
  w.diedAt[static_cast<std::size_t>(id)] = w.tick - ageTicks;
  return id;
}

// Ten ticks make a second, so the change runs from tick 450 to 1200. Age 825 is its midpoint,
// where body and bones both have alpha 128. At 1200 the body is gone and the bones are solid; at
// 1650 they are half faded themselves.
TEST(CorpseSprites, ABodyTurnsToBonesBetweenFortyFiveAndOneTwentySecondsAndFadesAtTheEnd) {
  const struct {
    int64_t age;  // ticks
    int body;     // alpha, -1 none
    int bones;
  } cases[] = {{400, 255, -1}, {825, 128, 128}, {1200, -1, 255}, {1650, -1, 128}};
  for (const auto& c : cases) {
    WorldScene scene(test::blankMap(64));
    body(scene, units::villager, 0, c.age);
    scene.lookAt(20, 20, 1.0);
    scene.renderer.buildFrame();
    const SpriteBatch& batch = scene.renderer.sprites();
    const int b = scene.spriteOf("villager_corpse_r_0"), s = scene.spriteOf("human_bones_r_0");
    EXPECT_EQ(b < 0 ? -1 : static_cast<int>(batch.colour(b) >> 24), c.body) << c.age;
    EXPECT_EQ(s < 0 ? -1 : static_cast<int>(batch.colour(s) >> 24), c.bones) << c.age;
  }
}

TEST(CorpseSprites, ACarcassGreysOverItsLife) {
  WorldScene scene(test::blankMap(64));
  scene.bare.unit(units::villager, 5, 5);  // so that the animal's id is not a multiple of 4 (an elephant)
  const int64_t deer = body(scene, units::animal, kNature, 1500);
  World& w = scene.bare.sim.world;
  w.auxA[static_cast<std::size_t>(deer)] = cellIndex(20, 20);
  // A complemented cell index is negative, 1300 becoming -1301, so it cannot be taken for a plain
  // cell.
  w.auxB[static_cast<std::size_t>(deer)] = ~cellIndex(20, 20);  // lying as a carcass
  scene.lookAt(20, 20, 1.0);
  scene.renderer.buildFrame();
  const int carcass = scene.spriteOf("deer_carcass");
  ASSERT_GE(carcass, 0);
  // Half its 300 s: 255 - 65 / 2, rounded.
  EXPECT_EQ(scene.renderer.sprites().colour(carcass), 0xFFDFDFDFu);
}

TEST(Features, TreesPalmsAndAnimalsFollowTheLandOnAMapWithoutProjection) {
  std::vector<std::string> rows(64, std::string(64, '.'));
  rows[10][10] = rows[10][40] = 'T';
  for (int x = 32; x < 64; ++x) rows[10][x] = x == 40 ? 'T' : '.';
  auto map = test::drawnMap(rows);
  // The right half of row 10 is desert: trees there are palms.
  std::vector<uint8_t> terrain = map->terrain();
  for (int x = 32; x < 64; ++x) terrain[static_cast<std::size_t>(cellIndex(x, 10))] = kDesert;
  // Terrain is the one thing replaced; features and elevation are carried over, so the trees at x
  // 10 and x 40 differ in the ground below them.
  WorldScene scene(std::make_shared<const WorldMap>(64, terrain, map->features(), map->elevation()));
  EXPECT_TRUE(scene.renderer.featureSprite(cellIndex(10, 10))->starts_with("tree"));
  EXPECT_TRUE(scene.renderer.featureSprite(cellIndex(40, 10))->starts_with("palm"));
  EXPECT_FALSE(scene.renderer.featureSprite(cellIndex(11, 10)).has_value());

  // On grassland every animal whose id is a multiple of 4 is an elephant,
  // and it is drawn as one; the others are the land's game.
  World& w = scene.bare.sim.world;
  for (int k = 0; k < 4; ++k) {
    const int64_t animal = w.spawn(kinds::unit, units::animal, kNature, 5 * 1024, 5 * 1024, 40);
    w.auxA[static_cast<std::size_t>(animal)] = cellIndex(5, 5);
    EXPECT_EQ(scene.renderer.animalSprite(animal), animal % 4 == 0 ? "elephant" : "deer") << animal;
  }
}

TEST(PlacementPreview, AMineShowsTheResourceOfItsDeposit) {
  std::vector<std::string> rows(64, std::string(64, '.'));
  for (int y : {20, 21}) rows[y][20] = rows[y][21] = 'S';
  for (int y : {30, 31}) rows[y][30] = rows[y][31] = 'G';
  for (const auto& [x, y, key] : {std::tuple{20, 20, "mine_stone"}, std::tuple{30, 30, "mine_gold"}}) {
    WorldScene scene(test::drawnMap(rows));
    // Nothing is built in the world here, so the resource has to be read from the map below the
    // cell.
    scene.renderer.placement = Placement{buildings::mine, cellIndex(x, y), std::nullopt};
    scene.lookAt(x, y, 1.0);
    scene.renderer.buildFrame();
    const int preview = scene.spriteOf(key);
    ASSERT_GE(preview, 0) << key;
    // Alpha 0x99 is 153 of 255, or 60 percent, and the white adds no tint.
    EXPECT_EQ(scene.renderer.sprites().colour(preview), 0x99FFFFFFu);
  }
}

// Sprites drawn one after another from the same page share a run, which ends where the page
// changes. A page may come up again later, so just neighbouring runs are compared.
TEST(SpriteBatchDraws, OneRunPerPageInUse) {
  WorldScene scene(test::blankMap(64));
  for (int k = 0; k < 10; ++k) scene.bare.unit(units::villager, 20 + k, 20);
  scene.bare.building(buildings::townCenter, 24, 24);
  scene.lookAt(24, 22, 0.6);
  scene.renderer.buildFrame();
  const SpriteBatch& batch = scene.renderer.sprites();
  const std::vector<SpriteBatch::Run> runs = batch.runs();
  int total = 0;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    total += runs[r].count;
    if (r > 0) EXPECT_NE(runs[r].page, runs[r - 1].page) << "runs are maximal";
  }
  EXPECT_EQ(total, batch.count());
}

TEST(SpritePass, BelowZoomPointZeroNineNoSpritesButMarkingsAndBarsRemain) {
  WorldScene scene(test::blankMap(64));
  const int64_t villager = scene.bare.unit(units::villager, 20, 20);
  scene.bare.sim.world.hp[static_cast<std::size_t>(villager)] = 10;
  scene.match.selected = {villager};
  scene.lookAt(20, 20, 0.08);
  scene.renderer.buildFrame();
  EXPECT_EQ(scene.renderer.sprites().count(), 0);
  EXPECT_GT(scene.renderer.groundShapes().size(), 0u) << "the selection ring";
  EXPECT_GT(scene.renderer.overShapes().size(), 0u) << "the health bar";
  // The limit itself still draws sprites: 0.08 is under it, 0.09 is not.
  scene.lookAt(20, 20, 0.09);
  scene.renderer.buildFrame();
  EXPECT_GT(scene.renderer.sprites().count(), 0);
}

}  // namespace
}  // namespace qv
