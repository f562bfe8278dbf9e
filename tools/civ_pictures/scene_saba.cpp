// Saba in the morning: the reservoir and the Great Dam of Marib with its
// stone sluice, tower houses on the spur, the square pillars of the Moon
// temple, and an incense caravan crossing the plain.
#include <cmath>
#include <numbers>

#include "tools/civ_pictures/scenes.h"
#include "tools/civ_pictures/shapes.h"

namespace qv::civpic {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr bool kSunLeft = true;
const Rgb kSandstone = hex(0xF0D2A0);
const Rgb kSandShade = hex(0x7A6A80);

// A tower house of mud brick: several storeys, windows framed in white.
void towerHouse(cairo_t* cr, ArtRng& rng, double x, double baseY, double w, double h) {
  const double depth = w * 0.35;
  block(cr, x, baseY - h, x + w, baseY, depth, depth * 0.4, mix(hex(0xC89A6A), hex(0xA8784E), rng.next()),
        hex(0x6E5A68), hex(0xE8C898));
  const int floors = static_cast<int>(h / 22);
  for (int f = 0; f < floors; ++f) {
    const double y = baseY - h + 8 + f * 22;
    for (int k = 0; k < 2; ++k) {
      const double wx = x + w * (0.22 + k * 0.38);
      cairo_rectangle(cr, wx - 2, y - 2, w * 0.2 + 4, 13);
      source(cr, hex(0xF6F0E4));
      cairo_fill(cr);
      cairo_rectangle(cr, wx, y, w * 0.2, 9);
      source(cr, hex(0x3A2A30));
      cairo_fill(cr);
    }
  }
  // A white band under the parapet.
  cairo_rectangle(cr, x, baseY - h + 2, w, 3);
  source(cr, hex(0xF6F0E4));
  cairo_fill(cr);
}

// A square stone pillar: the face toward the sun lit, the other in shade.
void pillar(cairo_t* cr, double x, double baseY, double topY, double w) {
  block(cr, x, topY, x + w, baseY, w * 0.35, w * 0.12, mix(kSandstone, kSandShade, 0.15), mix(kSandShade, kSandstone, 0.2),
        kSandstone);
  // The notched capital.
  for (int k = 0; k < 3; ++k) {
    cairo_rectangle(cr, x - 2, topY + 10 + k * 10, w + 4, 4);
  }
  source(cr, mix(kSandShade, kSandstone, 0.4), 0.8);
  cairo_fill(cr);
}

}  // namespace

void drawSaba(Canvas& c) {
  cairo_t* cr = c.cr();
  ArtRng rng(5);
  sky(cr, 620, {{0, hex(0x173256)}, {0.35, hex(0x3E6E9E)}, {0.7, hex(0x9CC2E0)}, {1, hex(0xF0E6CE)}});
  clouds(cr, rng, 500, 1600, 100, 300, 5, 180, hex(0xFFFFFF), hex(0x6E8EB0), 0.7, 240);
  sun(cr, 240, 230, 30, hex(0xFFFCEE), hex(0xFFF0C0));

  // The highlands of Yemen: blue distance, ochre rock nearer.
  const RidgeShape far{600, 200, 260, 5, 1.3};
  ridge(cr, far, 51, hex(0x8A8EA8), hex(0xB4B4BE));
  ridgeLight(cr, far, 51, hex(0xE0C8A8), 0.25, kSunLeft);
  mist(cr, 500, 620, hex(0xEDE6D6), 0.0, 0.5);
  const RidgeShape near{660, 170, 320, 5, 1.4};
  ridge(cr, near, 52, hex(0xB08A6A), hex(0x8A6A58));
  ridgeLight(cr, near, 52, hex(0xFFE0B0), 0.5, kSunLeft);

  // The town of tower houses on the spur.
  for (int i = 0; i < 16; ++i) {
    const double x = 1100 + i * 30 + rng.range(-10, 10);
    towerHouse(cr, rng, x, 690 + rng.range(-8, 8), rng.range(30, 46), rng.range(70, 150));
  }

  // The reservoir and the dam with its sluice.
  const double waterline = 680;
  cairo_rectangle(cr, 0, waterline, 1000, 80);
  source(cr, hex(0x4E7EA6));
  cairo_fill(cr);
  cairo_move_to(cr, 820, 690);
  cairo_line_to(cr, 860, 660);
  cairo_line_to(cr, 1120, 660);
  cairo_line_to(cr, 1180, 700);
  cairo_line_to(cr, 1180, 740);
  cairo_line_to(cr, 820, 740);
  cairo_close_path(cr);
  linearFill(cr, 0, 660, 0, 740, {{0, hex(0xE8C898)}, {0.3, hex(0xB89068)}, {1, hex(0x7A6060)}});
  for (double y = 668; y < 740; y += 9) {
    cairo_move_to(cr, 830, y);
    cairo_line_to(cr, 1170, y);
  }
  cairo_set_line_width(cr, 1);
  source(cr, hex(0x5A4A50), 0.3);
  cairo_stroke(cr);
  // The sluice: courses of dressed stone stepping up to a tower.
  for (int k = 0; k < 5; ++k) {
    const double w = 110 - k * 14, h = 22;
    block(cr, 780 + k * 7, 740 - (k + 1) * h, 780 + k * 7 + w, 740 - k * h, 18, 8, mix(kSandstone, kSandShade, 0.2),
          kSandShade, kSandstone);
  }
  cairo_rectangle(cr, 810, 700, 26, 40);
  source(cr, hex(0x2E3446));
  cairo_fill(cr);
  reflect(c, waterline, 0, 1000, 760, hex(0x4E7EA6), 0.4, 53);

  // Green fields watered from the dam, then the plain of sand.
  cairo_rectangle(cr, 0, 750, kW, 40);
  linearFill(cr, 0, 750, 0, 790, {{0, hex(0x8A9A60)}, {1, hex(0x6A7A4C)}});
  mottle(cr, rng, 0, 752, 1600, 788, 260, 16, hex(0xC8C088), hex(0x3E5A34), 0.6);
  cairo_rectangle(cr, 0, 785, kW, kH - 785);
  linearFill(cr, 0, 785, 0, kH, {{0, hex(0xE8C898)}, {0.45, hex(0xC89A6E)}, {1, hex(0x5E4A4A)}});
  mottle(cr, rng, 0, 795, 1600, 1000, 300, 22, hex(0xF6DCB0), hex(0x9A7060), 0.4);

  // The caravan of incense, its shadows falling toward us.
  for (int i = 0; i < 7; ++i) {
    const double x = 180 + i * 105, y = 880 + i * 6;
    const double h = 78 + i * 3;
    cairo_move_to(cr, x - h * 0.4, y);
    cairo_line_to(cr, x + h * 0.3, y);
    cairo_line_to(cr, x + h * 1.2, y + h * 0.3);
    cairo_line_to(cr, x + h * 0.4, y + h * 0.3);
    cairo_close_path(cr);
    source(cr, hex(0x3A3050), 0.45);
    cairo_fill(cr);
    camel(cr, x, y, h, hex(0x4A3430), true, i % 2 == 0);
    // Bales of frankincense slung on the pack camels.
    if (i % 2 == 1) {
      cairo_rectangle(cr, x - h * 0.12, y - h * 0.86, h * 0.24, h * 0.18);
      source(cr, hex(0xC8A070));
      cairo_fill(cr);
    }
  }

  // The pillars of the temple of the Moon god.
  cairo_rectangle(cr, 1120, 900, 500, 110);
  linearFill(cr, 0, 900, 0, 1010, {{0, hex(0xF0D2A0)}, {0.1, hex(0xB8967A)}, {1, hex(0x4E3E48)}});
  for (int i = 0; i < 5; ++i) {
    const double x = 1150 + i * 92;
    pillar(cr, x, 905, 220 + i * 8, 46);
  }
  cairo_rectangle(cr, 1130, 196, 470, 34);
  linearFill(cr, 0, 196, 0, 230, {{0, kSandstone}, {1, mix(kSandShade, kSandstone, 0.3)}});

  // Frankincense trees, gnarled and sparse, on the left.
  for (int t = 0; t < 3; ++t) {
    const double x = 70 + t * 140, base = 1000 - t * 30, h = 300 - t * 60;
    for (int b = 0; b < 6; ++b) {
      const double a = -kPi / 2 + rng.range(-0.9, 0.9);
      const double len = h * rng.range(0.35, 0.6);
      const double bx = x + std::cos(a) * len, by = base - h * 0.45 + std::sin(a) * len;
      cairo_move_to(cr, x, base);
      cairo_curve_to(cr, x, base - h * 0.3, x + (bx - x) * 0.3, base - h * 0.45, bx, by);
      cairo_set_line_width(cr, h * 0.025);
      source(cr, hex(0x5A4840));
      cairo_stroke(cr);
      for (int k = 0; k < 9; ++k) {
        cairo_save(cr);
        cairo_translate(cr, bx + rng.range(-1, 1) * h * 0.09, by + rng.range(-1, 0.5) * h * 0.04);
        cairo_scale(cr, 1, 0.55);
        cairo_arc(cr, 0, 0, h * rng.range(0.025, 0.05), 0, 2 * kPi);
        cairo_restore(cr);
        source(cr, mix(hex(0x3E5236), hex(0x9AA868), rng.next()), 0.9);
        cairo_fill(cr);
      }
    }
  }
}

}  // namespace qv::civpic
