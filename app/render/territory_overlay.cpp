/*
 * Builds the mesh that shows each owner's claimed land: a faint fill, a glowing border round the
 * union of the owner's claims, and thin seams where those claims meet. When the stamp changes,
 * update turns the claims into discs for build, which casts rays from every centre with castRay,
 * makes polygons of the hits and lets unionBorder drop border parts covered by the owner's other
 * polygons. Cutting happens in cell coordinates; the mesh receives world coordinates. shapes_ and
 * mesh_ must be rebuilt together, since each shape stores its range in the mesh, which
 * visibleRanges hands out.
 */
#include "app/render/territory_overlay.h"

#include "sim/territory.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBoundsMargin = 24;  // world units
constexpr std::uint32_t kBorderLight = 0xFFFFE6B0u;

// Line widths and blurs in line units.
constexpr double kFillOpacity = 0.12;
constexpr double kGlowWidth = 9, kGlowSigma = 3.5, kGlowOpacity = 0.4;
constexpr double kEdgeWidth = 3.2, kEdgeSigma = 1, kEdgeOpacity = 0.9;
constexpr double kLineWidth = 1.1;
constexpr double kSeamGlowWidth = 2.2, kSeamGlowSigma = 1, kSeamGlowOpacity = 0.25;
constexpr double kSeamWidth = 0.6, kSeamOpacity = 0.6;

double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
// Zero for parallel vectors, which is how crossings recognises edges that have no single meeting
// point.
double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

Vec2 direction(int k) {
  const double a = k * 2 * kPi / kTerritoryRays;
  return {std::cos(a), std::sin(a)};
}

struct Polygon {
  std::vector<Vec2> points;  // cell coordinates
  RectD box;
};

// Needs at least one point.
RectD boxOf(std::span<const Vec2> points) {
  RectD box{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const Vec2 p : points) {
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  return box;
}

bool overlaps(const RectD& a, const RectD& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Even-odd rule.
bool inside(const Polygon& polygon, Vec2 p) {
  if (p.x < polygon.box.left || p.x > polygon.box.right || p.y < polygon.box.top || p.y > polygon.box.bottom) {
    return false;
  }
  // Counts the edges crossed to the right of p. Comparing with > at both ends gives a vertex level
  // with p to just one side, so it is not counted twice, and skips horizontal edges, whose
  // division would be by zero.
  bool in = false;
  const std::vector<Vec2>& v = polygon.points;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x) {
      in = !in;
    }
  }
  return in;
}

// The parameters along p->q where it crosses the polygon's edges.
void crossings(Vec2 p, Vec2 q, const Polygon& polygon, std::vector<double>& out) {
  // Solves p + t * d = v[j] + s * e; crossing both sides with e leaves t, and with d leaves s.
  const Vec2 d = q - p;
  const std::vector<Vec2>& v = polygon.points;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    const Vec2 e = v[i] - v[j];
    const double denominator = cross(d, e);
    if (denominator == 0) continue;
    const Vec2 w = v[j] - p;
    const double t = cross(w, e) / denominator;
    const double s = cross(w, d) / denominator;
    // The ends of p->q are left out because the caller already has 0 and 1 in its list. The ends
    // of the polygon's edge are kept, or a crossing exactly at a corner could be missed; a corner
    // reported twice does no harm, as the caller skips empty sections.
    if (t > 0 && t < 1 && s >= 0 && s <= 1) out.push_back(t);
  }
}

// The parts of each polygon's border outside all the others: the border of
// their union, as closed loops and open pieces.
void unionBorder(const std::vector<Polygon>& polygons, std::vector<std::vector<Vec2>>& loops,
                 std::vector<std::vector<Vec2>>& pieces) {
  std::vector<double> cuts;
  for (std::size_t a = 0; a < polygons.size(); ++a) {
    const std::vector<Vec2>& v = polygons[a].points;
    const std::size_t n = v.size();
    std::vector<std::vector<Vec2>> runs;
    bool open = false;  // the last run continues into the next edge
    bool startsAtZero = false;
    for (std::size_t k = 0; k < n; ++k) {
      const Vec2 p = v[k], q = v[(k + 1) % n];
      const RectD edgeBox{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
      // The literal 0.0 and 1.0 survive the sort unchanged, so the exact comparisons below can
      // tell whether a section touches a corner of the polygon.
      cuts.assign({0.0, 1.0});
      for (std::size_t b = 0; b < polygons.size(); ++b) {
        if (b != a && overlaps(edgeBox, polygons[b].box)) crossings(p, q, polygons[b], cuts);
      }
      std::sort(cuts.begin(), cuts.end());
      for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
        const double t0 = cuts[c], t1 = cuts[c + 1];
        if (t1 - t0 < 1e-9) continue;
        // No other border crosses between two neighbouring cuts, so the midpoint answers for the
        // whole section. With cuts 0, 0.25, 0.75 and 1 and a covered middle, the edge leaves one
        // run ending at 0.25 and a new one starting at 0.75.
        const Vec2 mid = p + (q - p) * ((t0 + t1) / 2);
        bool covered = false;
        for (std::size_t b = 0; b < polygons.size() && !covered; ++b) covered = b != a && inside(polygons[b], mid);
        if (covered) {
          open = false;
          continue;
        }
        const Vec2 from = p + (q - p) * t0, to = p + (q - p) * t1;
        // The run already ends at this corner, so only the far end is added.
        if (open && t0 == 0.0) {
          runs.back().push_back(to);
        } else {
          if (runs.empty()) startsAtZero = k == 0 && t0 == 0.0;
          runs.push_back({from, to});
        }
        open = t1 == 1.0;
      }
    }
    if (runs.empty()) continue;
    // The walk began at an arbitrary corner, so a run reaching the end and a run starting at
    // corner 0 are really one. If it is the only run, nothing interrupted it and the border is a
    // closed loop.
    if (open && startsAtZero) {
      if (runs.size() == 1) {
        runs.front().pop_back();  // the first point again
        loops.push_back(std::move(runs.front()));
        continue;
      }
      // The last run goes on into the first.
      std::vector<Vec2>& last = runs.back();
      // Skips the first point, which is the corner the last run already ends on.
      last.insert(last.end(), runs.front().begin() + 1, runs.front().end());
      runs.erase(runs.begin());
    }
    for (std::vector<Vec2>& run : runs) pieces.push_back(std::move(run));
  }
}

void toWorld(std::vector<Vec2>& points) {
  for (Vec2& p : points) p = Iso::toWorld(p.x, p.y);
}

}  // namespace

ClaimDisc claimDisc(const TerritoryClaim& claim) {
  // The half cell moves the centre to the middle of its cell and extends the reach to the outer
  // side of the last one: radius 5 reaches 5.5.
  return {{static_cast<double>(claim.cx) + 0.5, static_cast<double>(claim.cy) + 0.5},
          static_cast<double>(claim.radius) + 0.5, claim.owner};
}

RayCut castRay(std::span<const ClaimDisc> claims, std::size_t c, Vec2 u, std::span<const std::size_t> others) {
  const ClaimDisc& own = claims[c];
  RayCut cut{own.reach, false};
  for (const std::size_t i : others) {
    const ClaimDisc& other = claims[i];
    const Vec2 d = other.centre - own.centre;
    const double o = dot(d, d);
    // The border between two claims lies where a point is equally deep inside both discs, which
    // means its distance to the other centre is t + e. Squaring that gives t = (o - e * e) / (2 *
    // (dot(d, u) + e)). For centres 8 apart, on the ray straight towards the other, equal reaches
    // give 64 / 16 = 4, halfway; if the other reaches 2 further, 60 / 20 = 3.
    const double e = other.reach - own.reach;
    double t;
    if (o <= e * e && e > 0) {
      t = 0;  // the other claim's disc swallows this one
    } else {
      const double m = 2 * (dot(d, u) + e);
      // This ray never gets to such a point, for instance because it heads away from the other
      // claim or because this disc contains the other.
      if (m <= 0) continue;
      t = (o - e * e) / m;
      // Squaring also admits solutions with a negative distance e + t, which are no real border
      // points.
      if (t < 0 || e + t < 0) continue;
    }
    // The cut starts at the disc's own reach, so borders beyond it are ignored, and the nearest
    // claim decides the flag.
    if (t < cut.t) cut = {t, other.owner == own.owner};
  }
  return cut;
}

// World units per line unit: 2.8 at zoom 0.5, so that lines keep their width on screen when zoomed
// out, and a fixed 1.4 from zoom 1 up, where they grow with the map.
double TerritoryOverlay::lineUnit(double zoom) { return std::max(1.4 / zoom, 1.4); }

void TerritoryOverlay::update(std::span<const TerritoryClaim> claims, std::int64_t stamp,
                              std::span<const std::uint32_t> colours) {
  // The stamp alone decides: changed claims or colours under the same stamp are not picked up.
  if (stamp == version_) return;
  version_ = stamp;
  std::vector<ClaimDisc> discs;
  discs.reserve(claims.size());
  for (const TerritoryClaim& claim : claims) discs.push_back(claimDisc(claim));
  build(discs, colours);
}

void TerritoryOverlay::build(std::span<const ClaimDisc> claims, std::span<const std::uint32_t> colours) {
  shapes_.clear();
  mesh_.clear();
  std::vector<int64_t> owners;
  for (const ClaimDisc& claim : claims) {
    if (std::find(owners.begin(), owners.end(), claim.owner) == owners.end()) owners.push_back(claim.owner);
  }
  const LineProfile glow = blurredProfile(kGlowWidth, kGlowSigma);
  const LineProfile edge = blurredProfile(kEdgeWidth, kEdgeSigma);
  const LineProfile line = solidProfile(kLineWidth);
  const LineProfile seamGlow = blurredProfile(kSeamGlowWidth, kSeamGlowSigma);
  const LineProfile seam = solidProfile(kSeamWidth);

  for (const int64_t owner : owners) {
    std::vector<std::size_t> mine, foreign, others;
    for (std::size_t i = 0; i < claims.size(); ++i) (claims[i].owner == owner ? mine : foreign).push_back(i);
    // An owner without an entry in the colour table is drawn white.
    const std::uint32_t colour =
        owner >= 0 && owner < static_cast<int64_t>(colours.size()) ? colours[static_cast<std::size_t>(owner)] : 0xFFFFFFFFu;
    const std::uint32_t light = blendArgb(colour, kBorderLight, 0.45);
    Shape shape;
    shape.owner = owner;
    // Everything added to the mesh until count is set below belongs to this owner, so each shape
    // is one unbroken range.
    shape.first = mesh_.size();
    std::vector<Polygon> outer;
    for (const std::size_t c : mine) {
      others.clear();
      std::vector<std::size_t> sameOwner;
      for (std::size_t i = 0; i < claims.size(); ++i) {
        if (i == c) continue;
        others.push_back(i);
        if (claims[i].owner == owner) sameOwner.push_back(i);
      }
      const Vec2 centre = claims[c].centre;
      Polygon polygon;
      std::vector<Vec2> fill, inner;
      std::vector<bool> flags;
      for (int k = 0; k < kTerritoryRays; ++k) {
        const Vec2 u = direction(k);
        double t = castRay(claims, c, u, foreign).t;
        // Only rays cut by a foreign claim step back, which leaves a gap between the borders of
        // different owners; rays at full reach stay as they are.
        if (t < claims[c].reach) t -= kTerritoryPullBack;
        polygon.points.push_back(centre + u * t);
        // The fill of this claim stops where a claim of the same owner takes
        // over, so overlapping claims are not filled twice.
        const Vec2 end = centre + u * std::min(t, castRay(claims, c, u, sameOwner).t);
        fill.push_back(Iso::toWorld(end.x, end.y));
        // A third cast, against all other claims, finds seams: the flag is set only where the
        // owner's own claim is the nearest cut, so a seam ends where a foreign claim comes first.
        const RayCut cut = castRay(claims, c, u, others);
        inner.push_back(centre + u * cut.t);
        flags.push_back(cut.same);
      }
      polygon.box = boxOf(polygon.points);
      outer.push_back(std::move(polygon));
      mesh_.fillFan(Iso::toWorld(centre.x, centre.y), fill, withOpacity(colour, kFillOpacity));
      // Seams: runs of consecutive rays whose cut is a claim of the owner.
      for (int k = 0; k < kTerritoryRays; ++k) {
        const int next = (k + 1) % kTerritoryRays;
        if (!flags[static_cast<std::size_t>(k)] || !flags[static_cast<std::size_t>(next)]) continue;
        // If the ray before was flagged too, the previous turn has just added the segment ending
        // here, and this one extends it. Ray 0 always starts a new line, so a seam running across
        // it becomes two lines that meet there.
        const bool continues = !shape.seams.empty() && k > 0 && flags[static_cast<std::size_t>(k - 1)];
        const Vec2 from = inner[static_cast<std::size_t>(k)], to = inner[static_cast<std::size_t>(next)];
        if (!continues) shape.seams.push_back({Iso::toWorld(from.x, from.y)});
        shape.seams.back().push_back(Iso::toWorld(to.x, to.y));
      }
    }
    unionBorder(outer, shape.loops, shape.pieces);
    // Converted only after unionBorder, whose polygons and boxes are in cell coordinates; the
    // strokes and the bounds below need world coordinates.
    for (auto* lines : {&shape.loops, &shape.pieces}) {
      for (std::vector<Vec2>& l : *lines) toWorld(l);
    }
    const auto strokeBorder = [&](const LineProfile& profile, std::uint32_t argb) {
      for (const std::vector<Vec2>& loop : shape.loops) mesh_.stroke(loop, true, profile, argb);
      for (const std::vector<Vec2>& piece : shape.pieces) mesh_.stroke(piece, false, profile, argb, LineCaps::round);
    };
    // Added from widest to narrowest, so that the thin light line ends up on top of the edge and
    // the glow.
    strokeBorder(glow, withOpacity(colour, kGlowOpacity));
    strokeBorder(edge, withOpacity(colour, kEdgeOpacity));
    strokeBorder(line, light);
    for (const std::vector<Vec2>& s : shape.seams) mesh_.stroke(s, false, seamGlow, withOpacity(colour, kSeamGlowOpacity), LineCaps::round);
    for (const std::vector<Vec2>& s : shape.seams) mesh_.stroke(s, false, seam, withOpacity(light, kSeamOpacity), LineCaps::round);

    std::vector<Vec2> all;
    for (const auto* lines : {&shape.loops, &shape.pieces}) {
      for (const std::vector<Vec2>& l : *lines) all.insert(all.end(), l.begin(), l.end());
    }
    // The points are the centre line of the border; the margin leaves room for its width and glow,
    // which would otherwise vanish too early at the screen's edge.
    if (!all.empty()) shape.bounds = boxOf(all).inflated(kBoundsMargin);
    shape.count = mesh_.size() - shape.first;
    shapes_.push_back(std::move(shape));
  }
}

std::vector<std::pair<std::size_t, std::size_t>> TerritoryOverlay::visibleRanges(const RectD& visible) const {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (const Shape& shape : shapes_) {
    const RectD& b = shape.bounds;
    if (!(b.left < visible.right && visible.left < b.right && b.top < visible.bottom && visible.top < b.bottom)) continue;
    // Neighbours in the mesh are drawn together: one call for every player
    // in view when none lies between them.
    if (!out.empty() && out.back().first + out.back().second == shape.first) {
      // Shapes are stored in mesh order, so comparing with the last range is enough: (0, 300)
      // followed by (300, 120) becomes (0, 420).
      out.back().second += shape.count;
    } else {
      out.emplace_back(shape.first, shape.count);
    }
  }
  return out;
}

}  // namespace qv
