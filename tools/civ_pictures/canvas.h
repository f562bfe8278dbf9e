#pragma once
// The toolbox of the civilisation pictures: a canvas in fixed picture units
// (1600 x 1000, whatever its pixel size), colours, value noise, gradients,
// skies, ridges, mist and light, and the passes that turn the flat drawing
// into a painting (reflections in water, brush strokes and the final grade). Everything is seeded, so a picture is the same on every run.

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "app/render/art_paint.h"

namespace qv::civpic {

using art::ArtRng;

// Picture units: every scene is drawn in this frame.
constexpr double kW = 1600;
constexpr double kH = 1000;

struct Rgb {
  double r = 0, g = 0, b = 0;
};
Rgb hex(std::uint32_t rgb);
Rgb mix(Rgb a, Rgb b, double t);
Rgb scaled(Rgb c, double f);
void source(cairo_t* cr, Rgb c, double alpha = 1.0);

// Smooth value noise in [0, 1], summed over octaves that halve in size.
double fbm(double x, double y, std::uint32_t seed, int octaves);

struct Stop {
  double at;
  Rgb colour;
  double alpha = 1.0;
};
// Fills the current path with a gradient (the path is consumed).
void linearFill(cairo_t* cr, double x0, double y0, double x1, double y1,
                std::initializer_list<Stop> stops);

class Canvas {
 public:
  // A canvas `pixelWidth` wide and 10/16 of that high.
  explicit Canvas(int pixelWidth);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Drawing context in picture units.
  cairo_t* cr() const { return cr_; }
  int width() const { return width_; }
  int height() const { return height_; }
  double scale() const { return scale_; }  // pixels per picture unit

  // Opaque pixels as 0x00RRGGBB, row after row (flushed first).
  std::vector<std::uint32_t> pixels() const;
  void setPixels(const std::vector<std::uint32_t>& pixels);
  // Throws std::runtime_error naming the file when it cannot be written.
  void writePng(const std::filesystem::path& file) const;

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
  int width_;
  int height_;
  double scale_;
};

// ---------------------------------------------------------------- sky & air

// The sky from the top of the picture down to `horizon`, through the stops
// (their `at` runs from 0 at the top to 1 at the horizon).
void sky(cairo_t* cr, double horizon, std::initializer_list<Stop> stops);
// Light spread round a point, added over what is there (screen blend).
void glow(cairo_t* cr, double cx, double cy, double r, Rgb colour, double alpha);
// A sun: a bright disc in its halo.
void sun(cairo_t* cr, double cx, double cy, double r, Rgb disc, Rgb halo);
// Soft heaped clouds in a band: puffs lit from the sun's side.
void clouds(cairo_t* cr, ArtRng& rng, double x0, double x1, double y0, double y1, int count,
            double size, Rgb lit, Rgb shade, double alpha, double sunX);
// Long thin clouds near the horizon.
void streaks(cairo_t* cr, ArtRng& rng, double x0, double x1, double y0, double y1, int count,
             Rgb colour, double alpha);
// Beams fanning down from a point.
void rays(cairo_t* cr, ArtRng& rng, double cx, double cy, int count, double length, double spread,
          double centreAngle, Rgb colour, double alpha);
// A band of mist: colour fading from alphaTop at y0 to alphaBottom at y1.
void mist(cairo_t* cr, double y0, double y1, Rgb colour, double alphaTop, double alphaBottom);

// ------------------------------------------------------------------- land

// A line of hills or mountains across the whole picture: its height above
// `base` is `amp` times fractal noise; filled down to the bottom with a
// gradient from `top` (at the crest) to `bottom` (at `base`).
struct RidgeShape {
  double base;
  double amp;
  double wavelength;  // picture units between the main peaks
  int octaves = 5;
  double sharpness = 1.0;  // > 1 makes peaks craggier
  // With a width, the land rises to one great mass round peakX.
  double peakX = 0;
  double peakWidth = 0;
};
void ridge(cairo_t* cr, const RidgeShape& shape, std::uint32_t seed, Rgb top, Rgb bottom);
// Light on the slopes that face the sun: strokes of `light` on a ridge.
void ridgeLight(cairo_t* cr, const RidgeShape& shape, std::uint32_t seed, Rgb light, double alpha,
                bool sunLeft);
// Mottled ground: dabs of the two colours over a rectangle.
void mottle(cairo_t* cr, ArtRng& rng, double x0, double y0, double x1, double y1, int count,
            double size, Rgb a, Rgb b, double alpha);

// ---------------------------------------------------------- painting passes

// Mirrors everything above `waterline` into the water below it, between
// x0 and x1, with ripples, tinted toward `water`.
void reflect(Canvas& c, double waterline, double x0, double x1, double bottom, Rgb water,
             double tint, std::uint32_t seed);
// Brush strokes laid over the picture in the colours under them, following
// its edges (across flat areas at `flowAngle`, radians).
void brushwork(Canvas& c, std::uint32_t seed, double flowAngle);
// The final look shared by every picture: shadows leaning toward
// `shadowTint`, a darkened rim and a slow unevenness of the paint.
void finish(Canvas& c, Rgb shadowTint, std::uint32_t seed);

}  // namespace qv::civpic
