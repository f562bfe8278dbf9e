// `quorvale --quick` on a virtual display: the Earth match of the quick start
// drawn in the game view. The test starts the same match in-process to know
// where Rome's town centre and villagers stand (the local player has no
// computer player moving them), then checks the picture's pixels there.

#include "virtual_display.h"

#include "app/game/game_controller.h"
#include "app/game/match_setup.h"
#include "app/render/game_assets.h"
#include "app/render/iso.h"
#include "app/render/terrain_data.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using qv::testing::kScreenHeight;
using qv::testing::kScreenWidth;
using qv::testing::loadPicture;
using qv::testing::Picture;
using qv::testing::ProcessResult;
using qv::testing::Rgb;
using qv::testing::runOnVirtualDisplay;

struct RomeStart {
  RomeStart() {
    map = qv::readMapFile(std::filesystem::path(QV_SOURCE_DIR) / "assets/maps/earth.qrvw");
    const std::vector<int64_t> civs = qv::MatchSetup().playerCivs();
    controller = qv::GameController::start(map, civs, 7, qv::earthStarts(*map, civs), qv::VictoryCondition::conquest);
    const qv::PlayerView& view = controller->view();
    town = worldOf(view.own(qv::kinds::building, qv::buildings::townCenter).at(0));
    for (const int64_t v : view.own(qv::kinds::unit, qv::units::villager)) villagers.push_back(worldOf(v));
  }
  qv::Vec2 worldOf(int64_t id) const {
    const qv::PlayerView& view = controller->view();
    return qv::Iso::toWorld(view.x(id) / 1024.0, view.y(id) / 1024.0);
  }
  // Where a world point is drawn with the camera on the town centre.
  qv::Vec2 screenOf(qv::Vec2 world, double zoom) const {
    return (world - town) * zoom + qv::Vec2{kScreenWidth / 2.0, kScreenHeight / 2.0};
  }

  std::shared_ptr<const qv::WorldMap> map;
  std::unique_ptr<qv::GameController> controller;
  qv::Vec2 town;
  std::vector<qv::Vec2> villagers;
};

const RomeStart& rome() {
  static const RomeStart start;
  return start;
}

Picture quickStart(const std::string& zoom, const std::string& name, std::vector<std::string> more = {}) {
  const std::filesystem::path png = std::filesystem::path(QV_TEST_OUTPUT_DIR) / name;
  std::filesystem::remove(png);
  std::vector<std::string> args = {"--quick", "--zoom", zoom, "--frames", "30"};
  args.insert(args.end(), more.begin(), more.end());
  const ProcessResult run = runOnVirtualDisplay(args, png);
  EXPECT_TRUE(run.started) << "xvfb-run is missing: run scripts/install-deps";
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << "stderr: " << run.err;
  EXPECT_EQ(run.err, "");
  std::string why;
  Picture picture = loadPicture(png, &why);
  EXPECT_TRUE(picture) << png << ": " << why;
  return picture;
}

double distance(const Rgb& a, std::uint32_t argb) {
  return std::hypot(a.r - ((argb >> 16) & 0xFF), a.g - ((argb >> 8) & 0xFF), a.b - (argb & 0xFF));
}

TEST(GameViewOnAVirtualDisplay, CloseUpRomesTownCentreStandsAtItsCellAndItsVillagersWearRed) {
  constexpr double kZoom = 2.0;
  const Picture picture = quickStart("2", "game_close.png");
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture.width, kScreenWidth);
  // The camera starts on the town centre: its red tiled roof rises above the
  // middle of the screen, its white walls below the roof.
  const Rgb roof = picture.around(kScreenWidth / 2 - 40, kScreenHeight / 2 - 80, 4);
  EXPECT_GT(roof.r, 170) << roof.r << "," << roof.g << "," << roof.b;
  EXPECT_GT(roof.r, roof.g + 60);
  EXPECT_GT(roof.r, roof.b + 60);
  const Rgb wall = picture.around(kScreenWidth / 2 + 175, kScreenHeight / 2 - 5, 2);
  EXPECT_GT(wall.r, 150) << "light walls " << wall.r << "," << wall.g << "," << wall.b;
  EXPECT_LT(std::abs(wall.r - wall.b), 40);

  // Each villager's clothes carry Rome's colour: pixels close to it in the
  // figure above its feet, and none on bare ground nearby.
  const std::uint32_t red = qv::civDefs()[0].color;
  const auto teamPixels = [&](qv::Vec2 feet) {
    int n = 0;
    for (int y = static_cast<int>(feet.y) - 45; y <= static_cast<int>(feet.y); ++y) {
      for (int x = static_cast<int>(feet.x) - 12; x <= static_cast<int>(feet.x) + 12; ++x) {
        if (x >= 0 && y >= 0 && x < picture.width && y < picture.height && distance(picture.at(x, y), red) < 60) ++n;
      }
    }
    return n;
  };
  ASSERT_FALSE(rome().villagers.empty());
  int dressed = 0;
  for (const qv::Vec2 v : rome().villagers) {
    const qv::Vec2 feet = rome().screenOf(v, kZoom);
    if (feet.x < 20 || feet.y < 50 || feet.x > kScreenWidth - 20 || feet.y > kScreenHeight) continue;
    dressed += teamPixels(feet) >= 15;
  }
  EXPECT_GE(dressed, 2);
}

TEST(GameViewOnAVirtualDisplay, WithTheMapRevealedTheGroundHasTheMapsColoursWhereTheMapHasThem) {
  // Far out the ground is the overview picture: each cell's shaded colour.
  // Points on a grid over the screen are taken back to their cells through
  // the camera (on Rome's town centre); where the colour is the same for
  // two cells around, the picture must show it there. Territory borders and
  // the minimap cover a few points, so most, not all, must match.
  constexpr double kZoom = 0.05;
  const Picture picture = quickStart("0.05", "game_revealed.png", {"--reveal"});
  ASSERT_TRUE(picture);
  const qv::WorldMap& map = *rome().map;
  const int64_t n = map.size();
  int checked = 0, matched = 0;
  for (int sy = 20; sy < kScreenHeight; sy += 40) {
    for (int sx = 20; sx < kScreenWidth; sx += 40) {
      if (sx < 280 && sy > kScreenHeight - 180) continue;  // the minimap
      const qv::Vec2 world =
          rome().town + (qv::Vec2{sx + 0.5, sy + 0.5} - qv::Vec2{kScreenWidth / 2.0, kScreenHeight / 2.0}) / kZoom;
      const qv::Vec2 cell = qv::Iso::toCell(world);
      const int64_t cx = static_cast<int64_t>(std::floor(cell.x)), cy = static_cast<int64_t>(std::floor(cell.y));
      if (cx < 2 || cy < 2 || cx >= n - 2 || cy >= n - 2) continue;
      const std::uint32_t colour = qv::shadedColor(map, cy * n + cx);
      bool even = colour != 0;
      for (int64_t dy = -2; dy <= 2 && even; ++dy) {
        for (int64_t dx = -2; dx <= 2 && even; ++dx) even = qv::shadedColor(map, (cy + dy) * n + cx + dx) == colour;
      }
      if (!even) continue;
      ++checked;
      matched += distance(picture.around(sx, sy, 1), colour) < 30;
    }
  }
  ASSERT_GE(checked, 100) << "enough of the screen is even ground";
  EXPECT_GE(matched, checked * 9 / 10) << matched << " of " << checked;
}

TEST(GameViewOnAVirtualDisplay, FarOutTheUnexploredWorldIsDarkAndTheMinimapFramesTheView) {
  constexpr double kZoom = 0.08;
  const Picture picture = quickStart("0.08", "game_far.png");
  ASSERT_TRUE(picture);
  // Around the town the land is explored and lit; a few hundred cells away
  // it is dark fog (the fog's colour 05080C, or the background beyond).
  EXPECT_GT(picture.around(kScreenWidth / 2, kScreenHeight / 2, 2).g, 40);
  for (const auto& [x, y] : {std::pair{1100, 100}, std::pair{900, 600}, std::pair{300, 120}}) {
    const Rgb c = picture.around(x, y, 2);
    EXPECT_LT(c.r + c.g + c.b, 3 * 18) << x << "," << y << ": " << c.r << "," << c.g << "," << c.b;
  }

  // The minimap: 250 wide in the lower left corner, 12 from the edges, as high
  // as the Earth's play area asks; the view is a white rectangle on it.
  const qv::RectD area = qv::terrainPlayArea(*rome().map);
  const double width = 250, height = width * 2 * area.height() / area.width();
  const qv::Vec2 origin{12, kScreenHeight - 12 - height};
  const auto onMinimap = [&](qv::Vec2 world) {
    return origin + qv::Vec2{(world.x - area.left) / area.width() * width, (world.y - area.top) / area.height() * height};
  };
  const qv::Vec2 half{kScreenWidth / 2.0 / kZoom, kScreenHeight / 2.0 / kZoom};
  const qv::Vec2 topLeft = onMinimap(rome().town - half), bottomRight = onMinimap(rome().town + half);
  ASSERT_GT(bottomRight.x - topLeft.x, 20) << "the rectangle is large enough to look at";
  const int midX = static_cast<int>((topLeft.x + bottomRight.x) / 2);
  const int midY = static_cast<int>((topLeft.y + bottomRight.y) / 2);
  const auto whiteNear = [&](int x, int y, bool vertical) {
    for (int d = -2; d <= 2; ++d) {
      const Rgb c = vertical ? picture.at(x + d, y) : picture.at(x, y + d);
      if (c.r > 200 && c.g > 200 && c.b > 200) return true;
    }
    return false;
  };
  EXPECT_TRUE(whiteNear(midX, static_cast<int>(std::lround(topLeft.y)), false)) << "top edge";
  EXPECT_TRUE(whiteNear(midX, static_cast<int>(std::lround(bottomRight.y)), false)) << "bottom edge";
  EXPECT_TRUE(whiteNear(static_cast<int>(std::lround(topLeft.x)), midY, true)) << "left edge";
  EXPECT_TRUE(whiteNear(static_cast<int>(std::lround(bottomRight.x)), midY, true)) << "right edge";
  const Rgb inside = picture.at(static_cast<int>(topLeft.x) + 6, static_cast<int>(topLeft.y) + 6);
  EXPECT_FALSE(inside.r > 200 && inside.g > 200 && inside.b > 200) << "only its edges are white";
}

TEST(GameViewOnAVirtualDisplay, DumpStateWritesTheLocalPlayersMatchWhenTheProgramEnds) {
  const std::filesystem::path out = std::filesystem::path(QV_TEST_OUTPUT_DIR);
  const std::filesystem::path json = out / "game_state.json";
  std::filesystem::remove(json);
  const ProcessResult run = runOnVirtualDisplay(
      {"--quick", "--ticks", "40", "--frames", "40", "--dump-state", json.string()}, out / "game_state.png");
  ASSERT_EQ(run.exitCode, 0) << "stderr: " << run.err;
  std::ifstream in(json);
  ASSERT_TRUE(in) << json << " was not written";
  const nlohmann::json state = nlohmann::json::parse(in);
  EXPECT_GE(state["tick"].get<int64_t>(), 42);  // the two start ticks and the 40 asked for
  EXPECT_EQ(state["player"], "rome");
  EXPECT_EQ(state["resources"]["wood"], 200);
  int villagers = 0;
  for (const nlohmann::json& unit : state["units"]) villagers += unit["type"] == "villager";
  EXPECT_EQ(villagers, 3);
  ASSERT_EQ(state["buildings"].size(), 1u);
  EXPECT_EQ(state["buildings"][0]["type"], "town_center");
}

// A whole match played out before the picture: Rome, left to itself, against
// one computer player on a small random map. Egypt's soldiers take Rome's town
// well before tick 20,000, the match ends and the view says so.
TEST(GameViewOnAVirtualDisplay, AMatchLostToTheComputerEndsInTheDefeatView) {
  const std::filesystem::path out = std::filesystem::path(QV_TEST_OUTPUT_DIR);
  const std::filesystem::path json = out / "defeat_state.json";
  const std::filesystem::path png = out / "defeat.png";
  std::filesystem::remove(json);
  std::filesystem::remove(png);
  const ProcessResult run = runOnVirtualDisplay({"--random", "pangaea", "--size", "128", "--seed", "1", "--opponents", "1",
                                                 "--ticks", "20000", "--focus", "egypt", "--frames", "30",
                                                 "--dump-state", json.string()},
                                                png);
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << "stderr: " << run.err;
  std::ifstream in(json);
  ASSERT_TRUE(in) << json << " was not written";
  const nlohmann::json state = nlohmann::json::parse(in);
  EXPECT_FALSE(state["alive"].get<bool>());
  EXPECT_TRUE(state["over"].get<bool>());
  EXPECT_EQ(state["winner"], "egypt");
  EXPECT_LT(state["tick"].get<int64_t>(), 20002) << "the world stops at the end of the match";
  EXPECT_TRUE(state["units"].empty());
  EXPECT_TRUE(state["buildings"].empty());

  std::string why;
  const Picture picture = loadPicture(png, &why);
  ASSERT_TRUE(picture) << png << ": " << why;
  // The "Main menu" button under the title, in Rome's red.
  const Rgb button = picture.around(kScreenWidth / 2 - 70, kScreenHeight / 2 + 46, 3);
  EXPECT_GT(button.r, 150);
  EXPECT_LT(button.g, 90);
  EXPECT_LT(button.b, 90);
  // The title's white letters above it.
  int white = 0;
  for (int y = kScreenHeight / 2 - 90; y < kScreenHeight / 2 - 45; ++y)
    for (int x = kScreenWidth / 2 - 90; x < kScreenWidth / 2 + 90; ++x) white += picture.brightness(x, y) > 200;
  EXPECT_GT(white, 300);
  // The world behind is dimmed: nothing on the screen's left half is bright.
  double brightest = 0;
  for (int y = 40; y < kScreenHeight - 300; y += 7)
    for (int x = 300; x < kScreenWidth / 2 - 120; x += 7) brightest = std::max(brightest, picture.brightness(x, y));
  EXPECT_LT(brightest, 120);
}

}  // namespace
