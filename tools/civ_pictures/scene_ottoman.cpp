// Constantinople at twilight: the domes and minarets of the great mosques on
// the hills above the Golden Horn, lamps lit in the city, caiques and a
// galley on the water, the new moon, cypresses on the near shore.
#include <cmath>
#include <algorithm>
#include <numbers>

#include "tools/civ_pictures/scenes.h"
#include "tools/civ_pictures/shapes.h"

namespace qv::civpic {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr bool kSunLeft = true;
const Stone kMosque{hex(0xF0C8A4), hex(0x3A5A62)};
const Stone kLead{hex(0xB8B0AC), hex(0x2E4650)};

// A great mosque: prayer hall, cascading half domes, the main dome and its
// minarets.
void mosque(cairo_t* cr, double cx, double baseY, double s, int minarets) {
  const double w = 300 * s;
  for (int i = 0; i < minarets; ++i) {
    const double x = cx + (i % 2 ? 1 : -1) * (w / 2 + 14 * s) * (i < 2 ? 1.0 : 0.62);
    minaret(cr, x, baseY, (i < 2 ? 330 : 270) * s, 6.5 * s, kMosque, kSunLeft);
  }
  block(cr, cx - w / 2, baseY - 70 * s, cx + w / 2, baseY, 0, 0, mix(kMosque.lit, kMosque.shade, 0.45), kMosque.shade,
        kMosque.lit);
  arches(cr, cx - w / 2 + 10 * s, cx + w / 2 - 10 * s, baseY - 60 * s, baseY - 30 * s, 9, 12 * s, hex(0x1E343C),
         kMosque.lit);
  for (int i = -3; i <= 3; ++i) {
    if (i == 0) continue;
    dome(cr, cx + i * 42 * s, baseY - 70 * s, 16 * s, 16 * s, kLead, kSunLeft, false);
  }
  for (int side = -1; side <= 1; side += 2) {
    dome(cr, cx + side * 78 * s, baseY - 78 * s, 62 * s, 48 * s, kLead, kSunLeft, false);
  }
  cairo_rectangle(cr, cx - 72 * s, baseY - 112 * s, 144 * s, 34 * s);
  cylinderFill(cr, cx - 72 * s, cx + 72 * s, kMosque, kSunLeft);
  windows(cr, cx - 66 * s, cx + 66 * s, baseY - 106 * s, baseY - 86 * s, 12, 1, 0.45, hex(0xFFD890));
  dome(cr, cx, baseY - 110 * s, 90 * s, 84 * s, kLead, kSunLeft, false);
}

// Houses of the city climbing the hill, their windows lit.
void houses(cairo_t* cr, ArtRng& rng, double x0, double x1, double topY, double baseY, int count) {
  for (int i = 0; i < count; ++i) {
    const double x = rng.range(x0, x1), y = rng.range(topY, baseY);
    const double w = rng.range(18, 40), h = rng.range(14, 30);
    const double haze = std::clamp((baseY - y) / (baseY - topY), 0.0, 1.0) * 0.4;
    const Rgb wall = mix(mix(hex(0x8A6A62), hex(0x5A4A56), rng.next()), hex(0x6E8A8A), haze);
    block(cr, x, y - h, x + w, y, 6, 3, wall, scaled(wall, 0.7), wall);
    cairo_move_to(cr, x - 2, y - h);
    cairo_line_to(cr, x + w * 0.5, y - h - 8);
    cairo_line_to(cr, x + w + 8, y - h - 3);
    cairo_line_to(cr, x + w + 2, y - h);
    cairo_close_path(cr);
    source(cr, mix(hex(0x7A3A32), hex(0x4A5A60), haze));
    cairo_fill(cr);
    if (rng.next() < 0.55) {
      cairo_rectangle(cr, x + w * rng.range(0.15, 0.6), y - h * 0.7, 4, 5);
      source(cr, hex(0xFFD070), 0.9);
      cairo_fill(cr);
    }
  }
}

}  // namespace

void drawOttoman(Canvas& c) {
  cairo_t* cr = c.cr();
  ArtRng rng(7);
  const double waterline = 660;
  sky(cr, waterline, {{0, hex(0x0E2430)}, {0.3, hex(0x24505A)}, {0.6, hex(0x6E9A98)}, {0.82, hex(0xD8B894)},
                      {1, hex(0xF4C48E)}});
  glow(cr, 120, 640, 700, hex(0xFF9A60), 0.45);
  streaks(cr, rng, 0, 1000, 400, 620, 16, hex(0xF6B088), 0.45);
  clouds(cr, rng, 700, 1600, 140, 320, 4, 200, hex(0xC8A8A0), hex(0x1E3E48), 0.55, 100);
  // The new moon and the evening star.
  cairo_arc(cr, 1330, 150, 34, 0, 2 * kPi);
  source(cr, hex(0xFFF4D8));
  cairo_fill(cr);
  cairo_arc(cr, 1345, 142, 30, 0, 2 * kPi);
  source(cr, hex(0x163440));
  cairo_fill(cr);
  glow(cr, 1330, 150, 120, hex(0xFFF0D0), 0.2);
  cairo_arc(cr, 1410, 120, 4, 0, 2 * kPi);
  source(cr, hex(0xFFFFFF));
  cairo_fill(cr);
  glow(cr, 1410, 120, 30, hex(0xFFFFFF), 0.5);

  // The far hills, then the city on its own hills.
  const RidgeShape far{610, 80, 400, 4, 1.0};
  ridge(cr, far, 71, hex(0x5E7E86), hex(0x7E989A));
  // The hills the mosques crown, then the houses over their slopes.
  const double mosques[][4] = {{520, 520, 1.0, 4}, {1180, 560, 0.85, 4}, {880, 600, 0.45, 2}, {160, 600, 0.4, 1}};
  for (const auto& m : mosques) {
    cairo_move_to(cr, m[0] - 640 * m[2], 672);
    cairo_curve_to(cr, m[0] - 300 * m[2], m[1] - 70, m[0] + 300 * m[2], m[1] - 70, m[0] + 640 * m[2], 672);
    cairo_close_path(cr);
    linearFill(cr, 0, m[1], 0, 672, {{0, hex(0x3E5862)}, {1, hex(0x243C46)}});
  }
  houses(cr, rng, -20, 1620, 585, 650, 200);
  for (const auto& m : mosques) mosque(cr, m[0], m[1], m[2], static_cast<int>(m[3]));
  houses(cr, rng, -20, 1620, 600, 668, 180);
  mist(cr, 600, 668, hex(0xE8B894), 0.0, 0.35);

  // The Golden Horn.
  reflect(c, waterline, 0, kW, 1000, hex(0x1E4650), 0.45, 73);
  cairo_t* w = c.cr();
  for (int i = 0; i < 160; ++i) {
    const double y = rng.range(waterline + 3, 960), x = rng.range(0, kW);
    const double len = rng.range(8, 40) * (0.4 + (y - waterline) / 250);
    cairo_move_to(w, x, y);
    cairo_line_to(w, x + len, y);
    cairo_set_line_width(w, rng.range(1, 2.2));
    source(w, x < 700 ? hex(0xFFC890) : hex(0xA8D0CC), 0.3);
    cairo_stroke(w);
  }
  sailBoat(w, 760, 770, 190, hex(0x2A1E1E), hex(0xE8C8A0), true, false);
  sailBoat(w, 1080, 720, 90, hex(0x2A1E1E), hex(0xD8B898), true, true);
  for (int i = 0; i < 5; ++i) {
    // Caiques: long low boats with an oarsman.
    const double x = rng.range(200, 1400), y = rng.range(700, 860), s = 30 + (y - 660) * 0.3;
    cairo_move_to(w, x - s, y - s * 0.1);
    cairo_curve_to(w, x - s * 0.6, y + s * 0.12, x + s * 0.6, y + s * 0.12, x + s, y - s * 0.12);
    cairo_close_path(w);
    source(w, hex(0x1E1A1E));
    cairo_fill(w);
    person(w, x, y - s * 0.05, s * 0.5, hex(0x1E1A1E), false);
  }
  // Lamps along the far quay, doubled by the water.
  for (int i = 0; i < 40; ++i) {
    const double x = rng.range(0, kW);
    glow(w, x, waterline - 4, 14, hex(0xFFC070), 0.6);
    cairo_move_to(w, x, waterline + 4);
    cairo_line_to(w, x, waterline + rng.range(20, 60));
    cairo_set_line_width(w, 2);
    source(w, hex(0xFFC070), 0.35);
    cairo_stroke(w);
  }

  // The near shore: a terrace wall and cypresses.
  cairo_move_to(w, 0, 900);
  cairo_line_to(w, 520, 930);
  cairo_line_to(w, 520, 1000);
  cairo_line_to(w, 0, 1000);
  cairo_close_path(w);
  source(w, hex(0x16262A));
  cairo_fill(w);
  const Stone cypressTeal{hex(0x3A4A40), hex(0x0C1618)};
  for (double x : {70.0, 170.0, 260.0}) cypress(w, rng, x, 960, rng.range(380, 560), cypressTeal, kSunLeft);
  for (double x : {1480.0, 1560.0}) cypress(w, rng, x, 1010, rng.range(460, 600), cypressTeal, kSunLeft);
}

}  // namespace qv::civpic
