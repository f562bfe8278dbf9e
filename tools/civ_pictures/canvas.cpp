/*
 * Draws skies, clouds, hills and ground as Cairo gradients and strokes, then reworks the result
 * pixel by pixel. The drawing functions take a context already scaled to picture units, while the
 * passes at the end take the whole Canvas, convert units to pixels themselves and read back what
 * has been drawn so far. Those passes therefore depend on order: a reflection holds only what was
 * on the canvas when it ran, and brush strokes take their colours from the picture under them.
 * Random choices come from a passed generator or a seed, so adding, removing or reordering draws
 * changes everything drawn later from the same generator.
 */
#include "tools/civ_pictures/canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace qv::civpic {

namespace {

constexpr double kPi = std::numbers::pi;

// Mixes a lattice point and a seed into 32 bits. Unsigned arithmetic wraps by definition, so
// negative coordinates are fine, and equal inputs give equal results on every platform.
std::uint32_t hash2(std::int64_t x, std::int64_t y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343u ^ static_cast<std::uint32_t>(y) * 0xD8163841u ^
                    seed * 0xCB1AB31Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// Divides by 2^32, so the result lies in 0 to just below 1.
double unit(std::uint32_t h) { return static_cast<double>(h) / 4294967296.0; }

// Eases a fraction in 0..1 with zero slope at both ends: 0.25 becomes 0.156 and 0.5 stays 0.5.
// Plain linear blending would leave visible creases along the lattice lines of the noise.
double smooth(double t) { return t * t * (3 - 2 * t); }

void addStops(cairo_pattern_t* p, std::initializer_list<Stop> stops) {
  for (const Stop& s : stops) {
    cairo_pattern_add_color_stop_rgba(p, s.at, s.colour.r, s.colour.g, s.colour.b, s.alpha);
  }
}

// Takes over the caller's reference to the pattern and consumes the current path. The context
// still has the pattern as its source afterwards, so the next drawing must set its own.
void fillWith(cairo_t* cr, cairo_pattern_t* p) {
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// Beyond r Cairo continues the last stop, so a gradient meant to fade out has to end with alpha 0.
void radialFill(cairo_t* cr, double cx, double cy, double r, std::initializer_list<Stop> stops) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  addStops(p, stops);
  fillWith(cr, p);
}

Rgb rgbOf(std::uint32_t p) { return hex(p); }

// Rounds and clamps, because grading can push channels out of range: 1.02 becomes 260 and is held
// at 255, and -0.01 becomes 0. Without the clamp an overflow would spill into the neighbouring
// channel.
std::uint32_t packed(double r, double g, double b) {
  auto byte = [](double v) { return static_cast<std::uint32_t>(std::clamp(std::lround(v * 255.0), 0L, 255L)); };
  return byte(r) << 16 | byte(g) << 8 | byte(b);
}

// The weights add up to 1, so white gives 1 and black 0.
double luma(Rgb c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; }

}  // namespace

// Bits above the lowest 24 are ignored.
Rgb hex(std::uint32_t rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

// t is not clamped: 0 gives a, 1 gives b, and values outside that range extrapolate.
Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scaled(Rgb c, double f) { return {c.r * f, c.g * f, c.b * f}; }

void source(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

namespace {

double valueNoise(double x, double y, std::uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const auto ix = static_cast<std::int64_t>(fx), iy = static_cast<std::int64_t>(fy);
  const double tx = smooth(x - fx), ty = smooth(y - fy);
  const double a = unit(hash2(ix, iy, seed)), b = unit(hash2(ix + 1, iy, seed));
  const double c = unit(hash2(ix, iy + 1, seed)), d = unit(hash2(ix + 1, iy + 1, seed));
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

}  // namespace

// Octaves must be at least 1, since the sum is divided by the total weight; three octaves weigh 1
// + 0.5 + 0.25 = 1.75. Each octave has its own seed, and the step of 2.03 instead of 2 keeps their
// lattices from lining up away from the origin.
double fbm(double x, double y, std::uint32_t seed, int octaves) {
  double sum = 0, weight = 1, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += valueNoise(x, y, seed + static_cast<std::uint32_t>(o) * 101u) * weight;
    total += weight;
    weight *= 0.5;
    x *= 2.03;
    y *= 2.03;
  }
  return sum / total;
}

void linearFill(cairo_t* cr, double x0, double y0, double x1, double y1,
                std::initializer_list<Stop> stops) {
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
  addStops(p, stops);
  fillWith(cr, p);
}


// ------------------------------------------------------------------ Canvas

Canvas::Canvas(int pixelWidth)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixelWidth,
                                          static_cast<int>(std::lround(pixelWidth * kH / kW)))),
      cr_(cairo_create(surface_)),
      width_(pixelWidth),
      height_(cairo_image_surface_get_height(surface_)),
      scale_(pixelWidth / kW) {
  // From here on callers draw in 1600 x 1000 units: a canvas 1920 pixels wide is 1200 high with a
  // scale of 1.2. Code that needs device pixels has to reset the matrix, as brushwork does.
  cairo_scale(cr_, scale_, scale_);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

std::vector<std::uint32_t> Canvas::pixels() const {
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width_) * height_);
  for (int y = 0; y < height_; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    // The top byte of an RGB24 pixel is unused and may hold anything, so it is masked off.
    for (int x = 0; x < width_; ++x) out[static_cast<std::size_t>(y) * width_ + x] = row[x] & 0xFFFFFFu;
  }
  return out;
}

// The vector must hold width * height entries in the layout pixels() returns; its size is not
// checked.
void Canvas::setPixels(const std::vector<std::uint32_t>& pixels) {
  cairo_surface_flush(surface_);
  unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  for (int y = 0; y < height_; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width_; ++x) row[x] = pixels[static_cast<std::size_t>(y) * width_ + x];
  }
  cairo_surface_mark_dirty(surface_);
}

void Canvas::writePng(const std::filesystem::path& file) const {
  cairo_surface_flush(surface_);
  const cairo_status_t status = cairo_surface_write_to_png(surface_, file.string().c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cannot write " + file.string() + ": " + cairo_status_to_string(status));
  }
}

// ------------------------------------------------------------- sky and air

void sky(cairo_t* cr, double horizon, std::initializer_list<Stop> stops) {
  // Reaches 2 units past the horizon, where the last stop's colour carries on, so land drawn from
  // the horizon down leaves no seam.
  cairo_rectangle(cr, 0, 0, kW, horizon + 2);
  linearFill(cr, 0, 0, 0, horizon, stops);
}

void glow(cairo_t* cr, double cx, double cy, double r, Rgb colour, double alpha) {
  cairo_save(cr);
  // Screen blending can only lighten: 0.5 over 0.5 gives 0.75, and results never pass 1. The
  // restore below puts the normal operator back for later drawing.
  cairo_set_operator(cr, CAIRO_OPERATOR_SCREEN);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  radialFill(cr, cx, cy, r,
             {{0, colour, alpha}, {0.25, colour, alpha * 0.55}, {0.6, colour, alpha * 0.15}, {1, colour, 0}});
  cairo_restore(cr);
}

// The wide halo goes down first, then a tighter one, then the disc over both. The disc is solid
// out to about 0.94 r and fades to nothing at 1.25 r, which softens its rim.
void sun(cairo_t* cr, double cx, double cy, double r, Rgb disc, Rgb halo) {
  glow(cr, cx, cy, r * 14, halo, 0.55);
  glow(cr, cx, cy, r * 4, mix(halo, disc, 0.5), 0.7);
  cairo_arc(cr, cx, cy, r * 1.25, 0, 2 * kPi);
  radialFill(cr, cx, cy, r * 1.25, {{0, disc}, {0.75, disc}, {1, disc, 0}});
}

void clouds(cairo_t* cr, ArtRng& rng, double x0, double x1, double y0, double y1, int count,
            double size, Rgb lit, Rgb shade, double alpha, double sunX) {
  for (int i = 0; i < count; ++i) {
    const double cx = rng.range(x0, x1), cy = rng.range(y0, y1);
    const double w = size * rng.range(0.7, 1.5);
    const int puffs = 14 + static_cast<int>(rng.next() * 12);
    // The side toward the sun catches the light.
    const double toSun = sunX < cx ? -1.0 : 1.0;
    for (int k = 0; k < puffs; ++k) {
      const double t = rng.range(-1, 1);
      const double px = cx + t * w;
      // At the centre (t = 0) a puff can rise by 0.22 w, at either end not at all, which gives the
      // cloud a flat base and a domed top. The radius below shrinks too, to 55% at the ends.
      const double heap = (1 - t * t) * w * 0.22;  // higher in the middle
      const double py = cy - rng.next() * heap;
      const double r = w * rng.range(0.14, 0.3) * (1 - 0.45 * std::abs(t));
      cairo_save(cr);
      cairo_translate(cr, px, py);
      // Flattens the circle and its gradient together, so the fill has to happen before the
      // restore.
      cairo_scale(cr, 1.0, 0.5);
      cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
      // The bright inner circle is shifted up and toward the sun. It stays inside the outer one
      // (0.57 r away with radius 0.1 r), so the gradient covers the whole puff.
      cairo_pattern_t* p =
          cairo_pattern_create_radial(toSun * r * 0.35, -r * 0.45, r * 0.1, 0, 0, r);
      cairo_pattern_add_color_stop_rgba(p, 0, lit.r, lit.g, lit.b, alpha);
      const Rgb mid = mix(lit, shade, 0.55);
      cairo_pattern_add_color_stop_rgba(p, 0.5, mid.r, mid.g, mid.b, alpha * 0.8);
      cairo_pattern_add_color_stop_rgba(p, 1, shade.r, shade.g, shade.b, 0);
      fillWith(cr, p);
      cairo_restore(cr);
    }
  }
}

void streaks(cairo_t* cr, ArtRng& rng, double x0, double x1, double y0, double y1, int count,
             Rgb colour, double alpha) {
  for (int i = 0; i < count; ++i) {
    const double cx = rng.range(x0, x1), cy = rng.range(y0, y1);
    const double len = rng.range(120, 420), thick = rng.range(4, 13);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // A unit circle is stretched to the streak's half length and half thickness, so the gradient
    // fades along both axes in proportion.
    cairo_scale(cr, len, thick);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    radialFill(cr, 0, 0, 1, {{0, colour, alpha}, {0.5, colour, alpha * 0.6}, {1, colour, 0}});
    cairo_restore(cr);
  }
}

void rays(cairo_t* cr, ArtRng& rng, double cx, double cy, int count, double length, double spread,
          double centreAngle, Rgb colour, double alpha) {
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SCREEN);
  for (int i = 0; i < count; ++i) {
    // Angles are in radians with y pointing down, so a centreAngle of pi / 2 aims the beams
    // straight down.
    const double a = centreAngle + rng.range(-spread, spread);
    const double half = rng.range(0.01, 0.035);
    const double len = length * rng.range(0.6, 1.0);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + std::cos(a - half) * len, cy + std::sin(a - half) * len);
    cairo_line_to(cr, cx + std::cos(a + half) * len, cy + std::sin(a + half) * len);
    cairo_close_path(cr);
    const double strength = alpha * rng.range(0.4, 1.0);
    // The gradient ends at the same distance as the wedge's far corners, so a beam fades out
    // instead of stopping at a hard edge.
    radialFill(cr, cx, cy, len, {{0, colour, strength}, {0.5, colour, strength * 0.4}, {1, colour, 0}});
  }
  cairo_restore(cr);
}

void mist(cairo_t* cr, double y0, double y1, Rgb colour, double alphaTop, double alphaBottom) {
  cairo_rectangle(cr, 0, y0, kW, y1 - y0);
  linearFill(cr, 0, y0, 0, y1, {{0, colour, alphaTop}, {1, colour, alphaBottom}});
}

// -------------------------------------------------------------------- land

namespace {

std::vector<double> ridgeLine(const RidgeShape& shape, std::uint32_t seed) {
  std::vector<double> ys;
  // Samples every 4 units from -8 to 1608. ridge and ridgeLight turn index i back into x as -8 + 4
  // * i, so the start and the step must change in all three places together.
  for (double x = -8; x <= kW + 8; x += 4) {
    const double n = fbm(x / shape.wavelength, 0.5, seed, shape.octaves);
    // Stretch the noise's narrow middle range over 0..1 before shaping it.
    double h = std::pow(std::clamp((n - 0.25) / 0.5, 0.0, 1.0), shape.sharpness);
    if (shape.peakWidth > 0) {
      // A bell curve round peakX that falls to 0.37 one peakWidth away. At the peak, noise h of 1
      // gives full height and h of 0 still gives 0.52, while far from it only 0.2 * h remains.
      const double e = std::exp(-std::pow((x - shape.peakX) / shape.peakWidth, 2));
      h = 0.2 * h + 0.8 * e * (0.65 + 0.35 * h);
    }
    // y grows downward, so height is subtracted from the base.
    ys.push_back(shape.base - shape.amp * h);
  }
  return ys;
}

}  // namespace

void ridge(cairo_t* cr, const RidgeShape& shape, std::uint32_t seed, Rgb top, Rgb bottom) {
  const std::vector<double> ys = ridgeLine(shape, seed);
  // The outline runs past both sides and the bottom, so its edges never show in the picture.
  cairo_move_to(cr, -8, kH + 10);
  for (std::size_t i = 0; i < ys.size(); ++i) cairo_line_to(cr, -8 + 4.0 * i, ys[i]);
  cairo_line_to(cr, kW + 8, kH + 10);
  cairo_close_path(cr);
  linearFill(cr, 0, shape.base - shape.amp, 0, shape.base, {{0, top}, {1, bottom}});
}

void ridgeLight(cairo_t* cr, const RidgeShape& shape, std::uint32_t seed, Rgb light, double alpha,
                bool sunLeft) {
  // Recomputes the crest from the shape and seed, so both must be those given to ridge or the
  // light will float off the hill.
  const std::vector<double> ys = ridgeLine(shape, seed);
  // A generator of its own, so adding light leaves the caller's random sequence untouched.
  ArtRng rng(seed ^ 0x5EEDu);
  cairo_save(cr);
  for (std::size_t i = 1; i + 1 < ys.size(); ++i) {
    // A slope faces a sun on the left where the crest climbs to the right.
    const double climb = ys[i - 1] - ys[i + 1];
    const double facing = sunLeft ? -climb : climb;
    // Lit slopes have negative values here. Those rising less than 0.3 units over the 8 between
    // the two neighbours count as flat or shaded and get no stroke.
    if (facing > -0.3) continue;
    const double x = -8 + 4.0 * i;
    // Capped at the crest's height above the base, so light does not run below the foot of the
    // ridge.
    const double depth = std::min(shape.base - ys[i], shape.amp * rng.range(0.15, 0.6));
    const double lean = sunLeft ? -depth * 0.35 : depth * 0.35;
    cairo_move_to(cr, x, ys[i] + 1);
    cairo_line_to(cr, x + lean, ys[i] + depth);
    cairo_set_line_width(cr, rng.range(3, 7));
    cairo_pattern_t* p = cairo_pattern_create_linear(0, ys[i], 0, ys[i] + depth);
    // Strength grows with steepness: a rise of 1.5 units gives half of alpha, 3 or more all of it.
    const double a = alpha * std::min(1.0, -facing / 3.0);
    cairo_pattern_add_color_stop_rgba(p, 0, light.r, light.g, light.b, a);
    cairo_pattern_add_color_stop_rgba(p, 1, light.r, light.g, light.b, 0);
    cairo_set_source(cr, p);
    cairo_stroke(cr);
    cairo_pattern_destroy(p);
  }
  cairo_restore(cr);
}

void mottle(cairo_t* cr, ArtRng& rng, double x0, double y0, double x1, double y1, int count,
            double size, Rgb a, Rgb b, double alpha) {
  for (int i = 0; i < count; ++i) {
    const double x = rng.range(x0, x1), y = rng.range(y0, y1);
    const double r = size * rng.range(0.5, 1.3);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 1.0, 0.22);
    cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
    // The path survives the restore with its flattened shape, because Cairo does not keep the path
    // in the saved state.
    cairo_restore(cr);
    source(cr, mix(a, b, rng.next()), alpha * rng.range(0.25, 0.7));
    cairo_fill(cr);
  }
}

// --------------------------------------------------------- painting passes

void reflect(Canvas& c, double waterline, double x0, double x1, double bottom, Rgb water,
             double tint, std::uint32_t seed) {
  // Pixels are edited directly, past Cairo's scaling, so picture units are multiplied by s here.
  const double s = c.scale();
  const int w = c.width(), h = c.height();
  std::vector<std::uint32_t> px = c.pixels();
  const std::vector<std::uint32_t> src = px;
  const int line = static_cast<int>(std::lround(waterline * s));
  const int last = std::min(h - 1, static_cast<int>(std::lround(bottom * s)));
  const int left = std::max(0, static_cast<int>(x0 * s)), right = std::min(w, static_cast<int>(x1 * s));
  for (int y = line; y <= last; ++y) {
    const double d = (y - line) / s;  // picture units below the waterline
    // Runs from 0 at the waterline to 1 at the bottom; the divisor is held at 1 or more for a very
    // thin strip of water.
    const double depth = std::clamp(d / std::max(1.0, bottom - waterline), 0.0, 1.0);
    const double amp = (1.5 + d * 0.06) * s;
    // Mirrors about the waterline: with line at 600, row 600 reads row 599 and row 610 reads row
    // 589. Where the water is deeper than the picture above it, the top row repeats.
    const int sy = std::clamp(line - (y - line) - 1, 0, h - 1);
    // Water colour gains with depth: a tint of 0.3 at the waterline reaches 0.3 + 0.7 * 0.45 =
    // 0.615 at the bottom.
    const double t = tint + (1 - tint) * 0.45 * depth;
    for (int x = left; x < right; ++x) {
      // Ripples: long in x, short in y, growing toward the viewer.
      const double n = valueNoise(x / (s * 38.0), y / (s * (2.2 + d * 0.05)), seed) - 0.5;
      // The noise lies within half a unit of zero, so the sideways shift is at most 3 * amp: about
      // 4.5 picture units at the waterline and 22.5 at 100 units below it.
      const int sx = std::clamp(x + static_cast<int>(std::lround(n * 2 * amp * 3)), 0, w - 1);
      const Rgb m = rgbOf(src[static_cast<std::size_t>(sy) * w + sx]);
      const Rgb r = mix(scaled(m, 0.9), water, t);
      px[static_cast<std::size_t>(y) * w + x] = packed(r.r, r.g, r.b);
    }
  }
  c.setPixels(px);
}

void brushwork(Canvas& c, std::uint32_t seed, double flowAngle) {
  const double s = c.scale();
  const int w = c.width(), h = c.height();
  // Colours and edges come from this snapshot, so a stroke never picks up paint laid by an earlier
  // one.
  const std::vector<std::uint32_t> src = c.pixels();
  std::vector<std::uint8_t> sharp(src.size());
  for (std::size_t i = 0; i < src.size(); ++i) {
    const std::uint32_t p = src[i];
    sharp[i] = static_cast<std::uint8_t>((((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10);
  }
  // Two versions of the tone are kept: the blurred one gives steady edge directions, the sharp one
  // tells exactly where a stroke would cross an edge.
  std::vector<std::uint8_t> lum = sharp;
  art::gaussianBlur(lum.data(), w, h, w, 1.6 * s);
  auto sharpAt = [&](double x, double y) {
    const int ix = std::clamp(static_cast<int>(x), 0, w - 1), iy = std::clamp(static_cast<int>(y), 0, h - 1);
    return static_cast<int>(sharp[static_cast<std::size_t>(iy) * w + ix]);
  };
  auto at = [&](int x, int y) {
    return static_cast<double>(lum[static_cast<std::size_t>(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)]);
  };

  cairo_t* cr = c.cr();
  cairo_save(cr);
  // Strokes are placed in device pixels, which is why lengths and widths are multiplied by s
  // below.
  cairo_identity_matrix(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  ArtRng rng(seed);
  struct Pass {
    double length, width, alpha, density;
  };
  // A broad layer that breaks every flat area into strokes, then a finer
  // one that brings the drawing back.
  for (const Pass& pass : {Pass{30, 10, 0.55, 0.8}, Pass{13, 4.5, 0.6, 0.7}}) {
    const double len = pass.length * s, width = pass.width * s;
    // Enough strokes to cover the given share of the area if none overlapped: at 1600 x 1000 the
    // broad pass lays 4266 and the fine one 19145. The counts hardly change with canvas size, as
    // stroke area grows along with it.
    const auto count = static_cast<long>(pass.density * w * h / (len * width));
    for (long i = 0; i < count; ++i) {
      const double x = rng.next() * w, y = rng.next() * h;
      const int ix = static_cast<int>(x), iy = static_cast<int>(y);
      const double gx = at(ix + 1, iy) - at(ix - 1, iy), gy = at(ix, iy + 1) - at(ix, iy - 1);
      const double mag = std::hypot(gx, gy) / s;
      double angle = flowAngle + rng.range(-0.25, 0.25);
      double l = len * rng.range(0.7, 1.3);
      // The gradient points across an edge, so a quarter turn follows it: tone changing only along
      // x gives a vertical stroke. Weaker gradients count as flat and keep the flow angle.
      if (mag > 2.5) {
        // Along the edge, and shorter the sharper it is.
        angle = std::atan2(gy, gx) + kPi / 2 + rng.range(-0.12, 0.12);
        l /= 1 + mag / 10;
      }
      const Rgb base = rgbOf(src[static_cast<std::size_t>(iy) * w + ix]);
      const double v = rng.range(0.94, 1.06);
      // Red and blue drift separately while green follows only the shared brightness, which varies
      // the hue slightly. Braces fix the order of the two random draws from left to right.
      const Rgb col{base.r * v * rng.range(0.97, 1.03), base.g * v, base.b * v * rng.range(0.97, 1.03)};
      // A stroke stops at an edge it would cross: halve it until both ends
      // lie on the tone it was loaded with.
      const int here = sharpAt(x, y);
      // Both ends must be within 22 of 255 tone levels of the middle. At most three halvings are
      // made, so a stroke keeps at least an eighth of its length even on fine detail.
      for (int k = 0; k < 3; ++k) {
        const double ex = std::cos(angle) * l / 2, ey = std::sin(angle) * l / 2;
        if (std::abs(sharpAt(x + ex, y + ey) - here) < 22 && std::abs(sharpAt(x - ex, y - ey) - here) < 22) break;
        l *= 0.5;
      }
      const double dx = std::cos(angle) * l / 2, dy = std::sin(angle) * l / 2;
      cairo_move_to(cr, x - dx, y - dy);
      cairo_line_to(cr, x + dx, y + dy);
      cairo_set_line_width(cr, width * rng.range(0.7, 1.2) / (1 + mag / 25));
      source(cr, col, pass.alpha);
      cairo_stroke(cr);
    }
  }
  cairo_restore(cr);
}

void finish(Canvas& c, Rgb shadowTint, std::uint32_t seed) {
  const double s = c.scale();
  const int w = c.width(), h = c.height();
  std::vector<std::uint32_t> px = c.pixels();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Rgb p = rgbOf(px[static_cast<std::size_t>(y) * w + x]);
      const double l = luma(p);
      // The cube confines the tint to the darks: black takes 45% of it, mid grey under 6% and
      // white none.
      p = mix(p, shadowTint, std::pow(1 - l, 3) * 0.45);
      // The rim darkens like an old canvas under a lamp.
      const double dx = (x / (w - 1.0) - 0.5) * 2, dy = (y / (h - 1.0) - 0.5) * 2;
      // Zero through the middle of the picture and 1.45 in the corners. Height counts for more
      // than width, so the top and bottom edges darken more than the sides.
      const double rim = std::clamp((dx * dx * 0.8 + dy * dy) - 0.35, 0.0, 1.5);
      // Squared so that the darkening sets in gently: the corners keep about 41% of their
      // brightness, the middle of the top edge 88%.
      p = scaled(p, 1 - 0.28 * rim * rim);
      // A slow unevenness of the paint. (Finer grain would vanish under the
      // menu's blur and only make the files bigger.)
      const double g = (fbm(x / (s * 90), y / (s * 90), seed, 3) - 0.5) * 0.05;
      // The same offset, at most about 6 levels of 255, goes to all three channels, so brightness
      // wavers without a shift toward any one colour.
      px[static_cast<std::size_t>(y) * w + x] = packed(p.r + g, p.g + g, p.b + g);
    }
  }
  c.setPixels(px);
}

}  // namespace qv::civpic
