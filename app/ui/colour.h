#pragma once
// Colour arithmetic for the theme: HSL conversions and the WCAG contrast
// measure, on the project's 0xAARRGGBB colours. Pure functions, no GL.

#include <cstdint>

namespace qv {

using Argb = std::uint32_t;

// Hue in degrees [0, 360), saturation and lightness in [0, 1].
struct Hsl {
  double h = 0.0;
  double s = 0.0;
  double l = 0.0;
};

constexpr std::uint8_t alphaOf(Argb c) { return static_cast<std::uint8_t>(c >> 24); }
constexpr std::uint8_t redOf(Argb c) { return static_cast<std::uint8_t>(c >> 16); }
constexpr std::uint8_t greenOf(Argb c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t blueOf(Argb c) { return static_cast<std::uint8_t>(c); }
constexpr Argb withAlpha(Argb c, std::uint8_t alpha) {
  return (c & 0x00FFFFFFu) | (static_cast<Argb>(alpha) << 24);
}

Hsl toHsl(Argb colour);
// Out-of-range inputs are clamped (lightness, saturation) or wrapped (hue).
Argb fromHsl(const Hsl& hsl, std::uint8_t alpha = 0xFF);

// Relative luminance of the sRGB colour (alpha ignored), 0 for black, 1 for white.
double relativeLuminance(Argb colour);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
// 4.5 is the usual floor for body text, 7 for comfortable reading.
double contrastRatio(Argb a, Argb b);

}  // namespace qv
