// The whole program on a virtual display: it opens its window, draws the
// title screen and saves it; the picture must show what a person expects to
// see. Needs xvfb-run (scripts/install-deps installs it).

#include "run_process.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using qv::testing::ProcessResult;
using qv::testing::ProcessRequest;
using qv::testing::runProcess;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Picture {
  int width = 0;
  int height = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> rgb{nullptr, stbi_image_free};

  // Perceived brightness in [0, 255] (Rec. 709 weights on the stored values).
  double brightness(int x, int y) const {
    const unsigned char* p = rgb.get() + (static_cast<std::size_t>(y) * width + x) * 3;
    return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
  }
};

Picture load(const std::filesystem::path& path) {
  Picture picture;
  int channels = 0;
  picture.rgb.reset(stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3));
  return picture;
}

// xvfb-run -a picks the first display number without a lock file; two runs
// starting at the same instant can both pick it, and one X server then fails
// to start. That is the test machine's problem, not the game's: try again.
ProcessResult runOnVirtualDisplay(const std::filesystem::path& png) {
  const ProcessRequest request{{"xvfb-run", "-a", "-s", "-screen 0 1280x720x24 -nolisten tcp", QV_QUORVALE_PATH,
                          "--screenshot", png.string(), "--frames", "5"},
                         {"SDL_VIDEODRIVER"},
                         std::chrono::seconds(40)};
  ProcessResult run;
  for (int attempt = 0; attempt < 3; ++attempt) {
    run = runProcess(request);
    if (run.err.find("Xvfb failed to start") == std::string::npos) break;
  }
  return run;
}

TEST(TitleScreenOnAVirtualDisplay, ShowsALargeLightTitleCentredOnADarkBackground) {
  const std::filesystem::path png = std::filesystem::path(QV_TEST_OUTPUT_DIR) / "title_screenshot.png";
  std::filesystem::remove(png);

  const ProcessResult run = runOnVirtualDisplay(png);
  ASSERT_TRUE(run.started) << "xvfb-run is missing: run scripts/install-deps";
  ASSERT_FALSE(run.timedOut) << "quorvale did not finish 5 frames";
  ASSERT_EQ(run.exitCode, 0) << "stderr: " << run.err;
  // A clean run says nothing.
  EXPECT_EQ(run.err, "");

  const Picture picture = load(png);
  ASSERT_TRUE(picture.rgb) << "not a readable PNG: " << png << " (" << stbi_failure_reason() << ")";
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
