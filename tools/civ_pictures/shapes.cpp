/*
 * Draws plants, figures, boats and buildings as cairo paths painted straight onto the caller's
 * context. Sizes are fractions of one measure such as height or radius, and y grows downward, so
 * parts above baseY are reached by subtracting. Round forms mostly hand their outline to
 * cylinderFill, which shades it across its width according to sunLeft. Later parts paint over
 * earlier ones, and the last line width and source colour stay set in the context. Shapes that
 * take an ArtRng advance it, so adding or reordering a draw changes what is painted later from the
 * same generator.
 */
#include "tools/civ_pictures/shapes.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace qv::civpic {

namespace {

constexpr double kPi = std::numbers::pi;

struct P {
  double x, y;
};

// Adds a closed polygon to the current path without painting it. The list must hold at least one
// point, since pts[0] is read unchecked. A path still pending in the context is kept and would be
// painted along with this one.
void path(cairo_t* cr, const std::vector<P>& pts) {
  cairo_move_to(cr, pts[0].x, pts[0].y);
  for (std::size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x, pts[i].y);
  cairo_close_path(cr);
}

// The unit circle is stretched by the scale and then restored. Cairo does not save the path with
// the state, so the ellipse survives the restore while a later stroke keeps an even width. Both
// radii must be nonzero, or the matrix cannot be inverted. A pending current point would be joined
// to the arc by a line.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
}

// Round clumps of foliage: the whole mass in shade, then the parts toward
// the sun and the sky in light.
void foliage(cairo_t* cr, ArtRng& rng, double cx, double cy, double rx, double ry, int clumps,
             const Stone& s, bool sunLeft) {
  const double toSun = sunLeft ? -1 : 1;
  const double size = std::min(rx, ry);
  for (int i = 0; i < clumps; ++i) {
    // The square root spreads the clumps evenly by area instead of crowding the centre: a draw of
    // 0.25 gives half the radius, and the inner half of the radius holds a quarter of the area.
    const double a = rng.range(0, 2 * kPi), d = std::sqrt(rng.next());
    const double x = cx + std::cos(a) * rx * d * 0.85, y = cy + std::sin(a) * ry * d * 0.8;
    const double r = rng.range(0.18, 0.4) * size;
    ellipse(cr, x, y, r * 1.3, r * 0.8);
    source(cr, mix(s.shade, scaled(s.shade, 0.8), rng.next()));
    cairo_fill(cr);
  }
  // Light dabs, small and many, thickest on the side toward the sun.
  for (int i = 0; i < clumps * 3; ++i) {
    const double a = rng.range(0, 2 * kPi), d = std::sqrt(rng.next());
    const double x = cx + std::cos(a) * rx * d * 0.85, y = cy + std::sin(a) * ry * d * 0.8;
    // How much this spot faces the light (the sun's side and the top).
    const double facing = ((x - cx) / rx * toSun - (y - cy) / ry) * 0.5;
    // The random threshold frays the border between light and shade. At the sunward edge, facing
    // is 0.85 * 0.5 = 0.425, above the highest threshold, so the dab stays; at the opposite edge
    // it is -0.425 and the dab is dropped. Skipped dabs also skip the draws below.
    if (facing < rng.range(-0.1, 0.3)) continue;
    const double r = rng.range(0.06, 0.14) * size;
    ellipse(cr, x + toSun * size * 0.05, y - size * 0.1, r * 1.4, r * 0.7);
    source(cr, mix(s.shade, s.lit, std::min(1.0, 0.25 + facing * 0.7)), rng.range(0.45, 0.85));
    cairo_fill(cr);
  }
}

}  // namespace

// Fills the current path with a horizontal gradient, so x0 and x1 should span the widest part of
// the outline. The brightest band lies a quarter of the way in from the sun's side and the darkest
// at 0.85, with the far rim a little lighter again, which makes a flat shape look round. The
// second list mirrors the positions of the first, 0.25 becoming 0.75.
void cylinderFill(cairo_t* cr, double x0, double x1, const Stone& s, bool sunLeft) {
  const Rgb bright = scaled(s.lit, 1.05);
  const Rgb turn = mix(s.lit, s.shade, 0.6);
  const Rgb rim = mix(s.shade, s.lit, 0.18);  // light thrown back by the ground
  if (sunLeft) {
    linearFill(cr, x0, 0, x1, 0,
               {{0, mix(s.lit, s.shade, 0.25)}, {0.25, bright}, {0.55, turn}, {0.85, s.shade}, {1, rim}});
  } else {
    linearFill(cr, x0, 0, x1, 0,
               {{0, rim}, {0.15, s.shade}, {0.45, turn}, {0.75, bright}, {1, mix(s.lit, s.shade, 0.25)}});
  }
}

// ------------------------------------------------------------------ plants

void cypress(cairo_t* cr, ArtRng& rng, double x, double baseY, double height, const Stone& s,
             bool sunLeft) {
  const double w = height * rng.range(0.13, 0.17);
  const double top = baseY - height;
  cairo_move_to(cr, x, top);
  cairo_curve_to(cr, x + w * 0.35, top + height * 0.25, x + w * 0.55, baseY - height * 0.35, x + w * 0.3,
                 baseY);
  cairo_line_to(cr, x - w * 0.3, baseY);
  cairo_curve_to(cr, x - w * 0.55, baseY - height * 0.35, x - w * 0.35, top + height * 0.25, x, top);
  cairo_close_path(cr);
  cylinderFill(cr, x - w * 0.55, x + w * 0.55, s, sunLeft);
  // Tufts along the edges break the outline.
  for (int i = 0; i < 40; ++i) {
    const double t = rng.range(0.08, 0.95);
    // Half width of the tree at t, where 0 is the tip and 1 the ground. The sine opens it fully by
    // t = 0.625 and the last factor draws it in again below: about 0.43 of w at 0.625, but 0.34 at
    // 0.95.
    const double half = w * 0.5 * std::sin(std::min(1.0, t * 1.6) * kPi / 2) * (1 - 0.35 * t * t);
    const double side = rng.next() < 0.5 ? -1 : 1;
    const double px = x + side * half * rng.range(0.5, 1.0), py = top + height * t;
    ellipse(cr, px, py, w * 0.1, height * 0.012);
    // True for a left tuft under a left sun and for a right tuft under a right sun.
    const bool lit = (side < 0) == sunLeft;
    source(cr, lit ? mix(s.lit, s.shade, 0.3) : scaled(s.shade, 0.85), 0.8);
    cairo_fill(cr);
  }
}

// The trunk ends at 0.78 of the height and the crown is centred at 0.86, so the foliage tops out
// near the full height. The crown is painted last to hide the ends of the limbs, which reuse the
// trunk's source colour.
void stonePine(cairo_t* cr, ArtRng& rng, double x, double baseY, double height, const Stone& s,
               Rgb trunk, bool sunLeft) {
  const double lean = height * rng.range(-0.12, 0.12);
  const double topX = x + lean, topY = baseY - height * 0.78;
  cairo_move_to(cr, x, baseY);
  cairo_curve_to(cr, x + lean * 0.2, baseY - height * 0.4, topX - lean * 0.3, topY + height * 0.2, topX, topY);
  cairo_set_line_width(cr, height * 0.035);
  source(cr, trunk);
  cairo_stroke(cr);
  // Forked limbs up into the crown.
  for (int i = -1; i <= 1; i += 2) {
    cairo_move_to(cr, topX, topY + height * 0.05);
    cairo_line_to(cr, topX + i * height * 0.18, topY - height * 0.06);
    cairo_set_line_width(cr, height * 0.016);
    cairo_stroke(cr);
  }
  foliage(cr, rng, topX, topY - height * 0.08, height * 0.42, height * 0.11, 110, s, sunLeft);
}

// The lean is a fraction of the height: at height 300, a lean of 0.2 puts the crown 60 to the
// right of the foot, and a negative lean puts it to the left.
void palm(cairo_t* cr, ArtRng& rng, double x, double baseY, double height, double lean,
          const Stone& fronds, Rgb trunk, bool sunLeft) {
  const double topX = x + lean * height, topY = baseY - height;
  const double cx = x + lean * height * 0.2, cy = baseY - height * 0.55;
  // Trunk: a tapering curve in short segments, ringed.
  const int segments = 24;
  // Quadratic curve from the foot (t = 0) to the crown (t = 1). Its control point has a fifth of
  // the lean at 0.55 of the height, so the trunk starts out nearly upright and bends more higher
  // up.
  auto at = [&](double t) {
    const double u = 1 - t;
    return P{u * u * x + 2 * u * t * cx + t * t * topX, u * u * baseY + 2 * u * t * cy + t * t * topY};
  };
  // Each segment needs its own stroke because width and colour change along the trunk. The width
  // falls from 0.045 of the height to about 0.029, and alternate segments are darkened to make the
  // rings.
  for (int i = 0; i < segments; ++i) {
    const P a = at(i / double(segments)), b = at((i + 1) / double(segments));
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_set_line_width(cr, height * (0.045 - 0.017 * i / segments));
    source(cr, i % 2 ? trunk : scaled(trunk, 0.82));
    cairo_stroke(cr);
  }
  const double toSun = sunLeft ? -1 : 1;
  const int count = 11;
  for (int i = 0; i < count; ++i) {
    // Fronds spread round the crown; those hanging low droop most.
    const double a = -kPi / 2 + (i - (count - 1) / 2.0) / (count - 1) * kPi * 1.55 + rng.range(-0.12, 0.12);
    const double len = height * rng.range(0.3, 0.42);
    const double dir = std::cos(a);
    // The last term is the droop, which grows with sideways reach. A level frond ends 0.45 of its
    // length below the crown, while an upright one has no droop and ends half its length above.
    const double ex = topX + dir * len, ey = topY + std::sin(a) * len * 0.5 + len * 0.45 * std::abs(dir);
    const double mx = topX + dir * len * 0.55, my = topY + std::sin(a) * len * 0.55 - len * 0.05;
    // Lit fronds are those on the sun's side or close to upright, unless they hang more than about
    // 17 degrees below the horizontal.
    const bool lit = dir * toSun > -0.2 && std::sin(a) < 0.3;
    const Rgb c = lit ? fronds.lit : fronds.shade;
    // Leaflets hang from the spine on both sides.
    for (int k = 1; k <= 14; ++k) {
      const double t = k / 15.0, u = 1 - t;
      const double px = u * u * topX + 2 * u * t * mx + t * t * ex;
      const double py = u * u * topY + 2 * u * t * my + t * t * ey;
      // Leaflets are longest halfway along, about 0.23 of the frond's length, and shrink toward
      // both ends, where the small constant keeps them from vanishing.
      const double l = len * 0.2 * std::sin(t * kPi) + len * 0.03;
      for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, px, py);
        cairo_line_to(cr, px + side * l * 0.35 - dir * l * 0.2, py + l * 0.9);
      }
    }
    cairo_set_line_width(cr, height * 0.008);
    source(cr, mix(c, fronds.shade, 0.25));
    cairo_stroke(cr);
    // The spine goes over the leaflets to cover their roots. It is steered by the same three
    // points as the leaflet positions, so move both together.
    cairo_move_to(cr, topX, topY);
    cairo_curve_to(cr, mx, my, mx, my, ex, ey);
    cairo_set_line_width(cr, height * 0.012);
    source(cr, c);
    cairo_stroke(cr);
  }
  // Date clusters under the crown.
  ellipse(cr, topX, topY + height * 0.03, height * 0.035, height * 0.03);
  source(cr, scaled(trunk, 0.7));
  cairo_fill(cr);
}

// Each blade is stroked separately because its width and colour vary. The roots are scattered up
// to a fifth of the height below baseY, which keeps the lower edge from forming a straight line.
void grass(cairo_t* cr, ArtRng& rng, double x0, double x1, double baseY, double height, int count,
           Rgb dark, Rgb light) {
  for (int i = 0; i < count; ++i) {
    const double x = rng.range(x0, x1), h = height * rng.range(0.4, 1.0);
    const double lean = h * rng.range(-0.35, 0.35);
    cairo_move_to(cr, x, baseY + rng.range(0, height * 0.2));
    cairo_curve_to(cr, x, baseY - h * 0.5, x + lean * 0.5, baseY - h * 0.8, x + lean, baseY - h);
    cairo_set_line_width(cr, rng.range(1.0, 2.4));
    source(cr, mix(dark, light, rng.next()), 0.9);
    cairo_stroke(cr);
  }
}

// ----------------------------------------------------------------- figures

void person(cairo_t* cr, double x, double baseY, double height, Rgb colour, bool robe) {
  source(cr, colour);
  cairo_arc(cr, x, baseY - height * 0.9, height * 0.085, 0, 2 * kPi);
  cairo_fill(cr);
  if (robe) {
    path(cr, {{x - height * 0.08, baseY - height * 0.8}, {x + height * 0.08, baseY - height * 0.8},
              {x + height * 0.15, baseY}, {x - height * 0.15, baseY}});
  } else {
    path(cr, {{x - height * 0.09, baseY - height * 0.8}, {x + height * 0.09, baseY - height * 0.8},
              {x + height * 0.07, baseY - height * 0.42}, {x + height * 0.09, baseY},
              {x + height * 0.02, baseY}, {x, baseY - height * 0.38}, {x - height * 0.02, baseY},
              {x - height * 0.09, baseY}, {x - height * 0.07, baseY - height * 0.42}});
  }
  cairo_fill(cr);
}

void camel(cairo_t* cr, double x, double baseY, double height, Rgb colour, bool facingRight,
           bool rider) {
  // Outline in units of the camel's height, facing right, with the feet at y = 0. Subtracting 0.55
  // puts x near the middle of the body, so flipping mirrors the animal about x instead of moving
  // it aside.
  static const std::vector<P> shape = {
      {0.12, -0.52}, {0.16, -0.62}, {0.3, -0.72}, {0.45, -0.8}, {0.6, -0.7},  {0.72, -0.62},
      {0.84, -0.56}, {0.93, -0.64}, {0.99, -0.82}, {1.07, -0.86}, {1.13, -0.8}, {1.06, -0.76},
      {0.99, -0.72}, {0.92, -0.5},  {0.8, -0.42},  {0.74, -0.4},  {0.76, -0.2}, {0.75, 0},
      {0.71, 0},     {0.69, -0.22}, {0.66, -0.37}, {0.62, -0.36}, {0.64, -0.2}, {0.63, 0},
      {0.59, 0},     {0.57, -0.22}, {0.55, -0.36}, {0.33, -0.37}, {0.29, -0.2}, {0.3, 0},
      {0.26, 0},     {0.23, -0.22}, {0.22, -0.34}, {0.2, -0.3},   {0.19, -0.15}, {0.2, 0},
      {0.16, 0},     {0.14, -0.2},  {0.13, -0.38}, {0.08, -0.45}};
  const double flip = facingRight ? 1 : -1;
  std::vector<P> pts;
  for (const P& p : shape) pts.push_back({x + flip * (p.x - 0.55) * height, baseY + p.y * height});
  path(cr, pts);
  source(cr, colour);
  cairo_fill(cr);
  // The rider sits just behind x, over the hump, and reaches about 1.18 of the camel's height, so
  // a mounted camel needs more headroom than height suggests.
  if (rider) person(cr, x - flip * 0.08 * height, baseY - 0.74 * height, height * 0.45, colour, true);
}

void sailBoat(cairo_t* cr, double x, double waterY, double size, Rgb hull, Rgb sail, bool lateen,
              bool facingRight) {
  const double f = facingRight ? 1 : -1;
  cairo_move_to(cr, x - f * size * 0.55, waterY - size * 0.16);
  // The control points lie below waterY but the curve itself stops just short of it: at size 100
  // the keel is less than 1 above the water.
  cairo_curve_to(cr, x - f * size * 0.4, waterY + size * 0.05, x + f * size * 0.3, waterY + size * 0.05,
                 x + f * size * 0.6, waterY - size * 0.2);
  cairo_line_to(cr, x + f * size * 0.45, waterY - size * 0.1);
  cairo_line_to(cr, x - f * size * 0.45, waterY - size * 0.1);
  cairo_close_path(cr);
  source(cr, hull);
  cairo_fill(cr);
  cairo_move_to(cr, x, waterY - size * 0.1);
  cairo_line_to(cr, x, waterY - size * 1.05);
  cairo_set_line_width(cr, size * 0.025);
  source(cr, scaled(hull, 0.8));
  cairo_stroke(cr);
  if (lateen) {
    path(cr, {{x - f * size * 0.5, waterY - size * 0.2}, {x + f * size * 0.1, waterY - size * 1.15},
              {x + f * size * 0.45, waterY - size * 0.22}});
  } else {
    // The square sail is not mirrored by f; facingRight changes only its shading, whose lighter
    // end lies toward the bow.
    cairo_move_to(cr, x - size * 0.4, waterY - size * 0.95);
    cairo_line_to(cr, x + size * 0.4, waterY - size * 0.95);
    cairo_curve_to(cr, x + size * 0.48, waterY - size * 0.6, x + size * 0.45, waterY - size * 0.4,
                   x + size * 0.38, waterY - size * 0.28);
    cairo_line_to(cr, x - size * 0.38, waterY - size * 0.28);
    cairo_curve_to(cr, x - size * 0.3, waterY - size * 0.45, x - size * 0.32, waterY - size * 0.7,
                   x - size * 0.4, waterY - size * 0.95);
  }
  // The cloth bellies: light on the windward side, shade along the leech.
  linearFill(cr, x - size * 0.5, 0, x + size * 0.5, 0,
             {{0, facingRight ? scaled(sail, 0.72) : sail}, {0.5, mix(sail, scaled(sail, 0.8), 0.5)},
              {1, facingRight ? sail : scaled(sail, 0.72)}});
}

// --------------------------------------------------------------- buildings

void column(cairo_t* cr, double x, double baseY, double topY, double r, const Stone& s,
            bool sunLeft, bool ornate) {
  const double capH = ornate ? r * 1.6 : r * 0.7;
  const double shaftTop = topY + capH, shaftBottom = baseY - r * 0.7;
  // The shaft narrows a little toward the top.
  path(cr, {{x - r, shaftBottom}, {x - r * 0.86, shaftTop}, {x + r * 0.86, shaftTop}, {x + r, shaftBottom}});
  cylinderFill(cr, x - r, x + r, s, sunLeft);
  // Flutes: thin shadows that crowd toward the edges.
  for (int i = 1; i < 8; ++i) {
    // Equal steps of angle round the shaft, seen from the front. With r = 20 the flutes left of
    // centre start 17.6, 13.4 and 7.3 out, then 0. The smaller factor at the top follows the taper
    // and keeps them inside the outline.
    const double u = -std::cos(i * kPi / 8);
    cairo_move_to(cr, x + u * r * 0.95, shaftBottom);
    cairo_line_to(cr, x + u * r * 0.82, shaftTop);
  }
  cairo_set_line_width(cr, std::max(0.6, r * 0.06));
  source(cr, s.shade, 0.35);
  cairo_stroke(cr);
  // Base: plinth and mouldings.
  cairo_rectangle(cr, x - r * 1.3, baseY - r * 0.3, r * 2.6, r * 0.3);
  cylinderFill(cr, x - r * 1.3, x + r * 1.3, s, sunLeft);
  ellipse(cr, x, baseY - r * 0.45, r * 1.18, r * 0.22);
  cylinderFill(cr, x - r * 1.18, x + r * 1.18, s, sunLeft);
  // Capital.
  if (ornate) {
    path(cr, {{x - r * 0.86, shaftTop}, {x - r * 1.35, topY + r * 0.3}, {x + r * 1.35, topY + r * 0.3},
              {x + r * 0.86, shaftTop}});
    cylinderFill(cr, x - r * 1.35, x + r * 1.35, s, sunLeft);
    // Leaves: curled tips catching the light.
    for (int row = 0; row < 2; ++row) {
      for (int i = -2; i <= 2; ++i) {
        // The upper row is a quarter wider, following the flare of the capital. The middle leaf, i
        // = 0, is shaded with the right-hand ones when the sun is on the left and lit with them
        // otherwise.
        const double lx = x + i * r * 0.45 * (1 + row * 0.25), ly = shaftTop - row * capH * 0.4;
        cairo_arc(cr, lx, ly - r * 0.2, r * 0.22, kPi, 2 * kPi);
        source(cr, ((i < 0) == sunLeft) ? s.lit : s.shade, 0.8);
        cairo_set_line_width(cr, r * 0.1);
        cairo_stroke(cr);
      }
    }
  }
  cairo_rectangle(cr, x - r * 1.4, topY, r * 2.8, r * 0.32);
  cylinderFill(cr, x - r * 1.4, x + r * 1.4, s, sunLeft);
  if (!ornate) {
    ellipse(cr, x, shaftTop - r * 0.05, r * 1.1, r * 0.25);
    cylinderFill(cr, x - r * 1.1, x + r * 1.1, s, sunLeft);
  }
}

// A box in oblique view whose back is shifted by dx and raised by dy. With dx = 18 and dy = 8 the
// side face shows on the right; a negative dx shows it on the left. The front is painted last,
// over the shared edges.
void block(cairo_t* cr, double x0, double y0, double x1, double y1, double dx, double dy, Rgb front,
           Rgb side, Rgb top) {
  const double sx = dx >= 0 ? x1 : x0;
  path(cr, {{sx, y0}, {sx + dx, y0 - dy}, {sx + dx, y1 - dy}, {sx, y1}});
  source(cr, side);
  cairo_fill(cr);
  path(cr, {{x0, y0}, {x0 + dx, y0 - dy}, {x1 + dx, y0 - dy}, {x1, y0}});
  source(cr, top);
  cairo_fill(cr);
  cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
  source(cr, front);
  cairo_fill(cr);
}

void arches(cairo_t* cr, double x0, double x1, double y0, double y1, int count, double pier,
            Rgb inside, Rgb edge) {
  // Half a pier is left at each end, so rows set side by side keep their rhythm. From 0 to 400
  // with 4 arches and a pier of 20, each bay is 100 and the first opening runs from 10 to 90. The
  // pier must be narrower than the bay.
  const double bay = (x1 - x0) / count;
  const double w = bay - pier;
  for (int i = 0; i < count; ++i) {
    const double x = x0 + pier / 2 + i * bay;
    // The arch springs half its width below y0, so its crown touches y0. When the opening is too
    // low for that, the spring stays at y1 and the crown rises above y0.
    const double spring = std::min(y1, y0 + w / 2);
    cairo_move_to(cr, x, y1);
    cairo_line_to(cr, x, spring);
    cairo_arc(cr, x + w / 2, spring, w / 2, kPi, 2 * kPi);
    cairo_line_to(cr, x + w, y1);
    cairo_close_path(cr);
    linearFill(cr, 0, y0, 0, y1, {{0, scaled(inside, 0.8)}, {1, inside}});
    // The arc is traced again by itself so that the edge colour follows the curve and not the
    // sides or the sill.
    cairo_arc(cr, x + w / 2, spring, w / 2, kPi, 2 * kPi);
    cairo_set_line_width(cr, std::max(0.8, pier * 0.25));
    source(cr, edge, 0.7);
    cairo_stroke(cr);
  }
}

void windows(cairo_t* cr, double x0, double x1, double y0, double y1, int cols, int rows, double fill,
             Rgb colour) {
  const double cw = (x1 - x0) / cols, rh = (y1 - y0) / rows;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      // The pane is centred in its cell: with a cell 20 wide and a fill of 0.5, it is 10 wide with
      // a margin of 5 on either side. All panes join one path and are filled together below.
      cairo_rectangle(cr, x0 + c * cw + cw * (1 - fill) / 2, y0 + r * rh + rh * (1 - fill) / 2, cw * fill,
                      rh * fill);
    }
  }
  source(cr, colour);
  cairo_fill(cr);
}

void dome(cairo_t* cr, double cx, double baseY, double radius, double height, const Stone& s,
          bool sunLeft, bool onion) {
  const double top = baseY - height;
  // The onion starts at 0.9 of the radius, swells to about 1.01 and ends in a point. The plain
  // dome leaves its foot vertically and meets level at the top, so it has no crease.
  if (onion) {
    cairo_move_to(cr, cx - radius * 0.9, baseY);
    cairo_curve_to(cr, cx - radius * 1.25, baseY - height * 0.45, cx - radius * 0.7, baseY - height * 0.8, cx,
                   top);
    cairo_curve_to(cr, cx + radius * 0.7, baseY - height * 0.8, cx + radius * 1.25, baseY - height * 0.45,
                   cx + radius * 0.9, baseY);
  } else {
    cairo_move_to(cr, cx - radius, baseY);
    cairo_curve_to(cr, cx - radius, baseY - height * 0.75, cx - radius * 0.55, top, cx, top);
    cairo_curve_to(cr, cx + radius * 0.55, top, cx + radius, baseY - height * 0.75, cx + radius, baseY);
  }
  cairo_close_path(cr);
  const double hx = cx + (sunLeft ? -1 : 1) * radius * 0.45;
  // The small inner circle sets the highlight high on the sunward side, and the large outer one
  // lets the shade wrap round the far edge. The pattern is owned here and must be released; the
  // context holds its own reference while it is the source.
  cairo_pattern_t* p =
      cairo_pattern_create_radial(hx, baseY - height * 0.65, radius * 0.05, cx, baseY - height * 0.3, radius * 1.5);
  const Rgb hi = scaled(s.lit, 1.08), mid = mix(s.lit, s.shade, 0.55);
  cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
  cairo_pattern_add_color_stop_rgb(p, 0.45, mid.r, mid.g, mid.b);
  cairo_pattern_add_color_stop_rgb(p, 0.8, s.shade.r, s.shade.g, s.shade.b);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // Finial.
  cairo_move_to(cr, cx, top + 1);
  cairo_line_to(cr, cx, top - height * 0.28);
  cairo_set_line_width(cr, std::max(1.0, radius * 0.04));
  source(cr, mix(s.lit, hex(0xC9A24A), 0.6));
  cairo_stroke(cr);
  cairo_arc(cr, cx, top - height * 0.12, std::max(1.2, radius * 0.06), 0, 2 * kPi);
  cairo_fill(cr);
}

void minaret(cairo_t* cr, double x, double baseY, double height, double r, const Stone& s,
             bool sunLeft) {
  const double capBase = baseY - height * 0.84;
  path(cr, {{x - r, baseY}, {x - r * 0.82, capBase}, {x + r * 0.82, capBase}, {x + r, baseY}});
  cylinderFill(cr, x - r, x + r, s, sunLeft);
  // Balconies are widest at y and taper below, like corbels. The highest, at 0.82, sits just under
  // the roof line at 0.84.
  for (double t : {0.42, 0.66, 0.82}) {
    const double y = baseY - height * t;
    path(cr, {{x - r * 1.55, y}, {x + r * 1.55, y}, {x + r * 1.0, y + r * 1.1}, {x - r * 1.0, y + r * 1.1}});
    cylinderFill(cr, x - r * 1.55, x + r * 1.55, s, sunLeft);
  }
  // The roof is wider at its foot than the shaft's top, 0.95 against 0.82 of r, so it overhangs
  // like eaves.
  path(cr, {{x - r * 0.95, capBase}, {x, baseY - height}, {x + r * 0.95, capBase}});
  cylinderFill(cr, x - r, x + r, {mix(s.lit, hex(0x6E7F86), 0.5), mix(s.shade, hex(0x2A3340), 0.5)}, sunLeft);
}

void pediment(cairo_t* cr, double x0, double x1, double y, double height, Rgb face, Rgb edge) {
  path(cr, {{x0, y}, {(x0 + x1) / 2, y - height}, {x1, y}});
  source(cr, face);
  // The triangle is preserved for the stroke, which would otherwise have no path. The stroke is
  // centred on the outline: at height 50 it is 4 wide, and 2 of that falls outside the triangle.
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, std::max(1.0, height * 0.08));
  source(cr, edge);
  cairo_stroke(cr);
}

}  // namespace qv::civpic
