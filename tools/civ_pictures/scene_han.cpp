// Chang'an at golden hour: layered mountains in mist, terraced fields on
// the hills, the rammed-earth wall of the capital with its gate towers and
// banners, and an old pine over the road in.
#include <cmath>
#include <algorithm>
#include <numbers>

#include "tools/civ_pictures/scenes.h"
#include "tools/civ_pictures/shapes.h"

namespace qv::civpic {

namespace {

// Paints the Han capital from back to front: sky and sun, four mountain layers, the terraced hill,
// the wall with its towers and gate, then fields, road, people and the pine nearest the viewer.
// Buildings are composed from small parts: storey() draws a hall and hands its top to roof(), and
// the gate stacks two storeys by fixed heights. One ArtRng seeded with 4 is passed along through
// the wall, the banners, the people and the pine, so a change in the number of draws in one shifts
// the look of those after it.
constexpr double kPi = std::numbers::pi;
constexpr bool kSunLeft = false;
const Rgb kTiles = hex(0x3E3A3C);
const Rgb kLacquer = hex(0xA8362A);

// A hipped roof whose eaves lift a little at the corners.
void roof(cairo_t* cr, double x0, double x1, double eaveY, double height, Rgb tiles) {
  // The outline runs from the left corner along the eave, up the right slope, back along the ridge
  // and down. The eave lies flat at eaveY only in its middle 40 percent; the corners reach 6
  // percent of the width beyond x0 and x1 and lift by 0.35 of the height.
  const double w = x1 - x0;
  cairo_move_to(cr, x0 - w * 0.06, eaveY - height * 0.35);
  cairo_curve_to(cr, x0 + w * 0.05, eaveY - height * 0.05, x0 + w * 0.2, eaveY, x0 + w * 0.3, eaveY);
  cairo_line_to(cr, x1 - w * 0.3, eaveY);
  cairo_curve_to(cr, x1 - w * 0.2, eaveY, x1 - w * 0.05, eaveY - height * 0.05, x1 + w * 0.06, eaveY - height * 0.35);
  cairo_curve_to(cr, x1 - w * 0.08, eaveY - height * 0.5, x1 - w * 0.2, eaveY - height * 0.8, x1 - w * 0.25, eaveY - height);
  cairo_line_to(cr, x0 + w * 0.25, eaveY - height);
  cairo_curve_to(cr, x0 + w * 0.2, eaveY - height * 0.8, x0 + w * 0.08, eaveY - height * 0.5, x0 - w * 0.06,
                 eaveY - height * 0.35);
  cairo_close_path(cr);
  linearFill(cr, 0, eaveY - height, 0, eaveY,
             {{0, mix(tiles, hex(0xE8C080), 0.3)}, {0.7, tiles}, {1, scaled(tiles, 0.7)}});
  // Rows of tiles down the slope.
  for (int i = 1; i < 24; ++i) {
    // The tile rows fan out, since the ridge end covers half the width and the eave end 1.04 of
    // it. At i = 12 both ends fall on the middle and the row is upright.
    const double t = i / 24.0;
    cairo_move_to(cr, x0 + w * 0.25 + (w * 0.5) * t, eaveY - height);
    cairo_line_to(cr, x0 - w * 0.02 + w * 1.04 * t, eaveY - height * 0.1);
  }
  cairo_set_line_width(cr, 0.8);
  source(cr, scaled(tiles, 0.6), 0.5);
  cairo_stroke(cr);
  // The ridge and its end ornaments.
  cairo_rectangle(cr, x0 + w * 0.23, eaveY - height - height * 0.12, w * 0.54, height * 0.14);
  source(cr, scaled(tiles, 0.8));
  cairo_fill(cr);
  for (double ex : {x0 + w * 0.23, x1 - w * 0.23}) {
    // The sign turns the left ornament to the left and the right one to the right. No source is
    // set, so they keep the colour of the ridge bar filled just before.
    cairo_move_to(cr, ex, eaveY - height);
    cairo_curve_to(cr, ex, eaveY - height * 1.4, ex + (ex < (x0 + x1) / 2 ? -1 : 1) * height * 0.3,
                   eaveY - height * 1.4, ex + (ex < (x0 + x1) / 2 ? -1 : 1) * height * 0.25, eaveY - height * 1.25);
    cairo_set_line_width(cr, height * 0.1);
    cairo_stroke(cr);
  }
}

// One storey of a timber tower: red columns, a dark hall between, a roof.
void storey(cairo_t* cr, double x0, double x1, double baseY, double height, double roofH) {
  cairo_rectangle(cr, x0, baseY - height, x1 - x0, height);
  source(cr, hex(0x3A2420));
  cairo_fill(cr);
  const int cols = 6;
  // Six bays need seven columns, hence the <=. The outer two are centred on the hall's edges and
  // stick out by 3.
  for (int i = 0; i <= cols; ++i) {
    const double x = x0 + (x1 - x0) * i / cols;
    cairo_rectangle(cr, x - 3, baseY - height, 6, height);
  }
  linearFill(cr, x0, 0, x1, 0, {{0, kLacquer}, {1, scaled(kLacquer, 1.3)}});
  cairo_rectangle(cr, x0 - 4, baseY - 6, x1 - x0 + 8, 6);
  source(cr, hex(0xD8B080));
  cairo_fill(cr);
  // The eave hangs 4 below the top of the hall and is painted last, so it covers the column heads.
  roof(cr, x0 - (x1 - x0) * 0.1, x1 + (x1 - x0) * 0.1, baseY - height + 4, roofH, kTiles);
}

// A wall of stamped earth with a gate tower and watchtowers.
void cityWall(cairo_t* cr, ArtRng& rng, double x0, double x1, double topY, double baseY) {
  cairo_rectangle(cr, x0, topY, x1 - x0, baseY - topY);
  linearFill(cr, x0, 0, x1, 0, {{0, hex(0x9A7650)}, {0.5, hex(0xC8A06A)}, {1, hex(0xE8C488)}});
  // The layers of rammed earth.
  for (double y = topY + 6; y < baseY; y += 7) {
    cairo_move_to(cr, x0, y);
    cairo_line_to(cr, x1, y + rng.range(-1, 1));
  }
  cairo_set_line_width(cr, 1);
  source(cr, hex(0x6E5238), 0.3);
  cairo_stroke(cr);
  // Battlements 9 wide at every 16 leave gaps of 7. They rise 8 above topY, and the watchtowers
  // are therefore placed at wallTop - 8.
  for (double x = x0 + 8; x < x1 - 8; x += 16) cairo_rectangle(cr, x, topY - 8, 9, 8);
  source(cr, hex(0xC8A06A));
  cairo_fill(cr);
}

void oldPine(cairo_t* cr, ArtRng& rng) {
  // A twisted trunk leaning in from the left, with flat pads of needles.
  cairo_move_to(cr, -40, 1010);
  cairo_curve_to(cr, 120, 860, 60, 640, 200, 520);
  cairo_curve_to(cr, 300, 430, 420, 420, 520, 360);
  cairo_line_to(cr, 530, 376);
  cairo_curve_to(cr, 430, 440, 330, 470, 250, 560);
  cairo_curve_to(cr, 150, 690, 210, 860, 90, 1010);
  cairo_close_path(cr);
  linearFill(cr, 0, 0, 500, 0, {{0, hex(0x2A2018)}, {0.5, hex(0x5A4030)}, {1, hex(0x3A2A20)}});
  const double pads[][3] = {{520, 330, 140}, {380, 390, 120}, {230, 470, 110}, {160, 600, 90},
                            {330, 300, 100}, {600, 360, 90},  {90, 720, 80}};
  for (const auto& p : pads) {
    cairo_move_to(cr, p[0] - p[2] * 0.2, p[1] + 30);
    cairo_line_to(cr, p[0], p[1] + 8);
    cairo_set_line_width(cr, 6);
    source(cr, hex(0x3A2A20));
    cairo_stroke(cr);
  }
  for (const auto& p : pads) {
    for (int k = 0; k < 60; ++k) {
      // The square root spreads the clumps evenly over the pad; a plain random radius would crowd
      // them at the centre.
      const double a = rng.range(0, 2 * kPi), d = std::sqrt(rng.next());
      const double x = p[0] + std::cos(a) * p[2] * d, y = p[1] + std::sin(a) * p[2] * 0.28 * d;
      // Brightness is 0.5 at the pad's centre, about 0.97 at its top edge and 0.8 at its right
      // edge. Squaring it below darkens the middle tones, so 0.5 becomes 0.25.
      const double lit = std::clamp(0.5 - (y - p[1]) / (p[2] * 0.3) * 0.5 + (x - p[0]) / p[2] * 0.3, 0.0, 1.0);
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_scale(cr, 1, 0.4);
      cairo_arc(cr, 0, 0, rng.range(10, 22), 0, 2 * kPi);
      cairo_restore(cr);
      source(cr, mix(hex(0x1E2A1E), hex(0x7A8450), lit * lit), 0.9);
      cairo_fill(cr);
    }
  }
}

}  // namespace

void drawHan(Canvas& c) {
  cairo_t* cr = c.cr();
  ArtRng rng(4);
  sky(cr, 620, {{0, hex(0x6A5230)}, {0.3, hex(0xA8864E)}, {0.65, hex(0xE6C282)}, {1, hex(0xFAE6B4)}});
  sun(cr, 1150, 330, 34, hex(0xFFF6DC), hex(0xFFD88A));
  streaks(cr, rng, 0, 1600, 180, 520, 16, hex(0xFCE4B0), 0.4);

  // Mountains fading into the mist, layer after layer.
  const Rgb far = hex(0xE9CC98), nearHill = hex(0x5E5236);
  for (int layer = 0; layer < 4; ++layer) {
    const double t = layer / 3.0;
    const RidgeShape shape{430 + layer * 70.0, 220 - layer * 30.0, 260 + layer * 80.0, 5, 1.6};
    ridge(cr, shape, 41 + static_cast<std::uint32_t>(layer), mix(far, nearHill, t * 0.8),
          mix(far, nearHill, t * 0.8 + 0.1));
    // ridgeLight() is given the same shape and seed as ridge(), so that the light follows the
    // crest just drawn. The mist then veils the foot of this layer before the next, nearer one
    // goes over it.
    ridgeLight(cr, shape, 41 + static_cast<std::uint32_t>(layer), hex(0xFFE2A8), 0.25 + t * 0.2, kSunLeft);
    mist(cr, shape.base - 90, shape.base + 10, hex(0xF6DEA8), 0.0, 0.55);
  }

  // A terraced hill on the left: fields of water catching the sky.
  cairo_move_to(cr, -20, 760);
  cairo_curve_to(cr, 100, 560, 300, 470, 520, 520);
  cairo_curve_to(cr, 700, 560, 820, 680, 900, 760);
  cairo_close_path(cr);
  linearFill(cr, 0, 480, 0, 760, {{0, hex(0x8E8050)}, {1, hex(0x5A5034)}});
  cairo_save(cr);
  cairo_move_to(cr, -20, 760);
  cairo_curve_to(cr, 100, 560, 300, 470, 520, 520);
  cairo_curve_to(cr, 700, 560, 820, 680, 900, 760);
  cairo_close_path(cr);
  // The hill's outline is built a second time as a clip and has to match the filled one. It cuts
  // off the wide rings, which reach rx 958 at k = 27, and lasts until the cairo_restore() after
  // the loop; without that restore the rest of the scene would be clipped to the hill.
  cairo_clip(cr);
  // Each terrace follows the hill round: the near half of a level ring.
  for (int k = 0; k < 28; ++k) {
    const double rx = 40 + k * 34, ry = 6 + k * 3.2;
    cairo_save(cr);
    cairo_translate(cr, 470, 505 + k * 9.5);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0.05, kPi - 0.05);
    // The path keeps its stretched shape after the restore, while the stroke below uses an
    // unscaled pen. Stroking before it would scale the line width by rx and ry as well.
    cairo_restore(cr);
    cairo_set_line_width(cr, 3.5 + k * 0.12);
    source(cr, k % 3 == 0 ? hex(0x4E5A30) : hex(0xF4E0A4), k % 3 == 0 ? 0.8 : 0.5);
    cairo_stroke(cr);
  }
  cairo_restore(cr);

  // The capital's wall and its gate.
  const double wallTop = 640, wallBase = 720;
  cityWall(cr, rng, 640, 1620, wallTop, wallBase);
  for (double tx : {760.0, 1480.0}) {
    storey(cr, tx - 40, tx + 40, wallTop - 8, 40, 34);
  }
  // The gate: three passages through a raised base, two storeys above.
  cairo_rectangle(cr, 960, wallTop - 30, 300, wallBase - wallTop + 30);
  linearFill(cr, 960, 0, 1260, 0, {{0, hex(0xA88058)}, {0.6, hex(0xD8B07A)}, {1, hex(0xF0CE94)}});
  for (double gx : {990.0, 1085.0, 1180.0}) {
    cairo_move_to(cr, gx, wallBase);
    cairo_line_to(cr, gx, wallBase - 40);
    // With y pointing down, the arc from pi to 2 pi passes over the top, so a passage peaks at 720
    // - 40 - 25 = 655.
    cairo_arc(cr, gx + 25, wallBase - 40, 25, kPi, 2 * kPi);
    cairo_line_to(cr, gx + 50, wallBase);
    cairo_close_path(cr);
  }
  source(cr, hex(0x2E2018));
  cairo_fill(cr);
  storey(cr, 990, 1230, wallTop - 34, 64, 52);
  // The upper storey stands on the lower one's roof: that eave is at 606 - 64 + 4 = 546, the roof
  // is 52 high, and the ridge bar spans about 488 to 495, which takes in this base at 490.
  // Changing the lower height or roof means moving this one.
  storey(cr, 1030, 1190, wallTop - 150, 50, 46);
  // Banners along the wall.
  for (double bx = 700; bx < 1600; bx += 70) {
    // Leaves the gate and its overhanging roof free of banners; the five skipped positions, 980 to
    // 1260, use no random draw.
    if (bx > 940 && bx < 1280) continue;
    cairo_move_to(cr, bx, wallTop - 8);
    cairo_line_to(cr, bx, wallTop - 56);
    cairo_set_line_width(cr, 1.5);
    source(cr, hex(0x3A2A20));
    cairo_stroke(cr);
    cairo_rectangle(cr, bx, wallTop - 56, 12, 26);
    source(cr, rng.next() < 0.5 ? hex(0xC0382A) : hex(0xE8B83A));
    cairo_fill(cr);
  }
  mist(cr, 700, 780, hex(0xF2D8A0), 0.0, 0.4);

  // Fields and the road to the gate.
  cairo_rectangle(cr, 0, 740, kW, kH - 740);
  linearFill(cr, 0, 740, 0, kH, {{0, hex(0xB09A5E)}, {0.5, hex(0x7A6A3E)}, {1, hex(0x2E2818)}});
  for (int k = 0; k < 16; ++k) {
    const double y = 750 + std::pow(k / 16.0, 1.8) * 260;
    cairo_move_to(cr, 0, y);
    cairo_line_to(cr, kW, y + 8);
    cairo_set_line_width(cr, 2 + k * 0.4);
    source(cr, k % 2 ? hex(0x5E6A34) : hex(0xD8C080), 0.4);
    cairo_stroke(cr);
  }
  cairo_move_to(cr, 1100, 722);
  cairo_line_to(cr, 1140, 722);
  cairo_line_to(cr, 1450, kH);
  cairo_line_to(cr, 900, kH);
  cairo_close_path(cr);
  linearFill(cr, 0, 722, 0, kH, {{0, hex(0xE8CC94)}, {1, hex(0x9A7A50)}});
  for (int i = 0; i < 14; ++i) {
    const double y = rng.range(740, 900);
    const double spread = (y - 722) / (kH - 722);
    // spread is 0 where the road begins and 1 at the bottom of the picture. The road's edges are
    // 1100 - 200 * spread and 1140 + 310 * spread, so these offsets keep the people at least 20
    // inside them.
    const double x = 1120 + rng.range(-200, 300) * spread;
    person(cr, x, y, 10 + spread * 60, mix(hex(0x3A2A20), hex(0x8A3A2A), rng.next()), true);
  }
  grass(cr, rng, 0, 1600, 1000, 50, 300, hex(0x2A2616), hex(0xA89A5A));
  oldPine(cr, rng);
}

}  // namespace qv::civpic
