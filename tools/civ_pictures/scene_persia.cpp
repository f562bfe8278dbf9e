// Persepolis at dusk: the terrace under the Mountain of Mercy, the columned
// hall of the Apadana with bull capitals and stepped battlements, the great
// stair with its tribute bearers, braziers lit and the Immortals on guard.
#include <cmath>
#include <numbers>

#include "tools/civ_pictures/scenes.h"
#include "tools/civ_pictures/shapes.h"

namespace qv::civpic {

namespace {

constexpr double kPi = std::numbers::pi;
// Agrees with the sun that drawPersia places at x 150. The bull bodies and the hand-written
// gradients are fixed as light on the left and do not read this flag, so changing it alone would
// give a scene lit from both sides.
constexpr bool kSunLeft = true;
const Stone kLimestone{hex(0xE8BFA6), hex(0x5E4560)};

// Two bulls back to back carry the roof beams.
void bullCapital(cairo_t* cr, double x, double y, double r) {
  // Here y is the top of the slab, not the top of the shaft; the slab reaches down to y + 1.6r and
  // the forelegs to y + 2.2r.
  source(cr, mix(kLimestone.lit, kLimestone.shade, 0.35));
  cairo_rectangle(cr, x - r * 1.2, y, r * 2.4, r * 1.6);
  cairo_fill(cr);
  for (int side = -1; side <= 1; side += 2) {
    // The unit circle becomes an ellipse 1.2r by 0.9r. The path keeps that shape after the
    // restore, while the horns and their line width must be set in unscaled coordinates.
    cairo_save(cr);
    cairo_translate(cr, x + side * r * 1.6, y + r * 0.7);
    cairo_scale(cr, r * 1.2, r * 0.9);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    // This colour also serves the horns and forelegs stroked below.
    source(cr, side < 0 ? kLimestone.lit : kLimestone.shade);
    cairo_fill(cr);
    // Horns and forelegs.
    cairo_move_to(cr, x + side * r * 2.2, y + r * 0.2);
    cairo_line_to(cr, x + side * r * 2.6, y - r * 0.4);
    cairo_move_to(cr, x + side * r * 1.9, y + r * 1.4);
    cairo_line_to(cr, x + side * r * 2.0, y + r * 2.2);
    cairo_set_line_width(cr, r * 0.35);
    cairo_stroke(cr);
  }
}

// Stepped battlements along a roof line.
void merlons(cairo_t* cr, double x0, double x1, double y, double size, Rgb colour) {
  // The step of 1.5 sizes leaves half a size between merlons, and the test drops one that would
  // not fit whole. A gate tower from 296 to 364 with size 16 gets three, at 296, 320 and 344.
  for (double x = x0; x + size <= x1; x += size * 1.5) {
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x, y - size * 0.5);
    cairo_line_to(cr, x + size * 0.2, y - size * 0.5);
    cairo_line_to(cr, x + size * 0.2, y - size);
    cairo_line_to(cr, x + size * 0.8, y - size);
    cairo_line_to(cr, x + size * 0.8, y - size * 0.5);
    cairo_line_to(cr, x + size, y - size * 0.5);
    cairo_line_to(cr, x + size, y);
    cairo_close_path(cr);
  }
  source(cr, colour);
  cairo_fill(cr);
}

// A hall: columns with bull capitals under beams and battlements.
void hall(cairo_t* cr, double x0, double x1, double baseY, double height, int columns, double r, bool roofed) {
  const double top = baseY - height;
  if (roofed) {
    // The shadowed depth of the hall behind the front row.
    cairo_rectangle(cr, x0, top, x1 - x0, height);
    linearFill(cr, 0, top, 0, baseY, {{0, hex(0x2E2240)}, {1, hex(0x4A3450)}});
    // Twice as many thin columns stand at the middles of equal cells, so none lines up with the
    // outermost front ones. In the large hall the cells are about 34.8 wide and the first column
    // is near x 564, against 547 in front.
    for (int i = 0; i < columns * 2; ++i) {
      const double x = x0 + r * 3 + (x1 - x0 - r * 6) * (i + 0.5) / (columns * 2);
      column(cr, x, baseY - 6, top + r * 2, r * 0.6, {hex(0x8A6A80), hex(0x3A2A48)}, kSunLeft, false);
    }
  }
  for (int i = 0; i < columns; ++i) {
    // The first and last columns sit 3r inside the ends, so columns must be at least 2 or this
    // divides by zero. For 520 to 1200 with r 9 and nine columns they run from 547 to 1173, 78.25
    // apart.
    const double x = x0 + r * 3 + (x1 - x0 - r * 6) * i / (columns - 1);
    column(cr, x, baseY, top + r * 2.2, r, kLimestone, kSunLeft, false);
    bullCapital(cr, x, top + r * 0.4, r);
  }
  if (roofed) {
    // Painted after the capitals so that the beam overlaps their tops: it ends at top + 0.5r and
    // the slabs begin at top + 0.4r.
    cairo_rectangle(cr, x0 - 6, top - r * 1.4, x1 - x0 + 12, r * 1.9);
    linearFill(cr, 0, top - r * 1.4, 0, top + r * 0.5,
               {{0, kLimestone.lit}, {0.5, mix(kLimestone.lit, kLimestone.shade, 0.4)}, {1, kLimestone.shade}});
    merlons(cr, x0 - 6, x1 + 6, top - r * 1.4, r * 1.5, mix(kLimestone.lit, kLimestone.shade, 0.2));
  }
}

}  // namespace

// Paints from back to front, so the order of the blocks decides what hides what.
void drawPersia(Canvas& c) {
  cairo_t* cr = c.cr();
  // The seed is fixed and one generator is passed along the whole scene, so adding or moving a
  // draw changes the random details after it.
  ArtRng rng(3);
  sky(cr, 640, {{0, hex(0x1E1834)}, {0.25, hex(0x45326C)}, {0.5, hex(0x8E6498)}, {0.72, hex(0xE0928A)},
                {1, hex(0xFAD0A0)}});
  streaks(cr, rng, 0, 1600, 330, 600, 18, hex(0xF6B090), 0.45);
  clouds(cr, rng, 0, 900, 90, 240, 4, 190, hex(0xEFA8A0), hex(0x3A2A58), 0.6, 150);
  sun(cr, 150, 590, 24, hex(0xFFEAD0), hex(0xFF9A70));
  rays(cr, rng, 150, 590, 8, 800, 0.5, -0.25, hex(0xFFB890), 0.08);
  const RidgeShape hills{650, 60, 300, 4, 1.0};
  ridge(cr, hills, 30, hex(0xB0789A), hex(0xC88C98));

  // The Mountain of Mercy.
  const RidgeShape mountain{650, 560, 260, 5, 1.3, 1000, 700};
  ridge(cr, mountain, 31, hex(0x553C62), hex(0x2E2440));
  // Needs the same shape and the same 31 as the ridge above, so that the light follows its crest.
  ridgeLight(cr, mountain, 31, hex(0xF4A88A), 0.55, kSunLeft);
  mist(cr, 480, 650, hex(0xC48AA0), 0.0, 0.5);

  // The terrace and its buildings.
  const double terrace = 640;
  // The Gate of All Nations: two towers round a tall doorway.
  for (double gx : {300.0, 400.0}) {
    cairo_rectangle(cr, gx, terrace - 250, 60, 250);
    linearFill(cr, gx, 0, gx + 60, 0, {{0, kLimestone.lit}, {0.5, mix(kLimestone.lit, kLimestone.shade, 0.45)},
                                      {1, kLimestone.shade}});
    merlons(cr, gx - 4, gx + 64, terrace - 250, 16, kLimestone.lit);
  }
  // Fills the gap between the towers, which end at 360 and resume at 400, and stops 50 below their
  // tops.
  cairo_rectangle(cr, 360, terrace - 200, 40, 200);
  source(cr, hex(0x2A1E36));
  cairo_fill(cr);
  hall(cr, 520, 1200, terrace, 330, 9, 9, true);
  hall(cr, 1290, 1580, terrace, 250, 4, 8, true);
  // Columns of an unfinished hall stand free against the sky.
  for (int i = 0; i < 3; ++i) {
    column(cr, 60 + i * 70, terrace, terrace - 300 + i * 12, 7, kLimestone, kSunLeft, false);
    bullCapital(cr, 60 + i * 70, terrace - 300 + i * 12 - 14, 7);
  }

  // The terrace wall of huge blocks and the great stair.
  cairo_rectangle(cr, 0, terrace, kW, 130);
  linearFill(cr, 0, terrace, 0, terrace + 130, {{0, hex(0xC89A92)}, {0.1, hex(0x9A7280)}, {1, hex(0x4A3650)}});
  for (int row = 0; row < 5; ++row) {
    const double y = terrace + 8 + row * 25;
    cairo_move_to(cr, 0, y);
    cairo_line_to(cr, kW, y);
    // A fresh random start in each row keeps the joints from lining up. Those of the last row end
    // at 773, just past the wall, where the plain painted later covers them.
    for (double x = rng.range(0, 80); x < kW; x += rng.range(60, 140)) {
      cairo_move_to(cr, x, y);
      cairo_line_to(cr, x, y + 25);
    }
  }
  cairo_set_line_width(cr, 1.2);
  source(cr, hex(0x3A2840), 0.35);
  cairo_stroke(cr);
  // The stair facade: parapets climbing to the terrace, reliefs between.
  const double sx0 = 520, sx1 = 1080, sy = 800;
  cairo_move_to(cr, sx0 - 40, sy);
  cairo_line_to(cr, sx0 + 160, terrace);
  cairo_line_to(cr, sx1 - 160, terrace);
  cairo_line_to(cr, sx1 + 40, sy);
  cairo_close_path(cr);
  linearFill(cr, sx0, 0, sx1, 0, {{0, hex(0xF0C4A8)}, {0.5, hex(0xC89AA0)}, {1, hex(0x7E5E78)}});
  for (int row = 0; row < 3; ++row) {
    const double y = terrace + 40 + row * 38;
    // Follows the sloping parapets: 160 at the terrace, -40 at sy. The first row has y 680 and
    // inset 110, so its figures start at 650 and stay below 950.
    const double inset = 160 - (y - terrace) * 200 / (sy - terrace);
    for (double x = sx0 + inset + 20; x < sx1 - inset - 20; x += 14) {
      person(cr, x, y + 30, 28, hex(0x5A4060), true);
    }
  }
  // Lion and bull in their roundel at the centre.
  cairo_arc(cr, 800, terrace + 90, 42, 0, 2 * kPi);
  source(cr, hex(0x6A4A66), 0.5);
  cairo_fill(cr);
  for (int side = -1; side <= 1; side += 2) {
    cairo_move_to(cr, 800 + side * 80, sy);
    cairo_line_to(cr, 800 + side * 80, terrace + 6);
  }
  cairo_set_line_width(cr, 3);
  source(cr, hex(0x4A3450), 0.5);
  cairo_stroke(cr);

  // Braziers on the terrace edge.
  for (double x : {360.0, 620.0, 980.0, 1240.0}) {
    cairo_rectangle(cr, x - 4, terrace - 40, 8, 40);
    source(cr, hex(0x3A2A30));
    cairo_fill(cr);
    // The glow comes before the flame so that it does not wash over it.
    glow(cr, x, terrace - 50, 120, hex(0xFF9A50), 0.5);
    cairo_move_to(cr, x - 12, terrace - 40);
    cairo_curve_to(cr, x - 10, terrace - 60, x - 2, terrace - 64, x, terrace - 76);
    cairo_curve_to(cr, x + 4, terrace - 62, x + 12, terrace - 58, x + 12, terrace - 40);
    cairo_close_path(cr);
    source(cr, hex(0xFFD070));
    cairo_fill(cr);
  }

  // The plain below: paving, cypresses, and the guard.
  cairo_rectangle(cr, 0, 770, kW, kH - 770);
  linearFill(cr, 0, 770, 0, kH, {{0, hex(0x8A6278)}, {0.4, hex(0x5A4060)}, {1, hex(0x231A30)}});
  mottle(cr, rng, 0, 790, 1600, 1000, 300, 20, hex(0xB88A96), hex(0x3A2A48), 0.3);
  // The slab lines start at y 620, above the plain, and the clip keeps them off the terrace and
  // stair.
  cairo_save(cr);
  cairo_rectangle(cr, 0, 770, kW, kH - 770);
  cairo_clip(cr);
  for (int k = 1; k < 18; ++k) {
    // Squaring k / 18 packs the lines together far off and spreads them nearer: k 1 gives about
    // 771, k 9 gives 835 and k 17 about 1002.
    const double y = 770 + std::pow(k / 18.0, 2.0) * 260;
    cairo_move_to(cr, 0, y);
    cairo_line_to(cr, kW, y);
  }
  for (double bx = -2400; bx <= 4000; bx += 160) {
    cairo_move_to(cr, 800, 620);
    cairo_line_to(cr, bx, kH + 300);
  }
  cairo_set_line_width(cr, 1.2);
  source(cr, hex(0x2A1E36), 0.3);
  // One stroke for the whole grid keeps the translucent lines from darkening where they cross.
  cairo_stroke(cr);
  cairo_restore(cr);
  glow(cr, 800, 800, 360, hex(0xE08860), 0.25);
  for (int i = 0; i < 12; ++i) {
    // A jitter of 4 either way against a spacing of 36 keeps neighbours at least 28 apart.
    const double x = 600 + i * 36 + rng.range(-4, 4);
    const double y = 840 + rng.range(-4, 4);
    person(cr, x, y, 58, hex(0x2E2240), true);
    cairo_move_to(cr, x + 8, y - 10);
    // The shaft ends 84 above y, so it stands 26 clear of the 58 given as the figure's height.
    cairo_line_to(cr, x + 8, y - 84);
    cairo_set_line_width(cr, 2);
    source(cr, hex(0x2E2240));
    cairo_stroke(cr);
    cairo_arc(cr, x + 8, y - 86, 3, 0, 2 * kPi);
    source(cr, hex(0xE8C08A));
    cairo_fill(cr);
  }
  const Stone cypressGreen{hex(0x5A5048), hex(0x1A1424)};
  for (double x : {60.0, 170.0, 1420.0, 1530.0}) {
    cypress(cr, rng, x, 1010, rng.range(420, 560), cypressGreen, kSunLeft);
  }
  // These inner two have fixed heights below the 420 minimum of the outer four, so the trees step
  // down toward the middle.
  cypress(cr, rng, 280, 1010, 300, cypressGreen, kSunLeft);
  cypress(cr, rng, 1320, 1010, 320, cypressGreen, kSunLeft);
}

}  // namespace qv::civpic
