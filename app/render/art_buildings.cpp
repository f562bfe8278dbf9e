/*
 * Paints the game's buildings as isometric sprites, each in a plain look and, where its table
 * entry allows, once more for each named civilisation style. The entry function pairs the building
 * table with the style table and registers a size, an anchor and a draw callback for each pair;
 * the callback builds a drawing context and hands it to one building routine. Those routines share
 * a kit of walls, openings, roofs, banners and flags that reads materials and habits from the
 * style. Paint order alone decides what hides what, so the order of calls inside a routine
 * matters. Drawing also runs for a mask of the player colour, so random details come from
 * generators seeded inside the routine and repeat exactly.
 */
#include "app/render/art_buildings.h"

#include <algorithm>
#include <cmath>

namespace qv::art {

namespace {

// Colours are packed as 0xAARRGGBB. These solid paints carry alpha FF, while glazes such as
// 0x1A000000 further down are black with a low alpha and darken what already lies beneath them.
constexpr Argb kOutline = 0xFF2A1E16u;
constexpr Argb kTimber = 0xFF8A6238u;
constexpr Argb kDark = 0xFF1E1610u;

enum class Roof { hip, thatch, gable, flat, dome, onion, pagoda, ziggurat };
enum class Material { plaster, stone, brick, timber };
enum class Crown { none, merlons, steps, cornice };

// A civilisation's way of building: materials, roofs, the crown on flat roofs
// and a few habits (columns, arches, tall houses).
struct Style {
  // The name does more than label the row: buildingSprites appends it to sprite keys after an "@",
  // and texture, windows, flatRoof and temple compare it with literals. Renaming a style therefore
  // means changing those comparisons too, or its painted bands, frames or obelisks silently
  // vanish.
  std::string name;  // empty for the plain look
  Argb wall;
  Argb trim;
  Argb roof;
  Argb accent;
  Argb base;
  Material material;
  Roof small;  // houses, sheds, halls
  Roof big;    // town centre, temple, keep
  Crown crown;
  // Factor on wall heights. The house applies it in full, so 1.55 turns 20 into 31, while many
  // larger buildings cap it between 1.2 and 1.3 so that they stay within their headroom.
  double tall = 1.0;
  // Read by the town centre and the temple, which put a colonnade where they would otherwise place
  // windows.
  bool columns = false;
  bool arches = false;
};

// Rows are filled by position, so a new field in Style must keep the order of the initialisers.
// The plain look has to stay first because scaffold takes styles()[0]. The table is static so that
// draw callbacks may hold references to its rows after registration has returned.
const std::vector<Style>& styles() {
  static const std::vector<Style> table = {
      {"", 0xFFE6D8BCu, 0xFFB8AE98u, 0xFFB65A3Cu, 0xFF8A6A42u, 0xFFB8AE98u, Material::plaster, Roof::hip,
       Roof::hip, Crown::merlons, 1.0, true, false},
      {"rome", 0xFFEEE6D6u, 0xFFD8CCB4u, 0xFFB4553Au, 0xFFB02828u, 0xFFC8C0B0u, Material::stone, Roof::gable,
       Roof::gable, Crown::merlons, 1.0, true, true},
      {"egypt", 0xFFDCC08Au, 0xFF2E6E9Eu, 0xFFCCB07Au, 0xFFB8402Au, 0xFFC8AA74u, Material::stone, Roof::flat,
       Roof::flat, Crown::cornice, 1.0, true, false},
      {"persia", 0xFFD2B48Cu, 0xFF2F6FAEu, 0xFFC0A078u, 0xFFE0B040u, 0xFFB89A74u, Material::brick, Roof::flat,
       Roof::flat, Crown::steps, 1.0, true, false},
      {"han", 0xFFEAE2D2u, 0xFFA8322Au, 0xFF46505Cu, 0xFF2E7A5Au, 0xFF9C978Cu, Material::timber, Roof::pagoda,
       Roof::pagoda, Crown::merlons, 1.0, false, false},
      {"saba", 0xFFB88C64u, 0xFFF4F0E6u, 0xFFA88060u, 0xFF2F6FAEu, 0xFF9C8468u, Material::brick, Roof::flat,
       Roof::flat, Crown::steps, 1.55, false, true},
      {"akkad", 0xFFC49C6Au, 0xFF5A4030u, 0xFFB08A5Au, 0xFF2E5E9Au, 0xFFA88A62u, Material::brick, Roof::flat,
       Roof::ziggurat, Crown::none, 1.0, false, false},
      {"ottoman", 0xFFF2EEE6u, 0xFF6A7A88u, 0xFFB0503Au, 0xFF2E6EA8u, 0xFFBCB6AAu, Material::plaster, Roof::hip,
       Roof::dome, Crown::merlons, 1.0, false, true},
      {"nabataea", 0xFFCC8A6Cu, 0xFFB06A50u, 0xFFBE7E62u, 0xFFE8C8A0u, 0xFFB07A60u, Material::stone, Roof::flat,
       Roof::flat, Crown::steps, 1.1, true, false},
      {"mughal", 0xFFB85C3Eu, 0xFFF4F0EAu, 0xFFF2EEE8u, 0xFF2E8A6Au, 0xFFC8A890u, Material::stone, Roof::flat,
       Roof::onion, Crown::merlons, 1.0, false, true},
  };
  return table;
}

// The drawing context of one building: its footprint side, headroom and the
// isometric frame whose top corner is the footprint's top corner.
struct Site {
  // Painter and style are borrowed and must outlive the Site. Its users build it as a local
  // variable for a single drawing, so it never outlasts them.
  Painter& p;
  const Style& st;
  int s;
  double head;
  // The frame begins at half the image width and below the headroom: side 4 with headroom 110
  // gives {128, 110} on a canvas 256 wide. Using another headroom here than in the sprite's size
  // would shift the building against its anchor.
  IsoBox box;
  Site(Painter& painter, const Style& style, int side, double headroom)
      : p(painter), st(style), s(side), head(headroom), box({32.0 * side, headroom}) {}
};

// A block's plan in cells, with u0 < u1 and v0 < v1. The edges at v1 and u1 are the two that face
// the viewer, which is why the wall and roof code keeps returning to the corner (u1, v1).
struct Rect {
  double u0, v0, u1, v1;
  double du() const { return u1 - u0; }
  double dv() const { return v1 - v0; }
  double um() const { return (u0 + u1) / 2; }
  double vm() const { return (v0 + v1) / 2; }
};

void groundShadow(Site& k) {
  const double s = k.s;
  const IsoBox box = k.box;
  // The footprint grown by 2% and moved away from the light.
  auto corner = [&](double u, double v) {
    const Pt q = box.at(u, v);
    return Pt{q.x + 3, q.y + 2};
  };
  k.p.blurredShape(
      [&](cairo_t* cr) {
        // One hundredth of the side is added at each edge, which makes 2% over the whole width:
        // 0.04 cells per edge on a side of 4.
        const double g = 0.01 * s;
        polygon(cr, {corner(-g, -g), corner(s + g, -g), corner(s + g, s + g), corner(-g, s + g)});
      },
      0x55000000u, 3.0, "ground" + std::to_string(k.s));
}

// Both faces rise from the ground, so height is the level of the top and not the thickness of a
// step. The temple's second plinth is given 5 to stand 2.5 above the first. The top is painted
// last and lightened by 12% to set it off from the sides.
void plinth(Site& k, Rect r, double height, Argb colour) {
  plane(k.p, k.box, {{r.u0, r.v1, 0}, {r.u1, r.v1, 0}, {r.u1, r.v1, height}, {r.u0, r.v1, height}}, colour);
  plane(k.p, k.box, {{r.u1, r.v1, 0}, {r.u1, r.v0, 0}, {r.u1, r.v0, height}, {r.u1, r.v1, height}}, colour);
  polygon(k.p.cr, {k.box.at(r.u0, r.v0, height), k.box.at(r.u1, r.v0, height), k.box.at(r.u1, r.v1, height),
                   k.box.at(r.u0, r.v1, height)});
  k.p.fill(mix(colour, 0xFFFFFFFFu, 0.12));
}

// Surface texture of a wall, drawn over its flat colour.
void texture(Painter& p, const Style& st, double len, double h) {
  // Works in wall coordinates, as do the other details: x runs from 0 to len along the wall and y
  // grows downwards from 0 under the roof to h at the foot. Something standing on the ground
  // therefore starts at h minus its own height.
  cairo_t* cr = p.cr;
  switch (st.material) {
    case Material::plaster:
      cairo_rectangle(cr, 0, 0, len, h);
      p.glazeLinear({0, 0}, {0, h}, {0x00000000u, 0x1A000000u});
      cairo_rectangle(cr, 0, h - 2.2, len, 2.2);
      p.glaze(0x30000000u);
      break;
    case Material::stone:
      for (double y = 4.5; y < h; y += 4.5) line(cr, {0, y}, {len, y});
      // Blocks are 9 long in courses of 4.5, and odd courses shift by half a block. Upright joints
      // fall at 4.5 and 13.5 in row 0 but at 9 and 18 in row 1. They join the path of the bed
      // lines, so one stroke gives all of them the same tone.
      for (int row = 0; row * 4.5 < h; ++row) {
        for (double x = (row % 2) * 4.5 + 4.5; x < len; x += 9) line(cr, {x, row * 4.5}, {x, row * 4.5 + 4.5});
      }
      p.glazeStroke(0x2A000000u, 0.6);
      break;
    case Material::brick:
      for (double y = 3; y < h; y += 3) line(cr, {0, y}, {len, y});
      p.glazeStroke(0x26000000u, 0.5);
      // The same bond as stone on a 6 by 3 brick. The upright joints get a stroke of their own
      // with a weaker alpha than the beds, so that so many short lines don't turn the wall grey.
      for (int row = 0; row * 3 < h; ++row) {
        for (double x = (row % 2) * 3 + 3; x < len; x += 6) line(cr, {x, row * 3.0}, {x, row * 3.0 + 3});
      }
      p.glazeStroke(0x16000000u, 0.5);
      break;
    case Material::timber: {
      // One post for about every 14 units, and at least two so that the division by posts - 1
      // holds. A wall 60 long gets 4 + 1 = 5 posts, 15 apart. The clamp keeps the outer posts, 1.2
      // to each side of their axis, inside the wall; it needs a wall at least 2.4 long.
      const int posts = std::max(2, static_cast<int>(len / 14) + 1);
      for (int i = 0; i < posts; ++i) {
        const double x = std::clamp(i * len / (posts - 1), 1.2, len - 1.2);
        cairo_rectangle(cr, x - 1.2, 0, 2.4, h);
      }
      cairo_rectangle(cr, 0, 0, len, 2.2);
      p.fill(st.trim);
      // The sill is painted after the posts so that it covers their feet.
      cairo_rectangle(cr, 0, h - 3, len, 3);
      p.fill(0xFF9C978Cu);
      break;
    }
  }
  // A band under the roof in the trim colour (glazed tiles, white paint).
  if (st.name == "persia" || st.name == "saba" || st.name == "mughal" || st.name == "egypt") {
    // Drawn last, so the band lies over the joints or bricks of the material beneath it.
    cairo_rectangle(cr, 0, 1.2, len, 2.2);
    p.fill(st.trim);
  }
}

// Here x and y are the top left corner, and the frame is the same shape grown by 1 and painted
// first. An arch takes w / 2 of the height for its half circle, so an arched opening needs h of at
// least w / 2. For w = 10 and h = 16 the straight sides are 11 tall.
void opening(Painter& p, double x, double y, double w, double h, bool arched, Argb frame) {
  cairo_t* cr = p.cr;
  auto shape = [&](double g) {
    cairo_new_path(cr);
    if (arched) {
      cairo_move_to(cr, x - g, y + h + g);
      cairo_line_to(cr, x - g, y + w / 2);
      // Angles grow clockwise on a canvas whose y points down, so going from pi to 2 pi passes
      // over the top. The radius grows with g as well, which makes the arc start exactly where the
      // left side ended.
      cairo_arc(cr, x + w / 2, y + w / 2, w / 2 + g, M_PI, 2 * M_PI);
      cairo_line_to(cr, x + w + g, y + h + g);
      cairo_close_path(cr);
    } else {
      cairo_rectangle(cr, x - g, y - g, w + 2 * g, h + 2 * g);
    }
  };
  shape(1.0);
  p.fill(frame);
  shape(0);
  p.fillLinear({x, y}, {x, y + h}, {0xFF140E0Au, 0xFF3A2A20u});
}

// Unlike in opening, x is the middle of the door, and the door always stands on the foot of the
// wall.
void door(Painter& p, const Style& st, double len, double h, double x, double w, double dh) {
  opening(p, x - w / 2, h - dh, w, dh, st.arches, shadeOf(st.wall, 0.8));
  // The leaf is inset by 0.8 so that the dark opening shows around it as a gap. Under an arch it
  // starts below the half circle: a door 10 wide and 16 high gets a leaf 11 tall with the arch
  // left dark above, against 15.2 with a straight head.
  cairo_rectangle(p.cr, x - w / 2 + 0.8, h - dh + (st.arches ? w / 2 : 0.8), w - 1.6, dh - (st.arches ? w / 2 : 0.8));
  p.fillLinear({x - w / 2, 0}, {x + w / 2, 0}, {0xFF8A6038u, 0xFF5A3C22u});
  (void)len;
}

void windows(Painter& p, const Style& st, double len, double y, double w, double h, int count) {
  for (int i = 0; i < count; ++i) {
    // Dividing by count + 1 keeps the same distance to the wall's ends as between window centres:
    // two windows on a length of 60 are centred on 20 and 40.
    const double x = len * (i + 1) / (count + 1) - w / 2;
    const Argb frame = st.name == "saba" || st.name == "mughal" ? st.trim : shadeOf(st.wall, 0.75);
    opening(p, x, y, w, h, st.arches, frame);
  }
}

// Columns standing before a wall: light shafts with capitals and shadows.
void colonnade(Painter& p, const Style& st, double len, double h, int count, double skip) {
  // The dark glaze comes first and puts the wall in the shade of the porch. The columns then stand
  // in front of it, and the beam drawn at the end covers the top of the shafts. Doors must be
  // drawn after the colonnade or the glaze would dull them.
  cairo_t* cr = p.cr;
  cairo_rectangle(cr, 0, 3, len, h - 3);
  p.glaze(0x40000000u);
  for (int i = 0; i < count; ++i) {
    const double x = len * (i + 0.5) / count;
    // Leaves the doorway free. With 7 columns the fourth stands exactly at len / 2 and drops out
    // for the town centre's skip of 7. A skip of 0 removes nothing, since a distance is never
    // below zero.
    if (std::abs(x - len / 2) < skip) continue;
    cairo_rectangle(cr, x - 1.4, 4, 2.8, h - 5);
    p.fillLinear({x - 1.4, 0}, {x + 1.4, 0}, {0xFFFFFFFFu, mix(st.wall, 0xFFFFFFFFu, 0.5), shadeOf(st.wall, 0.85)});
    cairo_rectangle(cr, x - 2.2, 3, 4.4, 1.6);
    cairo_rectangle(cr, x - 2.0, h - 2, 4.0, 1.4);
    p.fill(mix(st.wall, 0xFFFFFFFFu, 0.4));
  }
  cairo_rectangle(cr, 0, 0, len, 3.2);
  p.fill(mix(st.wall, 0xFFFFFFFFu, 0.3));
}

void banner(Painter& p, double x, double y, double w, double h) {
  cairo_t* cr = p.cr;
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x + w, y);
  cairo_line_to(cr, x + w, y + h);
  cairo_line_to(cr, x + w / 2, y + h - w * 0.45);
  cairo_line_to(cr, x, y + h);
  cairo_close_path(cr);
  // Passing true keeps the path after the stroke, so the player colour below fills the very shape
  // that was outlined. The same pair of calls is used throughout: outline first and wider, then
  // the body over its inner half.
  p.stroke(kOutline, 0.7, true);
  p.team(x, y, x + w, y + h);
  line(cr, {x - 0.8, y}, {x + w + 0.8, y});
  p.stroke(0xFF4A3424u, 1.2);
}

// A flag on a pole standing at `base`; the mask pass paints only the cloth.
void flag(Painter& p, Pt base, double height, double size) {
  // The cloth reaches 13 * size to the right of the pole, which is 20.8 for the town centre's size
  // of 1.6. The pole is drawn afterwards so that it covers the cloth's edge, and its height has to
  // fit into the building's headroom.
  cairo_t* cr = p.cr;
  const Pt top{base.x, base.y - height};
  cairo_move_to(cr, top.x, top.y + 1.5);
  cairo_curve_to(cr, top.x + 6 * size, top.y - 1.5 * size, top.x + 9 * size, top.y + 2.5 * size, top.x + 13 * size, top.y + 0.5 * size);
  cairo_line_to(cr, top.x + 9.5 * size, top.y + 4.8 * size);
  cairo_line_to(cr, top.x + 13 * size, top.y + 8.5 * size);
  cairo_curve_to(cr, top.x + 9 * size, top.y + 10.5 * size, top.x + 6 * size, top.y + 6.5 * size, top.x, top.y + 9.5 * size);
  cairo_close_path(cr);
  p.stroke(kOutline, 0.8, true);
  p.team(top.x, top.y, top.x + 13 * size, top.y + 9 * size);
  line(cr, base, {top.x, top.y - 1});
  p.stroke(0xFF4A3424u, 1.4);
  circle(cr, {top.x, top.y - 1.4}, 1.2);
  p.fill(0xFFD8B860u);
}

// The two visible walls of a block, left (lit) and right (in shade), with
// texture and optional details; returns nothing, the roof follows.
using Detail = std::function<void(double len, double h)>;
// The walls share the corner (u1, v1), and both run from left to right on the screen, so x in a
// detail callback grows to the right on either. The paint order is flat colour, texture, then
// detail. No top is drawn: callers have to put a roof or lid on the block.
void walls(Site& k, Rect r, double z0, double h, const Detail& left = {}, const Detail& right = {},
           Argb colour = 0) {
  Painter& p = k.p;
  // Zero stands for the style's own wall colour. A colour given here replaces only the flat paint;
  // texture still runs with the style's material, so troughs, crates and chimneys show its joints
  // or posts as well.
  const Argb c = colour ? colour : k.st.wall;
  const Point3 l0{r.u0, r.v1, z0}, l1{r.u1, r.v1, z0}, r1{r.u1, r.v0, z0};
  plane(p, k.box, {l0, l1, {l1.u, l1.v, z0 + h}, {l0.u, l0.v, z0 + h}}, c);
  onWall(p, k.box, l0, l1, h, [&](double len, double hh) {
    texture(p, k.st, len, hh);
    if (left) left(len, hh);
  });
  plane(p, k.box, {l1, r1, {r1.u, r1.v, z0 + h}, {l1.u, l1.v, z0 + h}}, c);
  onWall(p, k.box, l1, r1, h, [&](double len, double hh) {
    texture(p, k.st, len, hh);
    if (right) right(len, hh);
  });
  line(p.cr, k.box.at(r.u1, r.v1, z0), k.box.at(r.u1, r.v1, z0 + h));
  p.glazeStroke(0x66000000u, 0.8);
}

// A painted frieze in the player colour along the top of both visible walls,
// under the eaves: it carries the owner's colour round the whole building.
void teamBand(Site& k, Rect r, double top) {
  // The band hangs from the wall's top: for top = 37 it lies between 30.2 and 33.8. Call it after
  // walls, which would paint over it, and before the roof, whose eaves have to overlap it. The top
  // must be the same height that the roof gets as its base.
  const double h = 3.6, below = 3.2;
  for (const auto& [a, b] : {std::pair<Point3, Point3>{{r.u0, r.v1, 0}, {r.u1, r.v1, 0}},
                             std::pair<Point3, Point3>{{r.u1, r.v1, 0}, {r.u1, r.v0, 0}}}) {
    onWall(k.p, k.box, {a.u, a.v, top - h - below}, {b.u, b.v, top - h - below}, h, [&](double len, double hh) {
      cairo_rectangle(k.p.cr, 0, 0, len, hh);
      k.p.team(0, 0, len, hh);
      line(k.p.cr, {0, hh}, {len, hh});
      k.p.stroke(0x80000000u, 0.5);
    });
  }
}

void roofLines(Painter& p, const std::vector<Pt>& planePts, Pt e0, Pt e1, Pt t0, Pt t1, int n) {
  // These lines carry no player colour, so the mask pass can leave them out together with the
  // clipping.
  if (p.mask) return;
  cairo_t* cr = p.cr;
  cairo_save(cr);
  polygon(cr, planePts);
  cairo_clip(cr);
  for (int i = 1; i < n; ++i) {
    // Lines join equal fractions of the eaves edge and the top edge. On a triangular plane both
    // top points coincide and the lines fan in to the apex. The loop leaves out both ends, which
    // roofPlane has already outlined.
    const double f = static_cast<double>(i) / n;
    line(cr, {e0.x + (e1.x - e0.x) * f, e0.y + (e1.y - e0.y) * f}, {t0.x + (t1.x - t0.x) * f, t0.y + (t1.y - t0.y) * f});
  }
  p.glazeStroke(0x2C000000u, 0.7);
  cairo_restore(cr);
}

// The order of points is a rule: first the two ends of the eaves, then the top going back, so that
// the last of four points lies above the first. Another order would make the tile lines cross.
void roofPlane(Site& k, const std::vector<Point3>& pts, Argb colour, bool tiles) {
  plane(k.p, k.box, pts, colour);
  std::vector<Pt> s;
  for (const Point3& q : pts) s.push_back(k.box.at(q));
  polygon(k.p.cr, s);
  k.p.stroke(shadeOf(colour, 0.45), 0.7);
  if (tiles && pts.size() >= 3) {
    const Pt e0 = s[0], e1 = s[1];
    const Pt t0 = s.size() == 4 ? s[3] : s[2], t1 = s[2];
    const double len = std::hypot(e1.x - e0.x, e1.y - e0.y);
    // One course for about every 3.2 units of eaves, and at least two: eaves 64 long are cut into
    // 20 strips by 19 lines.
    roofLines(k.p, s, e0, e1, t0, t1, std::max(2, static_cast<int>(len / 3.2)));
  }
}

// A hip roof (a pyramid when square) over r at height z, rising `h`, with eaves
// reaching `over` cells beyond the walls.
void hipRoof(Site& k, Rect r, double z, double h, Argb colour, double over, bool tiles, bool upturned = false) {
  // The eaves drop by 10 for each cell of overhang, so that the roof continues downwards past the
  // wall: an overhang of 0.2 puts them 2 below z. The ridge height still counts from the top of
  // the wall.
  const Rect e{r.u0 - over, r.v0 - over, r.u1 + over, r.v1 + over};
  const double ez = z - over * 10;
  const Point3 A{e.u0, e.v0, ez}, B{e.u1, e.v0, ez}, C{e.u1, e.v1, ez}, D{e.u0, e.v1, ez};
  Point3 R1, R2;
  if (e.du() >= e.dv()) {
    // The ridge stops half the shorter side before each end, so the hips run at 45 degrees in
    // plan. For a plan of 1.48 by 1.48 both ends land 0.74 in, at the centre, and the roof becomes
    // a pyramid.
    R1 = {e.u0 + e.dv() / 2, e.vm(), z + h};
    R2 = {e.u1 - e.dv() / 2, e.vm(), z + h};
  } else {
    R1 = {e.um(), e.v0 + e.du() / 2, z + h};
    R2 = {e.um(), e.v1 - e.du() / 2, z + h};
  }
  // Must stay the same test as the one that placed R1 and R2. It decides which two planes have
  // four corners and which are triangles, and the lists below rely on the ridge running that way.
  const bool alongU = e.du() >= e.dv();
  // Back planes first; the front ones cover them wherever they face away.
  roofPlane(k, alongU ? std::vector<Point3>{A, B, R2, R1} : std::vector<Point3>{A, B, R1}, colour, false);
  roofPlane(k, alongU ? std::vector<Point3>{D, A, R1} : std::vector<Point3>{D, A, R1, R2}, colour, false);
  roofPlane(k, alongU ? std::vector<Point3>{D, C, R2, R1} : std::vector<Point3>{D, C, R2}, colour, tiles);
  roofPlane(k, alongU ? std::vector<Point3>{C, B, R2} : std::vector<Point3>{C, B, R1, R2}, colour, tiles);
  if (upturned) {
    // Eaves that sweep up at the corners.
    for (const Point3& c : {B, C, D}) {
      const Pt q = k.box.at(c);
      // Tells the corners apart by u - v. On a square from 0 to 3 the right corner B gives 3 and
      // leans outwards with 1, the left corner D gives -3 and leans with -1, and the front corner
      // C gives 0 and points straight up.
      const double side = c.u - c.v > e.u1 - e.v1 + 0.1 ? 1 : (c.u - c.v < e.u0 - e.v1 + 0.1 ? -1 : 0);
      polygon(k.p.cr, {{q.x - 3, q.y}, {q.x + 3 * side + (side == 0 ? 0 : 0), q.y - 5}, {q.x + 3, q.y}});
      k.p.fill(shadeOf(colour, 0.9));
    }
    line(k.p.cr, k.box.at(R1), k.box.at(R2));
    k.p.stroke(shadeOf(colour, 0.55), 2.0);
  }
}

// The ridge follows the longer side, with u winning for a square, and this decides which visible
// wall gets the gable. The far plane comes first, then the gable triangle, then the near plane,
// which has to cover the triangle's edge. The triangle's peak is lowered by the same amount as the
// eaves so that it stays under the roof.
void gableRoof(Site& k, Rect r, double z, double h, Argb colour, Argb gableWall, double over) {
  const Rect e{r.u0 - over, r.v0 - over, r.u1 + over, r.v1 + over};
  const double ez = z - over * 10;
  if (e.du() >= e.dv()) {
    const Point3 R0{e.u0, e.vm(), z + h}, R1{e.u1, e.vm(), z + h};
    roofPlane(k, {{e.u0, e.v0, ez}, {e.u1, e.v0, ez}, R1, R0}, colour, false);
    // The gable end over the right wall.
    plane(k.p, k.box, {{r.u1, r.v1, z}, {r.u1, r.v0, z}, {r.u1, r.vm(), z + h - over * 10}}, shadeOf(gableWall, 0.95));
    roofPlane(k, {{e.u0, e.v1, ez}, {e.u1, e.v1, ez}, R1, R0}, colour, true);
    polygon(k.p.cr, {k.box.at(e.u1, e.v1, ez), k.box.at(R1), k.box.at(e.u1, e.v0, ez)});
    k.p.stroke(shadeOf(colour, 0.5), 1.4);
  } else {
    const Point3 R0{e.um(), e.v0, z + h}, R1{e.um(), e.v1, z + h};
    roofPlane(k, {{e.u0, e.v0, ez}, {e.u0, e.v1, ez}, R1, R0}, colour, false);
    plane(k.p, k.box, {{r.u0, r.v1, z}, {r.u1, r.v1, z}, {r.um(), r.v1, z + h - over * 10}}, gableWall);
    roofPlane(k, {{e.u1, e.v1, ez}, {e.u1, e.v0, ez}, R0, R1}, colour, true);
    polygon(k.p.cr, {k.box.at(e.u0, e.v1, ez), k.box.at(R1), k.box.at(e.u1, e.v1, ez)});
    k.p.stroke(shadeOf(colour, 0.5), 1.4);
  }
}

// Small merlons or steps along the two front edges of a flat roof.
void crownEdge(Site& k, Point3 a, Point3 b, double z, Crown crown, Argb colour) {
  // The height comes from z alone; the z of both end points is ignored, and callers pass 0 there.
  if (crown == Crown::none) return;
  const double len = std::hypot(b.u - a.u, b.v - a.v);
  // The edge is cut into slots of about 0.2 cells and every other slot gets a tooth, moved in by a
  // quarter slot. A house edge of 1.28 gives 6 slots and 3 teeth, the first from 4% to 21% of the
  // length and the next starting at 37.5%.
  const int n = std::max(2, static_cast<int>(len / 0.2));
  for (int i = 0; i < n; i += 2) {
    const double f0 = (i + 0.25) / n, f1 = (i + 1.25) / n;
    const Point3 p0{a.u + (b.u - a.u) * f0, a.v + (b.v - a.v) * f0, z};
    const Point3 p1{a.u + (b.u - a.u) * f1, a.v + (b.v - a.v) * f1, z};
    const double hh = crown == Crown::steps ? 4.5 : 3.2;
    if (crown == Crown::steps) {
      // A stepped tooth is full width up to half its height and then keeps only the middle half,
      // from 25% to 75%, up to 4.5.
      std::vector<Pt> pts = {k.box.at(p0), k.box.at(p1), k.box.at(p1.u, p1.v, z + hh * 0.5),
                             k.box.at((p0.u * 0.25 + p1.u * 0.75), (p0.v * 0.25 + p1.v * 0.75), z + hh * 0.5),
                             k.box.at((p0.u * 0.25 + p1.u * 0.75), (p0.v * 0.25 + p1.v * 0.75), z + hh),
                             k.box.at((p0.u * 0.75 + p1.u * 0.25), (p0.v * 0.75 + p1.v * 0.25), z + hh),
                             k.box.at((p0.u * 0.75 + p1.u * 0.25), (p0.v * 0.75 + p1.v * 0.25), z + hh * 0.5),
                             k.box.at(p0.u, p0.v, z + hh * 0.5)};
      polygon(k.p.cr, pts);
      // The third point lies straight above the first, so the three span the upright plane of the
      // tooth and its light matches the wall below.
      k.p.fill(shadeOf(colour, lightOf(p0, p1, {p0.u, p0.v, z + 1})));
    } else {
      plane(k.p, k.box, {p0, p1, {p1.u, p1.v, z + hh}, {p0.u, p0.v, z + hh}}, colour);
    }
  }
}

void flatRoof(Site& k, Rect r, double z, Crown crown) {
  // The roof is one light polygon with a slightly smaller and darker one on top; the rim that
  // stays visible is the parapet's upper side. Both front faces are added after that and stand 2.2
  // above z. Call it after the walls of the same block.
  const Argb top = mix(k.st.roof, 0xFF000000u, 0.06);
  polygon(k.p.cr, {k.box.at(r.u0, r.v0, z), k.box.at(r.u1, r.v0, z), k.box.at(r.u1, r.v1, z), k.box.at(r.u0, r.v1, z)});
  k.p.fill(shadeOf(top, 1.05));
  // A low parapet, seen from inside at the back and from outside at the front.
  const double ph = 2.2;
  // The rim is 0.08 cells wide, but no more than a tenth of the shorter side, so small blocks keep
  // a roof area: a tower 0.7 wide gets 0.07.
  const double in = std::min(0.08, std::min(r.du(), r.dv()) * 0.1);
  polygon(k.p.cr, {k.box.at(r.u0 + in, r.v0 + in, z), k.box.at(r.u1 - in, r.v0 + in, z), k.box.at(r.u1 - in, r.v1 - in, z),
                   k.box.at(r.u0 + in, r.v1 - in, z)});
  k.p.fill(shadeOf(top, 0.86));
  const Argb edge = crown == Crown::cornice ? k.st.trim : k.st.wall;
  plane(k.p, k.box, {{r.u0, r.v1, z}, {r.u1, r.v1, z}, {r.u1, r.v1, z + ph}, {r.u0, r.v1, z + ph}}, edge);
  plane(k.p, k.box, {{r.u1, r.v1, z}, {r.u1, r.v0, z}, {r.u1, r.v0, z + ph}, {r.u1, r.v1, z + ph}}, edge);
  if (crown == Crown::cornice) {
    // The Egyptian gorge: a flared lip over a painted band.
    plane(k.p, k.box, {{r.u0 - 0.05, r.v1 + 0.05, z + ph}, {r.u1 + 0.05, r.v1 + 0.05, z + ph}, {r.u1 + 0.05, r.v1 + 0.05, z + ph + 1.6}, {r.u0 - 0.05, r.v1 + 0.05, z + ph + 1.6}}, mix(k.st.wall, 0xFFFFFFFFu, 0.2));
    plane(k.p, k.box, {{r.u1 + 0.05, r.v1 + 0.05, z + ph}, {r.u1 + 0.05, r.v0 - 0.05, z + ph}, {r.u1 + 0.05, r.v0 - 0.05, z + ph + 1.6}, {r.u1 + 0.05, r.v1 + 0.05, z + ph + 1.6}}, mix(k.st.wall, 0xFFFFFFFFu, 0.2));
    // A cornice ends the roof here, so such a block never gets teeth.
    return;
  }
  crownEdge(k, {r.u0, r.v1, 0}, {r.u1, r.v1, 0}, z + ph, crown, k.st.crown == crown && k.st.name == "saba" ? k.st.trim : k.st.wall);
  crownEdge(k, {r.u1, r.v1, 0}, {r.u1, r.v0, 0}, z + ph, crown, k.st.crown == crown && k.st.name == "saba" ? k.st.trim : k.st.wall);
}

// A dome on a drum, centred on (u, v) at height z; `onion` swells and points.
void dome(Site& k, double u, double v, double z, double radius, Argb colour, bool onion) {
  // The radius is in drawing units and not in cells, so callers multiply their span first.
  // Everything is stacked upwards from z: a drum of 0.35 radius, then the body of 1.0 or, for an
  // onion, 1.5 radii, then the finial.
  cairo_t* cr = k.p.cr;
  const Pt c = k.box.at(u, v, z);
  const double drum = radius * 0.35;
  cairo_rectangle(cr, c.x - radius * 0.92, c.y - drum, radius * 1.84, drum);
  k.p.fillLinear({c.x - radius, 0}, {c.x + radius, 0}, {mix(k.st.wall, 0xFFFFFFFFu, 0.2), k.st.wall, shadeOf(k.st.wall, 0.7)});
  ellipse(cr, {c.x, c.y}, radius * 0.92, radius * 0.3);
  k.p.fill(shadeOf(k.st.wall, 0.8));
  const double base = c.y - drum;
  const double h = onion ? radius * 1.5 : radius * 1.0;
  cairo_move_to(cr, c.x - radius, base);
  if (onion) {
    cairo_curve_to(cr, c.x - radius * 1.25, base - h * 0.45, c.x - radius * 0.3, base - h * 0.75, c.x, base - h);
    cairo_curve_to(cr, c.x + radius * 0.3, base - h * 0.75, c.x + radius * 1.25, base - h * 0.45, c.x + radius, base);
  } else {
    cairo_curve_to(cr, c.x - radius, base - h * 1.1, c.x + radius, base - h * 1.1, c.x + radius, base);
  }
  cairo_close_path(cr);
  k.p.stroke(shadeOf(colour, 0.45), 0.9, true);
  k.p.fillRadial({c.x - radius * 0.4, base - h * 0.6}, radius * 0.05, {c.x, base - h * 0.3}, radius * 1.2,
                 {mix(colour, 0xFFFFFFFFu, 0.55), colour, shadeOf(colour, 0.62)});
  // Finial.
  line(cr, {c.x, base - h}, {c.x, base - h - radius * 0.35});
  k.p.stroke(0xFFD8B040u, 1.2);
  circle(cr, {c.x, base - h - radius * 0.2}, 1.2);
  k.p.fill(0xFFE8C050u);
}

// A stepped temple mound: terraces one above the other, stairs up the front.
double ziggurat(Site& k, Rect r, double z, int tiers, double tierH) {
  // Each terrace is set in by 18% of its shorter side all round, which leaves 64% of the width.
  // The town centre's 3.1 shrinks to about 1.98 and 1.27, with tops at 18, 33 and 48 when three
  // tiers of 15 start at 3. The result is the top of the last tier.
  Rect t = r;
  for (int i = 0; i < tiers; ++i) {
    walls(k, t, z, tierH);
    flatRoof(k, t, z + tierH, Crown::none);
    z += tierH;
    const double shrink = std::min(t.du(), t.dv()) * 0.18;
    t = {t.u0 + shrink, t.v0 + shrink, t.u1 - shrink, t.v1 - shrink};
  }
  // Stairs up the middle of the lit face.
  const double w = 0.18;
  // The stairs are one slanted plane from the ground to the foot of the top tier, 33 in that
  // example. They are laid over the finished terraces, so they have to come after the loop.
  plane(k.p, k.box, {{r.um() - w, r.v1, 0}, {r.um() + w, r.v1, 0}, {r.um() + w, r.v1 - (r.dv() * 0.36), z - tierH}, {r.um() - w, r.v1 - (r.dv() * 0.36), z - tierH}}, shadeOf(k.st.wall, 1.1));
  return z;
}

// The roof a style puts on a block, `big` for landmarks. Returns the height of
// the roof's top above the ground, where a flag can stand.
double styledRoof(Site& k, Rect r, double z, bool big, double scale) {
  const Roof kind = big ? k.st.big : k.st.small;
  // Roof heights follow the shorter side, which keeps the pitch alike on small and large blocks. A
  // span of 1.28 under a gable rises 1.28 * 11 = 14.08, so on walls of 20 the result is 34.08.
  const double span = std::min(r.du(), r.dv());
  switch (kind) {
    case Roof::hip:
      hipRoof(k, r, z, span * 13 * scale, k.st.roof, 0.1, true);
      return z + span * 13 * scale;
    case Roof::thatch:
      hipRoof(k, r, z, span * 15 * scale, 0xFFC8A458u, 0.14, true);
      return z + span * 15 * scale;
    case Roof::gable:
      gableRoof(k, r, z, span * 11 * scale, k.st.roof, k.st.wall, 0.08);
      return z + span * 11 * scale;
    case Roof::pagoda:
      hipRoof(k, r, z, span * 10 * scale, k.st.roof, 0.2, true, true);
      return z + span * 10 * scale;
    case Roof::flat:
    // Terraces need a block to themselves, so a style with ziggurats gets a flat roof when it
    // arrives here. That covers the shrine on top of its temple.
    case Roof::ziggurat:
      flatRoof(k, r, z, k.st.crown);
      return z + 3;
    case Roof::dome:
    case Roof::onion: {
      // Around a dome the style's crown gives way to merlons, unless the style wants none at all.
      flatRoof(k, r, z, k.st.crown == Crown::none ? Crown::none : Crown::merlons);
      const double radius = span * 11.5 * scale;
      dome(k, r.um(), r.vm(), z, radius, k.st.big == Roof::dome ? 0xFF7E8A94u : k.st.roof, kind == Roof::onion);
      // Adds up the drum's 0.35 and the body's 1.0 or 1.5 radii and rounds up to 1.4 and 1.9, so a
      // flagpole starts within the finial.
      return z + radius * (kind == Roof::onion ? 1.9 : 1.4);
    }
  }
  return z;
}

// ---- Buildings --------------------------------------------------------------

void townCenter(Site& k) {
  groundShadow(k);
  const Rect foot{0.16, 0.16, 3.84, 3.84};
  plinth(k, foot, 3, k.st.base);
  const Rect r{0.45, 0.45, 3.55, 3.55};
  // Height above the plinth of 3; everything placed on top has to start from 3 + h. The cap turns
  // a tall factor of 1.55 into 1.2 and so 34 into 40.8.
  const double h = 34 * std::min(k.st.tall, 1.2);
  double top;
  if (k.st.big == Roof::ziggurat) {
    top = ziggurat(k, r, 3, 3, 15);
  } else {
    walls(k, r, 3, h,
          [&](double len, double hh) {
            // Columns come before the door because their glaze would darken it. The gap of 7 to
            // each side of the middle leaves room for a door 10 wide.
            if (k.st.columns) colonnade(k.p, k.st, len, hh, 7, 7);
            door(k.p, k.st, len, hh, len / 2, 10, 16);
            if (!k.st.columns) windows(k.p, k.st, len, 10, 4, 6, 4);
          },
          [&](double len, double hh) {
            windows(k.p, k.st, len, 10, 4, 7, 4);
            banner(k.p, len / 2 - 3.5, 4, 7, hh * 0.5);
          });
    teamBand(k, r, 3 + h);
    if (k.st.big == Roof::pagoda) {
      // The upper storey begins 6 above the lower walls, halfway up a roof that rises 12, and is
      // painted afterwards so that it seems to grow out of it. With h = 34 its walls run from 43
      // to 55, and 55 is the 3 + h + 18 handed to its own roof.
      hipRoof(k, r, 3 + h, 12, k.st.roof, 0.22, true, true);
      const Rect upper{1.3, 1.3, 2.7, 2.7};
      walls(k, upper, 3 + h + 6, 12);
      top = styledRoof(k, upper, 3 + h + 18, true, 1.2);
    } else if (k.st.big == Roof::flat) {
      flatRoof(k, r, 3 + h, k.st.crown);
      const Rect upper{1.4, 1.4, 2.9, 2.9};
      walls(k, upper, 3 + h, 14, {}, [&](double len, double) { windows(k.p, k.st, len, 4, 3, 5, 2); });
      top = styledRoof(k, upper, 3 + h + 14, true, 1.0);
    } else {
      top = styledRoof(k, r, 3 + h, true, 1.0);
    }
  }
  const Pt apex = k.box.at(2, 2, top);
  flag(k.p, apex, 30, 1.6);
  flag(k.p, k.box.at(3.55, 3.55, 3 + h), 18, 1.1);
  flag(k.p, k.box.at(0.45, 3.55, 3 + h), 18, 1.1);
}

void house(Site& k) {
  groundShadow(k);
  const Rect r{0.36, 0.36, 1.64, 1.64};
  const double h = 20 * k.st.tall;
  walls(k, r, 0, h,
        [&](double len, double hh) {
          door(k.p, k.st, len, hh, len * 0.35, 6, 11);
          // Walls stretched by more than 1.2 have space for an upper floor, so they get a second
          // row of windows under the roof.
          if (k.st.tall > 1.2) windows(k.p, k.st, len, 4, 3, 4, 2);
          banner(k.p, len * 0.68, 3, 5, 10);
        },
        [&](double len, double hh) {
          windows(k.p, k.st, len, hh * 0.3, 4, 5, 1);
          if (k.st.tall > 1.2) windows(k.p, k.st, len, 3, 3, 4, 2);
        });
  const bool plain = k.st.name.empty();
  if (plain) {
    // Chimney behind the thatch.
    walls(k, {0.55, 0.6, 0.78, 0.83}, h, 18, {}, {}, 0xFFA89A88u);
    // The thatch comes after the chimney so that it hides the chimney's foot. The plain look
    // always takes thatch here instead of the roof kind in its style row.
    hipRoof(k, r, h, 22, 0xFFC8A458u, 0.14, true);
  } else {
    styledRoof(k, r, h, false, 1.0);
  }
}

// Stacks logs in rows of three, two and one, each row moved by half a log and raised by 4.2. The
// fourth log sits at u + 0.08 and height 6.7. Six is the useful limit: further logs would land on
// the place of the sixth.
void logPile(Site& k, double u, double v, int count) {
  cairo_t* cr = k.p.cr;
  for (int i = 0; i < count; ++i) {
    const int row = i < 3 ? 0 : (i < 5 ? 1 : 2);
    const int col = i < 3 ? i : (i < 5 ? i - 3 : 0);
    const Point3 a{u + col * 0.16 + row * 0.08, v, 2.5 + row * 4.2};
    const Point3 b{a.u, v + 0.55, a.z};
    const Pt pa = k.box.at(a), pb = k.box.at(b);
    line(cr, pa, pb);
    k.p.stroke(kOutline, 5.2, true);
    k.p.stroke(0xFF8A5E34u, 4.0);
    // The cut end is drawn over the log's front end, the one with the larger v, and hides the end
    // of the stroke.
    circle(cr, pb, 2.2);
    k.p.stroke(kOutline, 0.7, true);
    k.p.fillRadial(pb, 0.3, pb, 2.2, {0xFFF0D8A8u, 0xFFC8A070u});
  }
}

void lumberCamp(Site& k) {
  groundShadow(k);
  const Rect r{0.3, 0.3, 1.35, 1.5};
  // Four posts and a shed roof over a chopping floor.
  for (const auto& [u, v] : std::initializer_list<std::pair<double, double>>{{r.u0, r.v0}, {r.u1, r.v0}, {r.u0, r.v1}, {r.u1, r.v1}}) {
    line(k.p.cr, k.box.at(u, v, 0), k.box.at(u, v, 20));
    k.p.stroke(kOutline, 3.0, true);
    k.p.stroke(kTimber, 1.8);
  }
  // Only a strip 0.1 deep at the back is walled, which leaves the shed open towards the viewer.
  // The posts are 20 tall, and the roof must start at that height and not at the wall's 18.
  walls(k, {r.u0, r.v0, r.u1, r.v0 + 0.1}, 0, 18, {}, {}, shadeOf(k.st.wall, 0.9));
  styledRoof(k, r, 20, false, 0.9);
  logPile(k, 1.45, 0.45, 6);
  // A stump with an axe.
  const Pt stump = k.box.at(0.9, 1.75, 0);
  ellipse(k.p.cr, {stump.x, stump.y - 3}, 3.6, 1.8);
  k.p.fill(0xFFC8A070u);
  cairo_rectangle(k.p.cr, stump.x - 3.6, stump.y - 3, 7.2, 3);
  k.p.fill(0xFF6A4A2Au);
  line(k.p.cr, {stump.x, stump.y - 3.5}, {stump.x + 5, stump.y - 11});
  k.p.stroke(kOutline, 1.8, true);
  k.p.stroke(kTimber, 1.0);
  flag(k.p, k.box.at(r.u1, r.v1, 20), 12, 0.7);
}

// Radius and height are in drawing units, u and v in cells. An ellipse joined to the rectangle
// rounds the foot, and the cap overhangs by 1 on each side to hide the body's upper edge. The
// plain look uses thatch for the cap.
void granary(Site& k, double u, double v, double radius, double h) {
  cairo_t* cr = k.p.cr;
  const Pt c = k.box.at(u, v, 0);
  cairo_rectangle(cr, c.x - radius, c.y - h, radius * 2, h);
  ellipse(cr, {c.x, c.y}, radius, radius * 0.5);
  k.p.fillLinear({c.x - radius, 0}, {c.x + radius, 0}, {mix(k.st.wall, 0xFFFFFFFFu, 0.2), k.st.wall, shadeOf(k.st.wall, 0.68)});
  cairo_move_to(cr, c.x - radius - 1, c.y - h);
  cairo_curve_to(cr, c.x - radius, c.y - h - radius * 1.4, c.x + radius, c.y - h - radius * 1.4, c.x + radius + 1, c.y - h);
  cairo_close_path(cr);
  const Argb roof = k.st.name.empty() ? 0xFFC8A458u : k.st.roof;
  k.p.stroke(shadeOf(roof, 0.5), 0.8, true);
  k.p.fillRadial({c.x - radius * 0.4, c.y - h - radius * 0.8}, 0.5, {c.x, c.y - h}, radius * 1.3,
                 {mix(roof, 0xFFFFFFFFu, 0.3), roof, shadeOf(roof, 0.7)});
  opening(k.p, c.x - 2, c.y - h * 0.55, 4, 4, false, shadeOf(k.st.wall, 0.7));
}

void mill(Site& k) {
  groundShadow(k);
  const Rect r{0.3, 0.85, 1.2, 1.7};
  walls(k, r, 0, 16 * std::min(k.st.tall, 1.2), [&](double len, double hh) { door(k.p, k.st, len, hh, len / 2, 6, 10); });
  // The wall height is worked out a second time here as the base of the roof, so both expressions
  // have to change together.
  styledRoof(k, r, 16 * std::min(k.st.tall, 1.2), false, 0.9);
  granary(k, 0.7, 0.35, 9, 16);
  granary(k, 1.45, 0.55, 10, 18);
  // Sacks.
  for (int i = 0; i < 3; ++i) {
    const Pt c = k.box.at(1.5 + i * 0.08, 1.45 - i * 0.1, 0);
    ellipse(k.p.cr, {c.x, c.y - 3}, 3, 3.6);
    k.p.stroke(kOutline, 0.7, true);
    k.p.fill(0xFFE0D0A8u);
  }
  flag(k.p, k.box.at(1.45, 0.55, 32), 12, 0.7);
}

// The seed fixes the heap, so repeated passes give the same rocks. Both mines use the same seed
// and differ only in the ore. Any added or moved draw from rng changes all shapes that follow it.
void boulderMound(Site& k, std::uint32_t seed, Argb light, Argb dark) {
  ArtRng rng(seed);
  std::vector<std::pair<Point3, double>> rocks;
  for (int i = 0; i < 9; ++i) rocks.push_back({{rng.range(0.2, 1.5), rng.range(0.2, 1.3), 0}, rng.range(9, 15)});
  // A larger u + v is closer to the viewer. Sorting by it paints the far rocks first, so the near
  // ones overlap them.
  std::stable_sort(rocks.begin(), rocks.end(), [](const auto& a, const auto& b) { return a.first.u + a.first.v < b.first.u + b.first.v; });
  for (const auto& [c, r] : rocks) {
    const Pt q = k.box.at(c);
    std::vector<Pt> pts;
    for (int j = 0; j < 8; ++j) {
      const double a = -M_PI / 2 + j * M_PI / 4 + rng.range(-0.2, 0.2);
      const double f = rng.range(0.85, 1.1);
      // Corners on the lower side, where the sine exceeds 0.4, are all put at q.y, so each rock
      // sits flat on the ground. The other corners spread around a centre 0.55 r above it, and the
      // top one ends about 1.45 r high.
      pts.push_back({q.x + std::cos(a) * r * f, q.y - r * 0.55 + (std::sin(a) > 0.4 ? r * 0.55 : std::sin(a) * r * 0.9 * f)});
    }
    polygon(k.p.cr, pts);
    k.p.stroke(shadeOf(dark, 0.55), 1.4, true);
    k.p.fillLinear({q.x - r, q.y - r * 1.4}, {q.x + r, q.y}, {light, mix(light, dark, 0.5), dark});
  }
}

void mine(Site& k, Argb ore) {
  groundShadow(k);
  boulderMound(k, 17, 0xFFA09482u, 0xFF4E463Cu);
  // The timbered entrance in the mound's lit face.
  const Pt e = k.box.at(0.75, 1.55, 0);
  polygon(k.p.cr, {{e.x - 9, e.y}, {e.x - 9, e.y - 17}, {e.x + 9, e.y - 21}, {e.x + 9, e.y - 4}});
  k.p.fillLinear({e.x, e.y - 20}, {e.x, e.y}, {0xFF0E0A08u, 0xFF2A2018u});
  // The right post stands 4 higher than the left so that the frame follows the slope of the
  // entrance. Both are 19 long: from 0 to 19 and from 4 to 23.
  for (double dx : {-9.0, 9.0}) {
    line(k.p.cr, {e.x + dx, e.y - (dx > 0 ? 4 : 0)}, {e.x + dx, e.y - (dx > 0 ? 23 : 19)});
    k.p.stroke(kOutline, 3.6, true);
    k.p.stroke(kTimber, 2.4);
  }
  line(k.p.cr, {e.x - 11, e.y - 18.5}, {e.x + 11, e.y - 23.5});
  k.p.stroke(kOutline, 4.0, true);
  k.p.stroke(0xFF9A7040u, 2.8);
  // Ore heaped by the door and a cart.
  ArtRng rng(23);
  const Pt heap = k.box.at(1.55, 1.45, 0);
  for (int i = 0; i < 9; ++i) {
    const Pt c{heap.x + rng.range(-7, 7), heap.y - 2 - rng.range(0, 5)};
    circle(k.p.cr, c, rng.range(1.8, 2.8));
    k.p.stroke(shadeOf(ore, 0.45), 0.7, true);
    k.p.fillRadial({c.x - 0.6, c.y - 0.6}, 0.1, c, 2.6, {mix(ore, 0xFFFFFFFFu, 0.5), ore, shadeOf(ore, 0.7)});
  }
  flag(k.p, k.box.at(0.6, 0.6, 30), 14, 0.8);
}

// Five spears divide half a cell along u into quarters. The rail is drawn last so that it holds
// the shafts from the front.
void weaponRack(Site& k, double u, double v) {
  const Pt a = k.box.at(u, v, 0), b = k.box.at(u + 0.5, v, 0);
  for (int i = 0; i < 5; ++i) {
    const double f = i / 4.0;
    const Pt q{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
    line(k.p.cr, q, {q.x + 1, q.y - 18});
    k.p.stroke(kOutline, 1.8, true);
    k.p.stroke(kTimber, 0.9);
    polygon(k.p.cr, {{q.x + 1, q.y - 22}, {q.x + 2, q.y - 18}, {q.x, q.y - 18}});
    k.p.fill(0xFFC8A050u);
  }
  line(k.p.cr, {a.x, a.y - 10}, {b.x, b.y - 10});
  k.p.stroke(kOutline, 2.0, true);
  k.p.stroke(kTimber, 1.2);
}

void barracks(Site& k) {
  groundShadow(k);
  const Rect foot{0.1, 0.1, 2.9, 2.9};
  plinth(k, foot, 2.5, k.st.base);
  const Rect r{0.3, 0.4, 2.3, 2.6};
  // The hall stands on a plinth of 2.5, so the band and the roof below both take 2.5 + h. The plan
  // ends at u = 2.3 to leave space on the right for the weapon rack.
  const double h = 28 * std::min(k.st.tall, 1.25);
  walls(k, r, 2.5, h,
        [&](double len, double hh) {
          door(k.p, k.st, len, hh, len / 2, 10, 15);
          banner(k.p, len * 0.2 - 3, 4, 6, 14);
          banner(k.p, len * 0.8 - 3, 4, 6, 14);
        },
        [&](double len, double) { windows(k.p, k.st, len, 9, 3, 6, 3); });
  teamBand(k, r, 2.5 + h);
  // Takes the style's small roof: barracks count as a hall and don't get the dome or pagoda kept
  // for landmarks by way of the big roof.
  const double top = styledRoof(k, r, 2.5 + h, false, 1.0);
  weaponRack(k, 2.4, 1.1);
  flag(k.p, k.box.at(r.um(), r.vm(), top), 16, 0.9);
}

void target(Site& k, double u, double v) {
  const Pt c = k.box.at(u, v, 0);
  line(k.p.cr, {c.x - 3, c.y}, {c.x - 1, c.y - 12});
  line(k.p.cr, {c.x + 3, c.y}, {c.x + 1, c.y - 12});
  k.p.stroke(kOutline, 1.8, true);
  k.p.stroke(kTimber, 1.0);
  circle(k.p.cr, {c.x, c.y - 12}, 6);
  k.p.stroke(kOutline, 0.9, true);
  k.p.fillRadial({c.x - 1.5, c.y - 13.5}, 0.3, {c.x, c.y - 12}, 6, {0xFFF0E0A0u, 0xFFD0B060u});
  circle(k.p.cr, {c.x, c.y - 12}, 3.8);
  // Player colour goes on the middle ring of radius 3.8; the bull's eye is painted over it
  // afterwards and leaves a coloured ring.
  k.p.team(c.x - 4, c.y - 16, c.x + 4, c.y - 8);
  circle(k.p.cr, {c.x, c.y - 12}, 1.6);
  k.p.fill(0xFFF4ECD0u);
}

void archeryRange(Site& k) {
  groundShadow(k);
  const Rect r{0.2, 0.2, 2.8, 1.15};
  const double h = 16 * std::min(k.st.tall, 1.2);
  walls(k, r, 0, h, [&](double len, double hh) {
    // Four bays, each centred on its quarter of the wall, open from 4 below the roof down to the
    // ground.
    for (int i = 0; i < 4; ++i) opening(k.p, len * (i + 0.5) / 4 - 4, 4, 8, hh - 4, k.st.arches, shadeOf(k.st.wall, 0.75));
  });
  teamBand(k, r, h);
  // The roof is chosen here and not by styledRoof, because this long shed gets a gable in every
  // style that isn't flat or pagoda, even where small houses have hip roofs. The rise of 10 or 11
  // is fixed and doesn't follow the span.
  const Roof small = k.st.small;
  if (small == Roof::flat || small == Roof::ziggurat) {
    flatRoof(k, r, h, k.st.crown);
  } else if (small == Roof::pagoda) {
    hipRoof(k, r, h, 10, k.st.roof, 0.14, true, true);
  } else {
    gableRoof(k, r, h, 11, k.st.name.empty() ? 0xFF8A6A42u : k.st.roof, k.st.wall, 0.08);
  }
  // Fence along the yard and the targets.
  for (int i = 0; i <= 6; ++i) {
    const Pt q = k.box.at(2.85, 1.3 + i * 0.25, 0);
    line(k.p.cr, q, {q.x, q.y - 6});
    k.p.stroke(kOutline, 1.8, true);
    k.p.stroke(kTimber, 1.0);
  }
  line(k.p.cr, k.box.at(2.85, 1.3, 5), k.box.at(2.85, 2.8, 5));
  k.p.stroke(kTimber, 1.0);
  target(k, 1.0, 2.1);
  target(k, 1.8, 2.3);
  target(k, 2.4, 1.75);
  flag(k.p, k.box.at(0.2, 1.15, h), 14, 0.8);
}

void farm(Site& k) {
  cairo_t* cr = k.p.cr;
  const Rect r{0.1, 0.1, 1.9, 1.9};
  polygon(cr, {k.box.at(r.u0, r.v0), k.box.at(r.u1, r.v0), k.box.at(r.u1, r.v1), k.box.at(r.u0, r.v1)});
  k.p.fillLinear(k.box.at(0, 0), k.box.at(2, 2), {0xFF8A6440u, 0xFF76502Eu, 0xFF5E3E22u});
  // Furrows with crops.
  for (int i = 1; i < 12; ++i) {
    const double v = r.v0 + (r.dv()) * i / 12;
    line(cr, k.box.at(r.u0 + 0.05, v), k.box.at(r.u1 - 0.05, v));
  }
  k.p.glazeStroke(0x44000000u, 1.2);
  ArtRng rng(29);
  for (int i = 1; i < 12; ++i) {
    // The half step puts crops between the furrows: the first furrow lies at v = 0.25 and the
    // first row of plants at 0.175. The strip along the front edge stays bare.
    const double v = r.v0 + r.dv() * (i - 0.5) / 12;
    for (int j = 0; j < 10; ++j) {
      const Pt q = k.box.at(r.u0 + 0.1 + j * 0.17, v);
      polygon(cr, {{q.x - 1.4, q.y}, {q.x, q.y - 3.2 - rng.range(0, 1)}, {q.x + 1.4, q.y}});
      k.p.fill(mix(0xFF6E9A30u, 0xFFD8C050u, rng.range(0, 0.6)));
    }
  }
  // A low fence at the front edges.
  for (int i = 0; i <= 8; ++i) {
    // One run of i serves both front edges: a walks along v1 from the left corner to the front
    // one, b along u1 from the front corner to the right one. The posts collect in one path that
    // is stroked after the loop.
    const Pt a = k.box.at(r.u0 + i * r.du() / 8, r.v1), b = k.box.at(r.u1, r.v1 - i * r.dv() / 8);
    for (const Pt& q : {a, b}) {
      line(cr, q, {q.x, q.y - 4});
    }
  }
  k.p.stroke(kTimber, 1.0);
  line(cr, {k.box.at(r.u0, r.v1).x, k.box.at(r.u0, r.v1).y - 3}, {k.box.at(r.u1, r.v1).x, k.box.at(r.u1, r.v1).y - 3});
  // Continues the rail around the front corner without starting a new line, so the two sides are
  // joined.
  cairo_line_to(cr, k.box.at(r.u1, r.v0).x, k.box.at(r.u1, r.v0).y - 3);
  k.p.stroke(kTimber, 0.8);
  // A scarecrow in the player colour.
  const Pt s = k.box.at(1.0, 1.0);
  line(cr, s, {s.x, s.y - 12});
  line(cr, {s.x - 5, s.y - 9}, {s.x + 5, s.y - 9});
  k.p.stroke(kTimber, 1.1);
  polygon(cr, {{s.x - 3, s.y - 10}, {s.x + 3, s.y - 10}, {s.x + 3.5, s.y - 4}, {s.x - 3.5, s.y - 4}});
  // The coat is the one place on the field that takes the player colour, so the farm's owner shows
  // here and nowhere else.
  k.p.team(s.x - 3, s.y - 10, s.x + 3, s.y - 4);
  circle(cr, {s.x, s.y - 12.5}, 2);
  k.p.fill(0xFFE0C890u);
}

void stall(Site& k, double u, double v) {
  const Rect r{u, v, u + 0.55, v + 0.55};
  walls(k, r, 0, 6, {}, {}, 0xFF9A7048u);
  // Goods on the counter.
  const Pt c = k.box.at(r.um(), r.vm(), 6);
  const Argb goods[3] = {0xFFE0A020u, 0xFFC83030u, 0xFF6AA040u};
  for (int i = 0; i < 3; ++i) {
    circle(k.p.cr, {c.x - 4 + i * 4, c.y - 1.5}, 1.8);
    k.p.fill(goods[i]);
  }
  // Posts and a striped awning in the player colour.
  line(k.p.cr, k.box.at(r.u0, r.v1, 0), k.box.at(r.u0, r.v1, 16));
  line(k.p.cr, k.box.at(r.u1, r.v1, 0), k.box.at(r.u1, r.v1, 16));
  k.p.stroke(kTimber, 1.2);
  // The points go back left, back right, front right, front left. The stripes below rely on this:
  // they measure along 0 to 1 at the back and along 3 to 2 at the front. The cloth slopes from 19
  // down to 14 and hangs 0.12 beyond the posts.
  const std::vector<Point3> awning = {{r.u0 - 0.05, r.v0, 19}, {r.u1 + 0.05, r.v0, 19}, {r.u1 + 0.05, r.v1 + 0.12, 14}, {r.u0 - 0.05, r.v1 + 0.12, 14}};
  std::vector<Pt> pts;
  for (const Point3& q : awning) pts.push_back(k.box.at(q));
  polygon(k.p.cr, pts);
  k.p.stroke(kOutline, 0.8, true);
  k.p.team(pts[0].x, pts[0].y, pts[2].x, pts[2].y);
  // White goes over the second, fourth and sixth of six equal strips, so player colour and white
  // alternate.
  for (int i = 1; i < 6; i += 2) {
    const double f0 = i / 6.0, f1 = (i + 1) / 6.0;
    polygon(k.p.cr, {{pts[0].x + (pts[1].x - pts[0].x) * f0, pts[0].y + (pts[1].y - pts[0].y) * f0},
                     {pts[0].x + (pts[1].x - pts[0].x) * f1, pts[0].y + (pts[1].y - pts[0].y) * f1},
                     {pts[3].x + (pts[2].x - pts[3].x) * f1, pts[3].y + (pts[2].y - pts[3].y) * f1},
                     {pts[3].x + (pts[2].x - pts[3].x) * f0, pts[3].y + (pts[2].y - pts[3].y) * f0}});
    k.p.fill(0xFFF2ECE0u);
  }
}

void market(Site& k) {
  groundShadow(k);
  const Rect r{0.25, 0.25, 1.7, 1.55};
  const double h = 22 * std::min(k.st.tall, 1.3);
  walls(k, r, 0, h, [&](double len, double hh) {
    // The arches are part of the market and appear in all styles, whatever the style says about
    // arches elsewhere.
    for (int i = 0; i < 3; ++i) opening(k.p, len * (i + 0.5) / 3 - 3.5, hh - 12, 7, 12, true, shadeOf(k.st.wall, 0.75));
  }, [&](double len, double) { windows(k.p, k.st, len, 6, 3, 5, 2); });
  teamBand(k, r, h);
  const double top = styledRoof(k, r, h, false, 1.0);
  stall(k, 2.1, 0.35);
  stall(k, 2.2, 1.3);
  stall(k, 0.6, 2.1);
  stall(k, 1.5, 2.25);
  // Amphorae.
  for (int i = 0; i < 3; ++i) {
    const Pt c = k.box.at(1.9 + i * 0.1, 1.85 + i * 0.05, 0);
    ellipse(k.p.cr, {c.x, c.y - 4}, 2.2, 4);
    k.p.stroke(kOutline, 0.7, true);
    k.p.fill(0xFFC07848u);
  }
  flag(k.p, k.box.at(r.um(), r.vm(), top), 14, 0.8);
}

void dock(Site& k) {
  cairo_t* cr = k.p.cr;
  // Piles into the water at the front edges, then the deck.
  for (int i = 0; i <= 6; ++i) {
    for (const Point3& q : {Point3{i * 0.5, 3.0, 0}, Point3{3.0, i * 0.5, 0}}) {
      // The piles reach 3 below ground level. They are drawn before the deck, which then covers
      // their heads.
      const Pt a = k.box.at(q.u, q.v, 5), b = k.box.at(q.u, q.v, -3);
      line(cr, a, b);
      k.p.stroke(kOutline, 3.2, true);
      k.p.stroke(0xFF5A3E24u, 2.2);
    }
  }
  const Rect deck{0.05, 0.05, 2.95, 2.95};
  plane(k.p, k.box, {{deck.u0, deck.v1, 2}, {deck.u1, deck.v1, 2}, {deck.u1, deck.v1, 5}, {deck.u0, deck.v1, 5}}, 0xFF7A5834u);
  plane(k.p, k.box, {{deck.u1, deck.v1, 2}, {deck.u1, deck.v0, 2}, {deck.u1, deck.v0, 5}, {deck.u1, deck.v1, 5}}, 0xFF7A5834u);
  polygon(cr, {k.box.at(deck.u0, deck.v0, 5), k.box.at(deck.u1, deck.v0, 5), k.box.at(deck.u1, deck.v1, 5), k.box.at(deck.u0, deck.v1, 5)});
  k.p.fill(0xFFA88058u);
  for (int i = 1; i < 14; ++i) {
    const double u = deck.u0 + deck.du() * i / 14;
    line(cr, k.box.at(u, deck.v0, 5), k.box.at(u, deck.v1, 5));
  }
  k.p.glazeStroke(0x30000000u, 0.6);
  // Storehouse at the back, crates, and a crane over the water.
  const Rect r{0.2, 0.2, 1.4, 1.3};
  // The deck's surface is at 5, so whatever stands on it starts there: walls of 18 put the roof at
  // 23. The dock leaves the style's tall factor out.
  walls(k, r, 5, 18, [&](double len, double hh) { door(k.p, k.st, len, hh, len / 2, 7, 11); });
  const double top = styledRoof(k, r, 23, false, 1.0);
  for (int i = 0; i < 3; ++i) {
    walls(k, {1.7 + i * 0.25, 0.3, 1.92 + i * 0.25, 0.52}, 5, 6, {}, {}, 0xFFB08850u);
    // walls gives a block no top, so each crate gets its lid as a separate polygon at 5 + 6 = 11.
    polygon(cr, {k.box.at(1.7 + i * 0.25, 0.3, 11), k.box.at(1.92 + i * 0.25, 0.3, 11), k.box.at(1.92 + i * 0.25, 0.52, 11), k.box.at(1.7 + i * 0.25, 0.52, 11)});
    k.p.fill(0xFFC8A068u);
  }
  const Pt base = k.box.at(2.5, 1.2, 5), tip = k.box.at(3.2, 1.9, 40);
  // The mast goes straight up by 32 and the jib continues the same path to a tip at u = 3.2, past
  // the deck's edge at 2.95, so that the rope hangs over water.
  line(cr, base, {base.x, base.y - 32});
  cairo_line_to(cr, tip.x, tip.y);
  k.p.stroke(kOutline, 3.0, true);
  k.p.stroke(kTimber, 1.8);
  line(cr, tip, {tip.x, tip.y + 16});
  k.p.stroke(0xFF3A3028u, 0.6);
  flag(k.p, k.box.at(r.um(), r.vm(), top), 14, 0.8);
}

void temple(Site& k) {
  groundShadow(k);
  const Rect foot{0.12, 0.12, 2.88, 2.88};
  // Steps up to the temple floor.
  plinth(k, foot, 2.5, k.st.base);
  plinth(k, {0.25, 0.25, 2.75, 2.75}, 5, mix(k.st.base, 0xFFFFFFFFu, 0.1));
  const Rect r{0.45, 0.45, 2.55, 2.55};
  const double h = 30 * std::min(k.st.tall, 1.2);
  double top;
  const Style& st = k.st;
  if (st.big == Roof::ziggurat) {
    top = ziggurat(k, {0.3, 0.3, 2.7, 2.7}, 5, 3, 14);
    // Three tiers of 14 on a floor at 5 end at 47. The shrine takes 47 to 59, and its roof has to
    // start at top + 12. Its width of 0.7 fits on a last terrace about 0.98 wide.
    walls(k, {1.15, 1.15, 1.85, 1.85}, top, 12, [&](double len, double hh) { door(k.p, st, len, hh, len / 2, 5, 8); });
    top = styledRoof(k, {1.15, 1.15, 1.85, 1.85}, top + 12, false, 1.0);
  } else {
    walls(k, r, 5, h,
          [&](double len, double hh) {
            // With a skip of 0 all six columns stand. The door is painted afterwards, in front of
            // them.
            if (st.columns) colonnade(k.p, st, len, hh, 6, 0);
            door(k.p, st, len, hh, len / 2, 8, 14);
          },
          [&](double len, double hh) {
            if (st.columns) colonnade(k.p, st, len, hh, 6, 0);
            if (!st.columns) windows(k.p, st, len, 8, 3, 8, 2);
          });
    teamBand(k, r, 5 + h);
    if (st.big == Roof::pagoda) {
      // Three storeys, each block starting 6 above the eaves level of the roof beneath it. With h
      // = 30 the roofs begin at 35, 53 and 68 and the blocks between them run from 41 to 53 and
      // from 59 to 68. Changing one height means moving all that follow.
      hipRoof(k, r, 5 + h, 12, st.roof, 0.24, true, true);
      walls(k, {0.95, 0.95, 2.05, 2.05}, 5 + h + 6, 12);
      hipRoof(k, {0.95, 0.95, 2.05, 2.05}, 5 + h + 18, 10, st.roof, 0.22, true, true);
      walls(k, {1.25, 1.25, 1.75, 1.75}, 5 + h + 24, 9);
      top = styledRoof(k, {1.25, 1.25, 1.75, 1.75}, 5 + h + 33, true, 1.3);
    } else if (st.big == Roof::gable || st.big == Roof::hip) {
      top = styledRoof(k, r, 5 + h, true, 1.0);
    } else {
      top = styledRoof(k, r, 5 + h, true, 1.05);
    }
  }
  // Towers beside the sanctuary where the style raises them.
  if (st.big == Roof::dome || st.big == Roof::onion) {
    for (const auto& [u, v] : std::initializer_list<std::pair<double, double>>{{2.75, 0.25}, {0.25, 2.75}}) {
      walls(k, {u - 0.1, v - 0.1, u + 0.1, v + 0.1}, 0, 58, {}, {}, st.big == Roof::onion ? st.trim : st.wall);
      const Pt c = k.box.at(u, v, 58);
      // A tall pointed cap of 16 goes with the smooth dome and a low one of 7 with the onion dome.
      polygon(k.p.cr, {{c.x - 5.5, c.y}, {c.x, c.y - (st.big == Roof::dome ? 16 : 7)}, {c.x + 5.5, c.y}});
      k.p.fillLinear({c.x - 5, 0}, {c.x + 5, 0}, {0xFFB8C0C8u, 0xFF7E8A94u, 0xFF5A646Cu});
    }
  }
  if (st.name == "egypt") {
    for (const auto& [u, v] : std::initializer_list<std::pair<double, double>>{{2.9, 1.0}, {2.9, 2.0}}) {
      const Pt c = k.box.at(u, v, 0);
      polygon(k.p.cr, {{c.x - 3, c.y}, {c.x - 1.6, c.y - 34}, {c.x, c.y - 38}, {c.x + 1.6, c.y - 34}, {c.x + 3, c.y}});
      k.p.stroke(kOutline, 0.7, true);
      k.p.fillLinear({c.x - 3, 0}, {c.x + 3, 0}, {0xFFF0DCA8u, 0xFFC8A870u});
    }
  }
  flag(k.p, k.box.at(1.5, 1.5, top), 18, 1.0);
}

void stable(Site& k) {
  groundShadow(k);
  const Rect r{0.3, 0.6, 2.7, 1.8};
  const double h = 18 * std::min(k.st.tall, 1.2);
  walls(k, r, 0, h, [&](double len, double hh) {
    for (int i = 0; i < 5; ++i) {
      const double x = len * (i + 0.5) / 5 - 4;
      opening(k.p, x, hh - 13, 8, 13, k.st.arches, shadeOf(k.st.wall, 0.7));
      // The lower 6 of each 13 high stall is closed by a half door, painted over the opening.
      cairo_rectangle(k.p.cr, x, hh - 6, 8, 6);
      k.p.fill(0xFF7A5530u);
    }
    banner(k.p, len / 2 - 3, 2, 6, 9);
  });
  teamBand(k, r, h);
  styledRoof(k, r, h, false, 1.0);
  // A trough and a stack of hay in front of the stalls.
  walls(k, {1.3, 2.2, 2.3, 2.4}, 0, 4, {}, {}, 0xFF8A6238u);
  const Pt hay = k.box.at(0.75, 2.45, 0);
  ellipse(k.p.cr, {hay.x, hay.y - 5}, 8, 6);
  k.p.stroke(0xFF8A7030u, 0.8, true);
  k.p.fillRadial({hay.x - 2, hay.y - 8}, 0.5, {hay.x, hay.y - 5}, 8, {0xFFF4DC80u, 0xFFD0B050u});
  flag(k.p, k.box.at(2.7, 1.8, h + 6), 14, 0.8);
}

void siegeWorkshop(Site& k) {
  groundShadow(k);
  const Rect r{0.3, 0.3, 2.1, 2.2};
  const double h = 26 * std::min(k.st.tall, 1.2);
  walls(k, r, 0, h, [&](double len, double hh) {
    opening(k.p, len / 2 - 10, hh - 20, 20, 20, k.st.arches, 0xFF6A4A2Au);
    for (int i = 0; i < 4; ++i) {
      line(k.p.cr, {len / 2 - 10 + i * 5.0, hh - 16}, {len / 2 - 10 + i * 5.0, hh});
    }
    k.p.glazeStroke(0x30FFFFFFu, 0.6);
  }, [&](double len, double) { windows(k.p, k.st, len, 8, 3, 5, 2); });
  teamBand(k, r, h);
  const double top = styledRoof(k, r, h, false, 1.0);
  // A lifting frame and a spare wheel.
  const Pt a = k.box.at(2.5, 1.0, 0), b = k.box.at(2.5, 2.0, 0);
  cairo_t* cr = k.p.cr;
  // Both legs run to one point worked out from a alone, so they meet exactly. The jib starts there
  // too and joins the same path, which lets one outline and one body stroke cover the whole frame.
  line(cr, a, {a.x + 4, a.y - 34});
  line(cr, b, {a.x + 4, a.y - 34});
  cairo_move_to(cr, a.x + 4, a.y - 34);
  cairo_line_to(cr, a.x - 10, a.y - 30);
  k.p.stroke(kOutline, 3.0, true);
  k.p.stroke(kTimber, 1.8);
  const Pt w = k.box.at(2.55, 2.55, 0);
  circle(cr, {w.x, w.y - 7}, 7);
  k.p.stroke(kOutline, 2.6, true);
  k.p.stroke(0xFF6A4A2Au, 1.6);
  // Four diameters, 45 degrees apart, make eight spokes.
  for (int i = 0; i < 4; ++i) {
    const double ang = i * M_PI / 4;
    line(cr, {w.x - std::cos(ang) * 7, w.y - 7 - std::sin(ang) * 7}, {w.x + std::cos(ang) * 7, w.y - 7 + std::sin(ang) * 7});
  }
  k.p.stroke(0xFF5A3E22u, 0.9);
  logPile(k, 0.4, 2.3, 3);
  flag(k.p, k.box.at(r.um(), r.vm(), top), 14, 0.8);
}

// A square tower; the crown or cap follows the style.
double towerBlock(Site& k, Rect r, double z, double h, bool slits) {
  walls(k, r, z, h, [&](double len, double hh) {
    if (slits) {
      for (double y : {hh * 0.3, hh * 0.6}) {
        cairo_rectangle(k.p.cr, len / 2 - 0.9, y, 1.8, 6);
        k.p.fill(kDark);
      }
    }
  }, [&](double len, double hh) {
    if (slits) {
      cairo_rectangle(k.p.cr, len / 2 - 0.9, hh * 0.45, 1.8, 6);
      k.p.fill(kDark);
    }
  });
  // The cap depends on the style's big roof even for small towers. The result is where a flag may
  // stand: 12 above the walls for a pagoda cap, 14 with a dome and 4 over a flat top. A style
  // without a crown still gets merlons here.
  const double top = z + h;
  switch (k.st.big) {
    case Roof::pagoda: hipRoof(k, r, top, 12, k.st.roof, 0.12, true, true); return top + 12;
    case Roof::dome:
    case Roof::onion:
      flatRoof(k, r, top, Crown::merlons);
      dome(k, r.um(), r.vm(), top + 2, std::min(r.du(), r.dv()) * 10, k.st.big == Roof::dome ? 0xFF7E8A94u : k.st.roof, k.st.big == Roof::onion);
      return top + 14;
    case Roof::gable:
    case Roof::hip:
    case Roof::thatch:
    case Roof::flat:
    case Roof::ziggurat:
      flatRoof(k, r, top, k.st.crown == Crown::none ? Crown::merlons : k.st.crown);
      return top + 4;
  }
  return top;
}

void tower(Site& k) {
  groundShadow(k);
  const Rect r{0.15, 0.15, 0.85, 0.85};
  const double top = towerBlock(k, r, 0, 62, true);
  // Opens the left wall a second time to hang the banner over the slits. Its height has to repeat
  // the 62 given to towerBlock, or the banner would sit too high or too low.
  onWall(k.p, k.box, {r.u0, r.v1, 0}, {r.u1, r.v1, 0}, 62, [&](double len, double) { banner(k.p, len / 2 - 3, 8, 6, 14); });
  flag(k.p, k.box.at(0.5, 0.5, top), 14, 0.8);
}

// Wall pieces run along u ("wall"), along v ("wall_x") or meet ("wall_cross").
void wallRun(Site& k, Rect r, double h, bool hanging = false) {
  // A short cloth on the lit face tells whose wall it is.
  const Detail cloth = [&](double len, double) { banner(k.p, len / 2 - 2.5, 3, 5, 8); };
  // The cloth goes on the long face, since the short one is where the next wall piece joins. A
  // square block counts as left.
  const bool onLeft = r.du() >= r.dv();
  walls(k, r, 0, h, hanging && onLeft ? cloth : Detail{}, hanging && !onLeft ? cloth : Detail{});
  // Plain walls and cornices get merlons instead, because a wall needs something to stand behind;
  // stepped crowns stay.
  flatRoof(k, r, h, k.st.crown == Crown::none || k.st.crown == Crown::cornice ? Crown::merlons : k.st.crown);
}

enum class Run { alongU, alongV, cross };

void wallPiece(Site& k, Run run) {
  groundShadow(k);
  const double h = 24;
  const double a = 0.28, b = 0.72;
  switch (run) {
    case Run::alongU: wallRun(k, {0, a, 1, b}, h, true); break;
    case Run::alongV: wallRun(k, {a, 0, b, 1}, h, true); break;
    case Run::cross:
      // Far arms first, then the raised centre, then the near arms, so that each covers what lies
      // behind it. The far arms run to 0.28 and the centre starts at 0.2, which hides the joint.
      // Arms reach 0 or 1 so that they meet the neighbouring pieces.
      wallRun(k, {a, 0, b, a}, h);
      wallRun(k, {0, a, a, b}, h);
      wallRun(k, {0.2, 0.2, 0.8, 0.8}, h + 6, true);
      wallRun(k, {a, 0.8, b, 1}, h);
      wallRun(k, {0.8, a, 1, b}, h);
      break;
  }
}

void gatePiece(Site& k, bool alongU, bool open) {
  groundShadow(k);
  const double h = 24, th = 34;
  // The span overlaps each gate tower by 0.02 cells so that no gap shows. Paint order is far
  // tower, span, near tower, and t0 has to be the far one with the smaller coordinates.
  const Rect span = alongU ? Rect{0.2, 0.3, 0.8, 0.7} : Rect{0.3, 0.2, 0.7, 0.8};
  const Rect t0 = alongU ? Rect{0, 0.22, 0.22, 0.78} : Rect{0.22, 0, 0.78, 0.22};
  const Rect t1 = alongU ? Rect{0.78, 0.22, 1, 0.78} : Rect{0.22, 0.78, 0.78, 1};
  towerBlock(k, t0, 0, th, false);
  // The passage: an arch through the lit face of the span.
  auto passage = [&](double len, double hh) {
    const double w = std::min(len * 0.8, 16.0);
    const double x = len / 2 - w / 2;
    opening(k.p, x, hh - 18, w, 18, true, shadeOf(k.st.wall, 0.7));
    // A closed gate adds leaves below the arch, a seam and iron bands; an open one shows the dark
    // passage. For w = 16 the arch takes 8 of the 18, which leaves 10 for the leaves.
    if (!open) {
      cairo_rectangle(k.p.cr, x + 0.6, hh - 18 + w / 2, w - 1.2, 18 - w / 2);
      k.p.fillLinear({x, 0}, {x + w, 0}, {0xFF9A6A3Au, 0xFF6A4626u});
      line(k.p.cr, {len / 2, hh - 18 + w / 2 - 2}, {len / 2, hh});
      k.p.stroke(0xFF3A2616u, 0.8);
      for (double y = hh - 14; y < hh; y += 4) line(k.p.cr, {x, y}, {x + w, y});
      k.p.stroke(0xFF4A4A4Au, 0.9);
    }
    banner(k.p, len / 2 - 3, 1, 6, 6);
  };
  // Both branches are turned into Detail because a conditional needs one common type. Just the
  // face across the passage gets the arch.
  walls(k, span, 0, h, alongU ? Detail(passage) : Detail{}, alongU ? Detail{} : Detail(passage));
  flatRoof(k, span, h, k.st.crown == Crown::none || k.st.crown == Crown::cornice ? Crown::merlons : k.st.crown);
  towerBlock(k, t1, 0, th, false);
}

void fort(Site& k) {
  groundShadow(k);
  const double wallH = 26, towerH = 40;
  const double a = 0.1, b = 3.9, t = 0.32;
  auto towerAt = [&](double u, double v) { towerBlock(k, {u - 0.28, v - 0.28, u + 0.28, v + 0.28}, 0, towerH, true); };
  // The order runs from back to front: rear tower and walls, side towers, keep, front walls with
  // the gate, front tower. Moving a call would let a far part cover a near one. Each tower centre
  // is 0.28 from the footprint's edge and each tower 0.28 to a side, so the outer faces end on it.
  towerAt(a + 0.18, a + 0.18);
  wallRun(k, {a + 0.3, a, b - 0.3, a + t}, wallH);
  wallRun(k, {a, a + 0.3, a + t, b - 0.3}, wallH);
  towerAt(b - 0.18, a + 0.18);
  towerAt(a + 0.18, b - 0.18);
  // The keep.
  const Rect keep{1.2, 1.2, 2.8, 2.8};
  // The keep's height is written out for the walls, the band and the roof; all three have to
  // agree.
  walls(k, keep, 0, 42 * std::min(k.st.tall, 1.2), [&](double len, double hh) { windows(k.p, k.st, len, hh * 0.3, 3, 6, 3); },
        [&](double len, double hh) {
          windows(k.p, k.st, len, hh * 0.3, 3, 6, 2);
          banner(k.p, len / 2 - 4, 4, 8, 18);
        });
  teamBand(k, keep, 42 * std::min(k.st.tall, 1.2));
  const double top = styledRoof(k, keep, 42 * std::min(k.st.tall, 1.2), true, 0.9);
  wallRun(k, {b - t, a + 0.3, b, b - 0.3}, wallH);
  wallRun(k, {a + 0.3, b - t, b - 0.3, b}, wallH);
  // The gate in the front-left wall.
  onWall(k.p, k.box, {1.4, b, 0}, {2.6, b, 0}, wallH, [&](double len, double hh) {
    opening(k.p, len / 2 - 8, hh - 18, 16, 18, true, shadeOf(k.st.wall, 0.7));
    cairo_rectangle(k.p.cr, len / 2 - 7.4, hh - 10, 14.8, 10);
    k.p.fill(0xFF6A4626u);
  });
  towerAt(b - 0.18, b - 0.18);
  flag(k.p, k.box.at(2, 2, top), 24, 1.1);
  flag(k.p, k.box.at(b - 0.18, b - 0.18, towerH + 4), 14, 0.8);
  flag(k.p, k.box.at(a + 0.18, b - 0.18, towerH + 4), 14, 0.8);
}

void scaffold(Painter& p, int s) {
  // buildingSprites repeats this headroom of 5 * s + 16 in the size and anchor of the scaffold
  // sprites, so a change belongs in both places. Side 4 gives 36, and the poles end 6 lower at 30.
  const double head = 5 * s + 16;
  // A Site needs some style; the plain row serves, and nothing drawn here reads it.
  Site k(p, styles()[0], s, head);
  const double h = head - 6;
  const Rect r{0.1, 0.1, s - 0.1, s - 0.1};
  cairo_t* cr = p.cr;
  auto pole = [&](double u, double v) {
    line(cr, k.box.at(u, v, 0), k.box.at(u, v, h));
    p.stroke(kOutline, 2.4, true);
    p.stroke(kTimber, 1.4);
  };
  auto plank = [&](Point3 a, Point3 b) {
    line(cr, k.box.at(a), k.box.at(b));
    p.stroke(kOutline, 2.6, true);
    p.stroke(0xFFB08A58u, 1.6);
  };
  // Back poles, then levels of planks and braces, then the front poles.
  const int n = s + 1;
  for (int i = 0; i < n; ++i) {
    pole(r.u0 + r.du() * i / s, r.v0);
    // The pole at i = 0 is the corner already set by the line above, so it is skipped. The front
    // loop leaves out its last pole for the same reason.
    if (i) pole(r.u0, r.v0 + r.dv() * i / s);
  }
  // Planks go at one third, two thirds and the full height. The margin of 0.1 keeps rounding in
  // the sum from dropping the top level.
  for (double z = h / 3; z <= h + 0.1; z += h / 3) {
    plank({r.u0, r.v0, z}, {r.u1, r.v0, z});
    plank({r.u0, r.v0, z}, {r.u0, r.v1, z});
    plank({r.u0, r.v1, z}, {r.u1, r.v1, z});
    plank({r.u1, r.v0, z}, {r.u1, r.v1, z});
  }
  plank({r.u0, r.v1, 0}, {r.u1, r.v1, h * 2 / 3});
  plank({r.u1, r.v1, 0}, {r.u1, r.v0, h * 2 / 3});
  for (int i = 0; i < n; ++i) {
    pole(r.u0 + r.du() * i / s, r.v1);
    if (i < n - 1) pole(r.u1, r.v0 + r.dv() * i / s);
  }
}

struct BuildingArt {
  std::string key;
  int side;
  // Room above the footprint's top corner. It has to hold the tallest style including its flag: a
  // domed tower reaches 62 + 14 = 76, and its 14 pole ends at 90, the tower's headroom.
  double headroom;
  std::function<void(Site&)> draw;
  // False for entries that look the same everywhere, such as mines and farms: they are drawn in
  // the plain style and get no "@" keys.
  bool styled;
};

std::vector<BuildingArt> buildingArt() {
  return {
      {"town_center", 4, 110, townCenter, true},
      {"house", 2, 52, house, true},
      {"lumber_camp", 2, 56, lumberCamp, true},
      {"mill", 2, 62, mill, true},
      {"mine_gold", 2, 58, [](Site& k) { mine(k, 0xFFE8C040u); }, false},
      {"mine_stone", 2, 58, [](Site& k) { mine(k, 0xFFC0BCB0u); }, false},
      {"barracks", 3, 76, barracks, true},
      {"archery_range", 3, 56, archeryRange, true},
      {"farm", 2, 8, farm, false},
      {"market", 3, 70, market, true},
      {"dock", 3, 66, dock, true},
      {"temple", 3, 110, temple, true},
      {"stable", 3, 60, stable, true},
      {"siege_workshop", 3, 80, siegeWorkshop, true},
      {"tower", 1, 90, tower, true},
      {"wall", 1, 40, [](Site& k) { wallPiece(k, Run::alongU); }, true},
      {"wall_x", 1, 40, [](Site& k) { wallPiece(k, Run::alongV); }, true},
      {"wall_cross", 1, 46, [](Site& k) { wallPiece(k, Run::cross); }, true},
      {"gate", 1, 50, [](Site& k) { gatePiece(k, true, false); }, true},
      {"gate_x", 1, 50, [](Site& k) { gatePiece(k, false, false); }, true},
      {"gate_open", 1, 50, [](Site& k) { gatePiece(k, true, true); }, true},
      {"gate_x_open", 1, 50, [](Site& k) { gatePiece(k, false, true); }, true},
      {"fort", 4, 110, fort, true},
  };
}

}  // namespace

void buildingSprites(SpriteList& list) {
  for (const BuildingArt& b : buildingArt()) {
    for (const Style& st : styles()) {
      if (!st.name.empty() && !b.styled) continue;
      const std::string key = st.name.empty() ? b.key : b.key + "@" + st.name;
      // A footprint of side n is 64 n wide and 32 n high. The 4 added at the bottom leave room for
      // what lies below the front corner, such as the ground shadow or the dock's piles.
      const double w = 64.0 * b.side, h = 32.0 * b.side + b.headroom + 4;
      auto draw = b.draw;
      // The anchor is the middle of the footprint. The entry b is captured by value because the
      // vector it comes from goes away with the loop, while st may be a reference because styles()
      // is static. Keys look like "house" and "house@rome".
      list.addTeam(key, w, h, 32.0 * b.side, b.headroom + 16.0 * b.side, [draw, &st, b](Painter& p) {
        Site k(p, st, b.side, b.headroom);
        draw(k);
      });
    }
  }
  // The HUD shows the plain key "mine".
  list.alias("mine", "mine_gold", true);
  // Sides 1 to 4 cover all footprints in the building table; a larger building would need this
  // range extended.
  for (int s = 1; s <= 4; ++s) {
    list.add("scaffold_" + std::to_string(s), 64.0 * s, 32.0 * s + 5 * s + 16 + 4, 32.0 * s, 5 * s + 16 + 16.0 * s,
             [s](Painter& p) { scaffold(p, s); });
  }
}

}  // namespace qv::art
