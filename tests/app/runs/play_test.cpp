// A match played the way a person plays it, on a virtual display: choose a
// civilisation and a random map on the menu, start, drag a box round the
// villagers, send them to a tree, watch the wood in the top bar change, build
// a house with its key and a click, train a villager at the town centre and
// quit through the confirmation. The test starts the same match in-process to
// know where the town, the villagers and the trees are drawn (the camera
// opens on the town centre at its start zoom), and reads the outcome from
// the screen and from the state the program writes on its way out.

#include "virtual_display.h"

#include "app/game/game_controller.h"
#include "app/game/match_setup.h"
#include "app/render/iso.h"
#include "app/render/iso_camera.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

namespace {

using qv::testing::kScreenHeight;
using qv::testing::kScreenWidth;
using qv::testing::kShoot;
using qv::testing::launch;
using qv::testing::loadPicture;
using qv::testing::Picture;
using qv::testing::ProcessResult;
using qv::testing::runScriptOnVirtualDisplay;
using qv::testing::shoot;

// The menu at 1280 x 720: Egypt in the list, the map kind's "Random" half,
// Start, and the HUD's panel colour in the top bar's first panel.
constexpr int kEgyptX = 70, kEgyptY = 195;
constexpr int kRandomX = 1160, kRandomY = 335;
constexpr int kStartX = 1010, kStartY = 656;
constexpr unsigned kRomeAccent = 0xE5AD93;
constexpr int kPanelX = 16, kPanelY = 40;
constexpr unsigned kPanel = 0x131A25;
// Where the top bar writes the wood stock (the second stock of the first
// panel).
constexpr int kWoodX = 88, kWoodY = 16, kWoodW = 70, kWoodH = 28;
// A software-rendered match of five civilisations runs far slower than the
// clock, so the test plays at "Very fast": the speed buttons sit in a row on
// the top bar's last panel, and the one in use (normal) wears an amber
// border; "Very fast" is two buttons (4 + 36 + 4 pixels) and half its 46
// pixels to the right of that border.
constexpr int kSpeedRowY = 34;
constexpr int kVeryFastFromNormal = 67;
// After "Very fast" come zoom out, zoom in, whole world and the main menu,
// 26 pixels wide with 4 between.
constexpr int kMainMenuFromNormal = 198;
// The confirmation dialog's action button, under its title and text in the
// middle of the screen.
constexpr int kQuitX = 640, kQuitY = 398;

// The match the menu starts: Egypt (the second civilisation) on the default
// random map, computed here as the program computes it.
struct EgyptOnARandomMap {
  EgyptOnARandomMap() {
    const qv::MatchSetup setup = qv::MatchSetup().copyWith({.civ = 1, .mapKind = qv::MapKind::random});
    qv::GeneratedMap generated = setup.generate();
    map = std::make_shared<const qv::WorldMap>(std::move(generated.map));
    controller = qv::GameController::start(map, setup.playerCivs(), setup.seed(), generated.starts, setup.victory());
    const qv::PlayerView& view = controller->view();
    const int64_t town = view.own(qv::kinds::building, qv::buildings::townCenter).at(0);
    centre = qv::Iso::toWorld(view.x(town) / 1024.0, view.y(town) / 1024.0);
    townAt = screenOfCell(view.x(town) / 1024.0, view.y(town) / 1024.0);
    for (const int64_t v : view.own(qv::kinds::unit, qv::units::villager)) {
      villagers.push_back(screenOfCell(view.x(v) / 1024.0, view.y(v) / 1024.0));
    }
    const int64_t n = map->size();
    // The nearest tree in sight, away from the HUD, and a free spot for a
    // house on the other side of the town from it.
    double best = std::numeric_limits<double>::max();
    for (int64_t cell = 0; cell < n * n; ++cell) {
      if (view.feature(cell) != qv::features::tree || !view.visible(cell)) continue;
      const qv::Vec2 at = screenOfCell(cell % n + 0.5, cell / n + 0.5);
      const double d = std::hypot(at.x - townAt.x, at.y - townAt.y);
      if (onOpenScreen(at) && d < best) {
        best = d;
        treeAt = at;
      }
    }
    for (int64_t cell = 0; cell < n * n; ++cell) {
      if (!view.canPlace(qv::buildings::house, cell)) continue;
      // The pointer goes on the middle of the 2 x 2 footprint.
      const qv::Vec2 at = screenOfCell(cell % n + 1.0, cell / n + 1.0);
      const double fromTown = std::hypot(at.x - townAt.x, at.y - townAt.y);
      const double fromTree = std::hypot(at.x - treeAt.x, at.y - treeAt.y);
      if (onOpenScreen(at) && fromTown > 120 && fromTown < 220 && fromTree > 150) {
        houseAt = at;
        break;
      }
    }
  }

  qv::Vec2 screenOfCell(double cx, double cy) const {
    const qv::Vec2 world = qv::Iso::toWorld(cx, cy);
    return (world - centre) * qv::IsoCamera::kStartZoom + qv::Vec2{kScreenWidth / 2.0, kScreenHeight / 2.0};
  }
  static bool onOpenScreen(qv::Vec2 at) { return at.x > 320 && at.x < 960 && at.y > 120 && at.y < 520; }

  std::shared_ptr<const qv::WorldMap> map;
  std::unique_ptr<qv::GameController> controller;
  qv::Vec2 centre;
  qv::Vec2 townAt;
  std::vector<qv::Vec2> villagers;
  qv::Vec2 treeAt{-1, -1};
  qv::Vec2 houseAt{-1, -1};
};

std::string at(qv::Vec2 p) { return std::to_string(std::lround(p.x)) + " " + std::to_string(std::lround(p.y)); }

// Moves the pointer, lets the program draw a frame or two with it there, then
// clicks the button. Dear ImGui decides whether a press is its own from the
// last frame it drew, and a busy software-rendered match draws only a few
// frames a second: a press right after a move away from a panel would still
// be the panel's.
const std::string kSettle = "sleep 1.5\n";
std::string clickAt(const std::string& where, int button = 1) {
  return "xdotool mousemove " + where + "\n" + kSettle + "xdotool click " + std::to_string(button) + "\n" + kSettle;
}
std::string clickAt(qv::Vec2 p, int button = 1) { return clickAt(at(p), button); }

TEST(PlayOnAVirtualDisplay, AMatchFromTheMenuGathersBuildsTrainsAndQuits) {
  const EgyptOnARandomMap match;
  ASSERT_GE(match.villagers.size(), 3u);
  ASSERT_GE(match.treeAt.x, 0) << "a tree in sight near the town";
  ASSERT_GE(match.houseAt.x, 0) << "room for a house near the town";

  // A box round the villagers (they stand by the town centre), a little wider.
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  for (const qv::Vec2 v : match.villagers) {
    left = std::min(left, v.x), right = std::max(right, v.x), top = std::min(top, v.y), bottom = std::max(bottom, v.y);
  }
  const qv::Vec2 boxFrom{left - 25, top - 25}, boxTo{right + 25, bottom + 25};

  const std::filesystem::path dir = std::filesystem::path(QV_TEST_OUTPUT_DIR) / "play";
  std::filesystem::create_directories(dir);
  const std::filesystem::path dump = dir / "state.json";
  std::filesystem::remove(dump);
  const auto png = [&](const char* name) { return (dir / name).string(); };
  const std::string woodCrop = std::to_string(kWoodW) + "x" + std::to_string(kWoodH) + "+" + std::to_string(kWoodX) +
                               "+" + std::to_string(kWoodY);

  const std::string script =
      kShoot + "woodsig() { convert \"$1\" -crop " + woodCrop + " +repage -format '%#' info:; }\n" +
      launch("--dump-state '" + dump.string() + "'") + shoot(png("menu.png"), kStartX, kStartY, kRomeAccent) +
      clickAt(std::to_string(kEgyptX) + " " + std::to_string(kEgyptY)) + "sleep 1\n" +
      clickAt(std::to_string(kRandomX) + " " + std::to_string(kRandomY)) + "sleep 3\n"
      "import -window root '" + png("menu_random.png") + "'\n" +
      clickAt(std::to_string(kStartX) + " " + std::to_string(kStartY)) +
      // The game screen: the HUD's dark panel in the top-left corner.
      shoot(png("game.png"), kPanelX, kPanelY, kPanel) +
      "sleep 2\n"
      "normal=$(convert '" + png("game.png") + "' -crop 1280x1+0+" + std::to_string(kSpeedRowY) +
      " txt:- | awk -F'[ ,:()]+' 'NR > 1 && $3 > 230 && $4 > 150 && $4 < 220 && $5 < 60 { x = $1 } END { print x }')\n"
      "[ -n \"$normal\" ] || exit 6\n" +
      clickAt("$((normal + " + std::to_string(kVeryFastFromNormal) + ")) " + std::to_string(kSpeedRowY)) +
      // Drag a box round the villagers.
      "xdotool mousemove " + at(boxFrom) + "\n" + kSettle +
      "xdotool mousedown 1\n"
      "sleep 0.3\n"
      "xdotool mousemove " + at((boxFrom + boxTo) * 0.5) + "\n"
      "sleep 0.3\n"
      "xdotool mousemove " + at(boxTo) + "\n"
      "sleep 0.3\n"
      "xdotool mouseup 1\n"
      "sleep 1.5\n"
      "import -window root '" + png("selected.png") + "'\n"
      // Right-click the tree, then wait for the wood in the top bar to change.
      "before=$(woodsig '" + png("selected.png") + "')\n" +
      clickAt(match.treeAt, 3) +
      "for i in $(seq 1 240); do\n"
      "  import -window root '" + png("wood.png") + "'\n"
      "  [ \"$(woodsig '" + png("wood.png") + "')\" != \"$before\" ] && break\n"
      "  sleep 1\n"
      "done\n"
      "[ \"$(woodsig '" + png("wood.png") + "')\" != \"$before\" ] || exit 5\n"
      // Q: the first build button (House), then a click on free ground.
      "xdotool key q\n" + kSettle +
      clickAt(match.houseAt) + "sleep 1\n" +
      // The town centre, and Q: train a villager.
      clickAt(match.townAt) + "sleep 1\n"
      "xdotool key q\n"
      "sleep 1.5\n"
      "import -window root '" + png("trained.png") + "'\n" +
      // The top bar's last button asks "Quit to the menu?"; Quit leaves.
      clickAt("$((normal + " + std::to_string(kMainMenuFromNormal) + ")) " + std::to_string(kSpeedRowY)) +
      "sleep 1\n"
      "import -window root '" + png("quit.png") + "'\n" +
      clickAt(std::to_string(kQuitX) + " " + std::to_string(kQuitY)) +
      "for i in $(seq 1 60); do [ -s '" + dump.string() + "' ] && break; sleep 0.5; done\n"
      "sleep 1\n"
      "import -window root '" + png("after.png") + "'\n"
      "kill $app\n";
  const ProcessResult run = runScriptOnVirtualDisplay(script, std::chrono::seconds(460));
  ASSERT_TRUE(run.started) << "xvfb-run is missing: run scripts/install-deps";
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << "stderr: " << run.err;

  // On screen: with the villagers chosen the command card stands in the
  // lower right corner (it is empty with nothing chosen), and quitting asked
  // first, its action button red in the middle of the screen.
  const Picture selected = loadPicture(png("selected.png"));
  ASSERT_TRUE(selected);
  const qv::testing::Rgb card = selected.around(kScreenWidth - 17, kScreenHeight - 80, 1);
  EXPECT_LT(std::abs(card.r - 0x13) + std::abs(card.g - 0x1A) + std::abs(card.b - 0x25), 24)
      << card.r << "," << card.g << "," << card.b;
  const Picture quit = loadPicture(png("quit.png"));
  ASSERT_TRUE(quit);
  const qv::testing::Rgb button = quit.around(kQuitX - 120, kQuitY + 12, 2);
  EXPECT_GT(button.r, 150);
  EXPECT_LT(button.g, 80);

  std::ifstream file(dump);
  ASSERT_TRUE(file) << "no state written on leaving the match";
  const nlohmann::json state = nlohmann::json::parse(file);
  EXPECT_EQ(state["civ"], "egypt");
  const auto& resources = state["resources"];
  // 200 wood at the start, 25 paid for the house: more than 175 means the
  // villagers brought wood home.
  EXPECT_GT(resources["wood"].get<int64_t>(), 175) << state.dump();
  int houses = 0, queued = 0;
  for (const auto& b : state["buildings"]) {
    houses += b["type"] == "house";
    if (b["type"] == "town_center") queued += b["queue"].get<int>();
  }
  EXPECT_EQ(houses, 1) << state.dump();
  int villagers = 0;
  for (const auto& u : state["units"]) villagers += u["type"] == "villager";
  EXPECT_TRUE(queued == 1 || villagers == static_cast<int>(match.villagers.size()) + 1) << state.dump();
}

}  // namespace
