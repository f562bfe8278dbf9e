// `quorvale --terrain MAP` on a virtual display: the ground must show what the
// map holds where the map holds it, close up (the terrain shader) and far out
// (the overview picture).

#include "virtual_display.h"

#include "map/world_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using qv::testing::kScreenHeight;
using qv::testing::kScreenWidth;
using qv::testing::loadPicture;
using qv::testing::Picture;
using qv::testing::ProcessResult;
using qv::testing::Rgb;
using qv::testing::runOnVirtualDisplay;

constexpr int kSide = 64;

// Four quadrants by cell: sea (top corner of the diamond), grassland (right),
// desert (left), snow (bottom). The view starts at the map's centre cell.
enum Quadrant { kSea, kGrass, kDesert, kSnow };

Quadrant quadrantOf(int x, int y) {
  if (x < kSide / 2) return y < kSide / 2 ? kSea : kDesert;
  return y < kSide / 2 ? kGrass : kSnow;
}

std::filesystem::path writeQuadrantMap() {
  std::vector<std::uint8_t> terrain(kSide * kSide), features(kSide * kSide, 0);
  std::vector<std::int16_t> elevation(kSide * kSide, 0);
  const std::uint8_t codes[] = {qv::kDeepWater, qv::kGrassland, qv::kDesert, qv::kSnow};
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      terrain[y * kSide + x] = codes[quadrantOf(x, y)];
      if (quadrantOf(x, y) == kSea) elevation[y * kSide + x] = -2000;
    }
  }
  const std::vector<std::uint8_t> bytes = qv::WorldMap(kSide, terrain, features, elevation).encode();
  const std::filesystem::path path = std::filesystem::path(QV_TEST_OUTPUT_DIR) / "quadrants.qrvw";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

// Where the centre of cell (cx, cy) appears with the camera on the map's
// centre cell at `zoom`.
std::pair<int, int> screenOfCell(double cx, double cy, double zoom) {
  const double centreX = 0.0;                 // toWorld(32.5, 32.5)
  const double centreY = (kSide + 1) * 16.0;  // (32.5 + 32.5) * 16
  const double wx = (cx - cy) * 32.0;
  const double wy = (cx + cy) * 16.0;
  return {static_cast<int>((wx - centreX) * zoom + kScreenWidth / 2.0),
          static_cast<int>((wy - centreY) * zoom + kScreenHeight / 2.0)};
}

// What each terrain looks like, loosely: colours vary with the textures, the
// waves and the shading, but never into another terrain's.
void expectLooksLike(Quadrant q, const Rgb& c, const std::string& where) {
  switch (q) {
    case kSea:
      EXPECT_GT(c.b, c.r + 20) << where << ": sea should be blue, is " << c.r << "," << c.g << "," << c.b;
      EXPECT_GT(c.g, c.r) << where;
      break;
    case kGrass:
      EXPECT_GT(c.g, c.b + 20) << where << ": grass should be green, is " << c.r << "," << c.g << "," << c.b;
      EXPECT_LT(c.r, 140) << where;
      break;
    case kDesert:
      EXPECT_GT(c.r, 140) << where << ": desert should be light sand, is " << c.r << "," << c.g << "," << c.b;
      EXPECT_GT(c.r, c.g) << where;
      EXPECT_GT(c.g, c.b + 15) << where;
      break;
    case kSnow:
      EXPECT_GT(c.r, 170) << where << ": snow should be white, is " << c.r << "," << c.g << "," << c.b;
      EXPECT_GT(c.g, 170) << where;
      EXPECT_GT(c.b, 170) << where;
      break;
  }
}

Picture viewAt(const std::filesystem::path& map, const std::string& zoom, const std::string& name) {
  const std::filesystem::path png = std::filesystem::path(QV_TEST_OUTPUT_DIR) / name;
  std::filesystem::remove(png);
  const ProcessResult run =
      runOnVirtualDisplay({"--terrain", map.string(), "--focus", "rome", "--zoom", zoom, "--frames", "12"}, png);
  EXPECT_TRUE(run.started) << "xvfb-run is missing: run scripts/install-deps";
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << "stderr: " << run.err;
  EXPECT_EQ(run.err, "");
  std::string why;
  Picture picture = loadPicture(png, &why);
  EXPECT_TRUE(picture) << png << ": " << why;
  return picture;
}

TEST(TerrainViewOnAVirtualDisplay, CloseUpTheShaderDrawsEachTerrainWhereTheMapHasIt) {
  const Picture picture = viewAt(writeQuadrantMap(), "1", "terrain_close.png");
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture.width, kScreenWidth);
  ASSERT_EQ(picture.height, kScreenHeight);
  // Cells four away from the borders, in each quadrant.
  const struct {
    int x, y;
  } cells[] = {{28, 28}, {36, 28}, {28, 36}, {36, 36}, {27, 30}, {37, 34}};
  for (const auto& cell : cells) {
    const auto [sx, sy] = screenOfCell(cell.x + 0.5, cell.y + 0.5, 1.0);
    expectLooksLike(quadrantOf(cell.x, cell.y), picture.around(sx, sy, 6),
                    "cell " + std::to_string(cell.x) + "," + std::to_string(cell.y));
  }
}

TEST(TerrainViewOnAVirtualDisplay, FarOutTheOverviewShowsTheWholeMapOnTheBackground) {
  const Picture picture = viewAt(writeQuadrantMap(), "0.05", "terrain_far.png");
  ASSERT_TRUE(picture);
  for (int cx : {12, 52}) {
    for (int cy : {12, 52}) {
      const auto [sx, sy] = screenOfCell(cx + 0.5, cy + 0.5, 0.05);
      expectLooksLike(quadrantOf(cx, cy), picture.around(sx, sy, 2),
                      "cell " + std::to_string(cx) + "," + std::to_string(cy));
    }
  }
  // Beyond the map's left and right corners: the renderer's background.
  for (const int x : {100, kScreenWidth - 100}) {
    const Rgb c = picture.at(x, kScreenHeight / 2);
    EXPECT_NEAR(c.r, 0x0B, 2);
    EXPECT_NEAR(c.g, 0x12, 2);
    EXPECT_NEAR(c.b, 0x20, 2);
  }
}

}  // namespace
