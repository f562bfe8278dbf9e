// Rome at sunset: the Forum under the Palatine and the Capitol, the
// Colosseum beyond, stone pines and cypresses, framed by the columns of a
// great temple.
#include <cmath>
#include <numbers>

#include "tools/civ_pictures/scenes.h"
#include "tools/civ_pictures/shapes.h"

namespace qv::civpic {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr bool kSunLeft = true;

const Stone kMarble{hex(0xF2CFA8), hex(0x7D5560)};
const Stone kTravertine{hex(0xE7B98E), hex(0x855A58)};
const Rgb kTile = hex(0xB5553A);

// A temple front: steps, a row of columns, the entablature and the gable.
void temple(cairo_t* cr, double x0, double x1, double baseY, double height, int columns, const Stone& s) {
  const double w = x1 - x0;
  const double r = w / columns * 0.2;
  const double stepH = height * 0.1;
  for (int i = 0; i < 3; ++i) {
    cairo_rectangle(cr, x0 - r * (3 - i), baseY - stepH * (i + 1) / 3, w + r * 2 * (3 - i), stepH / 3);
    source(cr, mix(s.lit, s.shade, 0.15 + i * 0.08));
    cairo_fill(cr);
  }
  const double colBase = baseY - stepH, colTop = baseY - height * 0.78;
  // The dark cella behind the columns.
  cairo_rectangle(cr, x0, colTop, w, colBase - colTop);
  source(cr, mix(scaled(s.shade, 0.7), hex(0x3A2230), 0.4));
  cairo_fill(cr);
  for (int i = 0; i < columns; ++i) {
    const double x = x0 + r * 1.4 + (w - r * 2.8) * i / (columns - 1);
    column(cr, x, colBase, colTop, r, s, kSunLeft, true);
  }
  const double entTop = colTop - height * 0.1;
  cairo_rectangle(cr, x0 - r * 0.6, entTop, w + r * 1.2, colTop - entTop);
  linearFill(cr, 0, entTop, 0, colTop, {{0, s.lit}, {0.5, mix(s.lit, s.shade, 0.3)}, {1, s.shade}});
  pediment(cr, x0 - r * 0.8, x1 + r * 0.8, entTop, height * 0.16, mix(s.lit, s.shade, 0.2), s.lit);
}

void colosseum(cairo_t* cr, double cx, double baseY, double w, double h) {
  const double rx = w / 2, ry = w * 0.11;
  const double top = baseY - h;
  // The inner face of the far wall, lit on the left, above the arena.
  cairo_save(cr);
  cairo_translate(cr, cx, top);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  linearFill(cr, cx - rx, 0, cx + rx, 0,
             {{0, hex(0xE8B48C)}, {0.5, hex(0xB07F72)}, {1, hex(0x7A5058)}});
  cairo_save(cr);
  cairo_translate(cr, cx, top + ry * 0.9);
  cairo_scale(cr, rx * 0.7, ry * 0.55);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  source(cr, hex(0x6B4447));
  cairo_fill(cr);
  // The outer wall: the front half of the ellipse raised by h.
  cairo_move_to(cr, cx - rx, top);
  cairo_save(cr);
  cairo_translate(cr, cx, top);
  cairo_scale(cr, rx, ry);
  cairo_arc_negative(cr, 0, 0, 1, kPi, 0);
  cairo_restore(cr);
  cairo_line_to(cr, cx + rx, baseY);
  cairo_save(cr);
  cairo_translate(cr, cx, baseY);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, kPi);
  cairo_restore(cr);
  cairo_close_path(cr);
  cylinderFill(cr, cx - rx, cx + rx, kTravertine, kSunLeft);
  // Three tiers of arches and the attic, following the curve.
  const int bays = 26;
  for (int tier = 0; tier < 4; ++tier) {
    const double y0 = top + h * (0.08 + tier * 0.23), y1 = y0 + h * 0.17;
    for (int i = 1; i < bays; ++i) {
      const double a0 = kPi * (i - 0.32) / bays, a1 = kPi * (i + 0.32) / bays;
      const double xa = cx - std::cos(a0) * rx, xb = cx - std::cos(a1) * rx;
      const double sag = std::sin(kPi * i / bays) * ry;
      const double bw = xb - xa;
      if (tier == 0) {
        cairo_rectangle(cr, xa + bw * 0.3, y0 + sag + h * 0.05, bw * 0.4, h * 0.06);
      } else {
        const double yy0 = y0 + sag, yy1 = y1 + sag;
        cairo_move_to(cr, xa, yy1);
        cairo_line_to(cr, xa, yy0 + bw / 2);
        cairo_arc(cr, xa + bw / 2, yy0 + bw / 2, bw / 2, kPi, 2 * kPi);
        cairo_line_to(cr, xb, yy1);
        cairo_close_path(cr);
      }
      const double light = 1 - i / double(bays);
      source(cr, mix(hex(0x4A2F3A), hex(0x8E5B56), light * 0.6), 0.9);
      cairo_fill(cr);
    }
    // Cornice lines between the tiers.
    cairo_save(cr);
    cairo_translate(cr, cx, y1 + h * 0.03);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0.02, kPi - 0.02);
    cairo_restore(cr);
    cairo_set_line_width(cr, 2);
    source(cr, hex(0xF6CDA2), 0.5);
    cairo_stroke(cr);
  }
  // The broken south side of later ages is not there yet: a clean top rim.
  cairo_save(cr);
  cairo_translate(cr, cx, top);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, kPi);
  cairo_restore(cr);
  cairo_set_line_width(cr, 3);
  source(cr, hex(0xFAD9AE), 0.8);
  cairo_stroke(cr);
}

// A house of the city: walls, a tiled roof and a few windows.
void house(cairo_t* cr, ArtRng& rng, double x, double baseY, double w, double h, double haze) {
  const double depth = w * rng.range(0.25, 0.45);
  const Rgb air = hex(0xE9AE8E);
  const Rgb wall = mix(mix(kTravertine.lit, hex(0xD9956A), rng.next() * 0.6), air, haze);
  block(cr, x, baseY - h, x + w, baseY, depth * 0.6, depth * 0.3, mix(wall, kTravertine.shade, 0.3),
        mix(kTravertine.shade, air, haze), wall);
  const double roofH = h * 0.3;
  cairo_move_to(cr, x - 2, baseY - h);
  cairo_line_to(cr, x + w * 0.5, baseY - h - roofH);
  cairo_line_to(cr, x + w * 0.5 + depth * 0.6, baseY - h - roofH - depth * 0.3);
  cairo_line_to(cr, x + w + depth * 0.6 + 2, baseY - h - depth * 0.3);
  cairo_line_to(cr, x + w + 2, baseY - h);
  cairo_close_path(cr);
  linearFill(cr, x, 0, x + w + depth, 0,
             {{0, mix(mix(kTile, hex(0xF0A070), 0.35), air, haze)}, {1, mix(scaled(kTile, 0.6), air, haze)}});
  windows(cr, x + w * 0.1, x + w * 0.9, baseY - h * 0.8, baseY - h * 0.2, 3, 2, 0.4,
          mix(hex(0x4A2C33), air, haze));
}

}  // namespace

void drawRome(Canvas& c) {
  cairo_t* cr = c.cr();
  ArtRng rng(1);
  const double horizon = 640;
  sky(cr, horizon, {{0, hex(0x3B2338)}, {0.3, hex(0x7E4458)}, {0.62, hex(0xD98066)}, {0.85, hex(0xF2B77C)},
                    {1, hex(0xF8D9A0)}});
  clouds(cr, rng, 500, 1500, 120, 300, 6, 170, hex(0xF6B48A), hex(0x6B3A52), 0.75, 330);
  streaks(cr, rng, 0, 1600, 380, 560, 14, hex(0xFBC894), 0.45);
  sun(cr, 330, 545, 26, hex(0xFFF3D6), hex(0xFFB070));
  rays(cr, rng, 330, 545, 9, 900, 0.7, 0.15, hex(0xFFC890), 0.10);

  // The Alban hills far off, and the city's own hills.
  const RidgeShape far{620, 70, 380, 5, 1.2};
  ridge(cr, far, 11, hex(0xC08A8C), hex(0xE2AE92));
  mist(cr, 560, 650, hex(0xF6C596), 0.0, 0.55);
  const RidgeShape hills{700, 120, 520, 4, 1.0};
  ridge(cr, hills, 12, hex(0x8D5E5A), hex(0xA87463));
  ridgeLight(cr, hills, 12, hex(0xF7C08C), 0.35, kSunLeft);

  // The city climbing the hills: houses, the Colosseum, the Forum.
  for (int row = 0; row < 3; ++row) {
    for (int i = 0; i < 30; ++i) {
      const double x = rng.range(-20, 1560);
      const double scale = 0.6 + row * 0.25;
      house(cr, rng, x, 690 + row * 14 + rng.range(-6, 10), rng.range(28, 56) * scale, rng.range(20, 42) * scale,
            0.55 - row * 0.2);
    }
  }
  for (int i = 0; i < 14; ++i) {
    cypress(cr, rng, rng.range(0, 1600), 735 + rng.range(0, 20), rng.range(60, 110), {hex(0x6A5F40), hex(0x3A2E2A)},
            kSunLeft);
  }
  for (int i = 0; i < 5; ++i) {
    stonePine(cr, rng, rng.range(0, 1500), 745, rng.range(90, 140), {hex(0x7A6A44), hex(0x3A2E2A)},
              hex(0x4A3430), kSunLeft);
  }
  colosseum(cr, 1090, 730, 420, 165);
  mist(cr, 640, 770, hex(0xF2B888), 0.0, 0.32);
  temple(cr, 520, 800, 800, 210, 6, kMarble);
  temple(cr, 170, 380, 780, 150, 4, kTravertine);
  // A triumphal arch on the Sacred Way.
  block(cr, 860, 700, 990, 805, 14, 7, mix(kMarble.lit, kMarble.shade, 0.25), kMarble.shade, kMarble.lit);
  arches(cr, 898, 952, 735, 805, 1, 0, hex(0x5E3A44), kMarble.lit);
  arches(cr, 866, 892, 760, 805, 1, 0, hex(0x5E3A44), kMarble.lit);
  arches(cr, 958, 984, 760, 805, 1, 0, hex(0x5E3A44), kMarble.lit);
  cairo_rectangle(cr, 856, 690, 138, 14);
  source(cr, kMarble.lit);
  cairo_fill(cr);

  // The Forum's paving, its slabs running toward the arch.
  const double groundY = 800, vx = 900, vy = 640;
  cairo_rectangle(cr, 0, groundY, kW, kH - groundY);
  linearFill(cr, 0, groundY, 0, kH, {{0, hex(0xDDA47C)}, {0.35, hex(0xB77E64)}, {1, hex(0x5E3C3C)}});
  mottle(cr, rng, 0, groundY + 5, 1600, 1000, 420, 18, hex(0xEDBE94), hex(0x8A5A50), 0.3);
  cairo_save(cr);
  cairo_rectangle(cr, 0, groundY, kW, kH - groundY);
  cairo_clip(cr);
  for (int k = 1; k < 22; ++k) {
    const double y = groundY + std::pow(k / 22.0, 2.2) * (kH - groundY + 40);
    cairo_move_to(cr, 0, y);
    cairo_line_to(cr, kW, y);
  }
  for (double bx = -3000; bx <= 4600; bx += 150) {
    cairo_move_to(cr, vx, vy);
    cairo_line_to(cr, bx, kH + 400);
  }
  cairo_set_line_width(cr, 1.3);
  source(cr, hex(0x6E4648), 0.28);
  cairo_stroke(cr);
  cairo_restore(cr);
  // Sun on the stones along the way.
  cairo_move_to(cr, vx - 10, groundY);
  cairo_line_to(cr, vx + 10, groundY);
  cairo_line_to(cr, 1150, kH);
  cairo_line_to(cr, 500, kH);
  cairo_close_path(cr);
  linearFill(cr, 0, groundY, 0, kH, {{0, hex(0xFFD8A8), 0.35}, {1, hex(0xFFD8A8), 0.0}});
  // People on the Sacred Way, each with a shadow thrown toward us.
  for (int i = 0; i < 26; ++i) {
    const double y = rng.range(812, 900), x = rng.range(430, 1180);
    const double hgt = 12 + (y - 800) * 0.42;
    cairo_move_to(cr, x - hgt * 0.12, y);
    cairo_line_to(cr, x + hgt * 0.5, y + hgt * 0.3);
    cairo_line_to(cr, x + hgt * 0.6, y + hgt * 0.28);
    cairo_line_to(cr, x + hgt * 0.12, y);
    cairo_close_path(cr);
    source(cr, hex(0x3A2230), 0.35);
    cairo_fill(cr);
    person(cr, x, y, hgt, mix(hex(0xF2E2CC), hex(0x9A3A36), rng.next() * 0.75), true);
  }

  // The great temple's podium and columns on the right.
  const double colBase = 930;
  cairo_rectangle(cr, 1190, colBase, 460, 80);
  linearFill(cr, 0, colBase, 0, colBase + 80, {{0, hex(0xE2AE8A)}, {0.12, hex(0xB27A6C)}, {1, hex(0x4A2C36)}});
  for (int i = 0; i < 3; ++i) {
    column(cr, 1300 + i * 120, colBase, 150, 36, {hex(0xF4C7A0), hex(0x5A3642)}, kSunLeft, true);
  }
  cairo_rectangle(cr, 1225, 60, 420, 92);
  linearFill(cr, 0, 60, 0, 152, {{0, hex(0xE6B08C)}, {0.35, hex(0xF6C9A0)}, {0.4, hex(0x8A5A5E)},
                                 {0.75, hex(0xC88E78)}, {1, hex(0x5A3642)}});
  cairo_rectangle(cr, 1225, 0, 420, 60);
  source(cr, hex(0x4E2E3A));
  cairo_fill(cr);
  for (int i = 0; i < 14; ++i) {
    cairo_rectangle(cr, 1232 + i * 30, 40, 14, 14);
  }
  source(cr, hex(0xE9B48E), 0.7);
  cairo_fill(cr);

  // A stone pine and cypresses on the left frame the view.
  stonePine(cr, rng, 140, 1000, 900, {hex(0xA8805A), hex(0x241E20)}, hex(0x3A2828), kSunLeft);
  cypress(cr, rng, 330, 1010, 420, {hex(0x58583A), hex(0x1E201C)}, kSunLeft);
  cypress(cr, rng, 400, 1010, 330, {hex(0x58583A), hex(0x1E201C)}, kSunLeft);
  grass(cr, rng, 0, 520, 1000, 70, 260, hex(0x2C2A20), hex(0x8A7A48));
}

}  // namespace qv::civpic
