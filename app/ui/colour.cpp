/*
 * Converts packed colours to hue, saturation and lightness and back, and measures how strongly two
 * colours contrast. All the arithmetic is done on doubles scaled to 0..1, and rounding to bytes
 * happens only at the last step of the way back. Contrast first undoes the sRGB curve of each
 * channel, then weighs the three into one luminance.
 */
#include "app/ui/colour.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

double channel(std::uint8_t v) { return v / 255.0; }

std::uint8_t toByte(double v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

double linearised(std::uint8_t v) {
  const double c = channel(v);
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// One channel of an HSL colour, p being its lowest value and q its highest. t is the hue in turns,
// shifted by at most a third, so a single wrap suffices. Pure red has p = 0 and q = 1: t = 1/3
// gives 1 for red, t = 0 gives 0 for green.
double hueToChannel(double p, double q, double t) {
  if (t < 0.0) t += 1.0;
  if (t > 1.0) t -= 1.0;
  if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
  return p;
}

}  // namespace

Hsl toHsl(Argb colour) {
  const double r = channel(redOf(colour));
  const double g = channel(greenOf(colour));
  const double b = channel(blueOf(colour));
  const double hi = std::max({r, g, b});
  const double lo = std::min({r, g, b});
  Hsl out;
  out.l = (hi + lo) / 2.0;
  const double span = hi - lo;
  if (span <= 0.0) return out;  // a grey: no hue, no saturation
  out.s = out.l > 0.5 ? span / (2.0 - hi - lo) : span / (hi + lo);
  double h;
  if (hi == r) {
    // The extra 6 keeps the hue from going negative: (255, 0, 128) gives -0.502 + 6 = 5.498, about
    // 330 degrees.
    h = (g - b) / span + (g < b ? 6.0 : 0.0);
  } else if (hi == g) {
    h = (b - r) / span + 2.0;
  } else {
    h = (r - g) / span + 4.0;
  }
  out.h = std::fmod(h * 60.0, 360.0);
  return out;
}

Argb fromHsl(const Hsl& hsl, std::uint8_t alpha) {
  const double s = std::clamp(hsl.s, 0.0, 1.0);
  const double l = std::clamp(hsl.l, 0.0, 1.0);
  double h = std::fmod(hsl.h, 360.0);
  if (h < 0.0) h += 360.0;
  double r = l, g = l, b = l;
  if (s > 0.0) {
    const double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double p = 2.0 * l - q;
    const double t = h / 360.0;
    r = hueToChannel(p, q, t + 1.0 / 3.0);
    g = hueToChannel(p, q, t);
    b = hueToChannel(p, q, t - 1.0 / 3.0);
  }
  return (static_cast<Argb>(alpha) << 24) | (static_cast<Argb>(toByte(r)) << 16) |
         (static_cast<Argb>(toByte(g)) << 8) | static_cast<Argb>(toByte(b));
}

double relativeLuminance(Argb colour) {
  return 0.2126 * linearised(redOf(colour)) + 0.7152 * linearised(greenOf(colour)) +
         0.0722 * linearised(blueOf(colour));
}

double contrastRatio(Argb a, Argb b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace qv
