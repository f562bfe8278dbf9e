/*
 * Supplies the drawing layer for sprite painters: colour arithmetic, an integer blur, painting
 * passes, path helpers, isometric shading and the list of definitions. Path helpers append to the
 * Cairo context's current path; a Painter method then consumes it unless told to preserve it. The
 * same painter code serves both passes: in the mask pass solid parts erase, translucent ones are
 * dropped and player-colour parts paint. That works only if every method leaves the path in the
 * same state in either pass. Blurred shapes are kept in device pixels and may be reused through
 * ShadowCache.
 */
#include "app/render/art_paint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv::art {

namespace {

double channel(Argb c, int shift) { return static_cast<double>((c >> shift) & 0xFFu) / 255.0; }

// Rounds before clamping, so results outside a byte saturate instead of spilling into the
// neighbouring channel when shifted.
std::uint32_t clampByte(double v) {
  return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L));
}

void addStops(cairo_pattern_t* pattern, std::initializer_list<Argb> stops) {
  const std::size_t n = stops.size();
  std::size_t i = 0;
  for (Argb c : stops) {
    // Three stops land at 0, 0.5 and 1. A single stop goes to 0, which avoids dividing by zero.
    const double offset = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
    cairo_pattern_add_color_stop_rgba(pattern, offset, channel(c, 16), channel(c, 8), channel(c, 0),
                                      channel(c, 24));
    ++i;
  }
}

// The shade model: a linear function of the plane's unit normal, so that the
// walls facing the viewer and the roofs read the same on every building.
constexpr double kAmbient = 0.70;
// Weights of the three normal components, added to kAmbient in lightOf. A roof sloping at 45
// degrees towards +v has the normal (0, 0.707, 0.707) and gets 0.70 + 0.212 + 0.297 = 1.209, a
// little brighter than a flat top.
constexpr double kLightU = 0.04;
constexpr double kLightV = 0.30;
constexpr double kLightZ = 0.42;

}  // namespace

// Factors above 1 brighten until a channel saturates: 200 * 1.5 = 300 becomes 255, which can shift
// the hue.
Argb shadeOf(Argb colour, double f) {
  const std::uint32_t r = clampByte(((colour >> 16) & 0xFFu) * f);
  const std::uint32_t g = clampByte(((colour >> 8) & 0xFFu) * f);
  const std::uint32_t b = clampByte((colour & 0xFFu) * f);
  return (colour & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

// t is not limited: outside 0 to 1 the result extrapolates and each channel is clamped. Going from
// 100 to 200 at t = 0.25 gives 125.
Argb mix(Argb a, Argb b, double t) {
  Argb out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double va = (a >> shift) & 0xFFu;
    const double vb = (b >> shift) & 0xFFu;
    out |= clampByte(va + (vb - va) * t) << shift;
  }
  return out;
}

Argb withAlpha(Argb colour, std::uint8_t alpha) {
  return (colour & 0x00FFFFFFu) | (static_cast<Argb>(alpha) << 24);
}

std::vector<std::uint32_t> gaussianKernel(double sigma) {
  // Written as a negation so that NaN is caught along with zero and negative values. The single
  // weight 65536 makes the blur an identity.
  if (!(sigma > 0.0)) return {65536u};
  // A sigma of 4.4 pixels gives ceil(13.2) = 14, so 29 weights.
  const int radius = static_cast<int>(std::ceil(3.0 * sigma));
  std::vector<double> w(2 * radius + 1);
  double sum = 0.0;
  for (int i = -radius; i <= radius; ++i) {
    w[i + radius] = std::exp(-(i * i) / (2.0 * sigma * sigma));
    sum += w[i + radius];
  }
  std::vector<std::uint32_t> out(w.size());
  // Unsigned on purpose: if the rounded weights add up to more than 65536, the correction of the
  // centre wraps round and still comes out right.
  std::uint32_t total = 0;
  for (std::size_t i = 0; i < w.size(); ++i) {
    out[i] = static_cast<std::uint32_t>(std::lround(w[i] / sum * 65536.0));
    total += out[i];
  }
  // Rounding may leave the sum a little off; the centre takes the rest, so a
  // flat area keeps exactly its value.
  out[radius] = out[radius] + 65536u - total;
  return out;
}

// The plane must hold height rows of stride bytes. Since outside pixels count as 0, shapes
// touching the border fade there; callers should leave a margin of the kernel's radius.
void gaussianBlur(std::uint8_t* plane, int width, int height, int stride, double sigma) {
  if (width <= 0 || height <= 0) return;
  const std::vector<std::uint32_t> k = gaussianKernel(sigma);
  const int radius = static_cast<int>(k.size() / 2);
  // Holds a copy of the row or column being worked on. Without it the sums would read pixels
  // already blurred in the same pass.
  std::vector<std::uint8_t> line(std::max(width, height));
  // The accessor returns a reference, so one routine both reads and writes, along rows or along
  // columns.
  auto pass = [&](int count, int length, auto at) {
    for (int i = 0; i < count; ++i) {
      for (int j = 0; j < length; ++j) line[j] = at(i, j);
      for (int j = 0; j < length; ++j) {
        // Half of 65536, so that the shift below rounds to nearest. A flat area of 200 gives 200 *
        // 65536 + 32768, which shifts back to 200; the largest sum for 255 fits easily in 32 bits.
        std::uint32_t acc = 32768u;
        const int lo = std::max(-radius, -j);
        const int hi = std::min(radius, length - 1 - j);
        for (int d = lo; d <= hi; ++d) acc += k[d + radius] * line[j + d];
        at(i, j) = static_cast<std::uint8_t>(std::min<std::uint32_t>(acc >> 16, 255u));
      }
    }
  };
  pass(height, width, [&](int row, int col) -> std::uint8_t& { return plane[row * stride + col]; });
  pass(width, height, [&](int col, int row) -> std::uint8_t& { return plane[row * stride + col]; });
}

double ArtRng::next() {
  // mulberry32: small, fast, and the same on every machine.
  std::uint32_t t = (state_ += 0x6D2B79F5u);
  t = (t ^ (t >> 15)) * (t | 1u);
  t ^= t + (t ^ (t >> 7)) * (t | 61u);
  t ^= t >> 14;
  // Dividing by 2 to the 32nd keeps the result below 1 even for the largest t.
  return static_cast<double>(t) / 4294967296.0;
}

// The surface stays owned by the cache; the caller must not destroy it.
cairo_surface_t* ShadowCache::find(const std::string& key) const {
  auto it = surfaces_.find(key);
  return it == surfaces_.end() ? nullptr : it->second;
}

// Under an existing key the old surface is destroyed and replaced, so pointers obtained from find
// for that key become invalid.
void ShadowCache::put(const std::string& key, cairo_surface_t* alpha) {
  auto [it, inserted] = surfaces_.emplace(key, alpha);
  if (!inserted) {
    cairo_surface_destroy(it->second);
    it->second = alpha;
  }
}

ShadowCache::~ShadowCache() {
  for (auto& [key, surface] : surfaces_) cairo_surface_destroy(surface);
}

void Painter::source(Argb c) {
  cairo_set_source_rgba(cr, channel(c, 16), channel(c, 8), channel(c, 0), channel(c, 24));
}

bool Painter::skipCover(bool preserve) {
  if (!mask || teamSeen_) return false;
  // Even when nothing is drawn the path has to be dropped, or it would join the next shape.
  if (!preserve) cairo_new_path(cr);
  return true;
}

// Shared by fill and stroke. In the mask pass CLEAR removes earlier player-colour paint under the
// shape, so parts must be painted from back to front.
void Painter::cover(Argb colour, bool outline, bool preserve) {
  if (skipCover(preserve)) return;
  if (mask) {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_set_source_rgba(cr, 0, 0, 0, channel(colour, 24));
  } else {
    source(colour);
  }
  if (outline) {
    preserve ? cairo_stroke_preserve(cr) : cairo_stroke(cr);
  } else {
    preserve ? cairo_fill_preserve(cr) : cairo_fill(cr);
  }
  // Later calls count on OVER; leaving CLEAR set would turn the next player-colour paint into an
  // eraser.
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

// Takes over the pattern. Cairo holds its own reference while the pattern is the source, so
// dropping ours after the fill is enough.
void Painter::gradient(cairo_pattern_t* pattern, std::initializer_list<Argb> stops, bool preserve) {
  addStops(pattern, stops);
  cairo_set_source(cr, pattern);
  preserve ? cairo_fill_preserve(cr) : cairo_fill(cr);
  cairo_pattern_destroy(pattern);
}

void Painter::fill(Argb colour, bool preserve) { cover(colour, false, preserve); }

void Painter::fillLinear(Pt p0, Pt p1, std::initializer_list<Argb> stops, bool preserve) {
  // A gradient erases as one solid shape. The first stop is read here, so the list must not be
  // empty.
  if (mask) return fill(*stops.begin() | 0xFF000000u, preserve);
  gradient(cairo_pattern_create_linear(p0.x, p0.y, p1.x, p1.y), stops, preserve);
}

void Painter::fillRadial(Pt c0, double r0, Pt c1, double r1, std::initializer_list<Argb> stops,
                         bool preserve) {
  if (mask) return fill(*stops.begin() | 0xFF000000u, preserve);
  gradient(cairo_pattern_create_radial(c0.x, c0.y, r0, c1.x, c1.y, r1), stops, preserve);
}

void Painter::stroke(Argb colour, double width, bool preserve) {
  // Set in the mask pass as well, so that an outline erases exactly the width it has in the
  // picture.
  cairo_set_line_width(cr, width);
  cover(colour, true, preserve);
}

// Skipped in the mask pass, but the path is still consumed unless preserved, just as it would be
// after drawing.
void Painter::glazeStroke(Argb colour, double width, bool preserve) {
  if (mask) {
    if (!preserve) cairo_new_path(cr);
    return;
  }
  cairo_set_line_width(cr, width);
  source(colour);
  preserve ? cairo_stroke_preserve(cr) : cairo_stroke(cr);
}

void Painter::glaze(Argb colour, bool preserve) {
  if (mask) {
    if (!preserve) cairo_new_path(cr);
    return;
  }
  source(colour);
  preserve ? cairo_fill_preserve(cr) : cairo_fill(cr);
}

void Painter::glazeLinear(Pt p0, Pt p1, std::initializer_list<Argb> stops) {
  if (mask) {
    cairo_new_path(cr);
    return;
  }
  gradient(cairo_pattern_create_linear(p0.x, p0.y, p1.x, p1.y), stops, false);
}

void Painter::team(double x0, double y0, double x1, double y1, bool preserve) {
  // From here on solid parts in the mask pass have something to erase; see skipCover.
  teamSeen_ = true;
  cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x1, y1);
  if (mask) {
    gradient(g, {0xFFFFFFFFu, 0xFFD0D0D0u, 0xFF9A9A9Au}, preserve);
  } else {
    gradient(g, {0xFFEAEAEAu, 0xFFC4C4C4u, 0xFF8E8E8Eu}, preserve);
  }
}

void Painter::teamStroke(double width, bool preserve) {
  teamSeen_ = true;
  cairo_set_line_width(cr, width);
  source(mask ? 0xFFF0F0F0u : 0xFFD8D8D8u);
  preserve ? cairo_stroke_preserve(cr) : cairo_stroke(cr);
}

void Painter::shadow(Pt centre, double rx, double ry, double opacity, double sigma) {
  if (!castShadows) return;
  char key[96];
  // Opacity is left out of the key because the cached surface holds coverage only and the colour
  // is applied on each use. Numbers are rounded to two decimals, so ellipses that agree that far
  // share a surface.
  std::snprintf(key, sizeof key, "ellipse %.2f %.2f %.2f %.2f %.2f", centre.x, centre.y, rx, ry,
                sigma);
  blurredShape([&](cairo_t* c) { ellipse(c, centre, rx, ry); },
               withAlpha(0xFF000000u, static_cast<std::uint8_t>(std::lround(opacity * 255))),
               sigma, key);
}

// Works in device pixels: the shape is rendered to its own alpha surface, blurred, then used as a
// mask for the colour. On a cache miss the current path is discarded, so call it between shapes. A
// key must stand for one path and one sigma, since a hit uses neither argument.
void Painter::blurredShape(const std::function<void(cairo_t*)>& path, Argb colour, double sigma,
                           const std::string& cacheKey) {
  if (mask) return;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // The square root of the determinant is the mean scale of the matrix: at a uniform scale of 2, a
  // sigma of 2.2 becomes 4.4 pixels.
  const double scale = std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx));
  const double sigmaPx = sigma * scale;

  std::string key;
  if (shadows_ && !cacheKey.empty()) {
    char ctm[160];
    // The translation belongs to the key too, because the stored surface remembers its device
    // position.
    std::snprintf(ctm, sizeof ctm, "|%.3f %.3f %.3f %.3f %.3f %.3f", m.xx, m.yx, m.xy, m.yy, m.x0,
                  m.y0);
    key = cacheKey + ctm;
  }
  cairo_surface_t* alpha = key.empty() ? nullptr : shadows_->find(key);
  if (!alpha) {
    // This first run of the path only measures it, so the callback must be repeatable; it runs
    // again on the new surface.
    cairo_new_path(cr);
    path(cr);
    double x0, y0, x1, y1;
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    cairo_new_path(cr);
    // All four corners are transformed, since under a rotation or mirroring the box's first corner
    // need not be the smallest in device space.
    double xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
    double dx0 = 1e9, dy0 = 1e9, dx1 = -1e9, dy1 = -1e9;
    for (int i = 0; i < 4; ++i) {
      cairo_user_to_device(cr, &xs[i], &ys[i]);
      dx0 = std::min(dx0, xs[i]);
      dx1 = std::max(dx1, xs[i]);
      dy0 = std::min(dy0, ys[i]);
      dy1 = std::max(dy1, ys[i]);
    }
    // As wide as the kernel's radius plus one pixel, so the blur fades out before the surface
    // ends. For 4.4 pixels that is 14 + 1 = 15.
    const double grow = std::ceil(3.0 * sigmaPx) + 1.0;
    const int left = static_cast<int>(std::floor(dx0 - grow));
    const int top = static_cast<int>(std::floor(dy0 - grow));
    const int w = std::max(1, static_cast<int>(std::ceil(dx1 + grow)) - left);
    const int h = std::max(1, static_cast<int>(std::ceil(dy1 + grow)) - top);
    alpha = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* a = cairo_create(alpha);
    // Same matrix, moved so that device pixel (left, top) becomes pixel (0, 0) of the small
    // surface.
    cairo_matrix_t shifted = m;
    shifted.x0 -= left;
    shifted.y0 -= top;
    cairo_set_matrix(a, &shifted);
    path(a);
    cairo_set_source_rgba(a, 0, 0, 0, 1);
    cairo_fill(a);
    cairo_destroy(a);
    // Cairo must finish its drawing before the bytes are changed directly, and be told afterwards
    // that they changed.
    cairo_surface_flush(alpha);
    gaussianBlur(cairo_image_surface_get_data(alpha), w, h, cairo_image_surface_get_stride(alpha),
                 sigmaPx);
    cairo_surface_mark_dirty(alpha);
    // The offset puts the surface back at (left, top) when it is masked at (0, 0) below, on a
    // later cache hit as well.
    cairo_surface_set_device_offset(alpha, -left, -top);
    if (!key.empty()) shadows_->put(key, alpha);
  }
  cairo_save(cr);
  // The surface is already in device pixels; under the painter's matrix it would be scaled a
  // second time.
  cairo_identity_matrix(cr);
  source(colour);
  cairo_mask_surface(cr, alpha, 0, 0);
  cairo_restore(cr);
  // Without a key the surface belongs to this call; otherwise the cache owns it.
  if (key.empty()) cairo_surface_destroy(alpha);
}

void Painter::limb(Pt from, Pt to, Argb colour, double width) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  line(cr, from, to);
  // The path is kept for the second stroke; the dark line shows 0.7 on each side.
  stroke(0xFF2A1E16u, width + 1.4, true);
  stroke(colour, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void polygon(cairo_t* cr, std::initializer_list<Pt> points) {
  bool first = true;
  for (const Pt& p : points) {
    first ? cairo_move_to(cr, p.x, p.y) : cairo_line_to(cr, p.x, p.y);
    first = false;
  }
  cairo_close_path(cr);
}

void polygon(cairo_t* cr, const std::vector<Pt>& points) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    i == 0 ? cairo_move_to(cr, points[i].x, points[i].y) : cairo_line_to(cr, points[i].x, points[i].y);
  }
  cairo_close_path(cr);
}

void ellipse(cairo_t* cr, Pt centre, double rx, double ry) {
  // A zero scale would put the Cairo context into an error state, after which it draws nothing
  // more.
  if (rx <= 0 || ry <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, centre.x, centre.y);
  cairo_scale(cr, rx, ry);
  // Starts a separate subpath; otherwise the arc would be joined by a line to the previous point.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  // The matrix is restored before anything is stroked, so outlines keep an even width. The path
  // itself survives the restore.
  cairo_restore(cr);
}

void circle(cairo_t* cr, Pt centre, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, centre.x, centre.y, r, 0, 2 * M_PI);
  cairo_close_path(cr);
}

void line(cairo_t* cr, Pt a, Pt b) {
  cairo_move_to(cr, a.x, a.y);
  cairo_line_to(cr, b.x, b.y);
}

// Uses the cross product of two edges. Three corners in a line have no normal and get a neutral
// 1.0.
double lightOf(const Point3& a, const Point3& b, const Point3& c) {
  // Normal in a space where one cell and 32 height units are comparable
  // lengths, facing the viewer (who looks along -(1, 1, 1.2)).
  const double ax = b.u - a.u, ay = b.v - a.v, az = (b.z - a.z) / 32.0;
  const double bx = c.u - a.u, by = c.v - a.v, bz = (c.z - a.z) / 32.0;
  double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
  const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (len < 1e-9) return 1.0;
  nx /= len, ny /= len, nz /= len;
  // Turns the normal towards the viewer, which is why the corner order does not matter.
  if (nx + ny + 1.2 * nz < 0) nx = -nx, ny = -ny, nz = -nz;
  return std::clamp(kAmbient + kLightU * nx + kLightV * ny + kLightZ * nz, 0.4, 1.35);
}

// The first three corners alone decide the shade, so they must not lie in a line. Fewer than three
// draw nothing.
void plane(Painter& p, const IsoBox& box, const std::vector<Point3>& corners, Argb colour) {
  if (corners.size() < 3) return;
  std::vector<Pt> pts;
  pts.reserve(corners.size());
  for (const Point3& c : corners) pts.push_back(box.at(c));
  polygon(p.cr, pts);
  p.fill(shadeOf(colour, lightOf(corners[0], corners[1], corners[2])));
}

void plane(Painter& p, const IsoBox& box, std::initializer_list<Point3> corners, Argb colour) {
  plane(p, box, std::vector<Point3>(corners), colour);
}

void onWall(Painter& p, const IsoBox& box, Point3 a, Point3 b, double height,
            const std::function<void(double, double)>& painter) {
  const Pt pa = box.at(a), pb = box.at(b);
  const double length = 32.0 * std::hypot(b.u - a.u, b.v - a.v);
  if (length <= 0 || height <= 0) return;
  cairo_save(p.cr);
  cairo_matrix_t m;
  // Maps (0, 0) to a raised by height and (length, 0) to b raised as much, keeping y vertical. An
  // edge from (0, 0) to (1, 0) spans 32 by 16 on screen with length 32, so x advances by (1, 0.5):
  // a shear without narrowing.
  cairo_matrix_init(&m, (pb.x - pa.x) / length, (pb.y - pa.y) / length, 0, 1, pa.x, pa.y - height);
  cairo_transform(p.cr, &m);
  cairo_rectangle(p.cr, 0, 0, length, height);
  cairo_clip(p.cr);
  painter(length, height);
  cairo_restore(p.cr);
}

}  // namespace qv::art

namespace qv::art {

void SpriteList::add(const std::string& name, double w, double h, double ax, double ay, Draw draw) {
  defs_.push_back(SpriteDef{name, w, h, ax, ay, std::move(draw), false, false, {}, {}});
}

// Both entries share one painter; the mask flag tells the two passes apart.
void SpriteList::addTeam(const std::string& name, double w, double h, double ax, double ay,
                         Draw draw) {
  defs_.push_back(SpriteDef{name, w, h, ax, ay, draw, false, false, {}, {}});
  defs_.push_back(SpriteDef{name + "#team", w, h, ax, ay, std::move(draw), true, false, {}, {}});
}

void SpriteList::addFacing(const std::string& base, int frame, double w, double h, double ax,
                           double ay, Draw draw, bool team) {
  const std::string f = std::to_string(frame);
  // Right comes first, so the twin a left-facing entry names is already in the list.
  for (bool left : {false, true}) {
    const std::string name = base + (left ? "_l_" : "_r_") + f;
    const std::string twin = left ? base + "_r_" + f : std::string();
    // Mirroring moves the anchor too: in a sprite 48 wide, an anchor at 20 becomes 28.
    const double x = left ? w - ax : ax;
    defs_.push_back(SpriteDef{name, w, h, x, ay, draw, false, left, {}, twin});
    if (team) {
      defs_.push_back(SpriteDef{name + "#team", w, h, x, ay, draw, true, left, {}, left ? twin + "#team" : ""});
    }
  }
}

// Carries no size or painter of its own; they have to come from the target. With team set, the
// target needs a "#team" entry as well.
void SpriteList::alias(const std::string& name, const std::string& target, bool team) {
  defs_.push_back(SpriteDef{name, 0, 0, 0, 0, {}, false, false, target, {}});
  if (team) defs_.push_back(SpriteDef{name + "#team", 0, 0, 0, 0, {}, true, false, target + "#team", {}});
}

}  // namespace qv::art
