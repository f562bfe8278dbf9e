// The whole program on a virtual display, as a person first sees it: the
// menu inside the civilisation page, then driven with the keyboard and the
// mouse. The pictures must show what a person expects to see. Needs xvfb-run,
// xdotool and ImageMagick's import (scripts/install-deps installs them).

#include "virtual_display.h"

#include <gtest/gtest.h>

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

// The Start button's face, left of Multiplayer at the foot of the options
// column (1280 x 720: three columns).
constexpr int kStartX = 1010;
constexpr int kStartY = 656;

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
  EXPECT_LT(distance(picture.around(kStartX, kStartY, 3), rgbOf(0xE5AD93)), 20.0);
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
  // The display is software-rendered and the machine may be busy, so the
  // script waits for what it expects to see instead of for a fixed time:
  // `shoot FILE X Y R G B` saves the screen until the pixel at (X, Y) is
  // within 20 of (R, G, B) in each channel, for up to a minute.
  const std::string script =
      "shoot() {\n"
      "  for i in $(seq 1 60); do\n"
      "    import -window root \"$1\" || return 1\n"
      "    set -- \"$1\" $2 $3 $4 $5 $6 $(convert \"$1\" -format "
      "\"%[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)]\" info:)\n"
      "    d() { v=$(($1 - $2)); echo ${v#-}; }\n"
      "    [ $(d $4 $7) -le 20 ] && [ $(d $5 $8) -le 20 ] && [ $(d $6 $9) -le 20 ] && return 0\n"
      "    set -- \"$1\" $2 $3 $4 $5 $6\n"
      "    sleep 1\n"
      "  done\n"
      "}\n"
      "\"$1\" >/dev/null 2>&1 & app=$!\n"
      "xdotool search --sync --onlyvisible --name '^Quorvale$' windowfocus --sync || exit 3\n"
      // Rome's page is up (Start in Rome's accent): the list has the keyboard.
      "shoot '" + saba.string() + "' " + std::to_string(kStartX) + " " + std::to_string(kStartY) + " 229 173 147\n"
      "xdotool key --delay 150 Down Down Down Down\n"
      "shoot '" + saba.string() + "' " + std::to_string(kStartX) + " " + std::to_string(kStartY) + " 168 200 229\n"
      "xdotool mousemove 1181 656 click 1\n"
      // The card's face in the app's own dark colours.
      "shoot '" + multiplayer.string() + "' 640 100 19 14 14\n"
      "sleep 1\n"
      "import -window root '" + multiplayer.string() + "'\n"
      "kill $app\n";
  const ProcessResult run = runScriptOnVirtualDisplay(script, std::chrono::seconds(170));
  ASSERT_TRUE(run.started) << "xvfb-run is missing: run scripts/install-deps";
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << "stderr: " << run.err;

  const Picture page = load(saba);
  ASSERT_TRUE(page);
  // Four steps down the list from Rome: Saba, whose accent Start now wears.
  EXPECT_LT(distance(page.around(kStartX, kStartY, 3), rgbOf(0xA8C8E5)), 20.0);

  const Picture notReady = load(multiplayer);
  ASSERT_TRUE(notReady);
  // The page has given way to a card in the middle with its text.
  EXPECT_EQ(countIn(notReady, 0, 0, 300, 300, 60.0), 0);
  EXPECT_GT(countIn(notReady, 380, 250, 900, 470, 170.0), 800);
}

}  // namespace
