/*
 * Checks the conversions between packed ARGB colours and HSL, and the contrast ratio built for
 * judging readability. Known colours test one direction, a grid of colours tests that going there
 * and back loses nothing, and out-of-range HSL values test the wrapping and clamping.
 */
#include "app/ui/colour.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

struct HslCase {
  Argb colour;
  // Hue is in degrees; saturation and lightness run from 0 to 1.
  double h, s, l;
};

TEST(Colour, ConvertsKnownColoursToHsl) {
  const HslCase cases[] = {
      {0xFFFF0000u, 0.0, 1.0, 0.5},     {0xFF00FF00u, 120.0, 1.0, 0.5},   {0xFF0000FFu, 240.0, 1.0, 0.5},
      {0xFFFF00FFu, 300.0, 1.0, 0.5},   {0xFFC62828u, 0.0, 0.664, 0.467}, {0xFF808080u, 0.0, 0.0, 0.502},
      {0xFF000000u, 0.0, 0.0, 0.0},     {0xFFFFFFFFu, 0.0, 0.0, 1.0},     {0xFF1565C0u, 211.9, 0.803, 0.418},
  };
  // For C62828 the largest channel is 198 and the smallest 40: lightness is 238 / 510 = 0.467 and
  // saturation 158 / 238 = 0.664. Greys have no hue and report 0.
  for (const HslCase& c : cases) {
    const Hsl hsl = toHsl(c.colour);
    EXPECT_NEAR(hsl.h, c.h, 0.1) << std::hex << c.colour;
    EXPECT_NEAR(hsl.s, c.s, 0.001) << std::hex << c.colour;
    EXPECT_NEAR(hsl.l, c.l, 0.001) << std::hex << c.colour;
  }
}

TEST(Colour, HslRoundTripReturnsEveryColourUnchanged) {
  // Steps of 15 reach both 0 and 255, giving 18 values a channel.
  for (Argb r = 0; r < 256; r += 15) {
    for (Argb g = 0; g < 256; g += 15) {
      for (Argb b = 0; b < 256; b += 15) {
        const Argb colour = 0xFF000000u | (r << 16) | (g << 8) | b;
        ASSERT_EQ(fromHsl(toHsl(colour)), colour) << std::hex << colour;
      }
    }
  }
}

TEST(Colour, FromHslWrapsHueClampsTheRestAndKeepsAlpha) {
  // 480 - 360 = 120 is green, and -120 + 360 = 240 is blue.
  EXPECT_EQ(fromHsl(Hsl{480.0, 1.0, 0.5}), 0xFF00FF00u);
  EXPECT_EQ(fromHsl(Hsl{-120.0, 1.0, 0.5}), 0xFF0000FFu);
  EXPECT_EQ(fromHsl(Hsl{0.0, 2.0, 1.5}), 0xFFFFFFFFu);
  EXPECT_EQ(fromHsl(Hsl{0.0, -1.0, -0.5}), 0xFF000000u);
  EXPECT_EQ(fromHsl(Hsl{0.0, 1.0, 0.5}, 0x40), 0x40FF0000u);
}

TEST(Colour, ContrastRatioFollowsTheWcagScale) {
  // (1 + 0.05) / (0 + 0.05) = 21, the top of the scale, whichever colour comes first.
  EXPECT_NEAR(contrastRatio(0xFF000000u, 0xFFFFFFFFu), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(0xFFFFFFFFu, 0xFF000000u), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(0xFF336699u, 0xFF336699u), 1.0, 1e-9);
  // Published reference pairs: #767676 on white is the lightest grey that
  // passes 4.5, #777777 just fails.
  EXPECT_NEAR(contrastRatio(0xFF767676u, 0xFFFFFFFFu), 4.54, 0.01);
  EXPECT_LT(contrastRatio(0xFF777777u, 0xFFFFFFFFu), 4.5);
  // Alpha plays no part.
  EXPECT_NEAR(contrastRatio(0x00000000u, 0xFFFFFFFFu), 21.0, 1e-9);
}

}  // namespace
}  // namespace qv
