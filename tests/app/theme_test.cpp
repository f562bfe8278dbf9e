/*
 * Checks the colour theme from seed to screen. derivePalette turns one seed colour into a whole
 * palette, and the parameterised tests hold every seed in kSeeds to the same rules of contrast,
 * lightness order and hue. The later tests pin exact values for the game's own seed, follow a
 * palette through applyTheme into ImGui's style slots, and check how ARGB colours are converted.
 * The last group covers the civilisations' table, the palettes built from it and the blending
 * between two of them. The tests share no state, so they can run in any order.
 */
#include "app/ui/theme.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>

namespace qv {
namespace {

// The game's seed and seeds that stress the derivation: other hues, a light
// accent that needs dark text on it, greys, the extremes and a transparent seed.
const Argb kSeeds[] = {
    kThemeSeed,  0xFF1565C0u, 0xFF2E7D32u, 0xFFFDD835u, 0xFFFF9800u, 0xFF6A1B9Au, 0xFF00BCD4u,
    0xFF808080u, 0xFFFFFFFFu, 0xFF000000u, 0x00C62828u, 0xFFFF00FFu,
};

// Hues are degrees on a circle, so the shorter way round counts: 350 and 10 differ by 340 one way
// and 20 the other, and 20 is returned.
double hueDistance(double a, double b) {
  const double d = std::fabs(a - b);
  return std::min(d, 360.0 - d);
}

// Each TEST_P below runs once per seed and derives its palette afresh from the parameter. A new
// seed in kSeeds is therefore held to all of these rules at once.
class PaletteFromSeed : public ::testing::TestWithParam<Argb> {
 protected:
  Argb seed() const { return GetParam(); }
  Palette palette() const { return derivePalette(GetParam()); }
};

TEST_P(PaletteFromSeed, TextIsEasyToReadOnEverySurface) {
  const Palette p = palette();
  for (const Argb surface : {p.background, p.surface, p.surfaceHigh}) {
    EXPECT_GE(contrastRatio(p.text, surface), 7.0) << std::hex << surface;
    EXPECT_GE(contrastRatio(p.textMuted, surface), 4.5) << std::hex << surface;
  }
}

TEST_P(PaletteFromSeed, SurfacesAreDarkAndStepUpInLightness) {
  const Palette p = palette();
  EXPECT_LT(relativeLuminance(p.background), relativeLuminance(p.surface));
  EXPECT_LT(relativeLuminance(p.surface), relativeLuminance(p.surfaceHigh));
  EXPECT_LT(relativeLuminance(p.surfaceHigh), relativeLuminance(p.outline));
  // The order alone would also hold for a light theme; these two limits are what keep the surfaces
  // and the outline dark.
  EXPECT_LT(relativeLuminance(p.surfaceHigh), 0.03);
  EXPECT_LT(relativeLuminance(p.outline), 0.1);
  for (const Argb c : {p.background, p.surface, p.surfaceHigh, p.outline, p.text, p.textMuted}) {
    EXPECT_EQ(alphaOf(c), 0xFF);
  }
}

TEST_P(PaletteFromSeed, PrimaryIsTheSeedMadeOpaque) {
  // For the seed 0x00C62828 this expects 0xFFC62828: only the alpha changes, never the red, green
  // or blue.
  EXPECT_EQ(palette().primary, withAlpha(seed(), 0xFF));
}

TEST_P(PaletteFromSeed, TextOnThePrimaryIsReadable) {
  const Palette p = palette();
  // White text would vanish on the white seed and black text on the black one, so onPrimary has to
  // follow the seed.
  EXPECT_GE(contrastRatio(p.onPrimary, p.primary), 4.5);
}

TEST_P(PaletteFromSeed, HoveredAndPressedButtonsLookDifferent) {
  const Palette p = palette();
  EXPECT_NE(p.primaryHovered, p.primary);
  EXPECT_NE(p.primaryActive, p.primary);
  EXPECT_NE(p.primaryHovered, p.primaryActive);
  // They are the seed's colour in another lightness, not another hue.
  const Hsl seedHsl = toHsl(seed());
  // A grey has no meaningful hue and a dull colour's hue shifts with rounding, so hue is compared
  // for clearly saturated seeds only.
  if (seedHsl.s > 0.3) {
    EXPECT_LT(hueDistance(toHsl(p.primaryHovered).h, seedHsl.h), 3.0);
    EXPECT_LT(hueDistance(toHsl(p.primaryActive).h, seedHsl.h), 3.0);
  }
  // With room on both sides, hovering lightens and pressing darkens.
  if (seedHsl.l > 0.15 && seedHsl.l < 0.85) {
    // Black and white seeds do not get here: they have no room to darken or to lighten, so for
    // them the three colours need only differ.
    EXPECT_GT(relativeLuminance(p.primaryHovered), relativeLuminance(p.primary));
    EXPECT_LT(relativeLuminance(p.primaryActive), relativeLuminance(p.primary));
  }
}

TEST_P(PaletteFromSeed, SurfacesCarryAFaintTintOfTheSeedsHue) {
  const Palette p = palette();
  const Hsl seedHsl = toHsl(seed());
  const Hsl surface = toHsl(p.surfaceHigh);
  // Seeds with a saturation above 0 and up to 0.3 match neither branch and are not checked here.
  if (seedHsl.s > 0.3) {
    EXPECT_LT(hueDistance(surface.h, seedHsl.h), 20.0);
    EXPECT_GT(surface.s, 0.0);
    EXPECT_LT(surface.s, 0.3);
  } else if (seedHsl.s == 0.0) {
    // A grey seed gives neutral greys.
    EXPECT_EQ(redOf(p.surfaceHigh), greenOf(p.surfaceHigh));
    EXPECT_EQ(greenOf(p.surfaceHigh), blueOf(p.surfaceHigh));
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, PaletteFromSeed, ::testing::ValuesIn(kSeeds),
                         [](const ::testing::TestParamInfo<Argb>& info) {
                           // "Seed" and eight hex digits take 12 characters and the terminator one
                           // more, so 16 is enough. GoogleTest needs unique names of letters,
                           // digits and underscores; printing the alpha too keeps apart seeds that
                           // differ in nothing else.
                           char name[16];
                           std::snprintf(name, sizeof name, "Seed%08X", info.param);
                           return std::string(name);
                         });

TEST(GameTheme, IsAWarmNearBlackWithTheRedAccentAndWhiteButtonText) {
  const Palette p = derivePalette(kThemeSeed);
  EXPECT_EQ(p.primary, 0xFFC62828u);
  EXPECT_EQ(p.onPrimary, 0xFFFFFFFFu);
  // Warm: a touch more red than green and blue, and still nearly black.
  EXPECT_GT(redOf(p.background), greenOf(p.background));
  // Equal green and blue under a larger red mean a hue of 0, the same as the accent C62828 has.
  EXPECT_EQ(greenOf(p.background), blueOf(p.background));
  EXPECT_LT(redOf(p.background), 0x20);
}

// Comparing packed 8-bit channels keeps tiny float differences from failing a test.
ImU32 packed(const ImVec4& v) { return ImGui::ColorConvertFloat4ToU32(v); }
ImU32 packed(Argb c) { return packed(toImVec4(c)); }

TEST(ApplyTheme, SetsEveryColourSlotFromThePalette) {
  // A new ImGuiStyle already holds ImGui's default colours, so a forgotten slot would look themed
  // if the loop below did not overwrite them all first.
  ImGuiStyle style;
  // A value no colour can have, to find slots the theme forgot.
  for (ImVec4& c : style.Colors) c = ImVec4(-1.0f, -1.0f, -1.0f, -1.0f);
  const Palette p = derivePalette(kThemeSeed);
  applyTheme(p, style);
  for (int slot = 0; slot < ImGuiCol_COUNT; ++slot) {
    EXPECT_GE(style.Colors[slot].w, 0.0f) << "colour slot not themed: " << ImGui::GetStyleColorName(slot);
  }
  EXPECT_EQ(packed(style.Colors[ImGuiCol_Text]), packed(p.text));
  EXPECT_EQ(packed(style.Colors[ImGuiCol_WindowBg]), packed(p.background));
  EXPECT_EQ(packed(style.Colors[ImGuiCol_Button]), packed(p.primary));
  EXPECT_EQ(packed(style.Colors[ImGuiCol_ButtonHovered]), packed(p.primaryHovered));
  EXPECT_EQ(packed(style.Colors[ImGuiCol_ButtonActive]), packed(p.primaryActive));
}

TEST(ApplyTheme, ConvertsArgbChannelsInTheRightOrder) {
  // Four different channel values, so any swap shows: alpha 0x80 must land in w, red 0xFF in x,
  // green 0x40 (64) in y and blue 0 in z.
  const ImVec4 v = toImVec4(0x80FF4000u);
  EXPECT_FLOAT_EQ(v.x, 1.0f);
  EXPECT_FLOAT_EQ(v.y, 64.0f / 255.0f);
  EXPECT_FLOAT_EQ(v.z, 0.0f);
  EXPECT_FLOAT_EQ(v.w, 128.0f / 255.0f);
}

TEST(ImColour, PacksArgbForImGuiWithTheOpacityApplied) {
  EXPECT_EQ(toImColour(0xFF102030u), IM_COL32(0x10, 0x20, 0x30, 0xFF));
  EXPECT_EQ(toImColour(0xFF102030u, 0.5f), IM_COL32(0x10, 0x20, 0x30, 0x80));
  EXPECT_EQ(toImColour(0x80102030u, 2.0f), IM_COL32(0x10, 0x20, 0x30, 0xFF));
}

TEST(CivilisationThemes, EachCivilisationHasItsSurfaceAndAccent) {
  struct Case {
    std::int64_t civ;
    Argb surface;
    Argb accent;
  };
  const Case cases[] = {{0, 0xFF301C20u, 0xFFE5AD93u}, {1, 0xFF102E2Fu, 0xFF91CEC6u}, {2, 0xFF291D38u, 0xFFC5ADDFu},
                        {3, 0xFF302615u, 0xFFE3C57Au}, {4, 0xFF1B2937u, 0xFFA8C8E5u}, {5, 0xFF25301Du, 0xFFC0CD95u},
                        {6, 0xFF142F32u, 0xFFA3CBC7u}, {7, 0xFF38251Du, 0xFFE8B28Au}, {8, 0xFF1C2D26u, 0xFFB5D3B6u}};
  for (const Case& c : cases) {
    EXPECT_EQ(civTheme(c.civ).surface, c.surface) << c.civ;
    EXPECT_EQ(civTheme(c.civ).accent, c.accent) << c.civ;
  }
  // Rows outside the table never read past it.
  EXPECT_EQ(civTheme(-1).accent, civTheme(0).accent);
  // The table above ends at 8, so 9 is the first row past it; like -1 it falls back to row 0.
  EXPECT_EQ(civTheme(9).surface, civTheme(0).surface);
}

TEST(CivilisationThemes, ThePageIsSeededFromTheAccentOnTheSurfaceColour) {
  for (std::int64_t civ = 0; civ < 9; ++civ) {
    const CivTheme theme = civTheme(civ);
    const Palette p = civPalette(theme);
    EXPECT_EQ(p.primary, theme.accent);
    EXPECT_EQ(p.onPrimary, 0xFF17201Cu);
    EXPECT_EQ(p.surface, theme.surface);
    // Page and surface share one colour here, unlike in derivePalette, where the surface must be
    // lighter than the background.
    EXPECT_EQ(p.background, theme.surface);
    // The dark text on the light accent, and the light text on the dark
    // surface, stay readable.
    EXPECT_GE(contrastRatio(p.onPrimary, p.primary), 4.5) << civ;
    EXPECT_GE(contrastRatio(p.text, p.surface), 7.0) << civ;
  }
}

TEST(CivilisationThemes, PalettesMixColourByColour) {
  const Palette from = civPalette(civTheme(0));
  const Palette to = civPalette(civTheme(4));
  const Palette start = mixPalettes(from, to, 0.0);
  const Palette end = mixPalettes(from, to, 1.0);
  EXPECT_EQ(start.primary, from.primary);
  EXPECT_EQ(start.textMuted, from.textMuted);
  EXPECT_EQ(end.primary, to.primary);
  EXPECT_EQ(end.surface, to.surface);
  // Half way: each channel half way (rome's accent E5AD93 to saba's A8C8E5).
  EXPECT_EQ(mixPalettes(from, to, 0.5).primary, 0xFFC7BBBCu);
  // Beyond the ends it stays at them.
  EXPECT_EQ(mixPalettes(from, to, 1.5).background, to.background);
}

}  // namespace
}  // namespace qv
