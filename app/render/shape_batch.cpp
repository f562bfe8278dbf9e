/*
 * Cuts filled shapes and lines into coloured triangles, all appended to one vertex list for a mesh
 * to upload. Fills place their corners directly in world space, while strokes and caps store a
 * centre-line point, a direction and an offset. A stroke first works out one mitre vector per
 * point, then lays bands of triangles along each segment, one per step of the line's profile.
 * Colours stay unmultiplied ARGB until a vertex is made, so opacity only has to scale the alpha.
 */
#include "app/render/shape_batch.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Mitres longer than this many half-widths are cut short: a hairpin turn
// would otherwise throw a spike far off the line.
constexpr double kMitreLimit = 4.0;
constexpr int kEllipseSegments = 40;
constexpr int kCapSegments = 8;

ShapeVertex vertex(Vec2 base, Vec2 normal, double offset, std::uint32_t argb) {
  return {static_cast<float>(base.x), static_cast<float>(base.y),       static_cast<float>(normal.x),
          static_cast<float>(normal.y), static_cast<float>(offset), premultiplied(argb)};
}

// With a zero normal and offset the corner stays at p whatever the line unit, so fills scale with
// the world.
ShapeVertex plain(Vec2 p, std::uint32_t argb) { return vertex(p, {}, 0.0, argb); }

// A zero vector stays zero instead of dividing by zero; stroke and cap test for that result.
Vec2 unit(Vec2 v) {
  const double length = std::hypot(v.x, v.y);
  return length > 0 ? v / length : Vec2{};
}

Vec2 leftNormal(Vec2 direction) { return {-direction.y, direction.x}; }

}  // namespace

std::array<std::uint8_t, 4> premultiplied(std::uint32_t argb) {
  const std::uint32_t a = argb >> 24;
  // Adding 127 rounds to nearest: channel 1 at alpha 128 gives 255 / 255 = 1, where plain division
  // would give 0.
  const auto channel = [a](std::uint32_t c) { return static_cast<std::uint8_t>(((c & 0xFF) * a + 127) / 255); };
  return {channel(argb >> 16), channel(argb >> 8), channel(argb), static_cast<std::uint8_t>(a)};
}

std::uint32_t withOpacity(std::uint32_t argb, double opacity) {
  const double a = static_cast<double>(argb >> 24) * std::clamp(opacity, 0.0, 1.0);
  return (static_cast<std::uint32_t>(std::lround(a)) << 24) | (argb & 0xFFFFFFu);
}

// Expects t within 0 to 1; a result outside a byte would spill into the neighbouring channels.
std::uint32_t blendArgb(std::uint32_t from, std::uint32_t to, double t) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double a = (from >> shift) & 0xFF;
    const double b = (to >> shift) & 0xFF;
    out |= static_cast<std::uint32_t>(std::lround(a + (b - a) * t)) << shift;
  }
  return out;
}

LineProfile solidProfile(double width) { return {{0.0, 1.0}, {width / 2, 1.0}}; }

// Samples the blur where its slope changes most. Width 4 and sigma 1 give distances 0, 1, 2, 3 and
// 4.5, with an opacity of about 0.5 at the edge, 2.
LineProfile blurredProfile(double width, double sigma) {
  const double half = width / 2;
  if (sigma <= 0) return solidProfile(width);
  const auto opacity = [half, sigma](double d) {
    const double k = 1.0 / (sigma * std::sqrt(2.0));
    return 0.5 * (std::erf((half - d) * k) + std::erf((half + d) * k));
  };
  LineProfile profile{{0.0, opacity(0.0)}};
  for (const double d : {half - sigma, half, half + sigma, half + 2.5 * sigma}) {
    // When sigma reaches half the width or more, half - sigma is not above 0 and is skipped, which
    // keeps the distances growing. The last entry is forced to 0 so the blur ends without a
    // visible step.
    if (d > profile.back().distance) profile.push_back({d, d >= half + 2.5 * sigma ? 0.0 : opacity(d)});
  }
  return profile;
}

void ShapeBatch::fillTriangle(Vec2 a, Vec2 b, Vec2 c, std::uint32_t argb) {
  add(plain(a, argb), plain(b, argb), plain(c, argb));
}

void ShapeBatch::fillRect(const RectD& r, std::uint32_t argb) {
  const Vec2 tl{r.left, r.top}, tr{r.right, r.top}, br{r.right, r.bottom}, bl{r.left, r.bottom};
  fillTriangle(tl, tr, br, argb);
  fillTriangle(tl, br, bl, argb);
}

void ShapeBatch::fillFan(Vec2 centre, std::span<const Vec2> ring, std::uint32_t argb) {
  const std::size_t n = ring.size();
  if (n < 2) return;
  for (std::size_t i = 0; i < n; ++i) fillTriangle(centre, ring[i], ring[(i + 1) % n], argb);
}

void ShapeBatch::fillEllipse(Vec2 centre, double rx, double ry, std::uint32_t argb) {
  const std::vector<Vec2> ring = ellipsePoints(centre, rx, ry, kEllipseSegments);
  fillFan(centre, ring, argb);
}

void ShapeBatch::strokeEllipse(Vec2 centre, double rx, double ry, double width, std::uint32_t argb) {
  const std::vector<Vec2> ring = ellipsePoints(centre, rx, ry, kEllipseSegments);
  stroke(ring, true, width, argb);
}

void ShapeBatch::stroke(std::span<const Vec2> points, bool closed, const LineProfile& profile, std::uint32_t argb,
                        LineCaps caps) {
  const std::size_t n = points.size();
  if (n < 2 || profile.size() < 2) return;
  // The mitre at each point: the mean of the normals of the two segments
  // meeting there, lengthened so that the offset line stays parallel.
  mitres_.resize(n);
  const auto direction = [&](std::size_t from, std::size_t to) { return unit(points[to] - points[from]); };
  for (std::size_t i = 0; i < n; ++i) {
    const bool first = i == 0 && !closed;
    const bool last = i == n - 1 && !closed;
    // An open end has only one segment, used for both directions, so its edge is square to the
    // line. A closed line wraps round to its other end.
    const Vec2 in = first ? direction(0, 1) : direction(i == 0 ? n - 1 : i - 1, i);
    const Vec2 out = last ? direction(n - 2, n - 1) : direction(i, (i + 1) % n);
    const Vec2 a = leftNormal(in), b = leftNormal(out);
    Vec2 m = unit(a + b);
    const double cosine = m.x * b.x + m.y * b.y;
    // Dividing by the cosine gives a right-angle turn a mitre of about 1.41. A cosine of 0.2 would
    // give 5 and is cut to 4. When the line doubles back exactly the two normals cancel, and the
    // outgoing one is used.
    if (m == Vec2{} || cosine < 1.0 / kMitreLimit) {
      m = m == Vec2{} ? b : m * kMitreLimit;
    } else {
      m = m / cosine;
    }
    mitres_[i] = m;
  }
  // Four points make four segments when closed, three when open.
  const std::size_t segments = closed ? n : n - 1;
  for (std::size_t s = 0; s < segments; ++s) {
    const std::size_t i = s, j = (s + 1) % n;
    if (points[i] == points[j]) continue;
    for (std::size_t r = 0; r + 1 < profile.size(); ++r) {
      const ProfilePoint inner = profile[r], outer = profile[r + 1];
      const std::uint32_t ci = withOpacity(argb, inner.opacity), co = withOpacity(argb, outer.opacity);
      // Each band is mirrored across the centre line, so the two sides wind in opposite directions
      // and face culling would drop one of them. Neighbouring segments share the mitre at their
      // joint, so their edges meet.
      for (const double side : {1.0, -1.0}) {
        const ShapeVertex a = vertex(points[i], mitres_[i], side * inner.distance, ci);
        const ShapeVertex b = vertex(points[j], mitres_[j], side * inner.distance, ci);
        const ShapeVertex c = vertex(points[j], mitres_[j], side * outer.distance, co);
        const ShapeVertex d = vertex(points[i], mitres_[i], side * outer.distance, co);
        add(a, b, c);
        add(a, c, d);
      }
    }
  }
  if (caps == LineCaps::round && !closed) {
    cap(points[0], unit(points[0] - points[1]), profile, argb);
    cap(points[n - 1], unit(points[n - 1] - points[n - 2]), profile, argb);
  }
}

// A half disc of rings beyond an open end, its rim following the profile.
void ShapeBatch::cap(Vec2 at, Vec2 outward, const LineProfile& profile, std::uint32_t argb) {
  if (outward == Vec2{}) return;
  // The half disc runs from 90 degrees before the outward direction to 90 degrees after it, in
  // wedges of 22.5 degrees. Its first and last rims therefore line up with the square end of the
  // strip.
  const double base = std::atan2(outward.y, outward.x);
  for (int k = 0; k < kCapSegments; ++k) {
    const double a0 = base - kPi / 2 + kPi * k / kCapSegments;
    const double a1 = base - kPi / 2 + kPi * (k + 1) / kCapSegments;
    const Vec2 u0{std::cos(a0), std::sin(a0)}, u1{std::cos(a1), std::sin(a1)};
    for (std::size_t r = 0; r + 1 < profile.size(); ++r) {
      const ProfilePoint inner = profile[r], outer = profile[r + 1];
      const std::uint32_t ci = withOpacity(argb, inner.opacity), co = withOpacity(argb, outer.opacity);
      const ShapeVertex a = vertex(at, u0, inner.distance, ci), b = vertex(at, u1, inner.distance, ci);
      const ShapeVertex c = vertex(at, u1, outer.distance, co), d = vertex(at, u0, outer.distance, co);
      // At the centre the inner edge is a point: one triangle is the wedge.
      if (inner.distance > 0) add(a, b, c);
      add(a, c, d);
    }
  }
}

// The starting point is not repeated at the end; fillFan and a closed stroke join the last point
// to the first themselves.
std::vector<Vec2> ellipsePoints(Vec2 centre, double rx, double ry, int segments) {
  std::vector<Vec2> points(static_cast<std::size_t>(segments));
  for (int k = 0; k < segments; ++k) {
    const double a = 2 * kPi * k / segments;
    points[static_cast<std::size_t>(k)] = {centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)};
  }
  return points;
}

}  // namespace qv
