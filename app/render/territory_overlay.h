#pragma once
// Territory on the ground: one softly glowing border per player around the
// land its town centres and forts claim, a strip of free ground where two
// players' lands meet, and faint seams where one player's claims overlap.
//
// A claim is a disc around the middle of its cell. Walking out from the
// centre, a claim ends where another claim is nearer in additively weighted
// distance (distance to its centre minus its reach): that is where two
// territories meet. Each claim is traced along 160 rays; both sides pull back
// 0.45 cells from a foreign neighbour, leaving a 0.9-cell strip.
//
// The shapes are rebuilt only when the claims change (their stamp). Their
// lines are kept in line units, so that one mesh draws them at every zoom:
// 1.4 world units a unit close up, about 1.4 screen pixels far out.

#include "app/render/iso.h"
#include "app/render/shape_batch.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace qv {

struct TerritoryClaim;

// A claim in cell coordinates: its centre, reach (radius + 0.5) and owner.
struct ClaimDisc {
  Vec2 centre;
  double reach = 0;
  int64_t owner = 0;
};
ClaimDisc claimDisc(const TerritoryClaim& claim);

// Where claim `c` ends walking from its centre along the unit direction `u`,
// considering the claims whose indices are in `others`: the distance t (at
// most its reach; 0 when another claim swallows it) and whether the nearest
// cut comes from a claim of the same owner.
struct RayCut {
  double t = 0;
  bool same = false;
};
RayCut castRay(std::span<const ClaimDisc> claims, std::size_t c, Vec2 u, std::span<const std::size_t> others);

inline constexpr int kTerritoryRays = 160;
inline constexpr double kTerritoryPullBack = 0.45;  // cells, on each side of a foreign border

class TerritoryOverlay {
 public:
  struct Shape {
    int64_t owner = 0;
    // The border of the union of the owner's claims, in world space: closed
    // loops, and open pieces that meet other pieces where claims join.
    std::vector<std::vector<Vec2>> loops;
    std::vector<std::vector<Vec2>> pieces;
    // Where two of the owner's claims meet.
    std::vector<std::vector<Vec2>> seams;
    RectD bounds;  // the border's, grown by 24 world units
    std::size_t first = 0;  // its triangles' vertices in mesh()
    std::size_t count = 0;
  };

  // Rebuilds the shapes when `stamp` differs from the one they were built
  // for. `colours` holds each player's colour (0xAARRGGBB) by index.
  void update(std::span<const TerritoryClaim> claims, std::int64_t stamp, std::span<const std::uint32_t> colours);

  std::int64_t version() const { return version_; }
  const std::vector<Shape>& shapes() const { return shapes_; }
  // Every shape's triangles, fill and lines, offsets in line units.
  const ShapeBatch& mesh() const { return mesh_; }
  // The vertex ranges of the shapes whose bounds overlap `visible`, shapes
  // next to each other in the mesh joined into one range.
  std::vector<std::pair<std::size_t, std::size_t>> visibleRanges(const RectD& visible) const;

  // World units per line unit at a zoom.
  static double lineUnit(double zoom);

 private:
  void build(std::span<const ClaimDisc> claims, std::span<const std::uint32_t> colours);

  std::int64_t version_ = -1;
  std::vector<Shape> shapes_;
  ShapeBatch mesh_;
};

}  // namespace qv
