// The whole program on a virtual display: it opens its window, draws the
// title screen and saves it; the picture must show what a person expects to
// see. Needs xvfb-run (scripts/install-deps installs it).

#include "virtual_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using qv::testing::kScreenHeight;
using qv::testing::kScreenWidth;
using qv::testing::loadPicture;
using qv::testing::Picture;
using qv::testing::ProcessResult;
using qv::testing::runOnVirtualDisplay;

constexpr int kWidth = kScreenWidth;
constexpr int kHeight = kScreenHeight;

TEST(TitleScreenOnAVirtualDisplay, ShowsALargeLightTitleCentredOnADarkBackground) {
  const std::filesystem::path png = std::filesystem::path(QV_TEST_OUTPUT_DIR) / "title_screenshot.png";
  std::filesystem::remove(png);

  const ProcessResult run = runOnVirtualDisplay({"--frames", "5"}, png);
  ASSERT_TRUE(run.started) << "xvfb-run is missing: run scripts/install-deps";
  ASSERT_FALSE(run.timedOut) << "quorvale did not finish 5 frames";
  ASSERT_EQ(run.exitCode, 0) << "stderr: " << run.err;
  // A clean run says nothing.
  EXPECT_EQ(run.err, "");

  std::string why;
  const Picture picture = loadPicture(png, &why);
  ASSERT_TRUE(picture) << "not a readable PNG: " << png << " (" << why << ")";
  ASSERT_EQ(picture.width, kWidth);
  ASSERT_EQ(picture.height, kHeight);

  // The background: every pixel of a 16x16 patch in each corner is dark.
  const std::pair<int, int> corners[] = {{0, 0}, {kWidth - 16, 0}, {0, kHeight - 16}, {kWidth - 16, kHeight - 16}};
  for (const auto& [cx, cy] : corners) {
    double brightest = 0.0;
    for (int y = cy; y < cy + 16; ++y) {
      for (int x = cx; x < cx + 16; ++x) brightest = std::max(brightest, picture.brightness(x, y));
    }
    EXPECT_LT(brightest, 40.0) << "corner at " << cx << "," << cy << " is not dark";
  }

  // The title: bright pixels, and all of them in one block around the centre.
  int bright = 0;
  int left = kWidth, right = -1, top = kHeight, bottom = -1;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (picture.brightness(x, y) < 180.0) continue;
      ++bright;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  ASSERT_GT(bright, 5000) << "no title to be seen";
  const double midX = (left + right) / 2.0;
  const double midY = (top + bottom) / 2.0;
  EXPECT_NEAR(midX, kWidth / 2.0, 4.0) << "title spans x " << left << ".." << right;
  EXPECT_NEAR(midY, kHeight / 2.0, 4.0) << "title spans y " << top << ".." << bottom;
  // Large: a third of the width or more, letters taller than 80 pixels; and a
  // single line, not text scattered over the screen.
  EXPECT_GT(right - left, kWidth / 3);
  EXPECT_GT(bottom - top, 80);
  EXPECT_LT(bottom - top, kHeight / 3);
  // Heavy letters: strokes this size cover a good share of their box (a
  // regular weight covers clearly less).
  const double coverage = static_cast<double>(bright) / ((right - left + 1) * (bottom - top + 1));
  EXPECT_GT(coverage, 0.30) << "strokes look thin";
}

}  // namespace
