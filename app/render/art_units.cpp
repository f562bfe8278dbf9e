/*
 * Draws units, their corpses, wrecks and the loads villagers carry as cairo vector shapes, and
 * registers them with a SpriteList. unitSprites walks the unitArt table and hands over a callback
 * per drawn frame, which runs a unit function. That function turns the frame number into a Pose
 * and composes shared parts; for people, person paints the body and returns its joints as a
 * Figure, the unit adds headgear and weapon, may move the front hand, and finishes the arm with
 * frontArm. Later shapes cover earlier ones, so call order is depth. The parts share the Painter's
 * cairo context with its path and transform, so saves and restores must balance.
 */
#include "app/render/art_units.h"

#include <cmath>
#include <functional>

namespace qv::art {

namespace {

constexpr Argb kOutline = 0xFF2A1E16u;
constexpr Argb kBronze = 0xFFB8893Au;
constexpr Argb kIron = 0xFFB4B8BCu;
constexpr Argb kWood = 0xFF8A6238u;
constexpr Argb kLeather = 0xFF6B4628u;
constexpr Argb kGold = 0xFFE8C040u;

// Frame poses: 0 rest, 1 and 3 the strides of a walk, 2 and 4 the passing
// steps (body raised a little), 5 the action.
struct Pose {
  // Signed stride from -1 to 1: at 1 the front leg is forward, at -1 it is back. The four fields
  // are filled by position in poseOf, rider and chariotArcher, so reordering them silently changes
  // those poses.
  double legs = 0;
  // Signed like legs but given the opposite sign in poseOf, so the front hand goes forward while
  // the front leg goes back. In frame 3 (legs -1, arms 1) person puts the front foot at x - 3.2
  // and the front hand at x + 6.1.
  double arms = 0;
  bool action = false;
  // Added to y coordinates, and y grows downward, so the -0.9 of the passing step lifts the body.
  double bob = 0;
};

// Frames outside 1 to 5 fall back to the rest pose, so a stray number gives a standing figure.
// Frame 4 repeats frame 2 here, and unitSprites relies on that: it aliases frame 4 instead of
// drawing it, so a change made for 4 alone would not show.
Pose poseOf(int frame) {
  switch (frame) {
    case 1: return {1, -1, false, 0};
    case 2:
    case 4: return {0, 0, false, -0.9};
    case 3: return {-1, 1, false, 0};
    case 5: return {0, 0, true, 0};
    default: return {};
  }
}

// How a figure is dressed.
struct Look {
  // Must stay the first field: callers such as archer and rider write Look{colour} and rely on
  // that one value landing here while the rest keep their defaults.
  Argb legs = 0xFFB9875Eu;      // bare legs or trousers
  bool robe = false;            // a garment down to the feet
  bool armour = false;          // metal bands over the tunic
  Argb belt = kLeather;
  bool beard = false;
};

// Priests, Immortals and kings: long robes and beards.
Look robed() {
  // The legs colour needs no setting, because person skips the legs of a standing figure in a
  // robe.
  Look look;
  look.robe = true;
  look.beard = true;
  return look;
}

// The joints of a painted body, in the coordinates in force when person ran. It is a plain copy:
// moving handFront before frontArm changes where that arm goes, but handBack has already been
// used, since person paints the back arm itself.
struct Figure {
  double x;       // centre line
  Pt shoulderBack, shoulderFront;
  Pt handBack, handFront;
  Pt head;
  Pose pose;
};

// Shows the outline idiom used throughout: the path is stroked first with true, which keeps it,
// and then filled, so the fill covers the inner half of the dark line and leaves a thin rim
// outside.
void fist(Painter& p, Pt at) {
  circle(p.cr, at, 1.6);
  p.stroke(kOutline, 0.9, true);
  p.fill(0xFFD7A47Au);
}

// Paints a straight limb from shoulder to hand, lays a sleeve over its upper 45 percent and puts
// the fist on last, so the hand covers whatever was painted at that point before, such as a spear
// shaft.
void arm(Painter& p, Pt shoulder, Pt hand, bool sleeveTeam) {
  p.limb(shoulder, hand, 0xFFD0A078u, 2.3);
  // The sleeve: the upper part of the arm in the tunic's colour.
  const Pt elbow{shoulder.x + (hand.x - shoulder.x) * 0.45, shoulder.y + (hand.y - shoulder.y) * 0.45};
  // The floor of 0.01 keeps the division below finite when hand and shoulder coincide; the sleeve
  // then shrinks to the shoulder circle.
  const double len = std::max(0.01, std::hypot(elbow.x - shoulder.x, elbow.y - shoulder.y));
  // The direction of the arm turned by a right angle and scaled to 1.6, which is half the width of
  // the sleeve. The shoulder circle has the same radius, so it rounds off the end of the strip
  // without a step.
  const Pt n{-(elbow.y - shoulder.y) / len * 1.6, (elbow.x - shoulder.x) / len * 1.6};
  polygon(p.cr, {{shoulder.x + n.x, shoulder.y + n.y}, {elbow.x + n.x, elbow.y + n.y}, {elbow.x - n.x, elbow.y - n.y},
                 {shoulder.x - n.x, shoulder.y - n.y}});
  // Joins the sleeve polygon in the same path, so that the single fill below colours both shapes
  // together.
  circle(p.cr, shoulder, 1.6);
  if (sleeveTeam) {
    p.team(shoulder.x - 2, shoulder.y - 2, elbow.x + 2, elbow.y + 2);
  } else {
    p.fill(0xFF8A7A66u);
  }
  fist(p, hand);
}

// The common human figure facing right, feet at y 46. Draws everything but
// the front arm, which the unit draws after its weapon.
Figure person(Painter& p, const Pose& pose, double x, const Look& look, bool seated = false) {
  // Paints from back to front: shadow, back arm, legs, tunic, armour, belt, head. The tunic
  // therefore hides the tops of the legs, and headgear has to be painted by the caller after this
  // returns. A seated figure gets no ground shadow and a single bent leg; riders and the chariot
  // archer use that.
  cairo_t* cr = p.cr;
  Figure f;
  f.x = x;
  f.pose = pose;
  const double b = pose.bob;
  if (!seated) p.shadow({x, 46}, 10, 3.4);
  f.shoulderBack = {x - 3.5, 21 + b};
  f.shoulderFront = {x + 3.5, 21 + b};
  // At most 2.1 units each way. With arms at 1 the back hand sits at x - 6.1 and the front hand at
  // x + 6.1; with arms at -1 they close in to x - 1.9 and x + 1.9.
  const double swing = 3.5 * 0.6 * pose.arms;
  f.handBack = {x - 4 - swing, 30 + b};
  // The action pose raises the hand above the shoulder line (y 16 against 21). Units that need
  // another grip, such as the spear thrust, overwrite this value afterwards.
  f.handFront = pose.action ? Pt{x + 9, 16 + b} : Pt{x + 4 + swing, 30 + b};
  f.head = {x + 0.5, 13 + b};

  arm(p, f.shoulderBack, f.handBack, false);
  if (seated) {
    p.limb({x + 1, 30 + b}, {x + 5.5, 34 + b}, look.legs, 2.8);
    p.limb({x + 5.5, 34 + b}, {x + 3.5, 41 + b}, look.legs, 2.4);
    ellipse(cr, {x + 4.6, 41.5 + b}, 2.2, 1.2);
    p.fill(0xFF3A2A1Eu);
  } else if (!look.robe) {
    // Half a stride. The feet keep y 45 whatever the bob while the hips move with it, so the legs
    // stretch when the body rises and the figure does not leave the ground.
    const double s = 4.0 * pose.legs;
    const Pt feet[2] = {{x - s - 0.8, 45}, {x + s + 0.8, 45}};
    const Pt hips[2] = {{x - 1.6, 30 + b}, {x + 1.6, 30 + b}};
    for (int i = 0; i < 2; ++i) {
      // Halfway between hip and foot, pushed 0.8 forward so that the leg bends the right way for a
      // figure facing right. In frame 1 the front hip is at x + 1.6 and the foot at x + 4.8, which
      // puts the knee at x + 4.0.
      const Pt knee{(hips[i].x + feet[i].x) / 2 + 0.8, (hips[i].y + feet[i].y) / 2};
      // Index 0 is the far leg: it is painted first and darkened, so it reads as lying behind the
      // other when the two cross in frame 3.
      const Argb c = i == 0 ? shadeOf(look.legs, 0.72) : look.legs;
      p.limb(hips[i], knee, c, 2.6);
      p.limb(knee, feet[i], c, 2.3);
      ellipse(cr, {feet[i].x + 1.2, 45.6}, 2.5, 1.3);
      p.fill(0xFF3A2A1Eu);
    }
  }
  // Tunic (or robe) in the player colour.
  const double hem = look.robe ? 45.5 : 36 + b;
  cairo_move_to(cr, x - 4.5, 18 + b);
  cairo_curve_to(cr, x - 2, 16.5 + b, x + 2, 16.5 + b, x + 4.5, 18 + b);
  cairo_line_to(cr, x + (look.robe ? 7.5 : 6.5), hem);
  cairo_curve_to(cr, x + 2, hem + 1.2, x - 2, hem + 1.2, x - (look.robe ? 7.5 : 6.5), hem);
  cairo_close_path(cr);
  p.stroke(kOutline, 1.6, true);
  p.team(x - 6, 17 + b, x + 6, hem);
  if (look.armour) {
    // Four bands 2.6 apart, starting at y 19.5, 22.1, 24.7 and 27.3, each a little wider than the
    // one above to follow the flare of the tunic. The belt is painted afterwards and covers the
    // lower edge of the last one.
    for (int i = 0; i < 4; ++i) {
      const double y = 19.5 + i * 2.6 + b;
      cairo_move_to(cr, x - 4.8 - i * 0.3, y);
      cairo_curve_to(cr, x - 1, y + 1, x + 1, y + 1, x + 4.8 + i * 0.3, y);
      cairo_line_to(cr, x + 5 + i * 0.3, y + 1.8);
      cairo_curve_to(cr, x + 1, y + 2.8, x - 1, y + 2.8, x - 5 - i * 0.3, y + 1.8);
      cairo_close_path(cr);
      p.stroke(0xFF5A5E62u, 0.6, true);
      p.fillLinear({x - 5, y}, {x + 5, y + 2}, {0xFFD8DCE0u, kIron, 0xFF7A8086u});
    }
  }
  cairo_rectangle(cr, x - 5.6, 28.4 + b, 11.2, 2.0);
  p.fill(look.belt);
  cairo_rectangle(cr, x + 0.6, 28.2 + b, 2.2, 2.4);
  p.fill(kBronze);
  // Neck and head.
  circle(cr, f.head, 5.6);
  p.fill(kOutline);
  circle(cr, f.head, 4.8);
  p.fillRadial({f.head.x - 1.4, f.head.y - 1.6}, 0.4, f.head, 4.8, {0xFFE2B48Au, 0xFFCC966Au, 0xFFB07A52u});
  if (look.beard) {
    cairo_move_to(cr, f.head.x - 1, f.head.y + 1.5);
    cairo_curve_to(cr, f.head.x + 1, f.head.y + 6.5, f.head.x + 4, f.head.y + 5.5, f.head.x + 4.6, f.head.y + 2);
    cairo_close_path(cr);
    p.fill(0xFF3A2418u);
  }
  // One eye, set forward of the head's centre: the figure is a profile facing right, and headgear
  // and weapons assume the same.
  circle(cr, {f.head.x + 2.8, f.head.y - 0.4}, 0.7);
  p.fill(0xFF1A1410u);
  return f;
}

// Call this after the weapon is painted and after any change to handFront, so that the fist lies
// over the grip. A shield on the near side is painted later still and covers the hand.
void frontArm(Painter& p, const Figure& f, bool sleeveTeam = true) {
  arm(p, f.shoulderFront, f.handFront, sleeveTeam);
}

// Headgear.
void strawHat(Painter& p, Pt h) {
  ellipse(p.cr, {h.x, h.y - 2.6}, 8.2, 2.2);
  p.stroke(0xFF6A5020u, 0.9, true);
  p.fillLinear({h.x - 8, h.y - 4}, {h.x + 8, h.y}, {0xFFF0D890u, 0xFFD0B060u, 0xFFA88A40u});
  cairo_move_to(p.cr, h.x - 4, h.y - 3);
  cairo_curve_to(p.cr, h.x - 3.5, h.y - 8.5, h.x + 3.5, h.y - 8.5, h.x + 4, h.y - 3);
  cairo_close_path(p.cr);
  p.stroke(0xFF6A5020u, 0.9, true);
  p.fillLinear({h.x - 4, h.y - 8}, {h.x + 4, h.y - 3}, {0xFFF4E0A0u, 0xFFC8A858u});
}

// The crest goes first so that the bowl covers its base. crestTeam counts for nothing unless crest
// is set; otherwise it picks the player colour over plain red. The notched lower edge of the bowl
// leaves the face open and hangs a guard at the back of the head.
void helmet(Painter& p, Pt h, Argb metal, bool crest, bool crestTeam) {
  cairo_t* cr = p.cr;
  if (crest) {
    cairo_move_to(cr, h.x - 5.5, h.y - 3);
    cairo_curve_to(cr, h.x - 4, h.y - 11, h.x + 3, h.y - 11, h.x + 4, h.y - 5);
    cairo_line_to(cr, h.x + 1, h.y - 5);
    cairo_curve_to(cr, h.x, h.y - 8, h.x - 3, h.y - 8, h.x - 3.4, h.y - 3);
    cairo_close_path(cr);
    p.stroke(kOutline, 0.9, true);
    if (crestTeam) {
      p.team(h.x - 5, h.y - 11, h.x + 4, h.y - 3);
    } else {
      p.fill(0xFFC02828u);
    }
  }
  cairo_move_to(cr, h.x - 5.4, h.y + 0.6);
  cairo_curve_to(cr, h.x - 5.8, h.y - 6.4, h.x + 5.4, h.y - 6.6, h.x + 5.2, h.y - 0.4);
  cairo_line_to(cr, h.x + 3.4, h.y - 0.6);
  cairo_line_to(cr, h.x - 2.4, h.y + 0.4);
  cairo_line_to(cr, h.x - 3.2, h.y + 4.2);
  cairo_line_to(cr, h.x - 5.4, h.y + 3.8);
  cairo_close_path(cr);
  p.stroke(kOutline, 1.0, true);
  p.fillLinear({h.x - 4, h.y - 6}, {h.x + 4, h.y + 2}, {mix(metal, 0xFFFFFFFFu, 0.45), metal, shadeOf(metal, 0.6)});
}

// Weapons and tools.
void spear(Painter& p, Pt hand, double angleDeg, double back, double forward) {
  // Angles are in degrees from straight ahead, and since y grows downward a negative angle points
  // up: -83 is almost upright, -7 nearly level.
  const double a = angleDeg * M_PI / 180;
  const Pt dir{std::cos(a), std::sin(a)};
  const Pt tail{hand.x - dir.x * back, hand.y - dir.y * back};
  const Pt tip{hand.x + dir.x * forward, hand.y + dir.y * forward};
  p.limb(tail, tip, kWood, 1.1);
  const Pt n{-dir.y, dir.x};
  // The head starts at the end of the shaft and reaches 5 units beyond it, so the weapon extends
  // forward + 5 past the hand. Allow for that when choosing lengths against the canvas size.
  polygon(p.cr, {{tip.x + dir.x * 5, tip.y + dir.y * 5}, {tip.x + n.x * 1.6, tip.y + n.y * 1.6}, {tip.x - n.x * 1.6, tip.y - n.y * 1.6}});
  p.stroke(kOutline, 0.8, true);
  p.fillLinear({tip.x - 2, tip.y - 2}, {tip.x + 2, tip.y + 2}, {0xFFF0D8A0u, kBronze});
}

// Takes the same angles as spear. The blade narrows from 1.2 to 0.5 on either side of its axis and
// then ends in a point 2 units past length, so a length of 12 reaches 14 from the hand.
void sword(Painter& p, Pt hand, double angleDeg, double length) {
  const double a = angleDeg * M_PI / 180;
  const Pt dir{std::cos(a), std::sin(a)}, n{-dir.y, dir.x};
  const Pt tip{hand.x + dir.x * length, hand.y + dir.y * length};
  polygon(p.cr, {{hand.x + n.x * 1.2, hand.y + n.y * 1.2}, {tip.x + n.x * 0.5, tip.y + n.y * 0.5},
                 {tip.x + dir.x * 2, tip.y + dir.y * 2}, {tip.x - n.x * 0.5, tip.y - n.y * 0.5},
                 {hand.x - n.x * 1.2, hand.y - n.y * 1.2}});
  p.stroke(kOutline, 0.9, true);
  p.fillLinear({hand.x + n.x, hand.y + n.y}, {hand.x - n.x, hand.y - n.y}, {0xFFF4F6F8u, kIron, 0xFF70767Cu});
  // The crossguard, laid across the blade at the hand. The fist that frontArm paints later covers
  // its middle.
  line(p.cr, {hand.x + n.x * 3, hand.y + n.y * 3}, {hand.x - n.x * 3, hand.y - n.y * 3});
  p.stroke(kOutline, 2.0, true);
  p.stroke(kBronze, 1.0);
}

void roundShield(Painter& p, Pt c, double rx, double ry) {
  ellipse(p.cr, c, rx, ry);
  p.stroke(kOutline, 1.0, true);
  p.team(c.x - rx, c.y - ry, c.x + rx, c.y + ry);
  // The bronze rim runs 0.6 inside the edge, so its 1.3 wide stroke stays almost wholly on the
  // shield and the dark outline remains visible around it.
  ellipse(p.cr, c, rx - 0.6, ry - 0.6);
  p.stroke(kBronze, 1.3);
  circle(p.cr, c, 1.5);
  p.stroke(kOutline, 0.7, true);
  p.fillRadial({c.x - 0.5, c.y - 0.5}, 0.1, c, 1.5, {0xFFFFE8A8u, kBronze});
}

void bow(Painter& p, Pt grip, bool drawn, double height) {
  cairo_t* cr = p.cr;
  const double bend = drawn ? 7 : 4.5;
  const Pt top{grip.x - 1, grip.y - height / 2}, bottom{grip.x - 1, grip.y + height / 2};
  cairo_move_to(cr, top.x, top.y);
  cairo_curve_to(cr, grip.x + bend, grip.y - height / 3, grip.x + bend, grip.y + height / 3, bottom.x, bottom.y);
  p.stroke(kOutline, 2.4, true);
  p.stroke(0xFF8A5A2Cu, 1.3);
  // The point where the string bends. At rest it lies on the line between the two tips, so the
  // string comes out straight; drawn, it moves 8 units behind the grip.
  const Pt pull{drawn ? grip.x - 8 : grip.x - 1, grip.y};
  line(cr, top, pull);
  // Continues the path that line began, so the string is one bent stroke from tip to tip through
  // the pull point.
  cairo_line_to(cr, bottom.x, bottom.y);
  p.stroke(0xFFE8E0D0u, 0.5);
  if (drawn) {
    line(cr, pull, {grip.x + 4, grip.y});
    p.stroke(0xFF5A4028u, 0.9);
    polygon(cr, {{grip.x + 6, grip.y}, {grip.x + 3.5, grip.y - 1.2}, {grip.x + 3.5, grip.y + 1.2}});
    p.fill(kIron);
  }
}

void quiver(Painter& p, Pt at) {
  cairo_save(p.cr);
  cairo_translate(p.cr, at.x, at.y);
  // Rotates about the given point, which is the quiver's centre. The negative angle leans the open
  // end backward, behind the shoulder.
  cairo_rotate(p.cr, -0.45);
  cairo_rectangle(p.cr, -2, -6, 4, 12);
  p.stroke(kOutline, 0.9, true);
  p.fill(kLeather);
  for (int i = 0; i < 3; ++i) {
    line(p.cr, {-1.2 + i * 1.2, -6}, {-1.2 + i * 1.2, -9});
    p.stroke(0xFFE8E0D0u, 0.8);
  }
  cairo_restore(p.cr);
}

// A horse facing right with its feet on y 46, centre x; `gait` swings the legs.
void horse(Painter& p, double x, double gait, Argb coat, bool barding, bool shadowOn = true) {
  // Painted in depth order: far legs, tail, body, cloth, near legs, then neck and head. The caller
  // passes shadowOn as false when the horse is flipped for a corpse or when one larger shadow
  // already serves the whole picture.
  cairo_t* cr = p.cr;
  const Argb far = shadeOf(coat, 0.68);
  if (shadowOn) p.shadow({x + 1, 46}, 17, 4);
  // The foot takes the full swing and the knee half of it plus 0.8, while the foot's height stays
  // fixed. A swing of 5 puts the foot 5 and the knee 3.3 ahead of the hip.
  auto legPair = [&](Pt top, double swing, Argb c) {
    const Pt foot{top.x + swing, 45.2};
    const Pt knee{top.x + swing * 0.5 + 0.8, 38};
    p.limb(top, knee, c, 2.6);
    p.limb(knee, foot, c, 2.1);
    ellipse(cr, {foot.x + 0.5, 45.6}, 1.8, 1.0);
    p.fill(0xFF2A2018u);
  };
  // The far front leg swings against the far hind leg, and the near pair below does the reverse,
  // so legs on a diagonal move together. A gait of 0 sets all four straight down.
  legPair({x + 9, 32}, -5 * gait, far);
  legPair({x - 8, 32}, 5 * gait, far);
  // Tail.
  cairo_move_to(cr, x - 13, 25);
  cairo_curve_to(cr, x - 18, 27, x - 18, 34, x - 17, 38);
  p.stroke(kOutline, 3.2, true);
  p.stroke(0xFF2E2218u, 2.0);
  // Body.
  cairo_move_to(cr, x - 14, 27);
  cairo_curve_to(cr, x - 14, 21, x - 6, 22, x + 2, 22.5);
  cairo_curve_to(cr, x + 9, 21.5, x + 14, 22, x + 14, 28);
  cairo_curve_to(cr, x + 14, 33, x + 8, 34, x, 34);
  cairo_curve_to(cr, x - 8, 34, x - 14, 33, x - 14, 27);
  cairo_close_path(cr);
  p.stroke(kOutline, 1.4, true);
  p.fillLinear({x, 21}, {x, 34}, {mix(coat, 0xFFFFFFFFu, 0.2), coat, shadeOf(coat, 0.75)});
  // Saddle cloth in the player colour.
  cairo_save(cr);
  if (barding) {
    cairo_move_to(cr, x - 14.5, 24);
    cairo_line_to(cr, x + 14.5, 24);
    cairo_line_to(cr, x + 14, 37);
    // Six scallops, each 4.8 wide, run from right to left along the lower edge. The first ends at
    // x + 9.2 and the last at x - 14.8, close under the left corner, from where closing the path
    // draws the rear edge.
    for (int i = 0; i < 6; ++i) {
      const double sx = x + 14 - (i + 0.5) * 4.8;
      cairo_curve_to(cr, sx + 1, 39, sx - 1, 39, sx - 2.4, 37);
    }
    cairo_close_path(cr);
  } else {
    cairo_move_to(cr, x - 7, 22.3);
    cairo_line_to(cr, x + 5, 22.3);
    cairo_line_to(cr, x + 6, 31.5);
    cairo_line_to(cr, x - 8, 31.5);
    cairo_close_path(cr);
  }
  p.stroke(kOutline, 1.0, true);
  p.team(x - 8, 22, x + 6, 36);
  cairo_restore(cr);
  // The near legs come after the cloth and so lie over it, in the unshaded coat colour.
  legPair({x + 11, 32}, 5 * gait, coat);
  legPair({x - 10, 32}, -5 * gait, coat);
  // Neck, mane and head.
  cairo_move_to(cr, x + 7, 25);
  cairo_curve_to(cr, x + 11, 18, x + 13, 14, x + 16, 11.5);
  cairo_line_to(cr, x + 20, 14.5);
  cairo_curve_to(cr, x + 17, 20, x + 15, 25, x + 14, 29);
  cairo_close_path(cr);
  p.stroke(kOutline, 1.3, true);
  p.fillLinear({x + 8, 12}, {x + 18, 28}, {mix(coat, 0xFFFFFFFFu, 0.15), coat});
  cairo_move_to(cr, x + 7.5, 24);
  cairo_curve_to(cr, x + 10, 17, x + 12.5, 13.5, x + 15.5, 11);
  p.stroke(0xFF2E2218u, 2.0);
  cairo_move_to(cr, x + 15, 10.5);
  cairo_curve_to(cr, x + 18, 9, x + 21, 12, x + 24.5, 16.5);
  cairo_curve_to(cr, x + 25, 18.5, x + 23, 19.5, x + 21.5, 18.5);
  cairo_curve_to(cr, x + 19.5, 17.5, x + 17.5, 15.5, x + 15.5, 14.5);
  cairo_close_path(cr);
  p.stroke(kOutline, 1.2, true);
  p.fillLinear({x + 16, 10}, {x + 24, 19}, {mix(coat, 0xFFFFFFFFu, 0.2), coat, shadeOf(coat, 0.8)});
  polygon(cr, {{x + 15.5, 11}, {x + 15.8, 7}, {x + 17.4, 10.4}});
  p.stroke(kOutline, 0.8, true);
  p.fill(coat);
  circle(cr, {x + 18.6, 12.6}, 0.7);
  p.fill(0xFF101010u);
  line(cr, {x + 17, 14}, {x + 22.5, 17.5});
  p.stroke(kLeather, 0.8);
  if (barding) {
    polygon(cr, {{x + 15.5, 11}, {x + 20.5, 13.5}, {x + 19.5, 15.5}, {x + 15, 13.5}});
    p.stroke(kOutline, 0.6, true);
    p.fill(kIron);
  }
}

// ---- Unit figures -----------------------------------------------------------

void villager(Painter& p, int frame) {
  // The person is centred at x 18, the anchor given in the unitArt table; the two must change
  // together or the sprite shifts against its ground point and the corpse is laid off centre.
  const Pose pose = poseOf(frame);
  Figure f = person(p, pose, 18, Look{});
  strawHat(p, f.head);
  // A mattock: on the shoulder at rest, swung high in the action pose.
  if (pose.action) {
    p.limb({f.handFront.x - 5, f.handFront.y + 6}, {f.handFront.x + 3, f.handFront.y - 6}, kWood, 1.3);
    polygon(p.cr, {{f.handFront.x + 1, f.handFront.y - 8}, {f.handFront.x + 8, f.handFront.y - 5}, {f.handFront.x + 3.5, f.handFront.y - 4.5}});
  } else {
    p.limb({f.handFront.x - 1, f.handFront.y + 2}, {f.handFront.x + 5, f.handFront.y - 13}, kWood, 1.3);
    polygon(p.cr, {{f.handFront.x + 3, f.handFront.y - 15}, {f.handFront.x + 10, f.handFront.y - 11}, {f.handFront.x + 6, f.handFront.y - 11.5}});
  }
  // Both branches above leave the outline of the tool's head as the current path, so this one
  // stroke and fill finishes whichever was built.
  p.stroke(kOutline, 0.8, true);
  p.fillLinear({0, 0}, {0, 3}, {kIron, 0xFF6A7076u});
  frontArm(p, f);
}

// A spear held upright at rest and thrust forward in the action pose, with
// the Immortals' silver pomegranate on its butt when asked.
void heldSpear(Painter& p, Figure& f, const Pose& pose, bool pomegranate) {
  // At rest the shaft runs 8 behind and 22 ahead of the hand, nearly upright; in the action it
  // lies almost level with 14 behind and 13 ahead.
  const double angle = pose.action ? -7 : -83;
  const double back = pose.action ? 14 : 8;
  // Changes the caller's Figure, so this function has to run before frontArm; otherwise the arm
  // would still reach for the raised hand position that person chose.
  if (pose.action) f.handFront = {f.x + 10, 24 + pose.bob};
  spear(p, f.handFront, angle, back, pose.action ? 13 : 22);
  if (pomegranate) {
    const double a = angle * M_PI / 180;
    // Follows the shaft backward from the hand by the same distance that spear uses for the tail,
    // so the ball sits exactly on the butt in either pose.
    circle(p.cr, {f.handFront.x - std::cos(a) * back, f.handFront.y - std::sin(a) * back}, 1.5);
    p.stroke(kOutline, 0.6, true);
    p.fill(0xFFD8DCE0u);
  }
}

void spearman(Painter& p, int frame) {
  const Pose pose = poseOf(frame);
  Figure f = person(p, pose, 18, Look{});
  helmet(p, f.head, kBronze, true, false);
  heldSpear(p, f, pose, false);
  frontArm(p, f);
  // The shield is painted after the front arm and hides the hand at rest, which sits at about x +
  // 4, y 30 inside an oval centred on x + 2.5, y 26.
  roundShield(p, {f.x + 2.5, 26 + pose.bob}, 5.6, 7.6);
}

// The cap is filled in the player colour. For the shot the front hand moves to shoulder height, so
// that the arm stretches level toward the bow instead of up to the raised hand of the common
// action pose.
void archer(Painter& p, int frame) {
  const Pose pose = poseOf(frame);
  Figure f = person(p, pose, 17, Look{0xFF6E5A40u});
  quiver(p, {f.x - 5, 24 + pose.bob});
  // A soft cap.
  cairo_move_to(p.cr, f.head.x - 5, f.head.y - 0.5);
  cairo_curve_to(p.cr, f.head.x - 5, f.head.y - 7, f.head.x + 5, f.head.y - 7, f.head.x + 5, f.head.y - 1.5);
  cairo_close_path(p.cr);
  p.stroke(kOutline, 0.9, true);
  p.team(f.head.x - 5, f.head.y - 7, f.head.x + 5, f.head.y);
  if (pose.action) {
    f.handFront = {f.x + 10, 21 + pose.bob};
    f.handBack = {f.x - 1, 21 + pose.bob};
    bow(p, f.handFront, true, 20);
  } else {
    bow(p, {f.handFront.x + 1, f.handFront.y - 3}, false, 20);
  }
  frontArm(p, f);
}

void slinger(Painter& p, int frame) {
  const Pose pose = poseOf(frame);
  Figure f = person(p, pose, 18, Look{});
  // Headband and stone pouch.
  cairo_rectangle(p.cr, f.head.x - 4.9, f.head.y - 3.2, 9.8, 1.8);
  p.team(f.head.x - 5, f.head.y - 3, f.head.x + 5, f.head.y - 1);
  ellipse(p.cr, {f.x - 4, 31 + pose.bob}, 2.4, 2.8);
  p.stroke(kOutline, 0.8, true);
  p.fill(kLeather);
  cairo_t* cr = p.cr;
  // The pale oval suggests the circling motion; the cord and stone are painted after it and so
  // stand out on top. At rest the same sling hangs straight down from the hand.
  if (pose.action) {
    // The sling whirled over the head.
    ellipse(cr, {f.handFront.x - 1, f.handFront.y - 5}, 8, 3);
    p.stroke(0x66FFFFFFu, 1.2);
    line(cr, f.handFront, {f.handFront.x - 6, f.handFront.y - 7});
    p.stroke(0xFF6A5030u, 0.8);
    circle(cr, {f.handFront.x - 6.5, f.handFront.y - 7.3}, 1.4);
    p.fill(0xFF7A7870u);
  } else {
    line(cr, f.handFront, {f.handFront.x + 0.5, f.handFront.y + 7});
    p.stroke(0xFF6A5030u, 0.8);
    circle(cr, {f.handFront.x + 0.6, f.handFront.y + 7.5}, 1.3);
    p.fill(0xFF7A7870u);
  }
  frontArm(p, f);
}

// Seats a person on an animal already painted. Only the arms of the walk are kept, at 30 percent,
// since the horse does the striding. gear runs before the restore, so whatever it paints is raised
// by lift together with the body, and it gets the Figure by reference so that it can move the
// hand.
void rider(Painter& p, const Pose& pose, double x, double lift, const std::function<void(Figure&)>& gear) {
  cairo_save(p.cr);
  cairo_translate(p.cr, 0, -lift);
  Figure f = person(p, Pose{0, pose.action ? 0.0 : pose.arms * 0.3, pose.action, 0}, x, Look{0xFF6E5A40u}, true);
  gear(f);
  cairo_restore(p.cr);
}

// The horse goes first so that the rider covers its back. The coat and helmet colours are repeated
// in the corpse built by unitSprites and must be changed in both places.
void scout(Painter& p, int frame) {
  const Pose pose = poseOf(frame);
  horse(p, 27, pose.legs, 0xFF8A5A34u, false);
  rider(p, pose, 25, 10, [&](Figure& f) {
    helmet(p, f.head, 0xFF9A7A50u, false, false);
    if (pose.action) {
      // In the rider's lifted coordinates: with a lift of 10, y 22 lands at 12 in the horse's
      // coordinates.
      f.handFront = {f.x + 10, 22};
      spear(p, f.handFront, 10, 8, 12);
    } else {
      spear(p, f.handFront, -60, 6, 14);
    }
    frontArm(p, f);
  });
}

// Built like scout, with barding, a crest in the player colour and a shield painted over the front
// arm. The action angle of -120 points the blade up and backward for a cut, where -70 carries it
// upright and slightly forward.
void cavalry(Painter& p, int frame) {
  const Pose pose = poseOf(frame);
  horse(p, 29, pose.legs, 0xFF4A3A30u, true);
  rider(p, pose, 27, 10, [&](Figure& f) {
    helmet(p, f.head, kIron, true, true);
    if (pose.action) {
      sword(p, f.handFront, -120, 12);
    } else {
      sword(p, f.handFront, -70, 11);
    }
    frontArm(p, f);
    roundShield(p, {f.x - 1.5, 25}, 4.8, 6.2);
  });
}

void priest(Painter& p, int frame) {
  const Pose pose = poseOf(frame);
  Figure f = person(p, pose, 18, robed());
  // A hood.
  cairo_move_to(p.cr, f.head.x - 5.6, f.head.y + 3);
  cairo_curve_to(p.cr, f.head.x - 7, f.head.y - 7, f.head.x + 4, f.head.y - 8.5, f.head.x + 4.5, f.head.y - 2);
  cairo_curve_to(p.cr, f.head.x + 1, f.head.y - 4.5, f.head.x - 2, f.head.y - 2, f.head.x - 2, f.head.y + 3);
  cairo_close_path(p.cr);
  p.stroke(kOutline, 0.9, true);
  p.fill(0xFFE8E0CCu);
  // A staff with a golden sun disc.
  const Pt hand = pose.action ? Pt{f.x + 8, 17} : f.handFront;
  // The foot of the staff stays at y 45 whatever the hand does, so it keeps standing on the ground
  // while its top rises with the hand.
  p.limb({hand.x - 0.5, 45}, {hand.x + 0.5, hand.y - 14}, kWood, 1.2);
  circle(p.cr, {hand.x + 0.5, hand.y - 16}, 3);
  p.stroke(kOutline, 0.8, true);
  p.fillRadial({hand.x, hand.y - 17}, 0.2, {hand.x + 0.5, hand.y - 16}, 3, {0xFFFFF0A0u, kGold, 0xFFA07820u});
  f.handFront = hand;
  frontArm(p, f);
}

// In the action the sword swings to -130, up and behind the hand, while at rest it slants forward
// at -60. The shield follows the bob so that it stays in place against the body.
void swordsman(Painter& p, int frame) {
  const Pose pose = poseOf(frame);
  Look look;
  look.armour = true;
  Figure f = person(p, pose, 18, look);
  helmet(p, f.head, kIron, false, false);
  sword(p, f.handFront, pose.action ? -130 : -60, 12);
  frontArm(p, f);
  roundShield(p, {f.x + 2.5, 26 + pose.bob}, 6.0, 7.0);
}

void legionary(Painter& p, int frame) {
  const Pose pose = poseOf(frame);
  Look look;
  look.armour = true;
  Figure f = person(p, pose, 18, look);
  helmet(p, f.head, 0xFFC8A050u, true, false);
  // An angle of 0 makes the action a level thrust, unlike the raised cut of swordsman. With length
  // 8 the point ends 10 units ahead of the hand.
  sword(p, f.handFront, pose.action ? 0 : -45, 8);
  frontArm(p, f);
  // The tall curved scutum in the player colour, with a golden boss.
  cairo_t* cr = p.cr;
  const double b = pose.bob;
  cairo_move_to(cr, f.x - 1.5, 17 + b);
  cairo_curve_to(cr, f.x + 3, 16 + b, f.x + 7, 16.5 + b, f.x + 8, 17.5 + b);
  cairo_line_to(cr, f.x + 8, 37 + b);
  cairo_curve_to(cr, f.x + 7, 38 + b, f.x + 3, 38.5 + b, f.x - 1.5, 37.5 + b);
  cairo_close_path(cr);
  p.stroke(kOutline, 1.1, true);
  p.team(f.x - 1.5, 16 + b, f.x + 8, 38 + b);
  cairo_rectangle(cr, f.x - 0.8, 17.2 + b, 8.2, 19.8);
  p.stroke(kGold, 0.8);
  circle(cr, {f.x + 3.4, 27 + b}, 1.9);
  p.stroke(kOutline, 0.6, true);
  p.fillRadial({f.x + 3, 26.5 + b}, 0.1, {f.x + 3.4, 27 + b}, 1.9, {0xFFFFF0A0u, kGold});
}

// Wears the robe, so the walk shows in the bob and the swing of the arms rather than in the legs.
// The shield comes last and covers part of the robe and the front arm.
void immortal(Painter& p, int frame) {
  const Pose pose = poseOf(frame);
  Figure f = person(p, pose, 18, robed());
  // The fluted felt tiara.
  cairo_move_to(p.cr, f.head.x - 4.8, f.head.y - 2.5);
  cairo_line_to(p.cr, f.head.x - 4.4, f.head.y - 7.5);
  cairo_curve_to(p.cr, f.head.x - 2, f.head.y - 9, f.head.x + 2, f.head.y - 9, f.head.x + 4.4, f.head.y - 7.5);
  cairo_line_to(p.cr, f.head.x + 4.8, f.head.y - 2.5);
  cairo_close_path(p.cr);
  p.stroke(kOutline, 0.9, true);
  p.fillLinear({f.head.x - 4.6, 0}, {f.head.x + 4.6, 0}, {0xFFEADCB8u, 0xFFC0AE88u});
  for (int i = 0; i < 3; ++i) {
    line(p.cr, {f.head.x - 2.4 + i * 2.4, f.head.y - 8.4}, {f.head.x - 2.4 + i * 2.4, f.head.y - 3});
    p.glazeStroke(0x50000000u, 0.5);
  }
  heldSpear(p, f, pose, true);
  frontArm(p, f);
  // The wicker shield.
  cairo_t* cr = p.cr;
  const double b = pose.bob;
  cairo_rectangle(cr, f.x - 0.5, 19 + b, 7.5, 15);
  p.stroke(kOutline, 1.0, true);
  p.team(f.x - 0.5, 19 + b, f.x + 7, 34 + b);
  for (int i = 1; i < 5; ++i) {
    line(cr, {f.x - 0.5, 19 + b + i * 3}, {f.x + 7, 19 + b + i * 3});
  }
  p.stroke(0x66000000u, 0.5);
}

void crossbowman(Painter& p, int frame) {
  const Pose pose = poseOf(frame);
  Look look;
  look.armour = true;
  look.legs = 0xFF4A4A52u;
  Figure f = person(p, pose, 18, look);
  // A lacquered conical hat.
  polygon(p.cr, {{f.head.x - 8.5, f.head.y - 1.2}, {f.head.x, f.head.y - 6.8}, {f.head.x + 8.5, f.head.y - 1.2}});
  p.stroke(kOutline, 0.9, true);
  p.fillLinear({f.head.x - 6, 0}, {f.head.x + 6, 0}, {0xFF5A4A3Au, 0xFF2E2620u});
  // The crossbow held level (raised to the eye when shooting).
  const Pt grip = pose.action ? Pt{f.x + 8, 14 + pose.bob} : Pt{f.x + 7, 27 + pose.bob};
  cairo_t* cr = p.cr;
  line(cr, {grip.x - 8, grip.y + 1}, {grip.x + 6, grip.y - 0.5});
  p.stroke(kOutline, 3.0, true);
  p.stroke(kWood, 1.8);
  cairo_move_to(cr, grip.x + 4, grip.y - 6);
  cairo_curve_to(cr, grip.x + 6.5, grip.y - 3, grip.x + 6.5, grip.y + 2, grip.x + 4, grip.y + 5);
  p.stroke(kOutline, 2.0, true);
  p.stroke(0xFF5A3A20u, 1.0);
  f.handFront = grip;
  f.handBack = {grip.x - 6, grip.y + 1};
  frontArm(p, f);
}

void king(Painter& p, int frame) {
  const Pose pose = poseOf(frame);
  cairo_t* cr = p.cr;
  // The cape behind the body.
  const double b = pose.bob;
  // The cape has to be painted before person so that the body covers it, which means no Figure
  // exists yet: its coordinates are written out for a king centred at x 19 and must be shifted by
  // hand if that centre changes.
  cairo_move_to(cr, 14, 18 + b);
  // The lower corner sways against the stride: x 6.5 in frame 1, 8 at rest and 9.5 in frame 3.
  cairo_curve_to(cr, 8, 26 + b, 7, 36, 8 - pose.legs * 1.5, 45);
  cairo_line_to(cr, 16, 44);
  cairo_line_to(cr, 19, 18 + b);
  cairo_close_path(cr);
  p.stroke(kOutline, 1.0, true);
  p.team(8, 18, 19, 45);
  Figure f = person(p, pose, 19, robed());
  // Ermine collar and a golden crown.
  ellipse(cr, {f.x, 18 + b}, 5.2, 1.8);
  p.stroke(kOutline, 0.7, true);
  p.fill(0xFFF4F0E8u);
  polygon(cr, {{f.head.x - 4.6, f.head.y - 3}, {f.head.x - 4.6, f.head.y - 8}, {f.head.x - 2.3, f.head.y - 5.5},
               {f.head.x, f.head.y - 9}, {f.head.x + 2.3, f.head.y - 5.5}, {f.head.x + 4.6, f.head.y - 8},
               {f.head.x + 4.6, f.head.y - 3}});
  p.stroke(kOutline, 0.9, true);
  p.fillLinear({f.head.x - 4, f.head.y - 9}, {f.head.x + 4, f.head.y - 3}, {0xFFFFF4B0u, kGold, 0xFFA07820u});
  circle(cr, {f.head.x, f.head.y - 4.5}, 0.9);
  p.fill(0xFFC02040u);
  // A sceptre.
  const Pt hand = pose.action ? Pt{f.x + 8, 17 + b} : f.handFront;
  p.limb({hand.x - 1, hand.y + 5}, {hand.x + 1.5, hand.y - 10}, kGold, 1.0);
  circle(cr, {hand.x + 1.7, hand.y - 11}, 1.8);
  p.stroke(kOutline, 0.7, true);
  p.fill(kGold);
  f.handFront = hand;
  frontArm(p, f);
}

// A two-wheeled chariot with its horse and an archer standing in it.
void chariotArcher(Painter& p, int frame) {
  const Pose pose = poseOf(frame);
  cairo_t* cr = p.cr;
  // A single shadow serves horse and car, which is why the horse below is told not to cast its
  // own.
  p.shadow({36, 54}, 30, 4.5);
  cairo_save(cr);
  // Horses stand on y 46; moving this one down by 8 puts its hooves at 54, level with the bottom
  // of the wheel (hub at 46, radius 8).
  cairo_translate(cr, 0, 8);
  horse(p, 50, pose.legs, 0xFFD8D0C4u, false, false);
  cairo_restore(cr);
  // Pole to the horse.
  line(cr, {26, 44}, {50, 38});
  p.stroke(kOutline, 2.2, true);
  p.stroke(kWood, 1.2);
  // The archer, standing in the car.
  cairo_save(cr);
  cairo_translate(cr, 0, -2);
  // Passing true for seated is what leaves out the ground shadow and the standing legs. The bent
  // leg that is painted instead falls behind the car, which comes later. Pose keeps just the
  // action flag, so the archer does not swing his arms while the car rolls.
  Figure f = person(p, Pose{0, 0, pose.action, 0}, 22, Look{}, true);
  helmet(p, f.head, kBronze, false, false);
  if (pose.action) {
    f.handFront = {f.x + 10, 21};
    bow(p, f.handFront, true, 18);
  } else {
    bow(p, {f.handFront.x + 1, f.handFront.y - 4}, false, 18);
  }
  frontArm(p, f);
  cairo_restore(cr);
  // The car: a wicker box in the player colour over a big spoked wheel.
  polygon(cr, {{12, 30}, {30, 30}, {31, 44}, {12, 44}});
  p.stroke(kOutline, 1.2, true);
  p.team(12, 30, 31, 44);
  line(cr, {12, 33}, {30.2, 33});
  p.stroke(kBronze, 1.2);
  const Pt hub{20, 46};
  circle(cr, hub, 8);
  p.stroke(kOutline, 3.0, true);
  p.stroke(kWood, 1.8);
  // Six spokes stand about 1.05 radians apart, so 0.35 per frame moves the wheel by a third of
  // that gap and frame 3 looks almost like frame 0.
  const double turn = frame * 0.35;
  for (int i = 0; i < 6; ++i) {
    const double a = turn + i * M_PI / 3;
    line(cr, hub, {hub.x + std::cos(a) * 7.5, hub.y + std::sin(a) * 7.5});
  }
  p.stroke(kWood, 1.0);
  circle(cr, hub, 1.4);
  p.fill(kBronze);
}

// A pack camel with bundles; the blanket takes the player colour.
void camel(Painter& p, double x, double gait, bool shadowOn) {
  // Follows the same layering as horse, with far legs darkened and painted before the body and
  // near legs after the load. Its feet stand near y 51, not 46, so it needs its own ground line in
  // the table.
  cairo_t* cr = p.cr;
  const Argb coat = 0xFFC8A070u;
  if (shadowOn) p.shadow({x + 2, 52}, 17, 4);
  auto legPair = [&](Pt top, double swing, Argb c) {
    const Pt knee{top.x + swing * 0.5 + 0.6, 42};
    p.limb(top, knee, c, 2.2);
    p.limb(knee, {top.x + swing, 51}, c, 1.8);
    ellipse(cr, {top.x + swing + 0.8, 51.4}, 2.2, 0.9);
    p.fill(0xFF4A3A2Au);
  };
  // Same diagonal gait as the horse, with a shorter swing of 4 units.
  legPair({x + 9, 31}, -4 * gait, shadeOf(coat, 0.7));
  legPair({x - 9, 31}, 4 * gait, shadeOf(coat, 0.7));
  // Tail.
  cairo_move_to(cr, x - 14, 24);
  cairo_curve_to(cr, x - 17, 26, x - 17, 30, x - 16, 33);
  p.stroke(kOutline, 2.2, true);
  p.stroke(shadeOf(coat, 0.7), 1.1);
  // A long body with one hump.
  cairo_move_to(cr, x - 15, 27);
  cairo_curve_to(cr, x - 15, 21, x - 9, 20, x - 6, 19);
  cairo_curve_to(cr, x - 4, 10, x + 5, 10, x + 7, 19);
  cairo_curve_to(cr, x + 11, 20, x + 14, 22, x + 14, 27);
  cairo_curve_to(cr, x + 13, 33, x - 14, 34, x - 15, 27);
  cairo_close_path(cr);
  p.stroke(kOutline, 1.4, true);
  p.fillLinear({x, 11}, {x, 33}, {mix(coat, 0xFFFFFFFFu, 0.25), coat, shadeOf(coat, 0.75)});
  // Blanket over the hump and bundles hung on both sides.
  cairo_move_to(cr, x - 8, 20.5);
  cairo_curve_to(cr, x - 5, 13.5, x + 5, 13.5, x + 8, 20.5);
  cairo_line_to(cr, x + 8.5, 28);
  cairo_line_to(cr, x - 8.5, 28);
  cairo_close_path(cr);
  p.stroke(kOutline, 1.0, true);
  p.team(x - 9, 13, x + 9, 28);
  // The two bundles hang 5.5 units either side of the centre and are finished one at a time, so
  // each has its own outline and strap.
  for (int i = 0; i < 2; ++i) {
    const Pt c{x - 5.5 + i * 11, 27.5};
    ellipse(cr, c, 4.0, 3.6);
    p.stroke(kOutline, 0.9, true);
    p.fillLinear({c.x - 4, c.y - 4}, {c.x + 4, c.y + 4}, {0xFFE8D4A8u, 0xFF9A8258u});
    line(cr, {c.x, c.y - 3.6}, {c.x, c.y + 3.6});
    p.stroke(kLeather, 0.8);
  }
  legPair({x + 11, 31}, 4 * gait, coat);
  legPair({x - 11, 31}, -4 * gait, coat);
  // The neck dips forward and rises to the head.
  cairo_move_to(cr, x + 10, 21);
  cairo_curve_to(cr, x + 16, 22, x + 19, 27, x + 22, 22);
  cairo_curve_to(cr, x + 24, 18, x + 23, 14, x + 23, 11);
  cairo_line_to(cr, x + 27, 11.5);
  cairo_curve_to(cr, x + 27, 18, x + 27, 24, x + 23, 28);
  cairo_curve_to(cr, x + 19, 31, x + 15, 29, x + 12, 27);
  cairo_close_path(cr);
  p.stroke(kOutline, 1.2, true);
  p.fill(coat);
  ellipse(cr, {x + 27, 10.5}, 4.6, 2.6);
  p.stroke(kOutline, 1.0, true);
  p.fill(mix(coat, 0xFFFFFFFFu, 0.1));
  polygon(cr, {{x + 24, 8.5}, {x + 23.6, 6}, {x + 25.4, 8}});
  p.fill(shadeOf(coat, 0.8));
  circle(cr, {x + 27, 9.6}, 0.6);
  p.fill(0xFF101010u);
}

void caravan(Painter& p, int frame) { camel(p, 28, poseOf(frame).legs, true); }

// ---- Siege ------------------------------------------------------------------

void wheel(Painter& p, Pt hub, double r, double turn) {
  cairo_t* cr = p.cr;
  circle(cr, hub, r);
  p.stroke(kOutline, 2.8, true);
  p.stroke(0xFF6A4A2Au, 1.8);
  for (int i = 0; i < 4; ++i) {
    // Each line crosses the whole wheel, so four of them at 45 degrees make eight spokes, where
    // the chariot draws six from the hub outward.
    const double a = turn + i * M_PI / 4;
    line(cr, {hub.x - std::cos(a) * r, hub.y - std::sin(a) * r}, {hub.x + std::cos(a) * r, hub.y + std::sin(a) * r});
  }
  p.stroke(0xFF5A3E22u, 1.0);
  circle(cr, hub, 1.3);
  p.fill(kIron);
}

void ram(Painter& p, int frame) {
  const Pose pose = poseOf(frame);
  cairo_t* cr = p.cr;
  p.shadow({36, 50}, 30, 5);
  const double turn = frame * 0.4;
  // The wheels come before the shed, whose lower edge at y 42 hides the tops of their rims at y
  // 40.
  wheel(p, {22, 45}, 5, turn);
  wheel(p, {50, 45}, 5, turn);
  // The log with its bronze head, thrust forward when striking.
  const double thrust = pose.action ? 7 : 0;
  // The log is painted before the shed wall, so only its ends show, and adding the same thrust to
  // log and head keeps them joined when they strike.
  line(cr, {10 + thrust, 34}, {62 + thrust, 34});
  p.stroke(kOutline, 5.6, true);
  p.stroke(0xFF7A5530u, 4.2);
  polygon(cr, {{62 + thrust, 30.5}, {70 + thrust, 32.5}, {70 + thrust, 35.5}, {62 + thrust, 37.5}});
  p.stroke(kOutline, 0.9, true);
  p.fillLinear({62, 30}, {62, 38}, {0xFFF0D090u, kBronze, 0xFF7A5A20u});
  // The shed: a gable roof covered with hides in the player colour.
  polygon(cr, {{12, 42}, {60, 42}, {60, 28}, {12, 28}});
  p.stroke(kOutline, 1.2, true);
  p.fillLinear({0, 28}, {0, 42}, {0xFF8A6238u, 0xFF5A3E22u});
  for (int i = 0; i < 6; ++i) {
    line(cr, {16 + i * 8.0, 28}, {16 + i * 8.0, 42});
  }
  p.stroke(0x55000000u, 0.8);
  polygon(cr, {{8, 30}, {36, 12}, {64, 30}});
  p.stroke(kOutline, 1.3, true);
  p.team(8, 12, 64, 30);
  for (int i = 1; i < 4; ++i) {
    // The ends climb 4.5 for every 7 inward, which is the slope of the gable (18 over 28), so the
    // seams stop exactly on its edges. The first runs from x 15 to 57 at y 25.5.
    line(cr, {8 + i * 7.0, 30 - i * 4.5}, {64 - i * 7.0, 30 - i * 4.5});
  }
  p.stroke(0x44000000u, 0.7);
}

void catapult(Painter& p, int frame) {
  const Pose pose = poseOf(frame);
  cairo_t* cr = p.cr;
  p.shadow({34, 52}, 28, 5);
  const double turn = frame * 0.4;
  // Base frame.
  polygon(cr, {{8, 40}, {60, 40}, {60, 45}, {8, 45}});
  p.stroke(kOutline, 1.2, true);
  p.fill(0xFF7A5530u);
  polygon(cr, {{38, 40}, {44, 20}, {48, 20}, {44, 40}});
  p.stroke(kOutline, 1.0, true);
  p.fill(0xFF8A6238u);
  // Torsion bundle in the player colour.
  ellipse(cr, {24, 38}, 6, 4);
  p.stroke(kOutline, 1.0, true);
  p.team(18, 34, 30, 42);
  // The arm: cocked back at rest, thrown up against the crossbar when firing.
  const double a = pose.action ? -1.45 : -0.25;
  const Pt pivot{24, 38};
  const Pt end{pivot.x + std::cos(M_PI + a) * -30, pivot.y + std::sin(M_PI + a) * 30};
  line(cr, pivot, end);
  p.stroke(kOutline, 3.6, true);
  p.stroke(0xFF9A7040u, 2.4);
  ellipse(cr, end, 4, 2.4);
  p.stroke(kOutline, 1.0, true);
  p.fill(kLeather);
  if (!pose.action) {
    circle(cr, {end.x, end.y - 2}, 2.6);
    p.stroke(kOutline, 0.8, true);
    p.fill(0xFF8A867Cu);
  }
  // Unlike in ram, the wheels are painted last, so they stand in front of the base frame.
  wheel(p, {16, 47}, 5, turn);
  wheel(p, {52, 47}, 5, turn);
}

// ---- Ships ------------------------------------------------------------------

struct Hull {
  // deck is smaller than keel because y grows downward. The fields are filled by position in the
  // ship functions and in shipWreck.
  double x0, x1, deck, keel;  // bow at x1, facing right
  Argb wood;
};

void wake(Painter& p, const Hull& h, int frame) {
  cairo_t* cr = p.cr;
  const double y = h.keel;
  ellipse(cr, {(h.x0 + h.x1) / 2, y}, (h.x1 - h.x0) * 0.56, 4.5);
  p.glaze(0x4A0A3050u);
  for (int i = 0; i < 3; ++i) {
    // Shifts the three ripples through four steps of 2 units so that they appear to run past the
    // hull. Frame 0 gives 0, 2 and 4, frame 1 gives 2, 4 and 6, and in frame 3 the first is at 6
    // while the second has wrapped back to 0.
    const double off = ((frame + i) % 4) * 2.0;
    cairo_move_to(cr, h.x1 - 2, y - 1);
    cairo_curve_to(cr, h.x1 + 4, y + 1 + off * 0.3, h.x1 + 2 - off, y + 3 + i, h.x0 - 2 - off * 2, y + 2 + i);
    // The opacity falls from 144 through 107 to 70 for the ripples farther out. More than four
    // ripples would take the value below zero, and the cast would wrap it to a bright one.
    p.stroke(withAlpha(0xFFFFFFFFu, static_cast<std::uint8_t>(0x90 - i * 0x25)), 0.9);
  }
}

// Traces the outline from the stern along the keel to the bow and back along the deck. With ram
// the keel runs on past x1 into a spur before the stem turns upward, and the bronze tip painted at
// the end covers that spur.
void hull(Painter& p, const Hull& h, bool ram) {
  cairo_t* cr = p.cr;
  cairo_move_to(cr, h.x0, h.deck - 4);
  cairo_curve_to(cr, h.x0 + 6, h.keel, h.x0 + 10, h.keel, h.x0 + 16, h.keel);
  cairo_line_to(cr, h.x1 - 14, h.keel);
  if (ram) {
    cairo_line_to(cr, h.x1 + 4, h.keel - 1);
    cairo_line_to(cr, h.x1 - 6, h.keel - 4);
    cairo_curve_to(cr, h.x1 - 2, h.deck, h.x1, h.deck - 2, h.x1 + 1, h.deck - 6);
  } else {
    cairo_curve_to(cr, h.x1 - 6, h.keel, h.x1, h.deck + 2, h.x1 + 2, h.deck - 6);
  }
  cairo_line_to(cr, h.x1 - 4, h.deck);
  cairo_line_to(cr, h.x0 + 4, h.deck);
  cairo_close_path(cr);
  p.stroke(kOutline, 1.4, true);
  p.fillLinear({0, h.deck - 6}, {0, h.keel}, {mix(h.wood, 0xFFFFFFFFu, 0.2), h.wood, shadeOf(h.wood, 0.6)});
  // Planks and the gunwale in the player colour.
  for (int i = 1; i < 3; ++i) {
    // Divides the height between deck and keel into thirds. For the galley, with deck 54 and keel
    // 66, the planks lie at y 58 and 62.
    const double y = h.deck + (h.keel - h.deck) * i / 3.0;
    line(cr, {h.x0 + 6 + i * 2, y}, {h.x1 - 6 - i * 2, y});
  }
  p.stroke(0x40000000u, 0.7);
  cairo_rectangle(cr, h.x0 + 4, h.deck - 0.5, h.x1 - h.x0 - 8, 2.4);
  p.stroke(kOutline, 0.6, true);
  p.team(h.x0, h.deck, h.x1, h.deck + 2);
  if (ram) {
    polygon(cr, {{h.x1 - 6, h.keel - 3}, {h.x1 + 5, h.keel - 1}, {h.x1 - 6, h.keel}});
    p.fill(kBronze);
  }
}

void mastAndSail(Painter& p, double x, double top, double deck, double width, double billow, bool stripes) {
  cairo_t* cr = p.cr;
  line(cr, {x, deck}, {x, top});
  p.stroke(kOutline, 3.0, true);
  p.stroke(kWood, 1.8);
  // The sail hangs from 4 below the masthead to 8 above the deck, so a ship needs more than 12
  // units between mastTop and deck for it to have any height.
  const double y0 = top + 4, y1 = deck - 8;
  line(cr, {x - width / 2 - 1, y0}, {x + width / 2 + 1, y0});
  p.stroke(kOutline, 2.0, true);
  p.stroke(kWood, 1.2);
  cairo_move_to(cr, x - width / 2, y0);
  cairo_line_to(cr, x + width / 2, y0);
  // Both side edges bulge forward by the same amount, so the sail keeps its width and looks filled
  // from behind. With both control points at the full billow the curve reaches three quarters of
  // it: 4.5 units for a billow of 6.
  cairo_curve_to(cr, x + width / 2 + billow, (y0 + y1) / 2, x + width / 2 + billow, (y0 + y1) / 2, x + width / 2, y1);
  cairo_line_to(cr, x - width / 2, y1);
  cairo_curve_to(cr, x - width / 2 + billow, (y0 + y1) / 2, x - width / 2 + billow, (y0 + y1) / 2, x - width / 2, y0);
  cairo_close_path(cr);
  p.stroke(kOutline, 1.2, true);
  if (stripes) {
    // The final true keeps the sail's path for the clip that follows.
    p.fillLinear({x - width / 2, y0}, {x + width / 2, y1}, {0xFFF4EEE0u, 0xFFD8D0C0u}, true);
    cairo_save(cr);
    // Clipping uses up the sail's path, so the rectangles below begin a new one, and it cuts the
    // straight bands to the curved sail. The restore afterwards lifts the clip again; without it
    // the hull and deck would be cut off too.
    cairo_clip(cr);
    for (int i = 0; i < 3; ++i) {
      // The bands start at 15, 45 and 75 percent of the width. A sail 40 wide centred on x 56 gets
      // them at x 42, 54 and 66.
      const double sx = x - width / 2 + width * (0.15 + i * 0.3);
      cairo_rectangle(cr, sx, y0, width * 0.14, y1 - y0);
    }
    p.team(x - width / 2, y0, x + width / 2, y1);
    cairo_restore(cr);
  } else {
    p.team(x - width / 2, y0, x + width / 2, y1);
  }
}

// Spreads the oars evenly with 14 units left free at either end. count must be at least 2, because
// the spacing divides by count - 1. Nine oars on a hull from 6 to 108 stand 9.25 apart, from x 20
// to x 94.
void oars(Painter& p, const Hull& h, int frame, int count) {
  cairo_t* cr = p.cr;
  // Odd frames carry the blades forward and even ones back, while rest and action hold them still.
  // The blades thus sit 1.5 behind the rowlock in frame 1 and 8.5 behind in frame 2.
  const double sweep = frame == 0 || frame == 5 ? 0 : (frame % 2 ? 3.5 : -3.5);
  for (int i = 0; i < count; ++i) {
    const double x = h.x0 + 14 + i * (h.x1 - h.x0 - 28) / (count - 1);
    line(cr, {x, h.deck + 2}, {x - 5 + sweep, h.keel + 5});
  }
  p.stroke(kOutline, 2.0, true);
  p.stroke(0xFFB08A58u, 1.0);
}

// Positive values sink the ship and negative ones lift it, in step with the stroke of the oars;
// frames 0 and 5 ride level.
double bobOf(int frame) { return frame == 0 || frame == 5 ? 0 : (frame % 2 ? 0.6 : -0.6); }

// Every ship: bobbing on its wake, oars (if any) behind the hull, mast and
// sail, hull, then what stands on deck.
struct ShipArt {
  Hull hull;
  // Zero means no oars, which ship checks before calling oars; see there for the smallest usable
  // count.
  int oars;
  double mastX, mastTop, sailWidth, billow;
  bool stripes, ram;
};

// The bob moves everything, wake included, and deck runs before the restore, so cargo and crew
// rise and fall with the hull. Since deck comes last, it paints over sail and hull.
void ship(Painter& p, int frame, const ShipArt& s, const std::function<void()>& deck) {
  cairo_save(p.cr);
  cairo_translate(p.cr, 0, bobOf(frame));
  wake(p, s.hull, frame);
  if (s.oars) oars(p, s.hull, frame, s.oars);
  mastAndSail(p, s.mastX, s.mastTop, s.hull.deck, s.sailWidth, s.billow, s.stripes);
  hull(p, s.hull, s.ram);
  deck();
  cairo_restore(p.cr);
}

void fishingBoat(Painter& p, int frame) {
  ship(p, frame, {{8, 56, 32, 42, 0xFF8A6A44u}, 0, 30, 4, 18, 4, false, false}, [&] {
    // The net exists in the action frame alone; leaving early in the others leaves nothing
    // unfinished, as ship does the restoring.
    if (frame != 5) return;
    // Casting the net.
    cairo_t* cr = p.cr;
    ellipse(cr, {60, 44}, 8, 3);
    p.stroke(0xCCE8E0D0u, 0.8);
    for (int i = -2; i <= 2; ++i) line(cr, {60 + i * 3.0, 41}, {60 + i * 3.5, 47});
    p.stroke(0x99E8E0D0u, 0.5);
  });
}

// The shields are painted in every frame, and the early return then keeps the arrows for the
// action frame. Each shield is stroked and filled by itself so that it gets its own player colour
// area.
void warGalley(Painter& p, int frame) {
  ship(p, frame, {{6, 108, 54, 66, 0xFF6A4A30u}, 9, 56, 6, 40, 6, true, true}, [&] {
    // A shield row along the rail.
    for (int i = 0; i < 7; ++i) {
      circle(p.cr, {24 + i * 10.0, 52}, 2.6);
      p.stroke(kOutline, 0.7, true);
      p.team(21 + i * 10.0, 49, 27 + i * 10.0, 55);
    }
    if (frame != 5) return;
    // Archers loosing from the deck: a flash of bowstrings.
    for (int i = 0; i < 3; ++i) line(p.cr, {40 + i * 16.0, 46}, {50 + i * 16.0, 40});
    p.stroke(0xFFF0E8D0u, 1.0);
  });
}

// The cargo is placed for a deck at y 52: the bale spans 45 to 52 and the jars reach just past the
// deck line. A change to the hull's deck has to be carried over to these numbers.
void tradeShip(Painter& p, int frame) {
  ship(p, frame, {{8, 92, 52, 66, 0xFF8A6038u}, 0, 48, 4, 44, 8, false, false}, [&] {
    // Cargo: amphorae and bales on deck.
    for (int i = 0; i < 4; ++i) {
      ellipse(p.cr, {22 + i * 7.0, 49}, 2.6, 3.6);
      p.stroke(kOutline, 0.7, true);
      p.fill(0xFFC07848u);
    }
    cairo_rectangle(p.cr, 62, 45, 14, 7);
    p.stroke(kOutline, 0.8, true);
    p.fill(0xFFD8C090u);
  });
}

// The deckhouse stands on y 50, the deck height given to the hull, and only its roof takes the
// player colour.
void transportShip(Painter& p, int frame) {
  ship(p, frame, {{6, 100, 50, 64, 0xFF7A5A3Au}, 6, 44, 6, 34, 6, false, false}, [&] {
    // A deckhouse at the stern.
    polygon(p.cr, {{14, 50}, {14, 40}, {30, 40}, {30, 50}});
    p.stroke(kOutline, 1.0, true);
    p.fill(0xFFA07A4Au);
    polygon(p.cr, {{12, 41}, {22, 35}, {32, 41}});
    p.stroke(kOutline, 1.0, true);
    p.team(12, 35, 32, 41);
  });
}

// ---- Remains ----------------------------------------------------------------

// A figure laid on its back on the ground: its vertical axis turned to the
// horizontal, its depth flattened, over a pool of blood.
void lyingFigure(Painter& p, double groundY, double figureX, const std::function<void(Painter&)>& figure) {
  // The figure's feet at y 46 land on x 8 and its head at y 13 on x 41. Its front, at larger x,
  // turns upward, so a figure facing right ends up face up. figureX is the centre line that comes
  // to rest on groundY.
  cairo_t* cr = p.cr;
  ellipse(cr, {30, groundY - 1}, 14, 4);
  p.glaze(0x99701418u);
  p.shadow({30, groundY}, 20, 3.5, 0.3);
  // Set after the ground shadow above and before the figure is drawn, whose own shadow belongs to
  // the standing pose and would be turned on its side with it. Afterwards the flag is set to true
  // rather than to its earlier value.
  p.castShadows = false;
  cairo_save(cr);
  cairo_matrix_t m;
  // (x, y) of the figure -> (54 - y, groundY - 0.55 (x - figureX)).
  cairo_matrix_init(&m, 0, -0.55, -1, 0, 54, groundY + 0.55 * figureX);
  cairo_transform(cr, &m);
  figure(p);
  cairo_restore(cr);
  p.castShadows = true;
}

void humanBones(Painter& p) {
  cairo_t* cr = p.cr;
  const Argb bone = 0xFFEAE2D0u;
  p.shadow({18, 13}, 12, 3, 0.22);
  // Round caps give the bones their blunt ends. They are put back to butt before the skull, since
  // the setting would otherwise stay in the context.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 4; ++i) {
    cairo_move_to(cr, 12 + i * 2.4, 9);
    cairo_curve_to(cr, 10 + i * 2.4, 11, 11 + i * 2.4, 14, 13 + i * 2.4, 14);
  }
  line(cr, {10, 9}, {22, 9.5});
  line(cr, {22, 10}, {30, 13});
  line(cr, {22, 10}, {29, 15.5});
  line(cr, {4, 12}, {10, 11});
  // Ribs, spine and limbs share one path, so the dark stroke lies beneath all the light ones and
  // the bones merge where they cross.
  p.stroke(0xFF6A6050u, 2.2, true);
  p.stroke(bone, 1.1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  circle(cr, {6, 8}, 3);
  p.stroke(0xFF6A6050u, 0.9, true);
  p.fill(bone);
  circle(cr, {5.4, 7.6}, 0.8);
  circle(cr, {7.2, 7.6}, 0.8);
  p.fill(0xFF3A3028u);
}

void shipWreck(Painter& p) {
  cairo_t* cr = p.cr;
  ellipse(cr, {45, 44}, 40, 7);
  p.glaze(0x550A3050u);
  cairo_save(cr);
  cairo_translate(cr, 45, 40);
  // Turns the hull about the point (45, 40). The negative angle lifts the bow on the right and
  // sinks the stern, by about 5.6 units at either end. Mast and sail are inside the same save, so
  // they tilt along.
  cairo_rotate(cr, -0.16);
  cairo_translate(cr, -45, -40);
  Hull h{10, 80, 34, 46, 0xFF5A4030u};
  hull(p, h, false);
  // The broken mast and a torn sail trailing in the water.
  line(cr, {44, 34}, {52, 16});
  p.stroke(kOutline, 3.0, true);
  p.stroke(kWood, 1.8);
  cairo_move_to(cr, 52, 18);
  cairo_line_to(cr, 70, 26);
  cairo_line_to(cr, 66, 32);
  cairo_line_to(cr, 72, 36);
  cairo_line_to(cr, 56, 34);
  cairo_close_path(cr);
  p.stroke(kOutline, 1.0, true);
  p.team(52, 18, 72, 36);
  cairo_restore(cr);
  // Water over the sunken half, fading at its edge.
  cairo_save(cr);
  cairo_rectangle(cr, 0, 44, 90, 16);
  // Limits the water to y 44 and below, so that the round patch ends in a straight waterline over
  // the hull.
  cairo_clip(cr);
  cairo_translate(cr, 45, 44);
  // Flattens a circle of radius 44 to a height of 10, and its gradient with it, so the colour
  // fades out evenly toward the rim of the ellipse.
  cairo_scale(cr, 1, 10 / 44.0);
  circle(cr, {0, 0}, 44);
  p.fillRadial({0, 0}, 0, {0, 0}, 44, {0xE0244A66u, 0xC0244A66u, 0x00244A66u});
  cairo_restore(cr);
  for (int i = 0; i < 3; ++i) {
    cairo_move_to(cr, 14 + i * 8, 45 + i * 2.5);
    cairo_line_to(cr, 76 - i * 8, 45 + i * 2.5);
    p.glazeStroke(withAlpha(0xFFFFFFFFu, 0x70), 0.8);
  }
}

void siegeWreck(Painter& p) {
  cairo_t* cr = p.cr;
  p.shadow({35, 34}, 28, 5, 0.3);
  wheel(p, {20, 30}, 5, 0.4);
  const std::pair<Pt, Pt> beams[] = {{{8, 30}, {40, 24}}, {{22, 34}, {58, 30}}, {{40, 20}, {52, 33}}, {{12, 22}, {28, 33}}};
  // Each beam is outlined and coloured before the next, unlike the bones, so later ones visibly
  // lie across earlier ones.
  for (const auto& [a, b] : beams) {
    line(cr, a, b);
    p.stroke(kOutline, 4.0, true);
    p.stroke(0xFF6A4A2Au, 2.6);
  }
  // A torn hide in the player colour.
  polygon(cr, {{34, 26}, {50, 22}, {58, 28}, {52, 34}, {44, 31}, {36, 34}});
  p.stroke(kOutline, 1.0, true);
  p.team(34, 22, 58, 34);
  cairo_rectangle(cr, 48, 30, 6, 5);
  p.fill(0xFF3A3A3Au);
}

void cartWreck(Painter& p) {
  cairo_t* cr = p.cr;
  p.shadow({25, 28}, 20, 4, 0.3);
  // The wheel lies flat, so it is an ellipse twice as wide as high, and the two crossing spokes
  // are foreshortened to match.
  ellipse(cr, {16, 24}, 8, 4);
  p.stroke(kOutline, 3.0, true);
  p.stroke(kWood, 1.8);
  line(cr, {10, 24}, {22, 24});
  line(cr, {16, 20.5}, {16, 27.5});
  p.stroke(kWood, 1.0);
  polygon(cr, {{24, 14}, {40, 18}, {38, 28}, {24, 26}});
  p.stroke(kOutline, 1.2, true);
  p.team(24, 14, 40, 28);
  line(cr, {38, 26}, {48, 20});
  p.stroke(kOutline, 2.4, true);
  p.stroke(kWood, 1.2);
}

void packAnimalCorpse(Painter& p) {
  cairo_t* cr = p.cr;
  ellipse(cr, {34, 40}, 22, 5);
  p.glaze(0x99701418u);
  p.shadow({34, 41}, 24, 4, 0.3);
  cairo_save(cr);
  // The camel on its back, flattened.
  cairo_translate(cr, 0, 41);
  cairo_scale(cr, 1, -0.62);
  cairo_translate(cr, 6, -40);
  camel(p, 28, 0, false);
  cairo_restore(cr);
  // Bundles spilled beside it.
  for (int i = 0; i < 2; ++i) {
    ellipse(cr, {14 + i * 40.0, 41 - i * 2.0}, 4.5, 3.2);
    p.stroke(kOutline, 0.9, true);
    p.fill(0xFFC8B080u);
  }
}

// Loads carried by villagers.
void carryFood(Painter& p) {
  ellipse(p.cr, {6.5, 7}, 5.6, 4.4);
  p.stroke(0xFF702020u, 1.0, true);
  p.fillRadial({5, 5.5}, 0.3, {6.5, 7}, 5.6, {0xFFF08080u, 0xFFD04848u, 0xFF902828u});
  line(p.cr, {2, 3.5}, {1, 1.5});
  p.stroke(0xFFF0E8D8u, 1.6);
}

void carryWood(Painter& p) {
  for (int i = 0; i < 3; ++i) {
    const double y = 9 - i * 3.2 + (i == 2 ? 0.4 : 0), x = i == 2 ? 4 : i * 5.5;
    cairo_rectangle(p.cr, x + 0.5, y - 1.4, 8.5, 2.8);
    p.stroke(0xFF2A1E16u, 0.8, true);
    p.fillLinear({0, y - 1.4}, {0, y + 1.4}, {0xFFC09060u, 0xFF9A6A3Au});
    circle(p.cr, {x + 9, y}, 1.4);
    p.stroke(0xFF2A1E16u, 0.6, true);
    p.fill(0xFFE0C090u);
  }
}

void carryStone(Painter& p) {
  polygon(p.cr, {{2, 10}, {1, 6}, {5, 2.5}, {10, 3}, {12, 8}, {10, 11}});
  p.stroke(0xFF606060u, 1.0, true);
  p.fillLinear({3, 3}, {10, 11}, {0xFFE0E0D8u, 0xFFB8B8B0u, 0xFF808078u});
}

void carryGold(Painter& p) {
  ellipse(p.cr, {6.5, 7.5}, 5.4, 4);
  p.stroke(0xFF8A6A10u, 1.0, true);
  p.fillRadial({5, 6}, 0.3, {6.5, 7.5}, 5.4, {0xFFFFF0A0u, 0xFFF2C838u, 0xFFA08018u});
  circle(p.cr, {5, 5.8}, 0.9);
  p.glaze(0xE0FFFFFFu);
}

struct UnitArt {
  // Prefix of the sprite names built in unitSprites, which also compares it to pick out the two
  // mounted units.
  std::string key;
  double w, h, ax, ay;
  // A plain function pointer, so a lambda can be stored here or assigned from it only when it
  // captures nothing.
  void (*draw)(Painter&, int frame);
};

// Canvas sizes are drawing bounds only: the atlas trims every picture to
// what it paints and keeps the anchor where it was.
const std::vector<UnitArt>& unitArt() {
  // Built on the first call and kept. For figures on foot the first anchor number must equal the x
  // passed to person (17 for the archer, 19 for the king, 18 otherwise), because the corpse uses
  // it as the centre line, and the second is the foot line at 46.
  static const std::vector<UnitArt> table = {
      {"villager", 36, 50, 18, 46, villager},
      {"spearman", 40, 52, 18, 46, spearman},
      {"archer", 36, 50, 17, 46, archer},
      {"slinger", 36, 50, 18, 46, slinger},
      {"scout", 58, 58, 26, 54, nullptr},
      {"caravan", 60, 56, 28, 52, caravan},
      {"fishing_boat", 72, 56, 32, 42, fishingBoat},
      {"war_galley", 124, 80, 56, 66, warGalley},
      {"trade_ship", 104, 80, 50, 66, tradeShip},
      {"transport", 112, 76, 52, 64, transportShip},
      {"priest", 36, 50, 18, 46, priest},
      {"swordsman", 40, 52, 18, 46, swordsman},
      {"cavalry", 62, 58, 28, 54, nullptr},
      {"ram", 76, 56, 36, 50, ram},
      {"catapult", 70, 58, 34, 52, catapult},
      {"legionary", 40, 52, 18, 46, legionary},
      {"chariot_archer", 76, 62, 36, 56, chariotArcher},
      {"immortal", 40, 54, 18, 46, immortal},
      {"crossbowman", 40, 52, 18, 46, crossbowman},
      {"king", 40, 54, 19, 46, king},
  };
  return table;
}

// Mounted figures are drawn 8 units lower than their canvas' top so the
// rider's helmet fits.
void mounted(Painter& p, int frame, void (*draw)(Painter&, int)) {
  // The crest of a mounted figure reaches up to about y -8 (head at 13, lifted 10, crest 11
  // above), so 8 more brings it to the canvas edge. The ground line moves from 46 to 54, the
  // anchor used in the table.
  cairo_save(p.cr);
  cairo_translate(p.cr, 0, 8);
  draw(p, frame);
  cairo_restore(p.cr);
}

}  // namespace

void unitSprites(SpriteList& list) {
  for (const UnitArt& u : unitArt()) {
    auto draw = u.draw;
    // The two mounted units have a null draw in the table and get their function here. Another
    // entry left null would need a branch of its own, or the callback would call a null pointer.
    if (u.key == "scout") {
      draw = [](Painter& p, int f) { mounted(p, f, scout); };
    } else if (u.key == "cavalry") {
      draw = [](Painter& p, int f) { mounted(p, f, cavalry); };
    }
    for (int frame = 0; frame < 6; ++frame) {
      // Drawing functions thus receive 0, 1, 2, 3 and 5. Frame 2 has been added by the time the
      // alias refers to it, giving for example villager_r_4 as another name for villager_r_2.
      if (frame == 4) {
        // The second passing step is the same picture as the first.
        for (const char* side : {"_r_", "_l_"}) {
          list.alias(u.key + side + "4", u.key + side + "2", true);
        }
        continue;
      }
      // draw and frame are captured by value, because both change or end with the loop while the
      // list may still hold the callback.
      list.addFacing(u.key, frame, u.w, u.h, u.ax, u.ay, [draw, frame](Painter& p) { draw(p, frame); }, true);
    }
    // The corpse: the resting figure on its back (riders beside their horse).
    const bool onFoot = u.w <= 40;
    // Width stands in for a person on foot: their canvases are 36 or 40 wide, and the narrowest of
    // the others is 58. A wider canvas for a soldier would quietly drop the corpse.
    if (onFoot) {
      list.addFacing(u.key + "_corpse", 0, 64, 36, 32, 26, [draw, u](Painter& p) {
        lyingFigure(p, 26, u.ax, [draw](Painter& q) { draw(q, 0); });
      }, true);
    } else if (u.key == "scout" || u.key == "cavalry") {
      const bool heavy = u.key == "cavalry";
      list.addFacing(u.key + "_corpse", 0, 80, 48, 40, 38, [heavy](Painter& p) {
        cairo_t* cr = p.cr;
        ellipse(cr, {40, 38}, 24, 5);
        p.glaze(0x99701418u);
        cairo_save(cr);
        cairo_translate(cr, 4, 38);
        // Flips the horse onto its back. After the three steps its back at y 22 lands on 38 and
        // its hooves at 46 on about 23.6, so the legs point upward and are shortened to 60
        // percent.
        cairo_scale(cr, 1, -0.6);
        cairo_translate(cr, 0, -22);
        horse(p, 32, 0, heavy ? 0xFF4A3A30u : 0xFF8A5A34u, heavy, false);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, 18, 12);
        lyingFigure(p, 30, 18, [heavy](Painter& q) {
          // The rider is painted standing and without a weapon, since lyingFigure does the
          // turning; the seated pose would leave him with one bent leg.
          Figure f = person(q, Pose{}, 18, Look{}, false);
          helmet(q, f.head, heavy ? kIron : 0xFF9A7A50u, heavy, heavy);
          frontArm(q, f);
        });
        cairo_restore(cr);
      }, true);
    }
  }
  list.addFacing("pack_animal_corpse", 0, 72, 50, 36, 42, packAnimalCorpse, true);
  // The last argument is false here and true for the pictures that paint with p.team; the bones
  // have no part in the player colour.
  list.addFacing("human_bones", 0, 36, 20, 18, 13, humanBones, false);
  list.addFacing("ship_wreck", 0, 90, 60, 45, 44, shipWreck, true);
  list.addFacing("siege_wreck", 0, 70, 44, 35, 32, siegeWreck, true);
  list.addFacing("cart_wreck", 0, 50, 36, 25, 26, cartWreck, true);

  list.add("carry_0", 13, 12, 6.5, 12, carryFood);
  list.add("carry_1", 14, 12, 7, 12, carryWood);
  list.add("carry_2", 13, 12, 6.5, 12, carryStone);
  list.add("carry_3", 13, 12, 6.5, 12, carryGold);
}

}  // namespace qv::art
