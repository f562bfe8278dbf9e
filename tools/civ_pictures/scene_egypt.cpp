// Egypt in the morning: the pyramids of Giza on the desert's edge above the
// Nile, a temple gate and obelisk on the far bank, a felucca on the water,
// date palms and papyrus on the near bank.
#include <cmath>

#include "tools/civ_pictures/scenes.h"
#include "tools/civ_pictures/shapes.h"

namespace qv::civpic {

namespace {

// Paints the Egypt scene in two stages around a mirror step. First the sky, the pyramids and the
// far bank with its temple are drawn down to the waterline; then reflect() makes the river from
// the canvas, and ripples, boats, the near bank, papyrus and tall palms go on top. Whatever should
// appear in the water therefore has to be painted before reflect(), and whatever floats on it or
// stands before it comes after. A single ArtRng seeded with 2 feeds the random placement, so the
// order of its draws is part of the picture.
constexpr bool kSunLeft = false;

// A pyramid seen from a corner: the face toward the sun lit, the other in
// shade; `cap` keeps a band of bright casing stone at the top.
void pyramid(cairo_t* cr, double x, double baseY, double halfWidth, double height, bool cap) {
  // The apex sits a little right of centre and the front corner further right and slightly below
  // the base, which leaves the shaded left face wider than the lit right one. For x 560, baseY
  // 628, halfWidth 200 and height 250 the apex is (580, 378), the front corner (620, 640), and the
  // outer corners are at x 360 and 760.
  const double apexX = x + halfWidth * 0.1, apexY = baseY - height;
  const double frontX = x + halfWidth * 0.3, frontY = baseY + halfWidth * 0.06;
  cairo_move_to(cr, x - halfWidth, baseY);
  cairo_line_to(cr, frontX, frontY);
  cairo_line_to(cr, apexX, apexY);
  cairo_close_path(cr);
  linearFill(cr, 0, apexY, 0, baseY, {{0, hex(0xB58A6A)}, {1, hex(0x7A5A50)}});
  cairo_move_to(cr, frontX, frontY);
  cairo_line_to(cr, x + halfWidth, baseY);
  cairo_line_to(cr, apexX, apexY);
  cairo_close_path(cr);
  linearFill(cr, 0, apexY, 0, baseY, {{0, hex(0xFBDDA4)}, {0.6, hex(0xE9B878)}, {1, hex(0xC99463)}});
  // Courses of stone.
  for (int k = 1; k < 24; ++k) {
    // t runs from the apex at 0 to the base at 1, and the same t on the three visible edges keeps
    // a course parallel to the base. The loop stops at 23/24, so the base itself gets no line.
    const double t = k / 24.0;
    const double y = apexY + (frontY - apexY) * t;
    cairo_move_to(cr, apexX + (x - halfWidth - apexX) * t, apexY + (baseY - apexY) * t);
    cairo_line_to(cr, apexX + (frontX - apexX) * t, y);
    cairo_line_to(cr, apexX + (x + halfWidth - apexX) * t, apexY + (baseY - apexY) * t);
  }
  cairo_set_line_width(cr, 0.9);
  source(cr, hex(0x7A5040), 0.22);
  cairo_stroke(cr);
  if (cap) {
    // The casing covers the top 18 percent along the same three edges. It is painted over the
    // courses at 0.55 opacity, so they still show through.
    const double t = 0.18;
    cairo_move_to(cr, apexX, apexY);
    cairo_line_to(cr, apexX + (x - halfWidth - apexX) * t, apexY + (baseY - apexY) * t);
    cairo_line_to(cr, apexX + (frontX - apexX) * t, apexY + (frontY - apexY) * t);
    cairo_line_to(cr, apexX + (x + halfWidth - apexX) * t, apexY + (baseY - apexY) * t);
    cairo_close_path(cr);
    source(cr, hex(0xFFF0CC), 0.55);
    cairo_fill(cr);
  }
}

// A temple gate: two sloping towers with a doorway between, and banners.
void pylon(cairo_t* cr, double x0, double x1, double baseY, double height) {
  // The doorway takes 16 percent of the width and the towers share the rest. From 1260 to 1520
  // that makes a gate of 41.6 between two towers of 109.2 each.
  const double w = x1 - x0, gate = w * 0.16;
  const double tw = (w - gate) / 2;
  for (int side = 0; side < 2; ++side) {
    const double a = side == 0 ? x0 : x1 - tw, b = a + tw;
    cairo_move_to(cr, a, baseY);
    cairo_line_to(cr, a + tw * 0.1, baseY - height);
    cairo_line_to(cr, b - tw * 0.1, baseY - height);
    cairo_line_to(cr, b, baseY);
    cairo_close_path(cr);
    linearFill(cr, a, 0, b, 0, {{0, hex(0xB08A6E)}, {0.5, hex(0xE0B482)}, {1, hex(0xF6D29A)}});
    cairo_rectangle(cr, a + tw * 0.08, baseY - height - 8, tw * 0.84, 8);
    source(cr, hex(0xF8DDA8));
    cairo_fill(cr);
    // Carved figures on the towers, faint.
    for (int k = 0; k < 3; ++k) {
      cairo_rectangle(cr, a + tw * (0.22 + k * 0.22), baseY - height * 0.72, tw * 0.12, height * 0.4);
    }
    source(cr, hex(0x8A6450), 0.25);
    cairo_fill(cr);
    for (int k = 0; k < 2; ++k) {
      const double fx = a + tw * (0.3 + k * 0.4);
      cairo_move_to(cr, fx, baseY);
      // The poles rise 35 percent of the tower's height above its top, which leaves the banners
      // flying clear of the cornice.
      cairo_line_to(cr, fx, baseY - height * 1.35);
      cairo_set_line_width(cr, 2);
      source(cr, hex(0x5A4032));
      cairo_stroke(cr);
      cairo_move_to(cr, fx, baseY - height * 1.35);
      cairo_curve_to(cr, fx + 10, baseY - height * 1.3, fx + 16, baseY - height * 1.36, fx + 26, baseY - height * 1.3);
      cairo_line_to(cr, fx + 24, baseY - height * 1.22);
      cairo_curve_to(cr, fx + 14, baseY - height * 1.27, fx + 8, baseY - height * 1.2, fx, baseY - height * 1.24);
      cairo_close_path(cr);
      source(cr, k == 0 ? hex(0xC23A2A) : hex(0x2F7F8A));
      cairo_fill(cr);
    }
  }
  cairo_rectangle(cr, x0 + tw, baseY - height * 0.62, gate, height * 0.62);
  source(cr, hex(0xD9AE7C));
  cairo_fill(cr);
  cairo_rectangle(cr, x0 + tw + gate * 0.25, baseY - height * 0.45, gate * 0.5, height * 0.45);
  source(cr, hex(0x3C2A2A));
  cairo_fill(cr);
}

void obelisk(cairo_t* cr, double x, double baseY, double height) {
  const double w = height * 0.06;
  cairo_move_to(cr, x - w, baseY);
  cairo_line_to(cr, x - w * 0.7, baseY - height * 0.92);
  cairo_line_to(cr, x, baseY - height);
  cairo_line_to(cr, x + w * 0.7, baseY - height * 0.92);
  cairo_line_to(cr, x + w, baseY);
  cairo_close_path(cr);
  cylinderFill(cr, x - w, x + w, {hex(0xF6CF96), hex(0x9A6E5E)}, kSunLeft);
  // The tip goes over the finished shaft and reuses its three upper points, so a change to 0.92 or
  // 0.7 has to be made in both outlines.
  cairo_move_to(cr, x - w * 0.7, baseY - height * 0.92);
  cairo_line_to(cr, x, baseY - height);
  cairo_line_to(cr, x + w * 0.7, baseY - height * 0.92);
  cairo_close_path(cr);
  source(cr, hex(0xFFE08A));
  cairo_fill(cr);
}

}  // namespace

void drawEgypt(Canvas& c) {
  cairo_t* cr = c.cr();
  ArtRng rng(2);
  const double horizon = 600;
  sky(cr, horizon, {{0, hex(0x173F47)}, {0.35, hex(0x3F7F82)}, {0.65, hex(0x9CC0A8)}, {0.85, hex(0xE8CF98)},
                    {1, hex(0xF8DDA0)}});
  streaks(cr, rng, 0, 1600, 250, 520, 18, hex(0xF6E0B0), 0.35);
  clouds(cr, rng, 0, 900, 110, 260, 4, 150, hex(0xF2E2BA), hex(0x4F7F80), 0.55, 1280);
  // The sun's x of 1280 is repeated in clouds(), rays() and the glint test on the water; they have
  // to move together.
  sun(cr, 1280, 470, 30, hex(0xFFF6DA), hex(0xFFD490));
  rays(cr, rng, 1280, 470, 10, 1000, 0.9, 3.14159 - 0.05, hex(0xFFE2A8), 0.08);

  // The desert plateau and the pyramids.
  const RidgeShape dunes{606, 28, 300, 4, 1.0};
  ridge(cr, dunes, 21, hex(0xE2BC8E), hex(0xD8A878));
  mist(cr, 540, 620, hex(0xF8DCA8), 0.0, 0.5);
  pyramid(cr, 560, 628, 200, 250, false);
  pyramid(cr, 860, 624, 175, 232, true);
  pyramid(cr, 1050, 620, 70, 88, false);
  // At a spacing of 34 and a width of 32, these three stand side by side with a gap of 2.
  for (int i = 0; i < 3; ++i) pyramid(cr, 1120 + i * 34, 624, 16, 20, false);
  mist(cr, 590, 660, hex(0xF4D8A4), 0.0, 0.45);

  // The far bank: fields, palms, the temple gate and its obelisk.
  cairo_rectangle(cr, 0, 640, kW, 30);
  linearFill(cr, 0, 640, 0, 670, {{0, hex(0xA6A468)}, {1, hex(0x5C6A44)}});
  mottle(cr, rng, 0, 642, 1600, 668, 160, 14, hex(0xD8C48A), hex(0x4E6040), 0.35);
  for (int i = 0; i < 60; ++i) {
    palm(cr, rng, rng.range(-20, 1620), 664 + rng.range(-4, 4), rng.range(45, 85), rng.range(-0.15, 0.15),
         {hex(0x8AA062), hex(0x3E5A3A)}, hex(0x6A5040), kSunLeft);
  }
  pylon(cr, 1260, 1520, 668, 95);
  obelisk(cr, 1215, 670, 150);
  obelisk(cr, 1560, 672, 130);

  // The Nile mirrors all of it.
  const double waterline = 672;
  // The waterline of 672 lies at or just below the feet of the palms, temple and obelisks, so
  // their mirror images join them. The context is fetched from the canvas again after this call,
  // and the rest of the scene draws through that one.
  reflect(c, waterline, 0, kW, 900, hex(0x3E7E80), 0.35, 23);
  cairo_t* w = c.cr();
  for (int i = 0; i < 140; ++i) {
    const double y = rng.range(waterline + 4, 890), x = rng.range(0, kW);
    const double len = rng.range(10, 50) * (0.5 + (y - waterline) / 220);
    cairo_move_to(w, x, y);
    cairo_line_to(w, x + len, y);
    cairo_set_line_width(w, rng.range(1, 2.5));
    // Ripples near the sun's x are brighter, and the bright path widens toward the viewer: 164 to
    // each side at y 676, 378 at y 890. The test looks at a ripple's left end.
    const bool glint = std::abs(x - 1280) < 160 + (y - waterline);
    source(w, glint ? hex(0xFFF0C0) : hex(0xCFE6DA), glint ? 0.6 : 0.25);
    cairo_stroke(w);
  }
  sailBoat(w, 780, 800, 170, hex(0x4A3428), hex(0xF8EBD0), true, true);
  sailBoat(w, 1120, 735, 70, hex(0x4A3428), hex(0xF0E0C4), true, false);

  // The near bank: mud, papyrus and two tall palms.
  cairo_move_to(w, 0, 870);
  cairo_curve_to(w, 400, 900, 900, 930, 1600, 905);
  cairo_line_to(w, 1600, 1000);
  cairo_line_to(w, 0, 1000);
  cairo_close_path(w);
  linearFill(w, 0, 870, 0, 1000, {{0, hex(0x6E6040)}, {1, hex(0x2A2A22)}});
  grass(w, rng, 0, 1600, 930, 60, 500, hex(0x2E3A26), hex(0x9AA86A));
  for (int i = 0; i < 90; ++i) {
    // Papyrus: a stem and a fan of threads at the top.
    const double x = rng.range(1180, 1620), base = 990 + rng.range(-30, 20), h = rng.range(110, 250);
    const double tx = x + rng.range(-20, 20), ty = base - h;
    cairo_move_to(w, x, base);
    cairo_line_to(w, tx, ty);
    cairo_set_line_width(w, 3);
    source(w, mix(hex(0x3E5A30), hex(0x6E8A48), rng.next()));
    cairo_stroke(w);
    for (int k = 0; k < 12; ++k) {
      // Twelve threads fan out 0.16 radians apart, from about 50 degrees left of upright to 50
      // degrees right. The added 10 pulls their ends down, so the middle ones rise about 16 above
      // the stem and the outermost only about 7.
      const double a = -3.14159 / 2 + (k - 5.5) * 0.16;
      cairo_move_to(w, tx, ty);
      cairo_line_to(w, tx + std::cos(a) * 34, ty + std::sin(a) * 26 + 10);
    }
    cairo_set_line_width(w, 1.6);
    source(w, mix(hex(0x7E9A50), hex(0xC8D08A), rng.next()), 0.9);
    cairo_stroke(w);
  }
  palm(w, rng, 150, 1010, 760, 0.14, {hex(0x7E9456), hex(0x26382A)}, hex(0x4A3A30), kSunLeft);
  palm(w, rng, 470, 1010, 520, -0.1, {hex(0x7E9456), hex(0x26382A)}, hex(0x4A3A30), kSunLeft);
}

}  // namespace qv::civpic
