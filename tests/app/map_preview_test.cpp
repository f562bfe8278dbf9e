#include "app/render/map_preview.h"

#include "app/render/terrain_palette.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(MapPreview, ColoursFeaturesOverTerrainAndLeavesTheEdgeTransparent) {
  EXPECT_EQ(previewColour(kEdge, 1), 0u);
  EXPECT_EQ(previewColour(kGrassland, 1), kPreviewForest);
  EXPECT_EQ(previewColour(kHills, 2), kPreviewGold);
  EXPECT_EQ(previewColour(kDesert, 3), kPreviewStone);
  for (std::uint8_t feature : {0, 4, 5, 6}) EXPECT_EQ(previewColour(kSteppe, feature), kTerrainPalette[kSteppe]);
}

TEST(MapPreview, PictureHasOnePixelPerCell) {
  std::vector<std::uint8_t> terrain(9, kDeepWater), features(9, 0);
  terrain[0] = kEdge;
  features[5] = 1;  // cell (2, 1)
  const RgbaImage picture = mapPreviewPicture(WorldMap(3, terrain, features, std::vector<std::int16_t>(9, 0)));
  ASSERT_EQ(picture.width, 3);
  ASSERT_EQ(picture.height, 3);
  EXPECT_EQ(picture.argb(0, 0), 0u);
  EXPECT_EQ(picture.argb(2, 1), kPreviewForest);
  EXPECT_EQ(picture.argb(1, 2), kTerrainPalette[kDeepWater]);
}

TEST(MapPreview, FitsTheDiamondCentredInTheArea) {
  // A 100-cell map is 200 x 100 preview units; a 500 x 400 area fits it at
  // scale 2.5, 500 x 250, with 75 pixels above and below.
  const MapPreviewLayout layout = layoutMapPreview(WorldMap::uniform(100, kGrassland), 500, 400);
  EXPECT_DOUBLE_EQ(layout.scale, 2.5);
  EXPECT_EQ(layout.toArea(0, 0), (Vec2{250, 75}));      // top corner
  EXPECT_EQ(layout.toArea(100, 100), (Vec2{250, 325}));  // bottom corner
  EXPECT_EQ(layout.toArea(0, 100), (Vec2{0, 200}));      // left corner
}

TEST(MapPreview, MarksEveryStartThatHasAColourTheFirstAsLocal) {
  const WorldMap map = WorldMap::uniform(10, kGrassland);
  const MapPreviewLayout layout = layoutMapPreview(map, 200, 100);
  const std::vector<std::int64_t> starts = {0, 99, 55, -1};
  const std::vector<std::uint32_t> colours = {0xFFFF0000, 0xFF00FF00};
  const std::vector<PreviewMarker> markers = previewMarkers(layout, 10, starts, colours);
  ASSERT_EQ(markers.size(), 2u);  // two colours: the other starts are not drawn
  EXPECT_EQ(markers[0].centre, layout.toArea(0.5, 0.5));
  EXPECT_TRUE(markers[0].local);
  EXPECT_EQ(markers[1].centre, layout.toArea(9.5, 9.5));
  EXPECT_EQ(markers[1].colour, 0xFF00FF00u);
  EXPECT_FALSE(markers[1].local);
  // A start off the map is skipped rather than drawn somewhere wrong.
  const std::vector<std::uint32_t> four(4, 0xFFFFFFFF);
  EXPECT_EQ(previewMarkers(layout, 10, starts, four).size(), 3u);
}

}  // namespace
}  // namespace qv
