// Petra: the Treasury seen at the end of the Siq, its carved front bright in
// the morning sun between the dark walls of the gorge, a camel and
// travellers at its foot.
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "tools/civ_pictures/scenes.h"
#include "tools/civ_pictures/shapes.h"

namespace qv::civpic {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr bool kSunLeft = true;
const Stone kRose{hex(0xF6B890), hex(0x9A5450)};

// Bands of sandstone: wavy strata in warm tones over a region.
void strata(cairo_t* cr, ArtRng& rng, double x0, double x1, double y0, double y1, Rgb a, Rgb b, double alpha) {
  for (double y = y0; y < y1; y += rng.range(6, 16)) {
    const double phase = rng.range(0, 2 * kPi), amp = rng.range(4, 14);
    cairo_move_to(cr, x0, y);
    for (double x = x0; x <= x1; x += 20) {
      cairo_line_to(cr, x, y + std::sin(x * 0.01 + phase) * amp + (x - x0) * 0.12);
    }
    cairo_set_line_width(cr, rng.range(2, 9));
    source(cr, mix(a, b, rng.next()), alpha * rng.range(0.4, 1.0));
    cairo_stroke(cr);
  }
}

// One wall of the gorge: a wavering edge, dark rock, light along the rim.
void gorgeWall(cairo_t* cr, ArtRng& rng, bool left) {
  const double outer = left ? -10 : kW + 10;
  std::vector<std::pair<double, double>> edge;
  for (double y = -10; y <= kH + 10; y += 25) {
    const double base = left ? 400 + (y - 500) * (y - 500) * 0.00018 : 1200 - (y - 500) * (y - 500) * 0.00018;
    edge.emplace_back(base + (fbm(y / 180, left ? 1.0 : 7.0, 81, 4) - 0.5) * 260, y);
  }
  auto trace = [&] {
    cairo_move_to(cr, outer, -10);
    for (const auto& [x, y] : edge) cairo_line_to(cr, x, y);
    cairo_line_to(cr, outer, kH + 10);
    cairo_close_path(cr);
  };
  trace();
  linearFill(cr, left ? 0 : kW, 0, left ? 560 : kW - 560, 0,
             {{0, hex(0x2A1418)}, {0.6, hex(0x4A2424)}, {1, hex(0x7A3A30)}});
  cairo_save(cr);
  trace();
  cairo_clip(cr);
  // Warm light thrown down from the sunlit rim above, fading into the dark.
  cairo_rectangle(cr, left ? 0 : 800, 0, 800, kH);
  linearFill(cr, 0, 0, 0, kH, {{0, hex(0xD8784E), 0.55}, {0.45, hex(0x8A4030), 0.2}, {1, hex(0x1A0C10), 0.3}});
  strata(cr, rng, left ? 0 : 900, left ? 700 : kW, 0, kH, hex(0xB05A40), hex(0x2A1418), 0.7);
  cairo_restore(cr);
  // Sun and glow caught on the rim of the rock.
  cairo_move_to(cr, edge[0].first, edge[0].second);
  for (const auto& [x, y] : edge) cairo_line_to(cr, x, y);
  cairo_set_line_width(cr, left ? 14 : 8);
  source(cr, left ? hex(0xC86A48) : hex(0xE8A070), left ? 0.55 : 0.7);
  cairo_stroke(cr);
}

void treasury(cairo_t* cr, double cx, double baseY) {
  const Stone carved{hex(0xFFD0A6), hex(0xA85E52)};
  // Lower storey: six columns, the pediment over the middle four.
  const double lowTop = baseY - 290;
  cairo_rectangle(cr, cx - 250, lowTop, 500, 290);
  source(cr, hex(0xC87A62));
  cairo_fill(cr);
  cairo_rectangle(cr, cx - 45, baseY - 190, 90, 190);
  source(cr, hex(0x2E1416));
  cairo_fill(cr);
  for (int i = 0; i < 6; ++i) {
    const double x = cx - 220 + i * 88;
    column(cr, x, baseY, lowTop + 30, 17, carved, kSunLeft, true);
  }
  cairo_rectangle(cr, cx - 258, lowTop - 10, 516, 40);
  linearFill(cr, 0, lowTop - 10, 0, lowTop + 30, {{0, hex(0xFFD6A8)}, {0.5, hex(0xE89A78)}, {1, hex(0x9A5450)}});
  pediment(cr, cx - 150, cx + 150, lowTop - 10, 70, hex(0xC8806A), hex(0xFFE0B8));
  // Upper storey: the round kiosk between two half pavilions.
  const double upBase = lowTop - 80, upTop = upBase - 210;
  cairo_rectangle(cr, cx - 250, upTop, 500, upBase - upTop + 70);
  source(cr, hex(0xB86A58), 0.7);
  cairo_fill(cr);
  for (int side = -1; side <= 1; side += 2) {
    const double px = cx + side * 190;
    for (int k = 0; k < 2; ++k) column(cr, px + side * (k * 55 - 25), upBase, upTop + 40, 13, carved, kSunLeft, true);
    cairo_move_to(cr, px - side * 60, upTop + 40);
    cairo_line_to(cr, px + side * 60, upTop + 40);
    cairo_line_to(cr, px + side * 60, upTop + 10);
    cairo_close_path(cr);
    source(cr, hex(0xF0B48C));
    cairo_fill(cr);
  }
  cairo_rectangle(cr, cx - 80, upTop + 30, 160, upBase - upTop - 30);
  cylinderFill(cr, cx - 80, cx + 80, kRose, kSunLeft);
  for (int k = 0; k < 4; ++k) column(cr, cx - 66 + k * 44, upBase, upTop + 40, 11, carved, kSunLeft, true);
  cairo_move_to(cr, cx - 92, upTop + 34);
  cairo_line_to(cr, cx, upTop - 40);
  cairo_line_to(cr, cx + 92, upTop + 34);
  cairo_close_path(cr);
  cylinderFill(cr, cx - 92, cx + 92, kRose, kSunLeft);
  // The urn on top.
  cairo_save(cr);
  cairo_translate(cr, cx, upTop - 58);
  cairo_scale(cr, 18, 22);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  cylinderFill(cr, cx - 18, cx + 18, kRose, kSunLeft);
  // Figures carved between the columns, worn soft.
  for (double fx : {cx - 176, cx + 176}) {
    person(cr, fx, baseY - 60, 110, hex(0xA85E52), true);
  }
}

}  // namespace

void drawNabataea(Canvas& c) {
  cairo_t* cr = c.cr();
  ArtRng rng(8);
  sky(cr, 260, {{0, hex(0x6E8AA2)}, {0.6, hex(0xC0C8C8)}, {1, hex(0xF4D8B0)}});
  // The cliff the Treasury is cut into, lit from above and the left.
  cairo_rectangle(cr, 300, 90, 1000, kH);
  linearFill(cr, 300, 0, 1300, 0, {{0, hex(0xF6B48A)}, {0.45, hex(0xE08E6A)}, {1, hex(0x9A4E46)}});
  cairo_move_to(cr, 300, 130);
  for (double x = 300; x <= 1300; x += 20) cairo_line_to(cr, x, 110 + (fbm(x / 90, 3, 82, 4) - 0.5) * 120);
  cairo_line_to(cr, 1300, 90);
  cairo_line_to(cr, 300, 90);
  cairo_close_path(cr);
  linearFill(cr, 0, 0, 0, 260, {{0, hex(0x6E8AA2)}, {1, hex(0xC0C8C8)}});
  strata(cr, rng, 300, 1300, 140, 900, hex(0xFFC8A0), hex(0xB05A48), 0.35);
  treasury(cr, 800, 880);
  glow(cr, 640, 420, 520, hex(0xFFD8A8), 0.25);

  // The floor of the gorge, and travellers arriving.
  cairo_rectangle(cr, 0, 870, kW, kH - 870);
  linearFill(cr, 0, 870, 0, kH, {{0, hex(0xF0BE94)}, {0.5, hex(0xC88466)}, {1, hex(0x5A2E2A)}});
  mottle(cr, rng, 300, 880, 1300, 1000, 200, 20, hex(0xFFD8B0), hex(0x9A5A48), 0.4);
  for (int i = 0; i < 5; ++i) {
    const double x = 640 + i * 70, y = 930 + (i % 2) * 12;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + 70, y + 16);
    cairo_line_to(cr, x + 76, y + 12);
    cairo_close_path(cr);
    source(cr, hex(0x5A2E2A), 0.4);
    cairo_fill(cr);
    person(cr, x, y, 52, hex(0x3A1E22), i % 2 == 0);
  }
  camel(cr, 1010, 952, 110, hex(0x3A1E22), false, true);

  gorgeWall(cr, rng, true);
  gorgeWall(cr, rng, false);
  // Light falling down the gorge.
  rays(cr, rng, 620, -60, 6, 1000, 0.18, kPi / 2 - 0.25, hex(0xFFE0B0), 0.12);
}

}  // namespace qv::civpic
