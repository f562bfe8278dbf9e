/*
 * Checks the map preview from single colours up to the PNG on disk. Colours are 0xAARRGGBB values:
 * terrain and feature give one per cell, the cells form a pixel list in row order, start markers
 * are drawn over that list, and the PNG writer stores it. The pixel lists are small and made by
 * hand, so a wrong value points at one step.
 */
#include "tools/quorvale_sim/map_render.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace qv::cli {
namespace {

TEST(MapPreviewColour, FeaturesOverrideTheTerrainPalette) {
  struct Case {
    uint8_t terrain, feature;
    uint32_t colour;
  };
  // The edge wins over a feature. Features 1, 2 and 3 win over the ground, as the grassland, hills
  // and taiga rows show beside their feature 0 rows.
  const Case cases[] = {
      {kEdge, 0, 0},
      {kEdge, 1, 0},  // the map edge stays transparent
      {kDeepWater, 0, 0xFF173340},
      {kShallowWater, 5, 0xFF527D79},  // fish keep the water colour
      {kBeach, 0, 0xFFCABD9E},
      {kGrassland, 0, 0xFF565B33},
      {kSteppe, 4, 0xFF706647},
      {kDesert, 6, 0xFFB7A27F},
      {kTaiga, 0, 0xFF716D51},
      {kSnow, 0, 0xFFD5DDDF},
      {kHills, 0, 0xFF666646},
      {kMountains, 0, 0xFF757062},
      {kGrassland, 1, 0xFF2F5A24},
      {kHills, 2, 0xFFFFD040},
      {kTaiga, 3, 0xFFC8C8C8},
  };
  for (const Case& c : cases) {
    // The braces turn the bytes into int, since a uint8_t would be printed as a character.
    EXPECT_EQ(previewColour(c.terrain, c.feature), c.colour) << int{c.terrain} << "/" << int{c.feature};
  }
}

TEST(MapPreviewPixels, OnePixelPerCellInRowOrder) {
  const WorldMap map(2, {kEdge, kDeepWater, kGrassland, kHills}, {0, 0, 1, 2}, {0, -50, 10, 20});
  EXPECT_EQ(mapPreviewPixels(map), (std::vector<uint32_t>{0, 0xFF173340, 0xFF2F5A24, 0xFFFFD040}));
}

TEST(StartMarker, RingAndPlusInColourWithDarkGaps) {
  const int64_t size = 20;
  std::vector<uint32_t> pixels(size * size, 0xFF123456);
  const uint32_t colour = 0xFFFF2A2A;
  drawStartMarker(pixels, size, 10 * size + 10, colour);
  // Offsets count from the centre at column 10, row 10, so px(0, -1) reads index 9 * 20 + 10 =
  // 190.
  auto px = [&](int64_t dx, int64_t dy) { return pixels[(10 + dy) * size + 10 + dx]; };
  EXPECT_EQ(px(0, 0), colour);
  EXPECT_EQ(px(1, 0), colour);
  EXPECT_EQ(px(0, -1), colour);
  // Going outwards along a row: colour at 0 and 1, dark at 2, the ring at 3, dark at 4, and
  // untouched map from 5.
  EXPECT_EQ(px(2, 0), 0xFF000000u);
  EXPECT_EQ(px(3, 0), colour);
  EXPECT_EQ(px(-2, -2), colour);
  EXPECT_EQ(px(0, 4), 0xFF000000u);
  EXPECT_EQ(px(5, 0), 0xFF123456u);  // outside the marker
  EXPECT_EQ(px(4, 4), 0xFF123456u);
}

TEST(StartMarker, ClipsAtTheBorderAndIgnoresCellsOffTheMap) {
  const int64_t size = 6;
  std::vector<uint32_t> pixels(size * size, 0);
  // Centred on the corner, so much of the marker falls outside the 6 x 6 map and has to be
  // clipped.
  drawStartMarker(pixels, size, 0, 0xFF00FF00);
  EXPECT_EQ(pixels[0], 0xFF00FF00u);
  const std::vector<uint32_t> before = pixels;
  drawStartMarker(pixels, size, -1, 0xFFFFFFFF);
  // Cells run from 0 to 35, so 36 is the first past the end, as -1 is the last before the start.
  drawStartMarker(pixels, size, size * size, 0xFFFFFFFF);
  EXPECT_EQ(pixels, before);
}

TEST(StartMarker, NeighbouringPlayersGetDistinctOpaqueColours) {
  std::set<uint32_t> colours;
  for (int64_t i = 0; i < 8; ++i) {
    colours.insert(startMarkerColour(i));
    EXPECT_EQ(startMarkerColour(i) >> 24, 0xFFu);
  }
  // A set drops duplicates, so eight entries mean that no two of the players share a colour.
  EXPECT_EQ(colours.size(), 8u);
}

TEST(WritePng, KeepsEveryChannelIncludingTransparency) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("qv_map_render_" + std::to_string(getpid()) + ".png"))
          .string();
  // Alpha is 0, half and full, and the other bytes differ within a pixel, so swapped channels
  // would show.
  const std::vector<uint32_t> pixels = {0x00000000, 0xFF173340, 0x80FFD040, 0xFF010203};
  writePng(path, 2, pixels);
  int w = 0, h = 0, channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  std::vector<uint32_t> back;
  for (int i = 0; i < 4; ++i) {
    // Each byte is widened to uint32_t before the shift; as a plain int, 0xFF << 24 would not fit.
    back.push_back(uint32_t{data[i * 4 + 3]} << 24 | uint32_t{data[i * 4]} << 16 |
                   uint32_t{data[i * 4 + 1]} << 8 | data[i * 4 + 2]);
  }
  stbi_image_free(data);
  std::filesystem::remove(path);
  EXPECT_EQ(back, pixels);
  EXPECT_THROW(writePng("/nonexistent-dir/x.png", 2, pixels), std::runtime_error);
  // Width 3 needs 9 pixels, but only 4 are given.
  EXPECT_THROW(writePng(path, 3, pixels), std::runtime_error);
}

}  // namespace
}  // namespace qv::cli
