// quorvale-sim map render --setup: the start of a match drawn over the map.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "map/world_map.h"
#include "sim/content.h"
#include "tools/quorvale_sim/earth_start.h"
#include "tests/tools/run_program.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Pixels are stored row by row as 0xAARRGGBB, the layout of the colour constants the tests compare
// against, so a match has to be exact in alpha too.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
  bool has(uint32_t colour) const { return std::find(argb.begin(), argb.end(), colour) != argb.end(); }
  int64_t count(uint32_t colour) const { return std::count(argb.begin(), argb.end(), colour); }
};

// Asks stb_image for four channels whatever the file holds, so every pixel is 4 bytes. When
// loading fails, `argb` stays empty, and `has` and `count` then find nothing.
Picture readPng(const std::string& path) {
  Picture p;
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 4);
  if (!data) return p;
  for (int k = 0; k < p.width * p.height; ++k) {
    const unsigned char* px = data + 4 * k;
    // The bytes arrive as R, G, B, A and are packed with alpha on top: C0 30 6A FF becomes
    // 0xFFC0306A.
    p.argb.push_back(static_cast<uint32_t>(px[3]) << 24 | static_cast<uint32_t>(px[0]) << 16 |
                     static_cast<uint32_t>(px[1]) << 8 | px[2]);
  }
  stbi_image_free(data);
  return p;
}

// Gives each test an empty folder and deletes it afterwards. The process id in its name keeps test
// processes running at the same time apart; tests within one process reuse the name, so they rely
// on TearDown.
class SetupRender : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qv_setup_render_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(SetupRender, DrawsEachPlayersTownInItsColourAtTheGivenStarts) {
  const auto gen = test::runSim("map generate --flavour pangaea --players 2 --seed 4 --size 128 --out '" +
                                path("p.qrvw") + "'");
  ASSERT_EQ(gen.status, 0);
  // The first line `map generate` prints is passed on unchanged as the `--starts` value, quoted
  // below so that the shell keeps it as one word.
  const std::string starts = gen.out.substr(0, gen.out.find('\n'));
  const auto run = test::runSim("map render '" + path("p.qrvw") + "' --out '" + path("p.png") +
                                "' --setup 2 --starts '" + starts + "'", true);
  ASSERT_EQ(run.status, 0) << run.out;
  const Picture p = readPng(path("p.png"));
  // Without `--scale` a cell is one pixel, so the 128-cell map gives 128 pixels a side and a town
  // centre 16.
  EXPECT_EQ(p.width, 128);
  EXPECT_EQ(p.height, 128);
  // Two 4 x 4 town centres in the colours of Rome and Egypt.
  EXPECT_EQ(p.count(civDefs()[0].color), 16);
  EXPECT_EQ(p.count(civDefs()[1].color), 16);
  EXPECT_TRUE(p.has(0xFFC0306A));  // berries
  EXPECT_TRUE(p.has(0xFFFFD040));  // gold
}

TEST_F(SetupRender, OnTheEarthTheCapitalsAreUsedAndAWindowCanBeEnlarged) {
  const std::string earth = std::string(QV_SOURCE_DIR) + "/assets/maps/earth.qrvw";
  std::ifstream in(earth, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const WorldMap map = WorldMap::decode(bytes);
  // Looked up from the map rather than written as a number, so the window below stays centred on
  // the start cell.
  const int64_t rome = earthStartCell(map, 0);
  const auto run = test::runSim("map render '" + earth + "' --out '" + path("rome.png") + "' --setup 3 --regicide" +
                                " --around " + std::to_string(rome) + " --radius 20 --scale 4", true);
  ASSERT_EQ(run.status, 0) << run.out;
  const Picture p = readPng(path("rome.png"));
  // Radius 20 spans 20 + 1 + 20 = 41 cells, each 4 pixels wide: 164 pixels a side.
  EXPECT_EQ(p.width, 41 * 4);
  EXPECT_EQ(p.height, 41 * 4);
  EXPECT_EQ(p.count(civDefs()[0].color), 16 * 16);  // Rome's town, 4 x 4 cells of 4 x 4 pixels
  EXPECT_FALSE(p.has(civDefs()[1].color));          // Egypt is far outside the window
  EXPECT_TRUE(p.has(0xFFFFE040));                   // the ruler
}

TEST_F(SetupRender, RefusesWhatItCannotDraw) {
  const auto gen = test::runSim("map generate --flavour islands --players 2 --seed 4 --size 96 --out '" +
                                path("i.qrvw") + "'");
  ASSERT_EQ(gen.status, 0);
  struct Case {
    std::string args, message;
  };
  // Each case breaks one rule. The 96 x 96 map has cells 0 to 9215, so 99999 lies outside it, and
  // the `--setup 9` case lists nine starts so that only the player count is at fault.
  const Case cases[] = {
      {"--setup 2", "needs --starts"},
      {"--setup 3 --starts '[100,200]'", "--setup 3 needs that many --starts cells"},
      {"--setup 9 --starts '[1,2,3,4,5,6,7,8,9]'", "--setup: Value 9 not in range 1 to 8"},
      {"--scale 40", "--scale: Value 40 not in range 1 to 16"},
      {"--around 99999", "--around cell 99999 is outside the map"},
  };
  for (const auto& c : cases) {
    const auto run = test::runSim("map render '" + path("i.qrvw") + "' --out '" + path("x.png") + "' " + c.args, true);
    EXPECT_EQ(run.status, 2) << c.args;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << "\n" << run.out;
  }
  // All the cases name the same output file, so one check after the loop covers them all.
  EXPECT_FALSE(fs::exists(path("x.png")));

  // The whole Earth at 8 pixels a cell would take a gigabyte: refused up front.
  const std::string earth = std::string(QV_SOURCE_DIR) + "/assets/maps/earth.qrvw";
  // The map is 2048 cells a side, and 2048 * 8 = 16384.
  const auto huge = test::runSim("map render '" + earth + "' --out '" + path("x.png") + "' --scale 8", true);
  EXPECT_EQ(huge.status, 2);
  EXPECT_NE(huge.out.find("the picture would be 16384 pixels a side; the limit is 8192"), std::string::npos)
      << huge.out;
  // A window is held to the limit as well. The centre cell is on the map, but 8001 cells at 8
  // pixels come to 64008 a side, and even the map's own 2048 cells would exceed 8192.
  const auto window = test::runSim(
      "map render '" + earth + "' --out '" + path("x.png") + "' --around 1735603 --radius 4000 --scale 8", true);
  EXPECT_EQ(window.status, 2) << window.out;
  EXPECT_FALSE(fs::exists(path("x.png")));
}

}  // namespace
}  // namespace qv
