// Agra at dawn: the white marble tomb on the Yamuna seen through the arch of
// the great gate, its garden of cypresses and the long water channel that
// mirrors the dome, red sandstone halls on either side.
#include <cmath>
#include <numbers>

#include "tools/civ_pictures/scenes.h"
#include "tools/civ_pictures/shapes.h"

namespace qv::civpic {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr bool kSunLeft = false;
const Stone kMarble{hex(0xFFF4EC), hex(0x8E9EA6)};
const Stone kRedStone{hex(0xD88A6A), hex(0x6A3A38)};

// A pointed arch from x0 to x1, springing at `spring`, closed down to baseY;
// the radius of its two arcs is `sharpness` times its width (above 0.5).
void pointedArch(cairo_t* cr, double x0, double x1, double spring, double baseY, double sharpness = 0.8) {
  const double w = x1 - x0, r = w * sharpness;
  cairo_move_to(cr, x0, baseY);
  cairo_line_to(cr, x0, spring);
  const double a0 = kPi, a1 = kPi + std::acos((r - w / 2) / r);
  cairo_arc(cr, x0 + r, spring, r, a0, a1);
  cairo_arc(cr, x1 - r, spring, r, 2 * kPi - (a1 - kPi), 2 * kPi);
  cairo_line_to(cr, x1, baseY);
  cairo_close_path(cr);
}

// The tomb: plinth, the body with its great arch and niches, the dome on its
// drum, kiosks at the corners and the four minarets.
void tomb(cairo_t* cr, double cx, double baseY) {
  for (double mx : {cx - 300, cx + 300}) minaret(cr, mx, baseY - 30, 250, 9, kMarble, kSunLeft);
  cairo_rectangle(cr, cx - 330, baseY - 34, 660, 34);
  linearFill(cr, cx - 330, 0, cx + 330, 0, {{0, kMarble.shade}, {0.6, kMarble.lit}, {1, mix(kMarble.lit, kMarble.shade, 0.2)}});
  const double bodyTop = baseY - 190;
  cairo_move_to(cr, cx - 180, baseY - 34);
  cairo_line_to(cr, cx - 180, bodyTop + 30);
  cairo_line_to(cr, cx - 160, bodyTop);
  cairo_line_to(cr, cx + 160, bodyTop);
  cairo_line_to(cr, cx + 180, bodyTop + 30);
  cairo_line_to(cr, cx + 180, baseY - 34);
  cairo_close_path(cr);
  linearFill(cr, cx - 180, 0, cx + 180, 0, {{0, mix(kMarble.lit, kMarble.shade, 0.55)}, {0.5, mix(kMarble.lit, kMarble.shade, 0.15)},
                                            {1, kMarble.lit}});
  // The great arch and two tiers of niches each side.
  pointedArch(cr, cx - 50, cx + 50, bodyTop + 60, baseY - 34);
  source(cr, hex(0x5A6A72));
  cairo_fill(cr);
  for (int side = -1; side <= 1; side += 2) {
    for (int tierIndex = 0; tierIndex < 2; ++tierIndex) {
      const double x = cx + side * 110, y = bodyTop + 20 + tierIndex * 68;
      pointedArch(cr, x - 24, x + 24, y + 16, y + 58);
      source(cr, hex(0x6A7A82));
      cairo_fill(cr);
    }
  }
  cairo_rectangle(cr, cx - 66, bodyTop - 4, 132, 8);
  source(cr, kMarble.lit);
  cairo_fill(cr);
  for (int side = -1; side <= 1; side += 2) {
    const double kx = cx + side * 135;
    cairo_rectangle(cr, kx - 22, bodyTop - 36, 44, 36);
    source(cr, mix(kMarble.lit, kMarble.shade, side < 0 ? 0.4 : 0.1));
    cairo_fill(cr);
    dome(cr, kx, bodyTop - 34, 26, 34, kMarble, kSunLeft, true);
  }
  cairo_rectangle(cr, cx - 80, bodyTop - 40, 160, 40);
  cylinderFill(cr, cx - 80, cx + 80, kMarble, kSunLeft);
  dome(cr, cx, bodyTop - 38, 95, 170, kMarble, kSunLeft, true);
}

// A hall of red sandstone with three white domes.
void sideHall(cairo_t* cr, double x0, double x1, double baseY) {
  const double w = x1 - x0;
  block(cr, x0, baseY - 80, x1, baseY, 0, 0, mix(kRedStone.lit, kRedStone.shade, 0.35), kRedStone.shade, kRedStone.lit);
  for (int i = 0; i < 5; ++i) {
    const double ax = x0 + w * (0.1 + i * 0.18);
    pointedArch(cr, ax, ax + w * 0.12, baseY - 52, baseY);
    source(cr, hex(0x3A2228));
    cairo_fill(cr);
  }
  for (int i = 0; i < 3; ++i) {
    const double dx = x0 + w * (0.2 + i * 0.3);
    dome(cr, dx, baseY - 80, i == 1 ? 34 : 24, i == 1 ? 52 : 36, kMarble, kSunLeft, true);
  }
}

}  // namespace

void drawMughal(Canvas& c) {
  cairo_t* cr = c.cr();
  ArtRng rng(9);
  const double ground = 590;
  sky(cr, ground, {{0, hex(0x1E3A34)}, {0.35, hex(0x5E8A7A)}, {0.72, hex(0xD8D6B6)}, {1, hex(0xF6D8C4)}});
  glow(cr, 1400, 580, 600, hex(0xFFC8A0), 0.45);
  streaks(cr, rng, 0, 1600, 250, 560, 16, hex(0xFFE4D0), 0.4);
  clouds(cr, rng, 100, 1500, 90, 250, 4, 200, hex(0xFCE8DC), hex(0x4E7468), 0.5, 1400);
  // The far bank of the Yamuna, low and green.
  const RidgeShape bank{ground, 30, 200, 4, 1.0};
  ridge(cr, bank, 91, hex(0x8AA28E), hex(0x9AB09A));
  mist(cr, 520, ground, hex(0xF4E0D0), 0.0, 0.6);

  sideHall(cr, 150, 430, ground + 4);
  sideHall(cr, 1170, 1450, ground + 4);
  tomb(cr, 800, ground);
  mist(cr, 540, 620, hex(0xF6E6DA), 0.0, 0.45);

  // The water channel mirrors the tomb; the garden is laid round it.
  reflect(c, ground, 560, 1040, 1000, hex(0x5E8A86), 0.3, 93);
  cairo_t* g = c.cr();
  const double vx = 800;
  auto channelEdge = [&](double y, double side) { return vx + side * (28 + (y - ground) * 0.42); };
  for (int side = -1; side <= 1; side += 2) {
    cairo_move_to(g, channelEdge(ground, side), ground);
    cairo_line_to(g, channelEdge(kH, side), kH);
    cairo_line_to(g, side < 0 ? -10 : kW + 10, kH);
    cairo_line_to(g, side < 0 ? -10 : kW + 10, ground);
    cairo_close_path(g);
    linearFill(g, 0, ground, 0, kH, {{0, hex(0xB0BC9C)}, {0.4, hex(0x6A8A62)}, {1, hex(0x22362A)}});
  }
  mottle(g, rng, 0, ground + 6, kW, kH, 500, 20, hex(0xC8D4A8), hex(0x2E4A30), 0.45);
  mist(g, ground, ground + 160, hex(0xF4E4D6), 0.5, 0.0);
  // Marble walks along the water.
  for (int side = -1; side <= 1; side += 2) {
    cairo_move_to(g, channelEdge(ground, side), ground);
    cairo_line_to(g, channelEdge(kH, side), kH);
    cairo_line_to(g, channelEdge(kH, side) + side * 170, kH);
    cairo_line_to(g, channelEdge(ground, side) + side * 14, ground);
    cairo_close_path(g);
    linearFill(g, 0, ground, 0, kH, {{0, hex(0xF6E8DC)}, {1, hex(0x9A9488)}});
  }
  // Fountains down the middle of the channel.
  for (int i = 0; i < 8; ++i) {
    const double y = ground + 20 + std::pow(i / 8.0, 1.6) * 380;
    const double h = 5 + (y - ground) * 0.05;
    for (int k = -2; k <= 2; ++k) {
      cairo_move_to(g, vx, y);
      cairo_curve_to(g, vx + k * h * 0.1, y - h, vx + k * h * 0.3, y - h, vx + k * h * 0.4, y - h * 0.2);
    }
    cairo_set_line_width(g, 0.8 + (y - ground) * 0.006);
    source(g, hex(0xFFFFFF), 0.6);
    cairo_stroke(g);
    glow(g, vx, y - h * 0.6, h * 1.2, hex(0xFFFFFF), 0.3);
  }
  // Cypresses in rows, growing as they come near.
  const Stone cypressGreen{hex(0x5E7A56), hex(0x1A2A22)};
  for (int i = 7; i >= 0; --i) {
    const double y = ground + 6 + std::pow(i / 8.0, 1.8) * 420;
    const double h = 50 + (y - ground) * 1.1;
    for (int side = -1; side <= 1; side += 2) {
      cypress(g, rng, channelEdge(y, side) + side * (24 + (y - ground) * 0.5), y, h, cypressGreen, kSunLeft);
    }
  }

  // The gate's arch of red sandstone frames the view, white inlay along it.
  cairo_set_fill_rule(g, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_rectangle(g, -10, -10, kW + 20, kH + 20);
  pointedArch(g, 150, 1450, 830, kH + 20, 0.62);
  linearFill(g, 0, 0, kW, 0, {{0, hex(0x3A1C1E)}, {0.5, hex(0x5A2A28)}, {1, hex(0x7A3A30)}});
  cairo_set_fill_rule(g, CAIRO_FILL_RULE_WINDING);
  // Dawn light on the inner face of the arch.
  pointedArch(g, 150, 1450, 830, kH + 20, 0.62);
  cairo_set_line_width(g, 40);
  source(g, hex(0xE89A78), 0.35);
  cairo_stroke(g);
  for (double inset : {10.0, 26.0}) {
    pointedArch(g, 150 - inset, 1450 + inset, 830, kH + 20, 0.62);
    cairo_set_line_width(g, 4);
    source(g, hex(0xF0E0D0), 0.6);
    cairo_stroke(g);
  }
  // The rectangular frame of inlaid marble round the arch.
  for (double inset : {50.0, 66.0}) {
    cairo_move_to(g, 150 - inset - 40, kH + 20);
    cairo_line_to(g, 150 - inset - 40, inset - 30);
    cairo_line_to(g, 1450 + inset + 40, inset - 30);
    cairo_line_to(g, 1450 + inset + 40, kH + 20);
  }
  cairo_set_line_width(g, 5);
  source(g, hex(0xF0E0D0), 0.5);
  cairo_stroke(g);
}

}  // namespace qv::civpic
