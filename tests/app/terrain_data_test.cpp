#include "app/render/terrain_data.h"

#include "app/render/terrain_palette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

// A small map built cell by cell: all one terrain, elevation 0, no features.
struct MapBuilder {
  explicit MapBuilder(int side, std::uint8_t fill = kGrassland)
      : n(side), terrain(static_cast<std::size_t>(side * side), fill), features(terrain.size(), 0),
        elevation(terrain.size(), 0) {}
  std::size_t at(int x, int y) const { return static_cast<std::size_t>(y * n + x); }
  WorldMap build() const { return WorldMap(n, terrain, features, elevation); }

  int n;
  std::vector<std::uint8_t> terrain;
  std::vector<std::uint8_t> features;
  std::vector<std::int16_t> elevation;
};

std::uint8_t channel(const RgbaImage& image, int x, int y, int c) {
  return image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4 + c];
}

TEST(TerrainPlayArea, IsTheWholeDiamondOnAMapWithoutProjection) {
  EXPECT_EQ(terrainPlayArea(WorldMap::uniform(100, kGrassland)), (RectD{-3200, 0, 3200, 3200}));
}

TEST(TerrainPlayArea, IsTheProjectedRectangleOnTheEarth) {
  EarthProjection earth{512, 600, 300, 72, -56};
  const WorldMap map(512, std::vector<std::uint8_t>(512 * 512, kDeepWater), std::vector<std::uint8_t>(512 * 512, 0),
                     std::vector<std::int16_t>(512 * 512, 0), earth);
  const RectD area = terrainPlayArea(map);
  // The projection's rectangle, turned by 45 degrees inside the square, is
  // upright in world space: its north-west corner is the top-left one.
  const auto [gx, gy] = earth.gridOf(72, -180);
  const Vec2 northWest = Iso::toWorld(gx, gy);
  EXPECT_DOUBLE_EQ(area.left, northWest.x);
  EXPECT_DOUBLE_EQ(area.top, northWest.y);
  EXPECT_LT(area.width(), 512 * 64);  // narrower than the square's diamond
  EXPECT_GT(area.width(), 0);
  EXPECT_GT(area.height(), 0);
}

TEST(ShoreDistance, IsZeroEverywhereOnAllLand) {
  const WorldMap map = WorldMap::uniform(16, kGrassland);
  for (std::uint8_t d : shoreDistances(map)) EXPECT_EQ(d, 0);
  const RgbaImage cells = buildTerrainCells(map);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) EXPECT_EQ(channel(cells, x, y, 1), 0);
  }
}

TEST(ShoreDistance, CountsStepsToTheNearestLandAndTreatsTheEdgeAsFar) {
  MapBuilder b(9, kDeepWater);
  b.terrain[b.at(0, 4)] = kBeach;  // one land cell on the left edge
  const std::vector<std::uint8_t> d = shoreDistances(b.build());
  EXPECT_EQ(d[b.at(0, 4)], 0);
  EXPECT_EQ(d[b.at(1, 4)], 1);
  EXPECT_EQ(d[b.at(3, 4)], 3);
  EXPECT_EQ(d[b.at(2, 2)], 4);  // two across, two up
  EXPECT_EQ(d[b.at(8, 8)], 12);
  // Water with no land on the map at all is 24 away everywhere.
  for (std::uint8_t v : shoreDistances(WorldMap::uniform(8, kDeepWater))) EXPECT_EQ(v, 24);
}

TEST(ShoreDistance, TheMapEdgeTerrainIsNoShore) {
  // Sea along a border of map-edge cells, as around the Earth's projection,
  // with one beach cell far away in the opposite corner.
  MapBuilder b(30, kDeepWater);
  for (int y = 0; y < 30; ++y) b.terrain[b.at(0, y)] = kEdge;
  b.terrain[b.at(29, 29)] = kBeach;
  const std::vector<std::uint8_t> d = shoreDistances(b.build());
  EXPECT_EQ(d[b.at(1, 0)], 24);  // beside the edge: open sea
  EXPECT_EQ(d[b.at(1, 15)], 24);
  EXPECT_EQ(d[b.at(20, 29)], 9);  // the beach is what counts
  EXPECT_EQ(d[b.at(28, 29)], 1);
}

TEST(TerrainCells, RedHoldsTheTerrainCodeAndTheForestFlag) {
  MapBuilder b(6, kSteppe);
  b.features[b.at(1, 1)] = 1;  // tree
  b.features[b.at(2, 1)] = 2;  // gold: no flag
  b.terrain[b.at(3, 1)] = kMountains;
  const RgbaImage cells = buildTerrainCells(b.build());
  EXPECT_EQ(channel(cells, 0, 0, 0), 5 * 16);
  EXPECT_EQ(channel(cells, 1, 1, 0), 5 * 16 + 8);
  EXPECT_EQ(channel(cells, 2, 1, 0), 5 * 16);
  EXPECT_EQ(channel(cells, 3, 1, 0), 10 * 16);
  EXPECT_EQ(channel(cells, 4, 4, 3), 255);
}

TEST(TerrainCells, AOneCellLakeIsOneStepFromShore) {
  MapBuilder b(7);
  b.terrain[b.at(3, 3)] = kShallowWater;
  b.elevation[b.at(3, 3)] = -90;  // t = 0.05
  const RgbaImage cells = buildTerrainCells(b.build());
  EXPECT_EQ(channel(cells, 3, 3, 1), std::lround(255 * (1.0 / 14 + 0.05)));
}

TEST(TerrainCells, DeepOceanIsFullDepthAndShallowWaterIsCapped) {
  MapBuilder b(64, kDeepWater);
  for (int x = 40; x < 64; ++x) b.terrain[b.at(x, 10)] = kShallowWater;
  b.elevation[b.at(5, 5)] = -3000;  // deep: t capped at 0.12, no matter
  const RgbaImage cells = buildTerrainCells(b.build());
  EXPECT_EQ(channel(cells, 5, 5, 1), 255);
  EXPECT_EQ(channel(cells, 50, 10, 1), std::lround(0.43 * 255));  // 110
  EXPECT_EQ(channel(cells, 50, 10, 1), 110);
}

TEST(TerrainCells, SlopeShadeFollowsTheSmoothedLandAndSparesTheEdgeRings) {
  MapBuilder b(12);
  // A ramp rising by 100 a column: smoothed heights rise by 100 too, so the
  // shade is 0.09 * (100 + 100 + 0) + 128 = 146 inside.
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) b.elevation[b.at(x, y)] = static_cast<std::int16_t>(100 * x);
  }
  const RgbaImage cells = buildTerrainCells(b.build());
  EXPECT_EQ(channel(cells, 5, 5, 2), 146);
  EXPECT_EQ(channel(cells, 4, 7, 2), 146);
  for (int i = 0; i < 12; ++i) {
    for (int ring : {0, 1, 10, 11}) {
      EXPECT_EQ(channel(cells, ring, i, 2), 128);
      EXPECT_EQ(channel(cells, i, ring, 2), 128);
    }
  }
}

TEST(TerrainCells, SlopeShadeIsClampedAndWaterCountsAsSeaLevel) {
  MapBuilder b(12);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) b.elevation[b.at(x, y)] = static_cast<std::int16_t>(x >= 6 ? 4000 : 0);
  }
  const RgbaImage steep = buildTerrainCells(b.build());
  EXPECT_EQ(channel(steep, 6, 6, 2), 220);
  // The same heights under water are ignored: flat.
  for (int y = 0; y < 12; ++y) {
    for (int x = 6; x < 12; ++x) b.terrain[b.at(x, y)] = kDeepWater;
  }
  EXPECT_EQ(channel(buildTerrainCells(b.build()), 6, 6, 2), 128);
}

TEST(ShadedColor, UsesFeaturesOverThePaletteAndLightsSlopes) {
  MapBuilder b(8, kDesert);
  b.features[b.at(2, 2)] = 2;
  b.features[b.at(3, 3)] = 1;
  b.terrain[b.at(0, 0)] = kEdge;
  b.terrain[b.at(6, 6)] = kDeepWater;
  b.elevation[b.at(6, 6)] = -300;  // f = 0.5, clamped to 0.75
  b.elevation[b.at(5, 4)] = 800;   // east neighbour of (4, 4): f = 1.5, clamped to 1.3
  b.elevation[b.at(6, 4)] = 800;   // would darken (7, 4) if it were inside
  const WorldMap map = b.build();
  EXPECT_EQ(shadedColor(map, 0), 0u);
  EXPECT_EQ(shadedColor(map, b.at(2, 2)), kOverviewGold);
  EXPECT_EQ(shadedColor(map, b.at(3, 3)), kOverviewForest);
  EXPECT_EQ(shadedColor(map, b.at(1, 1)), kTerrainPalette[kDesert]);
  // 0xB7A27F * 1.3 = (238, 211, 165)
  EXPECT_EQ(shadedColor(map, b.at(4, 4)), 0xFFEED3A5u);
  // 0x173340 * 0.75 = (17, 38, 48): 17.25, 38.25, 48
  EXPECT_EQ(shadedColor(map, b.at(6, 6)), 0xFF112630u);
  // Edge cells of the map are never lit: (7, 4) has no east neighbour.
  EXPECT_EQ(shadedColor(map, b.at(7, 4)), kTerrainPalette[kDesert]);
}

TEST(TerrainOverview, IsFourThousandWideAndTransparentOffTheMap) {
  MapBuilder b(32, kSnow);
  b.terrain[b.at(16, 16)] = kEdge;
  const WorldMap map = b.build();
  const RectD area = terrainPlayArea(map);
  const RgbaImage overview = buildTerrainOverview(map, area);
  ASSERT_EQ(overview.width, 4096);
  ASSERT_EQ(overview.height, 2048);  // a random map's diamond is twice as wide as high
  // The corners of the picture lie outside the diamond.
  EXPECT_EQ(overview.argb(0, 0), 0u);
  EXPECT_EQ(overview.argb(4095, 2047), 0u);
  // The middle of the picture is the map's centre: the edge cell (16, 16)
  // is transparent, its neighbour has its colour.
  const auto pixelOf = [&](double cx, double cy) {
    const Vec2 w = Iso::toWorld(cx, cy);
    return overview.argb(static_cast<int>((w.x - area.left) / area.width() * 4096),
                         static_cast<int>((w.y - area.top) / area.height() * 2048));
  };
  EXPECT_EQ(pixelOf(16.5, 16.5), 0u);
  EXPECT_EQ(pixelOf(16.5, 10.5), kTerrainPalette[kSnow]);
  EXPECT_EQ(pixelOf(0.5, 31.5), kTerrainPalette[kSnow]);
}

}  // namespace
}  // namespace qv
