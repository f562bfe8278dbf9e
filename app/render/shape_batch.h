#pragma once
// Flat-coloured shapes in world space, cut into triangles on the CPU: the
// rings, outlines, bars, arrows, fog and territory borders drawn over the
// ground. Lines are strips whose cross-section is a profile of (distance from
// the centre line, opacity) pairs, so one routine draws a hard line and a
// blurred one; joins are mitred, ends optionally round.
//
// A vertex carries its centre-line point and the offset from it separately
// (pos = base + normal * offset * line unit): a mesh built once can then be
// drawn with lines that keep their width on screen at any zoom.

#include "app/render/iso.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qv {

struct ShapeVertex {
  float x, y;    // world units
  float nx, ny;  // offset direction (a mitre vector: longer at corners)
  float offset;  // distance along it, in line units
  std::array<std::uint8_t, 4> colour;  // premultiplied R, G, B, A
};

// 0xAARRGGBB to premultiplied bytes.
std::array<std::uint8_t, 4> premultiplied(std::uint32_t argb);
// The colour with its alpha multiplied by `opacity` (clamped to 0..1).
std::uint32_t withOpacity(std::uint32_t argb, double opacity);
// Each channel `t` of the way from `from` to `to` (alpha included).
std::uint32_t blendArgb(std::uint32_t from, std::uint32_t to, double t);

// One side of a line's cross-section: opacities at growing distances from
// the centre line, the first at distance 0. Between two entries the opacity
// is interpolated.
struct ProfilePoint {
  double distance;
  double opacity;
};
using LineProfile = std::vector<ProfilePoint>;
// A hard line `width` wide.
LineProfile solidProfile(double width);
// A line `width` wide blurred with a Gaussian of `sigma` (the box profile
// convolved with it), fading to nothing 2.5 sigma beyond its edge.
LineProfile blurredProfile(double width, double sigma);

enum class LineCaps { butt, round };

class ShapeBatch {
 public:
  void clear() { vertices_.clear(); }
  std::size_t size() const { return vertices_.size(); }
  const std::vector<ShapeVertex>& vertices() const { return vertices_; }

  void fillTriangle(Vec2 a, Vec2 b, Vec2 c, std::uint32_t argb);
  void fillRect(const RectD& rect, std::uint32_t argb);
  // The polygon swept by rays from `centre` to each point of the closed
  // `ring` (any polygon that is star-shaped about the centre).
  void fillFan(Vec2 centre, std::span<const Vec2> ring, std::uint32_t argb);
  void fillEllipse(Vec2 centre, double rx, double ry, std::uint32_t argb);

  // A line through `points` with the given cross-section, in `argb`.
  void stroke(std::span<const Vec2> points, bool closed, const LineProfile& profile, std::uint32_t argb,
              LineCaps caps = LineCaps::butt);
  void stroke(std::span<const Vec2> points, bool closed, double width, std::uint32_t argb,
              LineCaps caps = LineCaps::butt) {
    stroke(points, closed, solidProfile(width), argb, caps);
  }
  void strokeEllipse(Vec2 centre, double rx, double ry, double width, std::uint32_t argb);

  // Triangles with a colour per corner (the fog).
  void add(const ShapeVertex& a, const ShapeVertex& b, const ShapeVertex& c) {
    vertices_.insert(vertices_.end(), {a, b, c});
  }

 private:
  void cap(Vec2 at, Vec2 outward, const LineProfile& profile, std::uint32_t argb);

  std::vector<ShapeVertex> vertices_;
  std::vector<Vec2> mitres_;  // scratch of stroke
};

// The points of an ellipse, counter-clockwise from its right end.
std::vector<Vec2> ellipsePoints(Vec2 centre, double rx, double ry, int segments);

}  // namespace qv
