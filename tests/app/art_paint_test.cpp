/*
 * Checks the pixel arithmetic and the cairo drawing behind painted art. The kernel, blur, shade
 * and light tests compare plain numbers, while the painter tests draw on a small in-memory surface
 * and read pixels back. A shape's path is laid on the cairo context first, then the painter call
 * that follows colours it. The painter's second argument selects the player-colour mask instead of
 * the picture, and the two modes treat the same calls differently.
 */
#include "app/render/art_paint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace qv::art {
namespace {

TEST(GaussianKernel, IsSymmetricSumsToOneAndSpansThreeSigma) {
  for (double sigma : {0.6, 2.2, 4.4, 6.0}) {
    const std::vector<std::uint32_t> k = gaussianKernel(sigma);
    // The reach is rounded up to whole pixels: sigma 2.2 gives 6.6, so radius 7 and 15 weights.
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    ASSERT_EQ(k.size(), static_cast<std::size_t>(2 * radius + 1)) << sigma;
    // Weights are integers with 65536 standing for 1. Rounding each one separately could leave the
    // sum a few units off, so the total is compared exactly.
    EXPECT_EQ(std::accumulate(k.begin(), k.end(), 0u), 65536u) << sigma;
    for (int i = 0; i < radius; ++i) {
      EXPECT_EQ(k[i], k[k.size() - 1 - i]) << sigma;
      EXPECT_LE(k[i], k[i + 1]) << sigma;
    }
    // The ratio of neighbours follows exp(-(2i+1) / (2 sigma^2)).
    const double ratio = static_cast<double>(k[radius + 1]) / k[radius];
    EXPECT_NEAR(ratio, std::exp(-1.0 / (2 * sigma * sigma)), 0.01) << sigma;
  }
  // Sigma 0 would divide by zero in the formula, so it has to yield a single full weight, which
  // leaves a plane unchanged.
  EXPECT_EQ(gaussianKernel(0), std::vector<std::uint32_t>{65536u});
}

TEST(GaussianBlur, SpreadsAnImpulseAsTheKernelInBothDirections) {
  // Sigma 1.5 reaches 5 pixels, so an impulse at 10 spreads over 5 to 15 and never meets the
  // border of the 21-pixel plane.
  const int n = 21, c = 10;
  std::vector<std::uint8_t> plane(n * n, 0);
  plane[c * n + c] = 255;
  gaussianBlur(plane.data(), n, n, n, 1.5);
  const std::vector<std::uint32_t> k = gaussianKernel(1.5);
  const int r = static_cast<int>(k.size() / 2);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const int dx = x - c, dy = y - c;
      double expected = 0;
      // The blur is separable: a pixel's share is its column weight times its row weight, each
      // scaled down by 65536.
      if (std::abs(dx) <= r && std::abs(dy) <= r) expected = 255.0 * k[dx + r] / 65536.0 * k[dy + r] / 65536.0;
      // Each pass rounds once.
      EXPECT_NEAR(plane[y * n + x], expected, 1.01) << x << "," << y;
      EXPECT_EQ(plane[y * n + x], plane[x * n + y]);
      EXPECT_EQ(plane[y * n + x], plane[y * n + (n - 1 - x)]);
    }
  }
}

TEST(GaussianBlur, KeepsAFlatAreaFlatAndFadesAtTheBorder) {
  const int w = 40, h = 30, stride = 48;
  std::vector<std::uint8_t> plane(stride * h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) plane[y * stride + x] = 200;
  }
  plane[5 * stride + 45] = 77;  // beyond the width: padding, left alone
  gaussianBlur(plane.data(), w, h, stride, 2.0);
  // Radius is 6 here and this pixel is at least 14 from every border, so its whole window holds
  // 200.
  EXPECT_EQ(plane[15 * stride + 20], 200);
  // At the left edge only the centre weight and one side count, about 0.6 of the total, hence
  // roughly 120.
  EXPECT_LT(plane[15 * stride + 0], 130);  // pixels outside count as 0
  EXPECT_GT(plane[15 * stride + 0], 80);
  // The corner loses weight in both directions, about 0.6 times 0.6, so it ends darker than the
  // edge.
  EXPECT_LT(plane[0], plane[15 * stride + 0]);
  EXPECT_EQ(plane[5 * stride + 45], 77);
}

TEST(ShadeOf, MultipliesRoundsAndClampsKeepingAlpha) {
  struct Case {
    Argb colour;
    double f;
    Argb expected;
  } cases[] = {
      {0xFF808080u, 0.5, 0xFF404040u},
      {0x80B65A3Cu, 1.0, 0x80B65A3Cu},
      {0xFFC8A458u, 1.18, 0xFFECC268u},
      {0xFFF0F0F0u, 2.0, 0xFFFFFFFFu},
      {0xFF0A0B0Cu, 0.74, 0xFF070809u},
      {0x12345678u, 0.0, 0x12000000u},
  };
  // Channels round to nearest: 0xA4 is 164, times 1.18 is 193.52, giving 194 or 0xC2. 0xF0 doubled
  // would be 480 and stops at 255.
  for (const Case& c : cases) EXPECT_EQ(shadeOf(c.colour, c.f), c.expected) << std::hex << c.colour;
}

TEST(LightOf, LitWallShadedWallAndRoofTop) {
  // The wall facing the lower left on screen, the one facing the lower right,
  // and a flat top.
  EXPECT_NEAR(lightOf({0, 1, 0}, {1, 1, 0}, {1, 1, 10}), 1.0, 1e-9);
  EXPECT_NEAR(lightOf({1, 1, 0}, {1, 0, 0}, {1, 0, 10}), 0.74, 1e-9);
  EXPECT_NEAR(lightOf({0, 0, 5}, {1, 0, 5}, {1, 1, 5}), 1.12, 1e-9);
  // The winding of the corners does not matter.
  EXPECT_NEAR(lightOf({1, 1, 10}, {1, 1, 0}, {0, 1, 0}), 1.0, 1e-9);
}

// Owns a 20 by 20 surface that cairo creates fully transparent, so a pixel reading 0 was never
// painted or has been erased.
struct Canvas {
  Canvas() {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
    cr = cairo_create(surface);
  }
  ~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  std::uint32_t at(int x, int y) {
    // Cairo may hold back drawing, so it must be flushed before the memory is read directly.
    cairo_surface_flush(surface);
    // The stride is in bytes, so the row offset is added before the cast to 32-bit pixels.
    const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
  }
  cairo_surface_t* surface;
  cairo_t* cr;
};

TEST(PainterMask, SolidPartsEraseTheMaskAndGlazesLeaveItAlone) {
  Canvas c;
  Painter p(c.cr, true);
  cairo_rectangle(c.cr, 0, 0, 10, 20);
  p.fill(0xFF336699u);  // before any player colour: nothing to erase
  EXPECT_EQ(c.at(5, 5), 0u);
  cairo_rectangle(c.cr, 0, 0, 20, 20);
  p.team(0, 0, 20, 20);
  EXPECT_GE(c.at(0, 0), 0xFFF8F8F8u);  // the mask paint starts white
  cairo_rectangle(c.cr, 0, 0, 10, 10);
  p.fill(0xFF336699u);  // an arm in front of the tunic
  cairo_rectangle(c.cr, 10, 10, 10, 10);
  p.glaze(0x80000000u);  // a shadow over the tunic
  // Alpha 0 means the solid part in front cut a hole in the mask, so no player colour would show
  // there.
  EXPECT_EQ(c.at(5, 5) >> 24, 0u);
  const std::uint32_t shaded = c.at(15, 15);
  EXPECT_EQ(shaded >> 24, 0xFFu);
  EXPECT_EQ((shaded >> 16) & 0xFF, shaded & 0xFF);  // still grey
}

TEST(PainterPicture, PlayerColourPartsAreNeutralGrey) {
  Canvas c;
  Painter p(c.cr, false);
  cairo_rectangle(c.cr, 0, 0, 20, 20);
  p.team(0, 0, 20, 20);
  // Samples down the diagonal catch a tint anywhere along the shading, not just at one spot.
  for (int i = 0; i < 20; i += 4) {
    const std::uint32_t px = c.at(i, i);
    EXPECT_EQ((px >> 16) & 0xFF, (px >> 8) & 0xFF);
    EXPECT_EQ((px >> 8) & 0xFF, px & 0xFF);
    EXPECT_LE(px & 0xFF, 0xEAu);
  }
}

TEST(PainterShadow, IsBlurredAndTranslucent) {
  Canvas c;
  ShadowCache cache;
  Painter p(c.cr, false, &cache);
  p.shadow({10, 10}, 4, 2, 0.38, 1.0);
  const std::uint32_t centre = c.at(10, 10);
  // 38% of 255 (97), a little less once the blur spreads it.
  EXPECT_LE(centre >> 24, 97u);
  EXPECT_GE(centre >> 24, 75u);
  // The ellipse is 2 high from its centre, ending at row 12, so paint on row 13 can only come from
  // the blur.
  EXPECT_GT(c.at(10, 13) >> 24, 0u);                   // spread beyond the ellipse's edge
  EXPECT_LT(c.at(10, 13) >> 24, centre >> 24);
  EXPECT_EQ(c.at(0, 0), 0u);
  cairo_surface_t* other = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
  cairo_t* cr = cairo_create(other);
  Painter inMask(cr, true, &cache);
  inMask.shadow({10, 10}, 4, 2);
  cairo_surface_flush(other);
  // The mask stays empty even though the cache already holds shadows from the picture. Indexing by
  // 20 works because a row of 20 four-byte pixels needs no padding.
  EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(other))[10 * 20 + 10], 0u);
  cairo_destroy(cr);
  cairo_surface_destroy(other);
}

}  // namespace
}  // namespace qv::art
