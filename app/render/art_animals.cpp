/*
 * Draws the game's animals as cairo vector art: ten beasts, each alive and as a carcass, and one
 * set of bones. beasts() fills a Beast record for each, animalSprites registers two painters per
 * record, and paintStanding picks the routine for its kind. The carcass is the standing drawing
 * flipped and flattened. Each routine lays a path and lets the Painter stroke and fill it, from
 * the farthest part to the nearest, so the order of calls decides what covers what. A stroke whose
 * last argument is true keeps the path for the next call; otherwise the path is used up.
 */
#include "app/render/art_animals.h"

#include <cmath>

namespace qv::art {

namespace {

constexpr Argb kOutline = 0xFF241A14u;

enum class Kind { hoofed, bear, elephant, emu, kangaroo };

// A four-legged animal facing right, feet on y = ground. Lengths in world units.
struct Beast {
  // Also the sprite's name; the dead pose adds "_carcass" to it.
  std::string name;
  Kind kind = Kind::hoofed;
  double w = 42, h = 36;     // canvas
  // The defaults describe the deer, which changes only its name and antlers, so altering one
  // alters the deer and each beast that does not set that field.
  double bodyX = 20, bodyY = 18, bodyRx = 11, bodyRy = 6.5;
  double legW = 2.2;
  double neckLen = 9, neckAngle = -60;  // degrees from +x, negative is up
  double headLen = 7, headH = 3.6;
  Argb coat = 0xFF9A6A40u, belly = 0xFFE8D6B8u, dark = 0xFF4A3020u;
  // These marks, like the leg, neck, head and tail sizes, are read only for the hoofed and bear
  // kinds; setting them on an elephant, emu or kangaroo changes nothing.
  bool antlers = false, hornsCurved = false, hornsShort = false, hump = false, stripes = false;
  bool rhinoHorn = false, woolly = false, mane = false;
  double tail = 4;
  // Turned off by paintCarcass, which lays its own shadow: one drawn inside the flip would land up
  // at the raised feet.
  bool shadow = true;
};

// The feet stand 2 units above the canvas's lower edge. animalSprites anchors the sprites at the
// same h - 2, so the two must change together.
double ground(const Beast& b) { return b.h - 2; }

// Angles are in degrees and y grows downwards, so negative ones point up: a length of 10 at -90
// ends 10 units above o.
Pt polar(Pt o, double len, double deg) {
  const double a = deg * M_PI / 180.0;
  return {o.x + std::cos(a) * len, o.y + std::sin(a) * len};
}

// Lays only the path, so the same outline can be painted or used as a clip. A hump lifts the
// back's control point from 1.1 to 1.9 times bodyRy: for the bison's 8.5, from 9.35 to 16.15 units
// above the centre.
void bodyShape(cairo_t* cr, const Beast& b) {
  const double x = b.bodyX, y = b.bodyY, rx = b.bodyRx, ry = b.bodyRy;
  cairo_move_to(cr, x - rx, y);
  cairo_curve_to(cr, x - rx, y - ry * 1.2, x + rx * 0.2, y - ry * (b.hump ? 1.9 : 1.1), x + rx * 0.8, y - ry * 0.9);
  cairo_curve_to(cr, x + rx * 1.15, y - ry * 0.6, x + rx * 1.1, y + ry * 0.7, x + rx * 0.6, y + ry * 0.95);
  cairo_curve_to(cr, x, y + ry * 1.15, x - rx * 0.8, y + ry * 1.1, x - rx, y);
  cairo_close_path(cr);
}

// Two limbs meeting at a knee halfway between hip and ground, the upper one a quarter thicker. The
// knee shifts 0.6 forward on a front leg and 1.2 back on a hind one, and swing moves the foot. Far
// legs take a darker coat so that they recede.
void leg(Painter& p, Pt hip, const Beast& b, double swing, bool far, bool front) {
  const Argb c = far ? shadeOf(b.coat, 0.7) : b.coat;
  const double g = ground(b);
  const Pt foot{hip.x + swing, g};
  const Pt knee{hip.x + swing * 0.4 + (front ? 0.6 : -1.2), hip.y + (g - hip.y) * 0.5};
  p.limb(hip, knee, c, b.legW * 1.25);
  p.limb(knee, foot, c, b.legW);
  ellipse(p.cr, {foot.x + 0.6, foot.y}, b.legW * 0.8, 1.0);
  p.fill(b.kind == Kind::bear ? kOutline : shadeOf(b.dark, 0.6));
}

// neckTop is the back of the head, not its middle: the oval's centre lies 0.45 of headLen further
// on, 25 degrees downwards. For the deer's 7 that is 3.15 units, or about 2.9 right and 1.3 down.
void head(Painter& p, const Beast& b, Pt neckTop) {
  cairo_t* cr = p.cr;
  // Head: a tapered oval pointing forward and a little down.
  const Pt c = polar(neckTop, b.headLen * 0.45, 25);
  cairo_save(cr);
  cairo_translate(cr, c.x, c.y);
  cairo_rotate(cr, 25 * M_PI / 180);
  cairo_move_to(cr, -b.headLen * 0.5, -b.headH * 0.6);
  cairo_curve_to(cr, b.headLen * 0.2, -b.headH * 0.9, b.headLen * 0.6, -b.headH * 0.4, b.headLen * 0.6, 0);
  cairo_curve_to(cr, b.headLen * 0.6, b.headH * 0.5, -b.headLen * 0.2, b.headH * 0.7, -b.headLen * 0.5, b.headH * 0.5);
  cairo_close_path(cr);
  // Cairo keeps the path across a restore, with its points already rotated, so the outline and the
  // gradient below work in the beast's own upright coordinates.
  cairo_restore(cr);
  p.stroke(kOutline, 1.2, true);
  p.fillLinear({c.x, c.y - b.headH}, {c.x, c.y + b.headH}, {mix(b.coat, 0xFFFFFFFFu, 0.15), b.coat, shadeOf(b.coat, 0.75)});
  // Ear and eye.
  const Pt ear = polar(neckTop, 1.5, -120);
  polygon(cr, {{ear.x - 1.2, ear.y + 1.5}, {ear.x - 2.5, ear.y - 2.8}, {ear.x + 1.2, ear.y + 0.8}});
  p.stroke(kOutline, 0.8, true);
  p.fill(shadeOf(b.coat, 0.85));
  circle(cr, {c.x + 0.6, c.y - b.headH * 0.25}, 0.75);
  p.fill(0xFF101010u);
  if (b.antlers) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Two antlers 2 units apart, each a curved beam with two tines gathered in one path. The wide
    // dark stroke goes under the narrow pale one, which leaves a dark rim on both sides.
    for (double dx : {-1.2, 0.8}) {
      const Pt base{neckTop.x + dx, neckTop.y - 2};
      cairo_move_to(cr, base.x, base.y);
      cairo_curve_to(cr, base.x - 2, base.y - 4, base.x - 1, base.y - 8, base.x + 2, base.y - 10);
      cairo_move_to(cr, base.x - 1.2, base.y - 5);
      cairo_line_to(cr, base.x + 2.2, base.y - 6.5);
      cairo_move_to(cr, base.x - 1.0, base.y - 8);
      cairo_line_to(cr, base.x - 3.5, base.y - 10);
      p.stroke(kOutline, 1.9, true);
      p.stroke(0xFFD8C8A0u, 0.9);
    }
    // The cap style belongs to the cairo context and would carry over into later strokes, so it is
    // put back.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  }
  // One horn is enough for a side view. If both flags are set, the curved shape wins.
  if (b.hornsCurved || b.hornsShort) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const Pt base{neckTop.x + 0.5, neckTop.y - 1.5};
    cairo_move_to(cr, base.x, base.y);
    if (b.hornsCurved) {
      cairo_curve_to(cr, base.x - 1, base.y - 5, base.x - 3, base.y - 7, base.x - 4.5, base.y - 7);
    } else {
      cairo_curve_to(cr, base.x - 2, base.y - 1, base.x - 2.5, base.y - 3, base.x - 1, base.y - 4);
    }
    p.stroke(kOutline, 1.8, true);
    p.stroke(0xFFE0D4B4u, 0.9);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  }
  if (b.rhinoHorn) {
    // Measured from the head's centre and not from neckTop, which puts the horn near the muzzle:
    // 6.05 units out for the rhinoceros's headLen of 11.
    const Pt tip = polar(c, b.headLen * 0.55, -10);
    polygon(cr, {{tip.x - 1, tip.y + 1}, {tip.x + 2.5, tip.y - 5}, {tip.x + 2, tip.y + 1.4}});
    p.stroke(kOutline, 0.8, true);
    p.fill(0xFFD8CCB0u);
  }
}

// Paints the far legs and tail, then the body and its markings, then the near legs, neck and head.
// The body hides the tops of the far legs and the root of the tail, while the near legs cover its
// lower edge.
void beastStanding(Painter& p, const Beast& b) {
  cairo_t* cr = p.cr;
  const double g = ground(b);
  if (b.shadow) p.shadow({b.bodyX + 2, g}, b.bodyRx + 4, std::max(2.5, b.bodyRy * 0.45));
  const Pt hipBack{b.bodyX - b.bodyRx * 0.6, b.bodyY + b.bodyRy * 0.3};
  const Pt hipFront{b.bodyX + b.bodyRx * 0.6, b.bodyY + b.bodyRy * 0.3};
  // The far legs sit 2 units further right and swing against the near ones (1.5 against -1.5
  // behind, -1.0 against 1.2 in front), which gives a walking stance with four legs to be seen.
  leg(p, {hipBack.x + 2, hipBack.y}, b, 1.5, true, false);
  leg(p, {hipFront.x + 2, hipFront.y}, b, -1.0, true, true);
  // Tail.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const Pt tailRoot{b.bodyX - b.bodyRx * 0.95, b.bodyY - b.bodyRy * 0.5};
  cairo_move_to(cr, tailRoot.x, tailRoot.y);
  cairo_curve_to(cr, tailRoot.x - 2, tailRoot.y + 1, tailRoot.x - 2.5, tailRoot.y + b.tail * 0.6, tailRoot.x - 2, tailRoot.y + b.tail);
  p.stroke(kOutline, 2.2, true);
  p.stroke(b.stripes ? 0xFF202020u : shadeOf(b.coat, 0.8), 1.1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  // Neck under the head.
  const Pt shoulder{b.bodyX + b.bodyRx * 0.7, b.bodyY - b.bodyRy * 0.3};
  const Pt neckTop = polar(shoulder, b.neckLen, b.neckAngle);
  bodyShape(cr, b);
  // The outline goes down first and the fill then covers its inner half, so about 0.7 of the 1.4
  // width stays visible around the body.
  p.stroke(kOutline, 1.4, true);
  p.fillLinear({b.bodyX, b.bodyY - b.bodyRy * 1.4}, {b.bodyX, b.bodyY + b.bodyRy},
               {mix(b.coat, 0xFFFFFFFFu, 0.18), b.coat, mix(b.coat, b.belly, 0.7)});
  // Either flag paints this dark patch, and a hump makes it taller. Only woolly also darkens the
  // neck further down.
  if (b.woolly || b.hump) {
    // The shaggy front half.
    ellipse(cr, {b.bodyX + b.bodyRx * 0.4, b.bodyY - b.bodyRy * 0.2}, b.bodyRx * 0.6, b.bodyRy * (b.hump ? 1.3 : 1.0));
    p.fillLinear({b.bodyX, b.bodyY - b.bodyRy * 1.6}, {b.bodyX, b.bodyY + b.bodyRy},
                 {mix(b.dark, 0xFFFFFFFFu, 0.15), b.dark, shadeOf(b.dark, 0.8)});
  }
  if (b.stripes) {
    cairo_save(cr);
    // The fill above used up the body's path, so it is laid again as the clip. Clipping clears the
    // path too, which leaves it empty for the stripes.
    bodyShape(cr, b);
    cairo_clip(cr);
    for (int i = 0; i < 9; ++i) {
      // Nine stripes spaced by 0.23 of bodyRx. For the zebra, with bodyX 20 and bodyRx 12, they
      // run from x = 10 in steps of 2.76 to about 32.1; the clip trims whatever leaves the body.
      const double x = b.bodyX - b.bodyRx + 2 + i * b.bodyRx * 0.23;
      cairo_move_to(cr, x, b.bodyY - b.bodyRy * 1.5);
      cairo_curve_to(cr, x + 1.5, b.bodyY - 2, x - 1.5, b.bodyY + 2, x + 1, b.bodyY + b.bodyRy * 1.2);
    }
    p.stroke(0xFF1C1C1Cu, 1.0);
    // Drops the clip; without this the legs, neck and head would be cut off at the body's edge.
    cairo_restore(cr);
  }
  // Near legs over the body's lower edge.
  leg(p, hipBack, b, -1.5, false, false);
  leg(p, hipFront, b, 1.2, false, true);
  // The neck is one thick line drawn twice, first 1.4 wider in the outline colour. Neither stroke
  // keeps the path, so the line is laid again for the second.
  line(cr, shoulder, neckTop);
  p.stroke(kOutline, b.headH * 1.35 + 1.4);
  line(cr, shoulder, neckTop);
  p.stroke(b.woolly ? b.dark : b.coat, b.headH * 1.35);
  if (b.mane || b.stripes) {
    line(cr, polar(shoulder, 1, b.neckAngle - 90), polar(neckTop, 1, b.neckAngle - 90));
    p.stroke(b.stripes ? 0xFF202020u : b.dark, 1.4);
  }
  head(p, b, neckTop);
}

// A tapered column of a leg with a rounded foot and toenails.
void pillarLeg(Painter& p, Pt top, double ground, double w, Argb skin, bool nails) {
  // In this function ground is the y value passed in and hides the function of that name.
  cairo_t* cr = p.cr;
  cairo_move_to(cr, top.x - w / 2, top.y);
  cairo_curve_to(cr, top.x - w / 2 - 0.5, (top.y + ground) / 2, top.x - w / 2 + 0.6, ground - 3, top.x - w / 2 - 0.4, ground);
  cairo_line_to(cr, top.x + w / 2 + 0.4, ground);
  cairo_curve_to(cr, top.x + w / 2 - 0.6, ground - 3, top.x + w / 2 + 0.5, (top.y + ground) / 2, top.x + w / 2, top.y);
  cairo_close_path(cr);
  p.stroke(kOutline, 1.3, true);
  p.fillLinear({top.x - w / 2, 0}, {top.x + w / 2, 0}, {mix(skin, 0xFFFFFFFFu, 0.15), skin, shadeOf(skin, 0.75)});
  if (nails) {
    for (int t = 0; t < 3; ++t) {
      // The nails are a third of the leg's width apart and centred on it: for a width of 9 they
      // sit at -3, 0 and 3 from top.x.
      ellipse(cr, {top.x - w / 3 + t * w / 3, ground - 0.6}, 0.9, 0.6);
      p.fill(0xFFE0D8C8u);
    }
  }
}

// Most offsets are plain units fitted to the one elephant in beasts(). Moving bodyX or bodyY moves
// the whole animal, but changing the radii reshapes the barrel and shifts the head and tail
// without moving the legs.
void elephant(Painter& p, const Beast& b) {
  cairo_t* cr = p.cr;
  const double g = ground(b);
  const Argb skin = b.coat;
  const double x = b.bodyX, y = b.bodyY;
  if (b.shadow) p.shadow({x + 4, g}, b.bodyRx + 8, 5);
  // The far legs end 1.5 units above the ground line and have no nails, so they look further away.
  pillarLeg(p, {x - 12, y + 6}, g - 1.5, 8, shadeOf(skin, 0.7), false);
  pillarLeg(p, {x + 17, y + 6}, g - 1.5, 8.5, shadeOf(skin, 0.7), false);
  // Tail.
  cairo_move_to(cr, x - b.bodyRx + 1, y - 4);
  cairo_curve_to(cr, x - b.bodyRx - 3, y, x - b.bodyRx - 3, y + 8, x - b.bodyRx - 2, y + 14);
  p.stroke(kOutline, 2.4, true);
  p.stroke(shadeOf(skin, 0.8), 1.2);
  // The barrel of the body, higher at the shoulders.
  cairo_move_to(cr, x - b.bodyRx, y + 2);
  cairo_curve_to(cr, x - b.bodyRx, y - b.bodyRy * 1.2, x + b.bodyRx * 0.6, y - b.bodyRy * 1.45, x + b.bodyRx, y - b.bodyRy * 0.5);
  cairo_curve_to(cr, x + b.bodyRx * 1.1, y + b.bodyRy * 0.6, x + b.bodyRx * 0.7, y + b.bodyRy, x, y + b.bodyRy);
  cairo_curve_to(cr, x - b.bodyRx * 0.7, y + b.bodyRy, x - b.bodyRx, y + b.bodyRy * 0.7, x - b.bodyRx, y + 2);
  cairo_close_path(cr);
  p.stroke(kOutline, 1.6, true);
  p.fillLinear({x, y - b.bodyRy * 1.3}, {x, y + b.bodyRy}, {mix(skin, 0xFFFFFFFFu, 0.22), skin, shadeOf(skin, 0.72)});
  pillarLeg(p, {x - 16, y + 8}, g, 9, skin, true);
  pillarLeg(p, {x + 13, y + 8}, g, 9.5, skin, true);
  // Head with trunk and tusk, the ear fanned behind it.
  const Pt hc{x + b.bodyRx + 3, y - b.bodyRy * 0.55};
  cairo_move_to(cr, hc.x + 5, hc.y + 3);
  cairo_curve_to(cr, hc.x + 11, hc.y + 10, hc.x + 8, hc.y + 20, hc.x + 12, hc.y + 27);
  p.stroke(kOutline, 6.0, true);
  p.stroke(shadeOf(skin, 0.92), 4.4);
  ellipse(cr, hc, 8, 8.5);
  p.stroke(kOutline, 1.4, true);
  p.fillRadial({hc.x - 2, hc.y - 3}, 1, hc, 9, {mix(skin, 0xFFFFFFFFu, 0.22), skin, shadeOf(skin, 0.8)});
  cairo_move_to(cr, hc.x + 3, hc.y + 6);
  cairo_curve_to(cr, hc.x + 7, hc.y + 11, hc.x + 11, hc.y + 10, hc.x + 13, hc.y + 6);
  p.stroke(kOutline, 3.0, true);
  p.stroke(0xFFF2EAD8u, 1.8);
  cairo_move_to(cr, hc.x - 3, hc.y - 7);
  cairo_curve_to(cr, hc.x - 14, hc.y - 9, hc.x - 15, hc.y + 8, hc.x - 4, hc.y + 11);
  cairo_curve_to(cr, hc.x - 6, hc.y + 4, hc.x - 6, hc.y - 2, hc.x - 3, hc.y - 7);
  cairo_close_path(cr);
  p.stroke(kOutline, 1.3, true);
  p.fillLinear({hc.x - 14, hc.y}, {hc.x - 3, hc.y}, {shadeOf(skin, 0.78), shadeOf(skin, 0.95)});
  circle(cr, {hc.x + 3, hc.y - 2}, 1.0);
  p.fill(0xFF101010u);
}

// The colours are fixed here, so coat, belly and dark have no effect on this kind.
void emu(Painter& p, const Beast& b) {
  cairo_t* cr = p.cr;
  const double g = ground(b);
  if (b.shadow) p.shadow({b.bodyX + 2, g}, 9, 2.8);
  // The darker far leg goes first, and the body then hides the tops of both.
  p.limb({b.bodyX + 1, b.bodyY + 4}, {b.bodyX + 3, g}, 0xFF6A5A48u, 1.4);
  p.limb({b.bodyX - 2, b.bodyY + 4}, {b.bodyX - 3, g}, 0xFF7A6A58u, 1.4);
  ellipse(cr, {b.bodyX, b.bodyY}, b.bodyRx, b.bodyRy);
  p.stroke(kOutline, 1.3, true);
  p.fillRadial({b.bodyX - 2, b.bodyY - 3}, 1, {b.bodyX, b.bodyY}, b.bodyRx, {0xFF8A7660u, 0xFF5A4A3Au, 0xFF3A2E24u});
  // The neck's curve ends here and the head, beak and eye are placed from it, so they move
  // together. With the body at (15, 20) it is (22, 5), close to the canvas's top edge.
  const Pt top{b.bodyX + 7, b.bodyY - 15};
  cairo_move_to(cr, b.bodyX + 5, b.bodyY - 2);
  cairo_curve_to(cr, b.bodyX + 9, b.bodyY - 6, b.bodyX + 5, b.bodyY - 11, top.x, top.y);
  p.stroke(kOutline, 3.4, true);
  p.stroke(0xFF6A8AA0u, 2.0);
  ellipse(cr, {top.x + 1, top.y}, 2.6, 2.0);
  p.stroke(kOutline, 0.9, true);
  p.fill(0xFF4A4036u);
  polygon(cr, {{top.x + 3, top.y - 0.6}, {top.x + 6, top.y + 0.4}, {top.x + 3, top.y + 1}});
  p.fill(0xFF3A3026u);
  circle(cr, {top.x + 1.4, top.y - 0.5}, 0.6);
  p.fill(0xFFE8C040u);
}

// Works from the tail and hind leg forward to the body, arm, head and ears. The offsets are plain
// units from the body's centre, while the tail's end and the foot follow the ground line.
void kangaroo(Painter& p, const Beast& b) {
  cairo_t* cr = p.cr;
  const double g = ground(b);
  const Argb fur = b.coat;
  if (b.shadow) p.shadow({b.bodyX, g}, 10, 2.8);
  // Tail resting on the ground behind.
  cairo_move_to(cr, b.bodyX - 3, b.bodyY + 6);
  cairo_curve_to(cr, b.bodyX - 8, b.bodyY + 10, b.bodyX - 12, g - 1, b.bodyX - 16, g - 0.5);
  p.stroke(kOutline, 4.2, true);
  p.stroke(shadeOf(fur, 0.85), 2.8);
  // Big hind leg and foot.
  ellipse(cr, {b.bodyX - 1, b.bodyY + 7}, 5, 6);
  p.stroke(kOutline, 1.2, true);
  p.fill(shadeOf(fur, 0.9));
  polygon(cr, {{b.bodyX - 3, g - 1.5}, {b.bodyX + 7, g - 0.8}, {b.bodyX + 7, g + 0.5}, {b.bodyX - 3, g + 0.5}});
  p.stroke(kOutline, 1.0, true);
  p.fill(shadeOf(fur, 0.7));
  // Upright body.
  cairo_save(cr);
  cairo_translate(cr, b.bodyX + 1, b.bodyY);
  // This angle is in radians, unlike polar's: -1.1 is about -63 degrees, which lifts the ellipse's
  // right end and makes the body upright.
  cairo_rotate(cr, -1.1);
  ellipse(cr, {0, 0}, b.bodyRx, b.bodyRy);
  cairo_restore(cr);
  p.stroke(kOutline, 1.3, true);
  p.fillLinear({b.bodyX - 5, 0}, {b.bodyX + 6, 0}, {shadeOf(fur, 0.85), fur, mix(fur, b.belly, 0.6)});
  p.limb({b.bodyX + 4, b.bodyY - 2}, {b.bodyX + 7, b.bodyY + 2}, fur, 1.2);
  const Pt hc{b.bodyX + 4, b.bodyY - 10};
  ellipse(cr, hc, 3.2, 2.5);
  p.stroke(kOutline, 1.1, true);
  p.fill(fur);
  polygon(cr, {{hc.x + 1, hc.y - 1}, {hc.x + 6, hc.y + 0.5}, {hc.x + 1.5, hc.y + 2}});
  p.stroke(kOutline, 0.8, true);
  p.fill(fur);
  // The ears are painted after the head, so their bases overlap it.
  for (double dx : {-1.5, 0.2}) {
    polygon(cr, {{hc.x + dx, hc.y - 1.5}, {hc.x + dx - 1.2, hc.y - 6}, {hc.x + dx + 1.2, hc.y - 2}});
    p.stroke(kOutline, 0.7, true);
    p.fill(shadeOf(fur, 0.9));
  }
  circle(cr, {hc.x + 1.2, hc.y - 0.5}, 0.6);
  p.fill(0xFF101010u);
}

void bear(Painter& p, const Beast& b) {
  beastStanding(p, b);
  // Round ears on top of the head.
  cairo_t* cr = p.cr;
  // Repeats the neck calculation of beastStanding to find the same point; if one changes without
  // the other, the ears leave the head.
  const Pt shoulder{b.bodyX + b.bodyRx * 0.7, b.bodyY - b.bodyRy * 0.3};
  const Pt neckTop = polar(shoulder, b.neckLen, b.neckAngle);
  circle(cr, {neckTop.x - 0.6, neckTop.y - 2.4}, 1.5);
  p.stroke(kOutline, 0.8, true);
  p.fill(shadeOf(b.coat, 0.8));
}

void paintStanding(Painter& p, const Beast& b) {
  // Each kind has its case and there is no default. A new Kind without one would draw nothing.
  switch (b.kind) {
    case Kind::elephant: return elephant(p, b);
    case Kind::emu: return emu(p, b);
    case Kind::kangaroo: return kangaroo(p, b);
    case Kind::bear: return bear(p, b);
    case Kind::hoofed: return beastStanding(p, b);
  }
}

// The dead animal on its back, legs up, flattened onto a pool of blood: the
// one pose nobody reads as a living animal at a glance.
void paintCarcass(Painter& p, const Beast& b) {
  cairo_t* cr = p.cr;
  const double g = ground(b);
  // The blood and the shadow lie on the ground, so they are painted before the flip is set up, in
  // ordinary coordinates.
  ellipse(cr, {b.bodyX + 2, g - 2}, b.bodyRx * 1.3, b.bodyRy * 0.7);
  p.glaze(0xB0701418u);
  p.shadow({b.bodyX + 2, g - 1}, b.bodyRx * 1.2, b.bodyRy * 0.5, 0.3);
  const double back = b.bodyY - b.bodyRy * 1.1;
  // Halfway between the top of the back and the line where the carcass lies. Mirroring about it
  // swaps the two, so the back comes to rest on g - 2.
  const double c = (g - 2 + back) / 2;
  cairo_save(cr);
  // Cairo applies the last transform first: points are mirrored to 2c - y, then squashed to 0.72
  // of their height above g - 2. For the deer (g 34, back 10.85, c 21.425) the back lands on 32,
  // while the feet go from 34 to 8.85 and then to about 15.3.
  cairo_translate(cr, 0, g - 2);
  cairo_scale(cr, 1.0, 0.72);
  cairo_translate(cr, 0, -(g - 2));
  cairo_translate(cr, 0, 2 * c);
  cairo_scale(cr, 1, -1);
  Beast lying = b;
  lying.shadow = false;
  paintStanding(p, lying);
  cairo_restore(cr);
}

// The gazelle, llama and zebra start as copies of the deer, so a change made to it before those
// copies reaches them too; the others start from the defaults.
std::vector<Beast> beasts() {
  std::vector<Beast> out;
  Beast deer;
  deer.name = "deer";
  deer.antlers = true;
  out.push_back(deer);

  Beast gazelle = deer;
  gazelle.name = "gazelle";
  // The antlers come along with the deer's copy and have to be switched off.
  gazelle.antlers = false;
  gazelle.hornsCurved = true;
  gazelle.coat = 0xFFC8945Au;
  gazelle.belly = 0xFFF4EAD8u;
  gazelle.bodyRx = 9.5, gazelle.bodyRy = 5.2;
  gazelle.legW = 1.7;
  out.push_back(gazelle);

  Beast bison;
  bison.name = "bison";
  bison.w = 52, bison.h = 40;
  bison.bodyX = 24, bison.bodyY = 22, bison.bodyRx = 15, bison.bodyRy = 8.5;
  bison.legW = 3.2;
  // A positive neckAngle carries the head lower than the shoulder, in a grazing animal's low pose.
  bison.neckLen = 5, bison.neckAngle = 10, bison.headLen = 8, bison.headH = 5;
  bison.coat = 0xFF6A4428u, bison.belly = 0xFF5A3A22u, bison.dark = 0xFF3A2414u;
  bison.hump = true, bison.hornsShort = true, bison.woolly = true;
  bison.tail = 6;
  out.push_back(bison);

  Beast llama = deer;
  llama.name = "llama";
  llama.antlers = false;
  llama.coat = 0xFFE8DCC8u, llama.belly = 0xFFD8C8B0u, llama.dark = 0xFFB8A48Au;
  llama.neckLen = 12, llama.neckAngle = -80, llama.woolly = false;
  llama.bodyRx = 10, llama.bodyRy = 6;
  // Height and bodyY both grow by 4 over the deer's, so the body stays 16 units above the ground
  // line and the extra room goes to the longer, steeper neck.
  llama.h = 40, llama.bodyY = 22;
  out.push_back(llama);

  Beast zebra = deer;
  zebra.name = "zebra";
  zebra.antlers = false;
  zebra.coat = 0xFFF2F0EAu, zebra.belly = 0xFFE8E6E0u, zebra.dark = 0xFF202020u;
  zebra.stripes = true;
  zebra.w = 46, zebra.bodyRx = 12, zebra.bodyRy = 6.8, zebra.neckAngle = -50, zebra.headLen = 8;
  out.push_back(zebra);

  Beast emuBird;
  emuBird.name = "emu";
  emuBird.kind = Kind::emu;
  emuBird.w = 34, emuBird.h = 40;
  emuBird.bodyX = 15, emuBird.bodyY = 20, emuBird.bodyRx = 9, emuBird.bodyRy = 7;
  out.push_back(emuBird);

  Beast roo;
  roo.name = "kangaroo";
  roo.kind = Kind::kangaroo;
  roo.w = 40, roo.h = 40;
  roo.bodyX = 22, roo.bodyY = 22, roo.bodyRx = 8, roo.bodyRy = 5.5;
  roo.coat = 0xFFB0704Au, roo.belly = 0xFFE4C8A4u;
  out.push_back(roo);

  Beast ele;
  ele.name = "elephant";
  ele.kind = Kind::elephant;
  ele.w = 84, ele.h = 72;
  ele.bodyX = 34, ele.bodyY = 38, ele.bodyRx = 25, ele.bodyRy = 15;
  // The skin's lights and shades are mixed from this one colour; belly and dark are not read for
  // an elephant.
  ele.coat = 0xFF8C8C88u;
  out.push_back(ele);

  Beast rhino;
  rhino.name = "rhinoceros";
  rhino.w = 64, rhino.h = 46;
  rhino.bodyX = 28, rhino.bodyY = 26, rhino.bodyRx = 17, rhino.bodyRy = 10;
  rhino.legW = 3.6, rhino.neckLen = 5, rhino.neckAngle = 5, rhino.headLen = 11, rhino.headH = 5.5;
  rhino.coat = 0xFF8A8278u, rhino.belly = 0xFF7A7268u, rhino.dark = 0xFF5A544Cu;
  rhino.rhinoHorn = true;
  out.push_back(rhino);

  Beast brown;
  brown.name = "brown_bear";
  brown.kind = Kind::bear;
  brown.w = 52, brown.h = 40;
  brown.bodyX = 24, brown.bodyY = 23, brown.bodyRx = 14, brown.bodyRy = 9;
  brown.legW = 3.6, brown.neckLen = 5, brown.neckAngle = -10, brown.headLen = 8, brown.headH = 5;
  brown.coat = 0xFF6E4A2Cu, brown.belly = 0xFF5A3C24u, brown.dark = 0xFF4A3020u;
  // Without woolly, the hump gives a raised back and a dark front patch while the neck keeps the
  // coat's colour.
  brown.hump = true;
  brown.tail = 1.5;
  out.push_back(brown);
  return out;
}

// The coordinates are fixed for the 42 by 28 size registered in animalSprites, so changing that
// size means moving the parts here.
void animalBones(Painter& p) {
  cairo_t* cr = p.cr;
  const Argb bone = 0xFFE8E0CCu;
  p.shadow({22, 20}, 15, 3.5, 0.25);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Spine and ribs.
  line(cr, {10, 16}, {30, 15});
  // Six ribs, 3 units apart from x = 13 to 28, join the spine in one path, so a single pair of
  // strokes outlines and colours them all.
  for (int i = 0; i < 6; ++i) {
    const double x = 13 + i * 3;
    cairo_move_to(cr, x, 15.5);
    cairo_curve_to(cr, x - 3, 17, x - 2, 21, x + 1, 22);
  }
  p.stroke(0xFF6A6050u, 2.4, true);
  p.stroke(bone, 1.2);
  // Skull and two long bones.
  ellipse(cr, {34, 17}, 4, 2.8);
  p.stroke(0xFF6A6050u, 1.0, true);
  p.fill(bone);
  circle(cr, {35, 16.4}, 0.8);
  p.fill(0xFF3A3028u);
  line(cr, {6, 22}, {14, 25});
  line(cr, {27, 23}, {36, 24});
  p.stroke(0xFF6A6050u, 2.4, true);
  p.stroke(bone, 1.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

}  // namespace

void animalSprites(SpriteList& list) {
  // Both poses share one anchor, under the body's centre on the ground line ((20, 34) for the
  // deer), so a carcass lies where the animal stood. The painters capture the Beast by value
  // because the list from beasts() is gone once the loop ends.
  for (const Beast& b : beasts()) {
    list.add(b.name, b.w, b.h, b.bodyX, b.h - 2, [b](Painter& p) { paintStanding(p, b); });
    list.add(b.name + "_carcass", b.w, b.h, b.bodyX, b.h - 2, [b](Painter& p) { paintCarcass(p, b); });
  }
  list.addFacing("animal_bones", 0, 42, 28, 21, 20, animalBones, false);
}

}  // namespace qv::art
