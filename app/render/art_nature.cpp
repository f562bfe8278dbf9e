/*
 * Builds the pictures of trees, bushes, rocks and fish in code and registers them. natureSprites
 * stores a name, size, anchor and painter per sprite; the painter is handed a Painter later and
 * draws in world units from the sprite's top-left corner. Painters that need variety seed their
 * own ArtRng with a fixed number, so the count and order of random draws are part of the picture:
 * one extra draw changes whatever follows it. Shapes are laid down from back to front, usually
 * starting with a blurred shadow, and later ones hide parts of earlier ones.
 */
#include "app/render/art_nature.h"

#include <algorithm>
#include <cmath>

#include "app/render/art_animals.h"

namespace qv::art {

namespace {

constexpr Argb kOutline = 0xFF2A1E16u;

struct Greens {
  Argb dark, mid, light;
};

// Broadleaf crowns: summer green, blue-green, olive.
constexpr Greens kLeaves[3] = {
    {0xFF2C5220u, 0xFF4C8A2Cu, 0xFF8CC24Au},
    {0xFF214A2Cu, 0xFF3B7B42u, 0xFF73B062u},
    {0xFF465418u, 0xFF71882Au, 0xFFB4C454u},
};

// wBase and wTop are half-widths: 3.6 at the base gives a trunk 7.2 wide, plus a root flare of 2
// on the left and 2.5 on the right. The bend shifts the middle control points sideways and leaves
// both ends where they are.
void trunk(Painter& p, Pt base, Pt top, double wBase, double wTop, double bend) {
  cairo_t* cr = p.cr;
  const Pt mid{(base.x + top.x) / 2 + bend, (base.y + top.y) / 2};
  cairo_move_to(cr, base.x - wBase - 2, base.y);
  cairo_curve_to(cr, base.x - wBase, base.y - 4, mid.x - (wBase + wTop) / 2, mid.y, top.x - wTop, top.y);
  cairo_line_to(cr, top.x + wTop, top.y);
  cairo_curve_to(cr, mid.x + (wBase + wTop) / 2, mid.y, base.x + wBase, base.y - 4, base.x + wBase + 2.5,
                 base.y);
  cairo_close_path(cr);
  // Both gradient points have y = 0, so the colour changes from left to right only. The path is
  // kept for the outline that follows.
  p.fillLinear({base.x - wBase, 0}, {base.x + wBase, 0}, {0xFF8A6440u, 0xFF5E4028u, 0xFF33231Au}, true);
  p.stroke(kOutline, 0.9);
}

// A cloud of leaf blobs lit from the upper left, with a dark rim round the
// whole crown so that it reads against grass.
struct Blob {
  Pt c;
  double r;
};

// Draws blobs in the order given, so callers sort them back to front first. The centre and radii
// serve the lighting alone; they do not clip the blobs.
void crown(Painter& p, const std::vector<Blob>& blobs, Pt centre, double rx, double ry, const Greens& g) {
  cairo_t* cr = p.cr;
  // All enlarged circles go into one path and are filled before any leaf, so the dark colour
  // survives only where no blob covers it, as a rim 1.1 wide round the union.
  for (const Blob& b : blobs) circle(cr, b.c, b.r + 1.1);
  p.fill(shadeOf(g.dark, 0.6));
  for (const Blob& b : blobs) {
    // Position in the crown from -1 (upper left) to 1 (lower right). A blob at the centre has t =
    // 0, so its base is 0.4 of the way from mid to dark, and its highlight 0.6 of the way from
    // light to that base.
    const double t = std::clamp(((b.c.x - centre.x) / rx + (b.c.y - centre.y) / ry) / 2.0, -1.0, 1.0);
    const Argb base = mix(g.mid, g.dark, (t + 1) / 2 * 0.8);
    const Argb lit = mix(g.light, base, 0.35 + (t + 1) / 4);
    circle(cr, b.c, b.r);
    p.fillRadial({b.c.x - b.r * 0.35, b.c.y - b.r * 0.4}, b.r * 0.1, b.c, b.r, {lit, base, shadeOf(base, 0.8)});
  }
}

// Variants 0 to 2 are full size with the crown centred at y = 38; 3 to 5 reuse the same three
// palettes at 0.88 size with the crown at 44. The trunk foot (32, 92) matches the anchor given in
// natureSprites.
void broadleaf(Painter& p, int variant) {
  ArtRng rng(1000 + variant * 7919);
  const Greens& g = kLeaves[variant % 3];
  const double size = variant < 3 ? 1.0 : 0.88;
  const Pt centre{32, variant < 3 ? 38.0 : 44.0};
  p.shadow({36, 90}, 19 * size, 6, 0.38, 2.2);
  trunk(p, {32, 92}, {33, centre.y + 8}, 3.6, 2.2, variant % 2 ? 2.0 : -1.5);
  p.limb({32.5, 70}, {23, centre.y + 4}, 0xFF5E4028u, 1.6);
  p.limb({33, 66}, {43, centre.y + 2}, 0xFF5E4028u, 1.4);
  std::vector<Blob> blobs;
  for (int i = 0; i < 22; ++i) {
    const double a = rng.range(0, 2 * M_PI);
    // The square root spreads blobs evenly over the area. Without it they would crowd the middle:
    // a draw of 0.25 gives radius 0.5, and the inner half radius holds just a quarter of the disc.
    const double r = std::sqrt(rng.next());
    blobs.push_back({{centre.x + std::cos(a) * 20 * size * r, centre.y + std::sin(a) * 17 * size * r},
                     rng.range(7.5, 13) * size});
  }
  // Back blobs first: the ones higher up and further right sit behind.
  std::stable_sort(blobs.begin(), blobs.end(), [](const Blob& a, const Blob& b) {
    return a.c.y - a.c.x * 0.3 < b.c.y - b.c.x * 0.3;
  });
  crown(p, blobs, centre, 20 * size, 17 * size, g);
  // Sun on the upper-left leaves.
  for (int i = 0; i < 7; ++i) {
    // Offsets are subtracted on both axes, which keeps the glints in the upper-left quarter of the
    // crown.
    const Pt c{centre.x - rng.range(2, 16) * size, centre.y - rng.range(4, 16) * size};
    circle(p.cr, c, rng.range(1.6, 3.2));
    p.glaze(withAlpha(g.light, 0x90));
  }
}

// Variants 3 to 5 repeat the palettes of 0 to 2 on a shorter, narrower tree (top 18 instead of 8,
// half-width 16 instead of 19).
void pine(Painter& p, int variant) {
  ArtRng rng(2000 + variant * 104729);
  static constexpr Greens kNeedles[3] = {
      {0xFF163A26u, 0xFF26583Au, 0xFF4E8A5Au},
      {0xFF1C3A2Cu, 0xFF2E5A46u, 0xFF5E8C72u},
      {0xFF223C1Au, 0xFF3A5E26u, 0xFF6A9244u},
  };
  const Greens& g = kNeedles[variant % 3];
  const double top = variant < 3 ? 8.0 : 18.0;
  const double half = variant < 3 ? 19.0 : 16.0;
  p.shadow({29, 94}, 14, 4.5, 0.38, 2.2);
  trunk(p, {26, 96}, {26, 70}, 2.6, 1.8, 0);
  const int tiers = 5;
  const double bottom = 84;
  for (int t = 0; t < tiers; ++t) {
    // Lowest tier first, each one higher and narrower.
    const double f = static_cast<double>(t) / tiers;
    // For a tall pine the lowest tier has yBase 84, half-width 19 and tip 62; the fifth, with f =
    // 0.8, has yBase 34.4, half-width about 8.1 and tip 15.6. A tier's tip lies above the next
    // tier's hem, so the tiers overlap without gaps.
    const double yBase = bottom - f * (bottom - top - 14);
    const double w = half * (1.0 - f * 0.72);
    const double yTop = yBase - 22 + f * 4;
    std::vector<Pt> pts;
    pts.push_back({26, yTop});
    const int teeth = 6;
    // The hem runs from right to left through seven points. Odd ones are raised by 3.5 to cut the
    // teeth, and the outer ones by up to 1.8 so that the hem curves upwards at the sides.
    for (int i = 0; i <= teeth; ++i) {
      const double x = 26 + w - 2 * w * i / teeth;
      const double y = yBase + (i % 2 ? -3.5 : 0) - std::abs(i - teeth / 2.0) * 0.6 + rng.range(-0.8, 0.8);
      pts.push_back({x, y});
    }
    polygon(p.cr, pts);
    // Stroked before the fill, which covers the inner half and leaves about one unit of dark edge
    // outside the tier.
    p.stroke(shadeOf(g.dark, 0.55), 2.0, true);
    p.fillLinear({26 - w, yTop}, {26 + w, yBase}, {g.light, g.mid, g.dark});
    // A darker fold down the shaded side.
    polygon(p.cr, {{26, yTop + 2}, {26 + w * 0.9, yBase - 1}, {26 + w * 0.2, yBase - 2.5}});
    p.glaze(withAlpha(g.dark, 0x70));
  }
}

void palm(Painter& p, int variant) {
  ArtRng rng(3000 + variant * 31337);
  cairo_t* cr = p.cr;
  // Odd variants lean left and even ones right; variants 2 and 3 have their crown 5 units lower
  // than 0 and 1.
  const double lean = variant % 2 ? -7.0 : 9.0;
  const Pt base{30, 96}, top{30 + lean, 30.0 + (variant / 2) * 5};
  p.shadow({34, 94}, 16, 5, 0.38, 2.2);
  // A curved, ringed trunk.
  const Pt c1{30 - lean * 0.1, 70}, c2{30 + lean * 0.6, 45};
  // Cubic Bezier from base to top, evaluated directly because the trunk is drawn as separate
  // segments and needs points along the curve.
  auto onTrunk = [&](double t) {
    const double u = 1 - t;
    return Pt{u * u * u * base.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * top.x,
              u * u * u * base.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * top.y};
  };
  for (int i = 0; i < 16; ++i) {
    const double t0 = i / 16.0, t1 = (i + 1) / 16.0;
    const Pt a = onTrunk(t0), b = onTrunk(t1);
    const double w0 = 3.6 - 1.4 * t0, w1 = 3.6 - 1.4 * t1;
    // The upper edge reaches 0.6 past the segment's end, so the next one overlaps it and no gap
    // shows. The outlines of the segments make the rings.
    polygon(cr, {{a.x - w0, a.y}, {a.x + w0, a.y}, {b.x + w1, b.y - 0.6}, {b.x - w1, b.y - 0.6}});
    p.fillLinear({a.x - w0, 0}, {a.x + w0, 0}, {0xFFB08A5Au, 0xFF7E5E3Au, 0xFF4A3622u}, true);
    p.stroke(kOutline, 0.6);
  }
  // Fronds: long drooping leaves with cut leaflets.
  static constexpr Greens kFronds[2] = {{0xFF2E5A1Eu, 0xFF4E8E2Au, 0xFF92C450u},
                                        {0xFF3A5A1Au, 0xFF678A2Cu, 0xFFAAC458u}};
  const Greens& g = kFronds[variant % 2];
  const int count = 8;
  std::vector<double> angles;
  // Fronds are spaced by an eighth of a turn, about 0.785 radians. A jitter of at most 0.2 either
  // way cannot make two neighbours swap places.
  for (int i = 0; i < count; ++i) angles.push_back(-M_PI + (i + 0.5) * (2 * M_PI / count) + rng.range(-0.2, 0.2));
  // Back fronds (pointing up) first.
  std::stable_sort(angles.begin(), angles.end(), [](double a, double b) { return std::sin(a) < std::sin(b); });
  for (double a : angles) {
    const double len = rng.range(22, 28);
    // The vertical reach is squashed to 0.45, then the tip drops by 14 while the control point
    // rises by 10, which makes the frond arch. With a = 0 and len = 24 the tip is 24 right of and
    // 14 below the crown, the control point 12 right and 10 above.
    const double dx = std::cos(a) * len, dy = std::sin(a) * len * 0.45;
    const Pt tip{top.x + dx, top.y + dy + 14};
    const Pt ctrl{top.x + dx * 0.5, top.y + dy * 0.5 - 10};
    const double lit = std::sin(a) > 0 ? 1.0 : 0.8;
    // Leaflets along the rib.
    for (int k = 1; k < 12; ++k) {
      const double t = k / 12.0;
      const double u = 1 - t;
      // Point on the quadratic curve from the crown through ctrl to the tip. Starting k at 1 and
      // stopping at 11 leaves out both ends.
      const Pt q{u * u * top.x + 2 * u * t * ctrl.x + t * t * tip.x, u * u * top.y + 2 * u * t * ctrl.y + t * t * tip.y};
      // Leaflets are longest halfway along, 8.5 at t = 0.5, and shrink towards 1.5 at the ends.
      const double l = 7.0 * std::sin(t * M_PI) + 1.5;
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      line(cr, q, {q.x - std::sin(a) * l * 0.6 + std::cos(a) * 2, q.y + l * 0.8});
      line(cr, q, {q.x + std::sin(a) * l * 0.6 + std::cos(a) * 2, q.y + l * 0.6 - 1});
      p.stroke(shadeOf(g.dark, 0.7), 2.6, true);
      // Colour runs from light near the crown to mid at the tip; fronds that do not point down are
      // dimmed to 0.8 as the far side.
      p.stroke(shadeOf(mix(g.mid, g.light, 1 - t), lit), 1.5);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    }
    cairo_move_to(cr, top.x, top.y);
    cairo_curve_to(cr, ctrl.x, ctrl.y, ctrl.x, ctrl.y, tip.x, tip.y);
    p.stroke(shadeOf(g.dark, 0.8), 1.3);
  }
  // Coconuts under the crown.
  for (int i = 0; i < 3; ++i) {
    circle(cr, {top.x - 2.5 + i * 2.5, top.y + 3 + (i % 2)}, 2.0);
    p.fillRadial({top.x - 3 + i * 2.5, top.y + 2}, 0.3, {top.x - 2.5 + i * 2.5, top.y + 3}, 2.2,
                 {0xFF8A7040u, 0xFF4A3820u}, true);
    p.stroke(kOutline, 0.6);
  }
}

// An irregular boulder lit from the upper left.
void boulder(Painter& p, ArtRng& rng, Pt c, double rx, double ry, Argb light, Argb dark) {
  std::vector<Pt> pts;
  for (int i = 0; i < 8; ++i) {
    // Points go round in steps of 45 degrees from the top, clockwise on screen. Points 3, 4 and 5
    // pass the sine test below and share the flat base at 0.7 ry; the jitter is too small to bring
    // others past 0.4.
    const double a = -M_PI / 2 + i * M_PI / 4 + rng.range(-0.18, 0.18);
    const double k = rng.range(0.82, 1.08);
    // Flat at the bottom: boulders sit on the ground.
    const double y = std::sin(a) > 0.4 ? ry * 0.7 : std::sin(a) * ry * k;
    pts.push_back({c.x + std::cos(a) * rx * k, c.y + y});
  }
  polygon(p.cr, pts);
  p.stroke(shadeOf(dark, 0.55), 1.6, true);
  p.fillLinear({c.x - rx * 0.6, c.y - ry}, {c.x + rx * 0.7, c.y + ry * 0.8}, {light, mix(light, dark, 0.5), dark});
  // The lit top facet.
  polygon(p.cr, {pts[7], pts[0], pts[1], {c.x + rx * 0.1, c.y - ry * 0.1}, {c.x - rx * 0.45, c.y}});
  p.glaze(withAlpha(0xFFFFFFFFu, 0x38));
}

// Starts are held to 0.6 of rx and 0.5 of ry from the centre to keep the ore on the rock's face,
// as nothing clips it to the boulder's outline.
void vein(Painter& p, ArtRng& rng, Pt c, double rx, double ry, Argb ore) {
  cairo_t* cr = p.cr;
  for (int i = 0; i < 3; ++i) {
    const Pt a{c.x + rng.range(-rx, rx) * 0.6, c.y + rng.range(-ry, ry) * 0.5};
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, a.x + rng.range(2, 5), a.y + rng.range(-2, 2));
    cairo_line_to(cr, a.x + rng.range(4, 8), a.y + rng.range(0, 3));
    p.stroke(shadeOf(ore, 0.55), 2.2, true);
    p.stroke(ore, 1.2);
    circle(cr, {a.x + 1, a.y - 0.4}, 0.7);
    p.glaze(0xFFFFF6C8u);
    // Back to the default cap, since the later strokes on this context do not set one themselves.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  }
}

struct RockStyle {
  Argb light, dark;
  bool gold;
};
constexpr RockStyle kGoldRock{0xFFA89A84u, 0xFF4E453Au, true};
constexpr RockStyle kStoneRock{0xFFE2E0D8u, 0xFF77746Cu, false};

void pile(Painter& p, std::uint32_t seed, const RockStyle& s) {
  ArtRng rng(seed);
  // The array order is the drawing order: the three rocks at the back come first, then the front
  // three over them.
  static constexpr Pt kCentres[6] = {{22, 26}, {40, 24}, {31, 18}, {16, 34}, {46, 33}, {31, 35}};
  static constexpr double kSizes[6] = {10, 11, 9, 9, 10, 12};
  // Gold and stone piles can share the cache key because this shape depends on neither seed nor
  // style. Alpha 0x61 is 97, the same as the default shadow opacity: 0.38 * 255 = 96.9.
  p.blurredShape([](cairo_t* cr) { ellipse(cr, {34, 40}, 26, 8); }, 0x61000000u, 2.2, "pile");
  for (int i = 0; i < 6; ++i) {
    const Pt c{kCentres[i].x + rng.range(-1.5, 1.5), kCentres[i].y + rng.range(-1.5, 1.5)};
    boulder(p, rng, c, kSizes[i], kSizes[i] * 0.85, s.light, s.dark);
    if (s.gold) vein(p, rng, c, kSizes[i], kSizes[i] * 0.85, 0xFFFFCE3Au);
  }
}

void deposit(Painter& p, std::uint32_t seed, const RockStyle& s) {
  ArtRng rng(seed);
  // Over a 2 x 2 footprint whose centre is the anchor (64, 48).
  p.blurredShape([](cairo_t* cr) { polygon(cr, {{64, 22}, {118, 49}, {64, 76}, {10, 49}}); }, 0x38000000u,
                 3.0, "deposit");
  // Loose scree on the ground between the rocks.
  ArtRng scree(seed + 1);
  for (int i = 0; i < 26; ++i) {
    // u and v run across the footprint and are projected to a diamond: u = v = 0.5 lands on (64,
    // 49), and u = 1, v = 0 would be its right corner (114, 49).
    const double u = scree.range(0.05, 0.95), v = scree.range(0.05, 0.95);
    ellipse(p.cr, {64 + (u - v) * 50, 24 + (u + v) * 25}, scree.range(1.2, 2.4), scree.range(0.8, 1.4));
    p.fill(mix(s.light, s.dark, scree.range(0.2, 0.8)));
  }
  std::vector<std::pair<Pt, double>> rocks;
  for (int i = 0; i < 11; ++i) {
    const double u = rng.range(0.15, 0.85), v = rng.range(0.15, 0.85);
    rocks.push_back({{64 + (u - v) * 50, 24 + (u + v) * 25 - 4}, rng.range(9, 16)});
  }
  // Sorted by the point on the ground, not by the raised centre used below; otherwise a big rock
  // would count as further back than it stands.
  std::stable_sort(rocks.begin(), rocks.end(), [](const auto& a, const auto& b) { return a.first.y < b.first.y; });
  for (const auto& [c, r] : rocks) {
    // The centre is lifted by half the radius so that the flat base meets the ground point. With r
    // = 10 it rises by 5 and the base is 0.7 * 9 = 6.3 below it, 1.3 under the point.
    boulder(p, rng, {c.x, c.y - r * 0.5}, r, r * 0.9, s.light, s.dark);
    if (s.gold) vein(p, rng, {c.x, c.y - r * 0.5}, r, r * 0.9, 0xFFFFD040u);
  }
}

// Uses three draws per blob from the caller's generator, so changing n also moves the fruit that
// is scattered afterwards. Lower blobs are drawn later and come to the front.
void bushBlobs(Painter& p, ArtRng& rng, Pt c, double rx, double ry, const Greens& g, int n) {
  std::vector<Blob> blobs;
  for (int i = 0; i < n; ++i) {
    const double a = rng.range(0, 2 * M_PI), r = std::sqrt(rng.next());
    blobs.push_back({{c.x + std::cos(a) * rx * r, c.y + std::sin(a) * ry * r}, rng.range(4.5, 7.5)});
  }
  std::stable_sort(blobs.begin(), blobs.end(), [](const Blob& a, const Blob& b) { return a.c.y < b.c.y; });
  crown(p, blobs, c, rx, ry, g);
}

void fruit(Painter& p, Pt c, double r, Argb colour) {
  circle(p.cr, c, r);
  // The fill comes second and leaves 0.4 of this dark line visible round the fruit.
  p.stroke(shadeOf(colour, 0.4), 0.8, true);
  p.fillRadial({c.x - r * 0.35, c.y - r * 0.35}, r * 0.1, c, r, {mix(colour, 0xFFFFFFFFu, 0.45), colour, shadeOf(colour, 0.7)});
}

void berries(Painter& p) {
  ArtRng rng(41);
  p.shadow({25, 33}, 17, 4.5);
  bushBlobs(p, rng, {24, 23}, 13, 8, {0xFF24401Cu, 0xFF3C6A2Cu, 0xFF6E9E48u}, 16);
  for (int i = 0; i < 14; ++i) {
    fruit(p, {24 + rng.range(-14, 14), 23 + rng.range(-8, 9)}, 1.9, 0xFFC8283Cu);
  }
}

// The crown goes on after the trunk and hides its top end at y = 36.
void citrus(Painter& p) {
  ArtRng rng(43);
  p.shadow({26, 54}, 15, 4.5);
  trunk(p, {24, 56}, {24, 36}, 2.4, 1.6, 1);
  bushBlobs(p, rng, {24, 26}, 13, 11, {0xFF1E4626u, 0xFF2F6E36u, 0xFF62A452u}, 18);
  for (int i = 0; i < 11; ++i) fruit(p, {24 + rng.range(-13, 13), 26 + rng.range(-9, 11)}, 2.2, 0xFFF0901Cu);
}

void fish(Painter& p) {
  cairo_t* cr = p.cr;
  // Rings on the water, a back and a fin breaking the surface, a splash.
  for (int i = 0; i < 3; ++i) {
    ellipse(cr, {24, 19}, 21 - i * 6, 8 - i * 2.3);
    // The rings shrink and brighten inwards: x radii 21, 15 and 9 with alpha 0x50, 0x78 and 0xA0.
    p.stroke(withAlpha(0xFFE6F4FFu, static_cast<std::uint8_t>(0x50 + i * 0x28)), 1.0);
  }
  ellipse(cr, {24, 19}, 13, 4.5);
  // A dark patch on the water, laid down before the body so that it shows just around it.
  p.glaze(0x40062A44u);
  cairo_move_to(cr, 12, 19);
  cairo_curve_to(cr, 16, 12, 30, 11, 35, 17);
  cairo_line_to(cr, 40, 13);
  cairo_line_to(cr, 39, 21);
  cairo_line_to(cr, 35, 19);
  cairo_curve_to(cr, 28, 23, 17, 23, 12, 19);
  cairo_close_path(cr);
  p.stroke(0xFF1A2630u, 1.2, true);
  p.fillLinear({20, 12}, {22, 22}, {0xFFB8C8D0u, 0xFF6C8494u, 0xFF3C5060u});
  polygon(cr, {{21, 13.5}, {25, 8}, {28, 13}});
  p.stroke(0xFF1A2630u, 0.9, true);
  p.fill(0xFF50687Au);
  circle(cr, {15.5, 17}, 0.9);
  p.fill(0xFF10161Au);
  for (int i = 0; i < 4; ++i) {
    circle(cr, {10 + i * 9.0, 21 + (i % 2) * 2.0}, 0.9);
    p.glaze(0xC0FFFFFFu);
  }
}

}  // namespace

// Anchors are the foot of each trunk, or for the fish the centre of its rings, so moving a
// painter's base means changing the numbers here too. The variant is captured by value because add
// stores the painter and the loop variable is gone when it runs.
void natureSprites(SpriteList& list) {
  for (int v = 0; v < 6; ++v) {
    list.add("tree" + std::to_string(v), 64, 98, 32, 92, [v](Painter& p) { broadleaf(p, v); });
  }
  for (int v = 0; v < 6; ++v) {
    list.add("pine" + std::to_string(v), 52, 100, 26, 96, [v](Painter& p) { pine(p, v); });
  }
  for (int v = 0; v < 4; ++v) {
    list.add("palm" + std::to_string(v), 64, 100, 30, 96, [v](Painter& p) { palm(p, v); });
  }
  list.add("gold", 64, 50, 32, 40, [](Painter& p) { pile(p, 5, kGoldRock); });
  list.add("stone", 64, 50, 32, 40, [](Painter& p) { pile(p, 3, kStoneRock); });
  list.add("berries", 48, 38, 24, 34, berries);
  list.add("citrus", 48, 60, 24, 56, citrus);
  list.add("fish", 48, 30, 24, 19, fish);
  list.add("deposit_gold", 128, 80, 64, 48, [](Painter& p) { deposit(p, 7, kGoldRock); });
  list.add("deposit_stone", 128, 80, 64, 48, [](Painter& p) { deposit(p, 11, kStoneRock); });
  animalSprites(list);
}

}  // namespace qv::art
