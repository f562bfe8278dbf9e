// Akkad in the afternoon haze: a walled city on its mound with a stepped
// temple, the river winding through barley fields and date groves, reed
// houses and a reed boat on the water.
#include <cmath>
#include <numbers>

#include "tools/civ_pictures/scenes.h"
#include "tools/civ_pictures/shapes.h"

namespace qv::civpic {

namespace {

// Paints the Akkad scene into a Canvas from back to front, so later shapes cover earlier ones: sky
// and sun, ridge and plain, the mound with its temple and walls, the river with its boat, then
// palms, houses and reeds. The local helpers build cairo paths on the context they are handed and
// fill or stroke them. One ArtRng, seeded with 6, runs through the scene, so adding, dropping or
// reordering a random draw also changes the scatter of what follows.
constexpr double kPi = std::numbers::pi;
constexpr bool kSunLeft = false;
const Rgb kBrickLit = hex(0xE8C48C);
const Rgb kBrickShade = hex(0x7A6A52);

// One tier of the stepped temple, buttressed: recesses throw thin shadows.
void tier(cairo_t* cr, double cx, double baseY, double w, double h) {
  block(cr, cx - w / 2, baseY - h, cx + w / 2, baseY, -w * 0.18, h * 0.3, mix(kBrickLit, kBrickShade, 0.2),
        kBrickShade, kBrickLit);
  // The recesses are 4 wide and 18 apart, and one fill below paints them together. With cx 440 and
  // w 420 the first starts at 242 and the last at 638, short of the right edge at 650.
  for (double x = cx - w / 2 + 12; x < cx + w / 2 - 6; x += 18) {
    cairo_rectangle(cr, x, baseY - h + 4, 4, h - 4);
  }
  source(cr, kBrickShade, 0.45);
  cairo_fill(cr);
}

// A reed house: a long barrel vault of bundled reeds, its end toward us.
void reedHouse(cairo_t* cr, double x, double baseY, double w, double h) {
  cairo_move_to(cr, x, baseY);
  cairo_curve_to(cr, x, baseY - h * 1.3, x + w, baseY - h * 1.3, x + w, baseY);
  cairo_close_path(cr);
  linearFill(cr, x, 0, x + w, 0, {{0, hex(0x8A7A4A)}, {0.6, hex(0xD8C080)}, {1, hex(0xF0D898)}});
  // The two ends and both control points of a rib share one x, so the ribs come out as upright
  // lines. They end at 0.97 * h * sin(t * pi), which is 0.485 h for k = 1 and 0.97 h for k = 3,
  // just under the vault's peak of 0.975 h.
  for (int k = 1; k < 6; ++k) {
    const double t = k / 6.0;
    cairo_move_to(cr, x + w * t, baseY);
    cairo_curve_to(cr, x + w * t, baseY - h * 1.1 * std::sin(t * kPi), x + w * t, baseY - h * 0.97 * std::sin(t * kPi),
                   x + w * t, baseY - h * 0.97 * std::sin(t * kPi));
  }
  cairo_set_line_width(cr, 2);
  source(cr, hex(0x6A5A34), 0.6);
  cairo_stroke(cr);
  cairo_rectangle(cr, x + w * 0.4, baseY - h * 0.45, w * 0.2, h * 0.45);
  source(cr, hex(0x2A2418));
  cairo_fill(cr);
}

void reedBoat(cairo_t* cr, double x, double y, double size) {
  cairo_move_to(cr, x - size * 0.6, y - size * 0.35);
  cairo_curve_to(cr, x - size * 0.4, y + size * 0.05, x + size * 0.4, y + size * 0.05, x + size * 0.6, y - size * 0.35);
  cairo_curve_to(cr, x + size * 0.4, y - size * 0.08, x - size * 0.4, y - size * 0.08, x - size * 0.6, y - size * 0.35);
  cairo_close_path(cr);
  source(cr, hex(0x5A4A2A));
  cairo_fill(cr);
  person(cr, x + size * 0.1, y - size * 0.05, size * 0.55, hex(0x3A2E20), false);
  // The pole sets no colour of its own: it is stroked with whatever source is current after
  // person().
  cairo_move_to(cr, x + size * 0.4, y + size * 0.1);
  cairo_line_to(cr, x - size * 0.1, y - size * 0.75);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

}  // namespace

void drawAkkad(Canvas& c) {
  cairo_t* cr = c.cr();
  ArtRng rng(6);
  const double horizon = 610;
  sky(cr, horizon, {{0, hex(0x3A4632)}, {0.3, hex(0x8E9464)}, {0.62, hex(0xDCCE96)}, {1, hex(0xF8E4B0)}});
  streaks(cr, rng, 0, 1600, 250, 560, 20, hex(0xF8EAC0), 0.4);
  clouds(cr, rng, 0, 1000, 100, 260, 4, 200, hex(0xF6EACA), hex(0x5A6444), 0.55, 1250);
  sun(cr, 1250, 440, 30, hex(0xFFF8DC), hex(0xFFE6A0));
  rays(cr, rng, 1250, 440, 9, 900, 0.8, kPi - 0.15, hex(0xFFF0C0), 0.08);
  const RidgeShape zagros{615, 40, 240, 4, 1.2};
  ridge(cr, zagros, 61, hex(0xC0BC94), hex(0xD8D0A4));
  mist(cr, 560, 640, hex(0xF4E6B8), 0.0, 0.6);

  // The plain: barley, green and gold, in strips toward the horizon.
  cairo_rectangle(cr, 0, 630, kW, kH - 630);
  linearFill(cr, 0, 630, 0, kH, {{0, hex(0xD8C890)}, {0.3, hex(0xA8A060)}, {1, hex(0x3E4228)}});
  for (int k = 0; k < 30; ++k) {
    // The power 1.9 crowds the strips at the horizon and spreads them toward the viewer: k = 0
    // gives y 634, k = 15 about 736 and k = 29 about 990, while the line widens from 2 to 16.5.
    const double y = 634 + std::pow(k / 30.0, 1.9) * 380;
    cairo_move_to(cr, 0, y);
    cairo_line_to(cr, kW, y + rng.range(-3, 3));
    cairo_set_line_width(cr, 2 + k * 0.5);
    source(cr, k % 3 ? hex(0xE8D088) : hex(0x6E7A40), 0.35);
    cairo_stroke(cr);
  }

  // The city on its mound: the stepped temple behind the walls.
  cairo_move_to(cr, 20, 700);
  cairo_curve_to(cr, 120, 640, 700, 630, 860, 700);
  cairo_close_path(cr);
  source(cr, hex(0xB09868));
  cairo_fill(cr);
  // Each tier stands on the top of the one below: 660 - 70 = 590, 590 - 58 = 532, 532 - 50 = 482.
  // The shrine's base and the top of the stair use that 482 too, so a changed height must be
  // carried upward.
  tier(cr, 440, 660, 420, 70);
  tier(cr, 440, 590, 290, 58);
  tier(cr, 440, 532, 180, 50);
  block(cr, 405, 440, 475, 482, -12, 10, hex(0xF0E0C0), hex(0x9A8A70), hex(0xFFF4DC));
  cairo_rectangle(cr, 430, 455, 18, 27);
  source(cr, hex(0x3A3024));
  cairo_fill(cr);
  // The great stair climbing the front.
  cairo_move_to(cr, 410, 660);
  cairo_line_to(cr, 428, 482);
  cairo_line_to(cr, 452, 482);
  cairo_line_to(cr, 470, 660);
  cairo_close_path(cr);
  linearFill(cr, 410, 0, 470, 0, {{0, kBrickShade}, {1, kBrickLit}});
  for (double y = 490; y < 660; y += 7) {
    cairo_move_to(cr, 430 - (y - 482) * 0.1, y);
    cairo_line_to(cr, 450 + (y - 482) * 0.1, y);
  }
  cairo_set_line_width(cr, 1.2);
  source(cr, kBrickShade, 0.5);
  cairo_stroke(cr);
  // Walls with towers.
  for (int i = 0; i < 9; ++i) {
    const double x = 60 + i * 88;
    // A wall piece ends at x + 70 and the next one begins at x + 88; the tower from x + 62 to x +
    // 90 closes the gap.
    block(cr, x, 646, x + 70, 700, -10, 6, mix(kBrickLit, kBrickShade, 0.25), kBrickShade, kBrickLit);
    block(cr, x + 62, 628, x + 90, 704, -10, 6, mix(kBrickLit, kBrickShade, 0.1), kBrickShade, kBrickLit);
  }
  cairo_rectangle(cr, 400, 660, 40, 40);
  source(cr, hex(0x3A3024));
  cairo_fill(cr);

  // The river, winding from the horizon, carrying the sky.
  cairo_move_to(cr, 980, 632);
  cairo_curve_to(cr, 1100, 660, 780, 700, 900, 760);
  cairo_curve_to(cr, 1020, 820, 700, 900, 620, kH);
  cairo_line_to(cr, 1200, kH);
  cairo_curve_to(cr, 1180, 900, 1240, 820, 1100, 760);
  cairo_curve_to(cr, 980, 700, 1160, 660, 1010, 632);
  cairo_close_path(cr);
  linearFill(cr, 0, 632, 0, kH, {{0, hex(0xF4E6B8)}, {0.3, hex(0xC8C48E)}, {1, hex(0x5E6E5A)}});
  for (int i = 0; i < 90; ++i) {
    const double y = rng.range(640, 990);
    // Scatter and length of the glints grow with nearness: the random offset is at most 6 at y 640
    // and about 58 at y 990.
    const double x = 900 + std::sin(y * 0.012) * 60 + rng.range(-60, 60) * (y - 600) / 400;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + rng.range(10, 40) * (y - 600) / 300, y);
    cairo_set_line_width(cr, 1.5);
    source(cr, hex(0xFFF4CC), 0.45);
    cairo_stroke(cr);
  }
  reedBoat(cr, 930, 800, 110);

  // Date groves on the banks.
  for (int i = 0; i < 40; ++i) {
    const double y = rng.range(650, 720);
    const double x = rng.range(700, 1600);
    // Keeps palms out of x 930 to 1050, where the river passes. A skipped palm has already used
    // two random draws.
    if (std::abs(x - 990) < 60) continue;
    palm(cr, rng, x, y, 50 + (y - 640) * 1.2, rng.range(-0.15, 0.15), {hex(0x8A9A58), hex(0x34402A)}, hex(0x5A4A38),
         kSunLeft);
  }
  for (int i = 0; i < 4; ++i) {
    reedHouse(cr, 1180 + i * 95, 800 + i * 6, 80, 62);
  }
  for (double px : {90.0, 1520.0}) {
    palm(cr, rng, px, 1010, 520, px < 800 ? 0.12 : -0.12, {hex(0x8A9A58), hex(0x232A1C)}, hex(0x4A3A2A), kSunLeft);
  }
  // Reeds along the near banks.
  grass(cr, rng, 0, 640, 1000, 180, 420, hex(0x2A3020), hex(0xC8C080));
  grass(cr, rng, 1150, 1600, 1000, 160, 300, hex(0x2A3020), hex(0xC8C080));
}

}  // namespace qv::civpic
