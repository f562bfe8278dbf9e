// The whole program on a virtual display, as a person first sees it: the
// menu inside the civilisation page, then driven with the keyboard and the
// mouse. The pictures must show what a person expects to see. Needs xvfb-run,
// xdotool and ImageMagick's import (scripts/install-deps installs them).

#include "virtual_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace {

using qv::testing::kScreenHeight;
using qv::testing::kScreenWidth;
using qv::testing::loadPicture;
using qv::testing::Picture;
using qv::testing::ProcessResult;
using qv::testing::Rgb;
using qv::testing::runOnVirtualDisplay;
using qv::testing::runScriptOnVirtualDisplay;
using qv::testing::kShoot;
using qv::testing::kLaunch;
using qv::testing::shoot;

// The Start button's face, left of Multiplayer at the foot of the options
// column (1280 x 720: three columns).
constexpr int kStartX = 1010;
constexpr int kStartY = 656;
constexpr unsigned kRomeAccent = 0xE5AD93;
constexpr unsigned kSabaAccent = 0xA8C8E5;

double distance(const Rgb& a, const Rgb& b) { return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b)); }

Rgb rgbOf(unsigned argb) {
  return {static_cast<double>((argb >> 16) & 0xFF), static_cast<double>((argb >> 8) & 0xFF),
          static_cast<double>(argb & 0xFF)};
}

int countIn(const Picture& picture, int x0, int y0, int x1, int y1, double minBrightness) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) n += picture.brightness(x, y) >= minBrightness;
  }
  return n;
}

Picture load(const std::filesystem::path& png) {
  std::string why;
  Picture picture = loadPicture(png, &why);
  EXPECT_TRUE(picture) << "not a readable PNG: " << png << " (" << why << ")";
  if (picture) {
    EXPECT_EQ(picture.width, kScreenWidth);
    EXPECT_EQ(picture.height, kScreenHeight);
  }
  return picture;
}

TEST(MenuOnAVirtualDisplay, OpensOnRomesPageWithTheEarthPreviewAndStartReady) {
  const std::filesystem::path png = std::filesystem::path(QV_TEST_OUTPUT_DIR) / "menu_screenshot.png";
  std::filesystem::remove(png);
  const ProcessResult run = runOnVirtualDisplay({"--frames", "45"}, png);
  ASSERT_TRUE(run.started) << "xvfb-run is missing: run scripts/install-deps";
  ASSERT_FALSE(run.timedOut) << "quorvale did not finish 45 frames";
  ASSERT_EQ(run.exitCode, 0) << "stderr: " << run.err;
  EXPECT_EQ(run.err, "");  // a clean run says nothing
  const Picture picture = load(png);
  ASSERT_TRUE(picture);

  // "QUORVALE" in light capitals in the top-left corner.
  EXPECT_GT(countIn(picture, 28, 28, 270, 62, 170.0), 300);
  // Start is enabled (the preview is there) and wears Rome's accent.
  EXPECT_LT(distance(picture.around(kStartX, kStartY, 3), rgbOf(kRomeAccent)), 20.0);
  // The preview panel shows the map: the Earth is a bright band in the dark panel.
  EXPECT_GT(countIn(picture, 976, 430, 1228, 600, 60.0), 1500);
  // The history is long text: many light pixels in the details column.
  EXPECT_GT(countIn(picture, 268, 190, 920, 330, 170.0), 3000);
}

TEST(MenuOnAVirtualDisplay, ArrowKeysTakeThePageToSabaAndMultiplayerSaysItIsNotReady) {
  const std::filesystem::path dir(QV_TEST_OUTPUT_DIR);
  const std::filesystem::path saba = dir / "menu_saba.png";
  const std::filesystem::path multiplayer = dir / "menu_multiplayer.png";
  std::filesystem::remove(saba);
  std::filesystem::remove(multiplayer);
  const std::string script = kShoot + kLaunch + shoot(saba, kStartX, kStartY, kRomeAccent) +
                             "xdotool key --delay 150 Down Down Down Down\n" +
                             shoot(saba, kStartX, kStartY, kSabaAccent) +
                             "xdotool mousemove 1181 656 click 1\n"
                             // The app's own dark background around the card.
                             + shoot(multiplayer, 640, 100, 0x130E0E) + "sleep 1\n" +
                             "import -window root '" + multiplayer.string() + "'\n" + "kill $app\n";
  const ProcessResult run = runScriptOnVirtualDisplay(script, std::chrono::seconds(170));
  ASSERT_TRUE(run.started) << "xvfb-run is missing: run scripts/install-deps";
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << "stderr: " << run.err;

  const Picture page = load(saba);
  ASSERT_TRUE(page);
  // Four steps down the list from Rome: Saba, whose accent Start now wears.
  EXPECT_LT(distance(page.around(kStartX, kStartY, 3), rgbOf(kSabaAccent)), 20.0);

  const Picture notReady = load(multiplayer);
  ASSERT_TRUE(notReady);
  // The page has given way to a card in the middle with its text.
  EXPECT_EQ(countIn(notReady, 0, 0, 300, 300, 60.0), 0);
  EXPECT_GT(countIn(notReady, 380, 250, 900, 470, 170.0), 800);
}

TEST(LoadingOnAVirtualDisplay, ShowsTheTitleWithAProgressBarBeneath) {
  const std::filesystem::path png = std::filesystem::path(QV_TEST_OUTPUT_DIR) / "loading_screenshot.png";
  std::filesystem::remove(png);
  // Two frames into the quick start, the match is still being prepared.
  const ProcessResult run = runOnVirtualDisplay({"--quick", "--frames", "2"}, png);
  ASSERT_TRUE(run.started) << "xvfb-run is missing: run scripts/install-deps";
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << "stderr: " << run.err;
  const Picture picture = load(png);
  ASSERT_TRUE(picture);

  // The title: bright pixels, all of them in one large block around the centre.
  int left = kScreenWidth, right = -1, top = kScreenHeight, bottom = -1, bright = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (picture.brightness(x, y) < 180.0) continue;
      ++bright;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  ASSERT_GT(bright, 5000) << "no title to be seen";
  EXPECT_NEAR((left + right) / 2.0, kScreenWidth / 2.0, 4.0);
  EXPECT_NEAR((top + bottom) / 2.0, kScreenHeight / 2.0, 4.0);
  EXPECT_GT(right - left, kScreenWidth / 3);
  EXPECT_GT(bottom - top, 80);
  // Heavy letters cover a good share of their box.
  EXPECT_GT(static_cast<double>(bright) / ((right - left + 1) * (bottom - top + 1)), 0.30);
  // Beneath it, a thin bar: a faint track across the middle, darker than the
  // title and lighter than the background.
  int barRows = 0;
  for (int y = bottom + 10; y < bottom + 80; ++y) {
    const double b = picture.brightness(kScreenWidth / 2, y);
    barRows += b > 25.0 && b < 180.0;
  }
  EXPECT_GE(barRows, 2);
  EXPECT_LE(barRows, 8);
}

TEST(MenuOnAVirtualDisplay, StartOpensTheMatch) {
  const std::filesystem::path dir(QV_TEST_OUTPUT_DIR);
  const std::filesystem::path shot = dir / "menu_start.png";
  const std::filesystem::path match = dir / "menu_match.png";
  std::filesystem::remove(match);
  // Rome's town sits in the middle of the first view of the match: lit
  // ground where the loading screen was dark.
  constexpr unsigned kLoadingBackground = 0x130E0E;
  const std::string script = kShoot + kLaunch + shoot(shot, kStartX, kStartY, kRomeAccent) + "xdotool mousemove " +
                             std::to_string(kStartX) + " " + std::to_string(kStartY) + " click 1\n" +
                             shoot(shot, kStartX, kStartY, kRomeAccent, true) +
                             shoot(match, 640, 380, kLoadingBackground, true) + "kill $app\n";
  const ProcessResult run = runScriptOnVirtualDisplay(script, std::chrono::seconds(170));
  ASSERT_TRUE(run.started) << "xvfb-run is missing: run scripts/install-deps";
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << "stderr: " << run.err;
  const Picture world = load(match);
  ASSERT_TRUE(world);
  // The menu has gone (no accent Start button) and the world shows.
  EXPECT_GT(distance(world.around(kStartX, kStartY, 3), rgbOf(kRomeAccent)), 40.0);
  EXPECT_GT(countIn(world, 200, 150, 1080, 600, 80.0), 20000);
}

}  // namespace
