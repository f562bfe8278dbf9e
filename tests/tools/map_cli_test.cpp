// quorvale-sim map generate | info | render, run as a person would.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "map/map_generator.h"
#include "map/world_map.h"
#include "tests/tools/run_program.h"
#include "tools/quorvale_sim/map_render.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::runSim;

class MapCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folders.
    // Tests within one process reuse the name, which works because TearDown empties it between
    // them.
    dir_ = fs::temp_directory_path() / ("qv_map_cli_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Reads in binary so that no byte is translated. A file that cannot be opened gives an empty
  // vector rather than an error, so a missing output shows up as a failed comparison.
  static std::vector<uint8_t> read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
};

TEST_F(MapCommands, GenerateWritesTheMapAndPrintsItsStarts) {
  const auto run = runSim("map generate --flavour islands --players 3 --seed 777 --size 96 --out '" +
                          path("islands.qrvw") + "'");
  ASSERT_EQ(run.status, 0) << run.out;
  // The same arguments go to the generator in this process, so the command must pass on flavour,
  // players, seed and size unchanged to give identical bytes.
  const GeneratedMap expected = generateMap(MapFlavour::islands, 3, 777, 96);
  EXPECT_EQ(read(path("islands.qrvw")), expected.map.encode());
  // The whole output is parsed, so any extra text printed beside the list of starts would make
  // this throw.
  EXPECT_EQ(nlohmann::json::parse(run.out), nlohmann::json(expected.starts));
}

TEST_F(MapCommands, GenerateTakesTheMenuLabelInAnyCase) {
  // The inner quotes belong to the command line and keep the space inside one argument. The seed
  // of -4 also checks that a negative number is read as a value and not as an option.
  for (const char* name : {"goldRush", "\"gold rush\"", "\"Gold Rush\"", "GOLDRUSH"}) {
    const auto run = runSim(std::string("map generate --flavour ") + name +
                            " --players 2 --seed -4 --size 64 --out '" + path("g.qrvw") + "'");
    ASSERT_EQ(run.status, 0) << name;
    EXPECT_EQ(read(path("g.qrvw")), generateMap(MapFlavour::goldRush, 2, -4, 64).map.encode()) << name;
  }
}

TEST_F(MapCommands, GenerateNamesBadValuesAndExitsWith2) {
  struct Case {
    std::string args, message;
  };
  const std::string out = " --out '" + path("x.qrvw") + "'";
  // Each row breaks one thing and leaves the rest valid, so the message can only come from that
  // value. Size 15 is one below the smallest allowed. The last row leaves out the shared --out
  // text on purpose.
  const Case cases[] = {
      {"--flavour desert --players 2 --seed 1 --size 96" + out, "--flavour 'desert' is not a map flavour"},
      {"--players 2 --seed 1 --size 96" + out, "--flavour is required"},
      {"--flavour pangaea --players 0 --seed 1 --size 96" + out, "--players must be a whole number from 1"},
      {"--flavour pangaea --players two --seed 1 --size 96" + out, "--players must be a whole number"},
      {"--flavour pangaea --players 2 --seed 1x --size 96" + out, "--seed must be a whole number, got '1x'"},
      {"--flavour pangaea --players 2 --seed 1 --size 15" + out,
       "--size must be a whole number from 16 to 4096"},
      {"--flavour pangaea --players 2 --seed 1 --size 96", "--out is required"},
  };
  for (const Case& c : cases) {
    const auto run = runSim("map generate " + c.args, true);
    EXPECT_EQ(run.status, 2) << c.args;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << "\n" << run.out;
  }
  // The rows that give --out all name this file, so one check at the end shows that no refused run
  // created it.
  EXPECT_FALSE(fs::exists(path("x.qrvw")));
}

TEST_F(MapCommands, InfoDescribesSizeProjectionAndHistograms) {
  const std::vector<uint8_t> bytes = generateMap(MapFlavour::pangaea, 2, 5, 64).map.encode();
  // The stream is a temporary, closed at the end of this statement. That flushes the bytes to disk
  // before the program opens the file; a named stream would still be open at that point.
  std::ofstream(path("p.qrvw"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const WorldMap map = WorldMap::decode(bytes);

  const auto text = runSim("map info '" + path("p.qrvw") + "'");
  ASSERT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("size: 64 x 64 (4096 cells)"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("projection: none"), std::string::npos) << text.out;
  // The edge is the outer ring of cells: 4 * 64 - 4 = 252, and 252 / 4096 is 6.15%, shown as 6.2%.
  // The newlines in the pattern make it match a whole line.
  EXPECT_TRUE(std::regex_search(text.out, std::regex(R"(\n +0 map edge +252 +6\.2%\n)"))) << text.out;

  const auto json = runSim("map info --json '" + path("p.qrvw") + "'");
  ASSERT_EQ(json.status, 0);
  const auto info = nlohmann::json::parse(json.out);
  EXPECT_EQ(info["size"], 64);
  EXPECT_TRUE(info["projection"].is_null());
  // Each cell has one terrain, so the counts must add up to 64 * 64 = 4096. A terrain left out of
  // the histogram would make the sum fall short.
  int64_t total = 0;
  for (const auto& [name, count] : info["terrain"].items()) total += count.get<int64_t>();
  EXPECT_EQ(total, 4096);
  EXPECT_EQ(info["terrain"]["map edge"], 252);
  // Feature value 1 is listed as tree; the expected count is taken straight from the decoded map.
  EXPECT_EQ(info["features"]["tree"], std::count(map.features().begin(), map.features().end(), 1));
}

TEST_F(MapCommands, InfoShowsTheProjection) {
  const EarthProjection earth{2, 3.5, 1.75, 80.0, -60.0};
  // Built by hand because the generated map in the test above reports no projection. Four cells
  // are enough, as only the projection is checked.
  const WorldMap map(2, {4, 4, 4, 4}, {0, 0, 0, 0}, {1, 1, 1, 1}, earth);
  const std::vector<uint8_t> bytes = map.encode();
  std::ofstream(path("e.qrvw"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const auto json = runSim("map info --json '" + path("e.qrvw") + "'");
  ASSERT_EQ(json.status, 0);
  const auto info = nlohmann::json::parse(json.out);
  // 3.5 has an exact binary form, so it can be compared for equality after the trip through the
  // file and the JSON text.
  EXPECT_EQ(info["projection"]["spanX"], 3.5);
  EXPECT_EQ(info["projection"]["south"], -60.0);
  const auto text = runSim("map info '" + path("e.qrvw") + "'");
  EXPECT_NE(text.out.find("projection: spanX 3.5, spanY 1.75, north 80, south -60"), std::string::npos)
      << text.out;
}

TEST_F(MapCommands, RenderDrawsOnePixelPerCellWithStartMarkers) {
  const auto gen = runSim("map generate --flavour continents --players 2 --seed 9 --size 80 --out '" +
                          path("c.qrvw") + "'");
  ASSERT_EQ(gen.status, 0);
  const auto starts = nlohmann::json::parse(gen.out).get<std::vector<int64_t>>();
  // The list printed by generate is handed to render as it stands, which checks that the two
  // commands agree on its format. It is cut at the first newline so that no line break ends up
  // inside the quotes.
  const auto run = runSim("map render '" + path("c.qrvw") + "' --out '" + path("c.png") + "' --starts '" +
                          gen.out.substr(0, gen.out.find('\n')) + "'");
  ASSERT_EQ(run.status, 0) << run.out;

  int w = 0, h = 0, channels = 0;
  // The last argument asks for four channels whatever the file holds, so the stride of 4 below is
  // right even for an image without alpha.
  unsigned char* data = stbi_load(path("c.png").c_str(), &w, &h, &channels, 4);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(w, 80);
  EXPECT_EQ(h, 80);
  // With one pixel per cell, the cell index is also the pixel index. The decoder gives bytes in
  // the order R, G, B, A; they are packed as 0xAARRGGBB to compare with the colour constants.
  auto pixel = [&](int64_t cell) {
    const unsigned char* p = data + cell * 4;
    return uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  };
  EXPECT_EQ(pixel(0) >> 24, 0u);  // map edge: transparent
  // Each start is marked in its own colour; far from the marker the map shows.
  EXPECT_EQ(pixel(starts[0]), 0xFFFF2A2Au);
  EXPECT_EQ(pixel(starts[1]), 0xFF2AE8FFu);
  const WorldMap map = WorldMap::decode(read(path("c.qrvw")));
  // Written as row * 80 + column: the left side, the top and the bottom right corner, each one
  // cell inside the transparent edge. The check relies on this seed placing no start marker there.
  for (int64_t cell : {40 * 80 + 1, 1 * 80 + 40, 78 * 80 + 78}) {
    EXPECT_EQ(pixel(cell), cli::previewColour(map.terrain()[cell], map.features()[cell])) << cell;
  }
  stbi_image_free(data);
}

TEST_F(MapCommands, RenderRejectsBadStartsAndBrokenFiles) {
  const std::vector<uint8_t> bytes = generateMap(MapFlavour::pangaea, 2, 5, 32).map.encode();
  std::ofstream(path("p.qrvw"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Only the first 20 bytes are written, far too few for the 32 x 32 cells.
  std::ofstream(path("cut.qrvw"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 20);
  struct Case {
    std::string args;
    int status;
    std::string message;
  };
  const std::string png = " --out '" + path("r.png") + "'";
  // Status 2 is for wrong arguments and status 1 for a map file that cannot be used. The map has
  // 32 * 32 = 1024 cells numbered from 0, so 1024 is the first index outside it.
  const Case cases[] = {
      {"'" + path("p.qrvw") + "'" + png + " --starts '[1,x]'", 2, "--starts must be a JSON list"},
      {"'" + path("p.qrvw") + "'" + png + " --starts '[1024]'", 2, "--starts cell 1024 is outside the map"},
      {"'" + path("p.qrvw") + "'" + png + " --starts '[1.5]'", 2, "is not a whole number"},
      {"'" + path("p.qrvw") + "'", 2, "--out is required"},
      {"'" + path("cut.qrvw") + "'" + png, 1, "truncated map"},
      {"'" + path("missing.qrvw") + "'" + png, 1, "missing.qrvw: no such file"},
      {"'" + testing::TempDir() + "'" + png, 1, "is a folder, not a file"},
  };
  for (const Case& c : cases) {
    const auto run = runSim("map render " + c.args, true);
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << "\n" << run.out;
  }
  // Neither kind of failure may leave a picture behind.
  EXPECT_FALSE(fs::exists(path("r.png")));
  const auto info = runSim("map info '" + path("cut.qrvw") + "'", true);
  EXPECT_EQ(info.status, 1);
  // The full output is compared, so the message must stand alone with no prefix or usage text.
  EXPECT_EQ(info.out, "truncated map\n");
}

}  // namespace
}  // namespace qv
