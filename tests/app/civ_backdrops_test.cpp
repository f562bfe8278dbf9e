/*
 * Checks the picture blur on small made-up images, and the spaced-out making of the backdrops by
 * running a headless app's loop for set times. prepare() only plans the work: the pictures are
 * handled one by one while the loop runs, and prepared() counts them.
 */
#include "app/ui/civ_backdrops.h"

#include "headless_ui.h"

#include <gtest/gtest.h>

#include <chrono>

namespace qv {
namespace {

RgbaImage filled(int w, int h, std::uint32_t argb) {
  RgbaImage image(w, h);
  // The width is widened before multiplying, so the product is not computed in int.
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) image.setArgb(i, argb);
  return image;
}

TEST(PictureBlur, AnEvenPictureStaysTheSameUpToItsEdges) {
  RgbaImage image = filled(40, 30, 0xFF6080A0u);
  blurPicture(image, kBackdropBlurSigma);
  // The four corners would darken if the blur counted pixels outside the picture as black.
  for (const auto& [x, y] : {std::pair{0, 0}, {39, 0}, {0, 29}, {39, 29}, {20, 15}}) {
    EXPECT_EQ(image.argb(x, y), 0xFF6080A0u) << x << "," << y;
  }
}

TEST(PictureBlur, ALonePointSpreadsEvenlyAndKeepsItsLight) {
  RgbaImage image = filled(21, 21, 0xFF000000u);
  // Row 10, column 10 of a 21 by 21 image, its exact middle, which makes the symmetry checks below
  // valid.
  image.setArgb(10 * 21 + 10, 0xFFFFFFFFu);
  blurPicture(image, kBackdropBlurSigma);
  const auto red = [&](int x, int y) { return (image.argb(x, y) >> 16) & 0xFF; };
  EXPECT_LT(red(10, 10), 255u);
  EXPECT_GT(red(10, 10), red(11, 10));
  EXPECT_GT(red(11, 10), red(12, 10));
  EXPECT_EQ(red(9, 10), red(11, 10));
  EXPECT_EQ(red(10, 9), red(10, 11));
  EXPECT_EQ(red(0, 0), 0u);
  unsigned total = 0;
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) total += red(x, y);
  // Each pixel is rounded to a whole number, so the sum may stray a little from 255.
  EXPECT_NEAR(total, 255u, 12u);
  // Alpha is left alone.
  EXPECT_EQ(image.argb(0, 0) >> 24, 0xFFu);
}

TEST(CivBackdrops, MakesTheFirstPictureAtOnceAndTheOthersWellApart) {
  using namespace std::chrono_literals;
  testing::TestApp app;
  CivBackdrops backdrops;
  backdrops.prepare(app.loop(), app.assets(), 4);
  EXPECT_EQ(backdrops.prepared(), 0);
  app.run(20ms);
  EXPECT_EQ(backdrops.prepared(), 1);
  // This ends 20 ms short of one spacing since the start; the next run ends 40 ms past it.
  app.run(CivBackdrops::kSpacing - 40ms);
  EXPECT_EQ(backdrops.prepared(), 1);
  app.run(60ms);
  EXPECT_EQ(backdrops.prepared(), 2);
  // Ten spacings are more than the seven remaining pictures need, so this also shows that the
  // count stops at nine.
  app.run(10 * CivBackdrops::kSpacing);
  EXPECT_EQ(backdrops.prepared(), 9);
}

TEST(CivBackdrops, MissingPicturesAreLeftOutQuietly) {
  using namespace std::chrono_literals;
  testing::TestApp app({std::filesystem::path(QV_SOURCE_DIR) / "no-such-assets"});
  CivBackdrops backdrops;
  backdrops.prepare(app.loop(), app.assets(), 0);
  app.run(10 * CivBackdrops::kSpacing + 100ms);
  // The count covers pictures that were tried, not only those loaded; a missing one shows as a
  // null texture.
  EXPECT_EQ(backdrops.prepared(), 9);
  EXPECT_EQ(backdrops.texture(0), nullptr);
}

}  // namespace
}  // namespace qv
