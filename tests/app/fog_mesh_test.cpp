#include "app/render/fog_mesh.h"

#include <gtest/gtest.h>

#include "sim/player_view.h"
#include "tests/sim/sim_fixture.h"

namespace qv {
namespace {

// The alpha of the mesh's vertex at a cell corner, or -1 when there is none.
int alphaAt(const FogMesh& mesh, double cx, double cy) {
  const Vec2 p = Iso::toWorld(cx, cy);
  for (const ShapeVertex& v : mesh.vertices) {
    if (v.x == static_cast<float>(p.x) && v.y == static_cast<float>(p.y)) return v.colour[3];
  }
  return -1;
}

TEST(FogMesh, ACornerWithOneCellInSightAndThreeUnexploredIsAlmostDark) {
  test::Bare bare(test::blankMap(64));
  PlayerState& me = bare.sim.world.players[0];
  me.visible.setUV(10, 10, 0);  // in sight at tick 0
  me.explored.setUV(10, 11, 1);
  const PlayerView view(bare.sim, 0);
  const RectD around{Iso::toWorld(10, 10).x - 100, Iso::toWorld(10, 10).y - 60, Iso::toWorld(10, 10).x + 100,
                     Iso::toWorld(10, 10).y + 60};
  const auto mesh = buildFogMesh(view, 64, around, 1.0);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(alphaAt(*mesh, 10, 10), 765 / 4);               // 191
  EXPECT_EQ(alphaAt(*mesh, 11, 10), 765 / 4);
  EXPECT_EQ(alphaAt(*mesh, 11, 11), (120 + 255 + 255) / 4);  // explored below it
  EXPECT_EQ(alphaAt(*mesh, 13, 13), 255);
  EXPECT_EQ(mesh->indices.size(), mesh->triangles * 3);
  // The fog's own colour under the alpha.
  EXPECT_EQ(premultiplied((191u << 24) | kFogColour), *[&] {
    for (const ShapeVertex& v : mesh->vertices) {
      if (v.colour[3] == 191) return &v.colour;
    }
    return &mesh->vertices.front().colour;
  }());
}

TEST(FogMesh, TheGridCoarsensAsTheZoomDrops) {
  EXPECT_EQ(fogStep(2.5), 1);
  EXPECT_EQ(fogStep(0.25), 1);
  EXPECT_EQ(fogStep(0.2), 2);
  EXPECT_EQ(fogStep(0.1), 4);
  EXPECT_EQ(fogStep(0.05), 8);
  EXPECT_EQ(fogStep(0.02), 16);
}

TEST(FogMesh, OffTheMapIsDarkAndAHugeViewListsItsTrianglesWithoutIndices) {
  test::Bare bare(test::blankMap(512));
  const PlayerView view(bare.sim, 0);
  EXPECT_EQ(fogCellAlpha(view, 512, -1, 3), 255);
  EXPECT_EQ(fogCellAlpha(view, 512, 3, 512), 255);
  // Every corner of the 512 map at full detail: more than 16-bit indices reach.
  const RectD all{Iso::toWorld(0, 512).x, 0, Iso::toWorld(512, 0).x, Iso::toWorld(512, 512).y};
  const auto mesh = buildFogMesh(view, 512, all, 0.25);
  ASSERT_TRUE(mesh);
  EXPECT_TRUE(mesh->indices.empty());
  EXPECT_EQ(mesh->vertices.size(), mesh->triangles * 3);
}

}  // namespace
}  // namespace qv
