#pragma once
// The shared toolbox of the procedural painters: colours, the CPU blur that
// Cairo lacks, blurred shadows, the player-colour paint and the two passes
// (picture and player-colour mask), and a small isometric helper for drawing
// boxes and roofs with one consistent light.
//
// Every painter works in world units with the origin at the sprite's top-left
// corner; the atlas scales by two into page pixels before calling it.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qv::art {

using Argb = std::uint32_t;

// Red, green and blue multiplied by f (rounded, clamped), alpha kept.
Argb shadeOf(Argb colour, double f);
// Straight interpolation from a (t = 0) to b (t = 1), alpha included.
Argb mix(Argb a, Argb b, double t);
Argb withAlpha(Argb colour, std::uint8_t alpha);

// Gaussian weights for a blur of standard deviation sigma (pixels), as
// integers that add up to exactly 65536, from -radius to +radius with
// radius = ceil(3 sigma). Integers keep the blur byte-identical everywhere.
std::vector<std::uint32_t> gaussianKernel(double sigma);
// Blurs an 8-bit plane in place, rows then columns; pixels outside count as 0.
void gaussianBlur(std::uint8_t* plane, int width, int height, int stride, double sigma);

struct Pt {
  double x = 0;
  double y = 0;
};

// Deterministic pseudo-random numbers for the art (a fixed seed per sprite).
class ArtRng {
 public:
  explicit ArtRng(std::uint32_t seed) : state_(seed * 2654435761u + 0x6D2B79F5u) {}
  double next();  // [0, 1)
  double range(double lo, double hi) { return lo + (hi - lo) * next(); }

 private:
  std::uint32_t state_;
};

// Blurred shadow shapes are the same for every frame of a unit and every
// building of one footprint: keep them once, by a name the caller gives.
class ShadowCache {
 public:
  cairo_surface_t* find(const std::string& key) const;
  void put(const std::string& key, cairo_surface_t* alpha);  // takes ownership
  ~ShadowCache();

 private:
  std::map<std::string, cairo_surface_t*> surfaces_;
};

// One painting pass over a sprite. In the picture pass everything is drawn,
// player-colour parts in light greys. In the mask pass only the player-colour
// parts are drawn, white to light grey; every solid part erases what lies
// behind it, so a mask never shows through an arm or a wall in front of it.
class Painter {
 public:
  Painter(cairo_t* cr, bool mask, ShadowCache* shadows = nullptr)
      : cr(cr), mask(mask), shadows_(shadows) {}

  cairo_t* cr;
  const bool mask;
  // Off while drawing a figure turned on its side (a corpse): its standing
  // shadow would float in the air.
  bool castShadows = true;

  // Fills the current path with a solid colour (picture) or erases it (mask).
  void fill(Argb colour, bool preserve = false);
  // Fills with a linear gradient from p0 to p1 through evenly spaced stops.
  void fillLinear(Pt p0, Pt p1, std::initializer_list<Argb> stops, bool preserve = false);
  // Fills with a radial gradient from the inner circle to the outer one.
  void fillRadial(Pt c0, double r0, Pt c1, double r1, std::initializer_list<Argb> stops,
                  bool preserve = false);
  void stroke(Argb colour, double width, bool preserve = false);
  // A translucent line (joints, tiles, ripples): picture pass only.
  void glazeStroke(Argb colour, double width, bool preserve = false);
  // Translucent light or shade laid over what is there: drawn in the picture
  // pass only, so it neither paints nor erases the mask.
  void glaze(Argb colour, bool preserve = false);
  void glazeLinear(Pt p0, Pt p1, std::initializer_list<Argb> stops);
  // Fills the current path with the player-colour paint: a diagonal
  // gradient over the rectangle (x0, y0)-(x1, y1).
  void team(double x0, double y0, double x1, double y1, bool preserve = false);
  void teamStroke(double width, bool preserve = false);

  // An ellipse of black at `opacity`, blurred with sigma (world units).
  void shadow(Pt centre, double rx, double ry, double opacity = 0.38, double sigma = 2.2);
  // Any path, filled in `colour` and blurred; `cacheKey` names the shape for
  // reuse (empty: no reuse). The path is built by `path` in user space.
  void blurredShape(const std::function<void(cairo_t*)>& path, Argb colour, double sigma,
                    const std::string& cacheKey);

  // A stroked limb: a dark outline 1.4 wider under a line of `colour`.
  void limb(Pt from, Pt to, Argb colour, double width);

 private:
  void source(Argb colour);
  // Paints (picture) or erases (mask) the current path, filled or stroked.
  void cover(Argb colour, bool outline, bool preserve);
  // Fills with the pattern through the stops, then frees the pattern.
  void gradient(cairo_pattern_t* pattern, std::initializer_list<Argb> stops, bool preserve);
  // Whether `cover` has anything to erase: before the first player-colour
  // paint the mask is still empty, so solid parts need not be drawn at all.
  bool skipCover(bool preserve);
  ShadowCache* shadows_;
  bool teamSeen_ = false;
};

// Path helpers.
void polygon(cairo_t* cr, std::initializer_list<Pt> points);
void polygon(cairo_t* cr, const std::vector<Pt>& points);
void ellipse(cairo_t* cr, Pt centre, double rx, double ry);
void circle(cairo_t* cr, Pt centre, double r);
void line(cairo_t* cr, Pt a, Pt b);

// Isometric drawing inside a sprite: cell coordinates (u along columns, v
// along rows) and height z in world units. The light comes from the left and
// from above: a wall facing +v (lower left on screen) is lit 1.0, one facing
// +u (lower right) lies in shade, 0.74; a flat top is 1.12.
struct Point3 {
  double u = 0;
  double v = 0;
  double z = 0;
};

class IsoBox {
 public:
  // The footprint's top corner (u = v = 0, z = 0) sits at `origin`.
  explicit IsoBox(Pt origin) : origin_(origin) {}
  Pt at(double u, double v, double z = 0) const {
    return {origin_.x + (u - v) * 32.0, origin_.y + (u + v) * 16.0 - z};
  }
  Pt at(const Point3& p) const { return at(p.u, p.v, p.z); }
  Pt origin() const { return origin_; }

 private:
  Pt origin_;
};

// The shade factor of a plane from its corners (counter-clockwise or not).
double lightOf(const Point3& a, const Point3& b, const Point3& c);
// Fills a flat polygon given in 3D with `colour` shaded by its facing.
void plane(Painter& p, const IsoBox& box, std::initializer_list<Point3> corners, Argb colour);
void plane(Painter& p, const IsoBox& box, const std::vector<Point3>& corners, Argb colour);

// Paints on a vertical wall standing on the ground edge a -> b, from height
// z0 up to z0 + height. The painter gets the wall's length (32 per cell along
// the edge) and height, with (0, 0) at the wall's top-left and y downwards;
// drawing is clipped to the wall.
void onWall(Painter& p, const IsoBox& box, Point3 a, Point3 b, double height,
            const std::function<void(double length, double height)>& painter);

}  // namespace qv::art

namespace qv::art {

// A procedural sprite before packing: size and anchor in world units, and the
// painter that draws it with the origin at its top-left corner.
struct SpriteDef {
  std::string name;
  double width = 0;
  double height = 0;
  double anchorX = 0;
  double anchorY = 0;
  std::function<void(Painter&)> draw;  // empty for an alias
  bool mask = false;      // the player-colour pass ("#team")
  bool mirrored = false;  // drawn mirrored left to right (left-facing figures)
  std::string aliasOf;    // same picture as another key: shares its frame
  std::string mirrorOf;   // the unmirrored twin, whose pixels can be flipped
};

// Collects definitions in the order the atlas will see them.
class SpriteList {
 public:
  using Draw = std::function<void(Painter&)>;
  void add(const std::string& name, double w, double h, double ax, double ay, Draw draw);
  // The picture and its "#team" mask.
  void addTeam(const std::string& name, double w, double h, double ax, double ay, Draw draw);
  // A figure facing right as "<base>_r_<frame>" and mirrored as
  // "<base>_l_<frame>", each with its mask when `team`.
  void addFacing(const std::string& base, int frame, double w, double h, double ax, double ay,
                 Draw draw, bool team);
  // `name` (and its mask) show the same picture as `target`.
  void alias(const std::string& name, const std::string& target, bool team);

  std::vector<SpriteDef>& defs() { return defs_; }

 private:
  std::vector<SpriteDef> defs_;
};

}  // namespace qv::art
