#include "app/render/territory_overlay.h"

#include "sim/territory.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

const std::vector<std::uint32_t> kColours = {0xFFC03030u, 0xFF3050C0u};

double distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Every border point, back in cell coordinates.
std::vector<Vec2> borderCells(const TerritoryOverlay::Shape& shape) {
  std::vector<Vec2> out;
  for (const auto* lines : {&shape.loops, &shape.pieces}) {
    for (const auto& line : *lines) {
      for (const Vec2 p : line) out.push_back(Iso::toCell(p));
    }
  }
  return out;
}

TEST(TerritoryRays, AClaimEndsWhereAnotherIsNearerByWeightedDistance) {
  const std::vector<ClaimDisc> claims = {{{10, 10}, 5.5, 0}, {{20, 10}, 5.5, 1}, {{12, 10}, 20.5, 1}};
  const std::vector<std::size_t> second = {1};
  // Equal reaches: half way between the centres.
  EXPECT_NEAR(castRay(claims, 0, {1, 0}, second).t, 5.0, 1e-9);
  EXPECT_FALSE(castRay(claims, 0, {1, 0}, second).same);
  // Walking away from the other claim: the full reach.
  EXPECT_NEAR(castRay(claims, 0, {-1, 0}, second).t, 5.5, 1e-9);
  // Inside a much larger claim: swallowed.
  const std::vector<std::size_t> large = {2};
  EXPECT_EQ(castRay(claims, 0, {0, 1}, large).t, 0.0);
}

TEST(TerritoryOverlay, ASingleClaimIsASmoothPolygonOfItsFullReachWithoutSeams) {
  TerritoryOverlay overlay;
  const std::vector<TerritoryClaim> claims = {{20, 20, 5, 0}};
  overlay.update(claims, 7, kColours);
  ASSERT_EQ(overlay.shapes().size(), 1u);
  const auto& shape = overlay.shapes()[0];
  ASSERT_EQ(shape.loops.size(), 1u);
  EXPECT_TRUE(shape.pieces.empty());
  EXPECT_TRUE(shape.seams.empty());
  EXPECT_EQ(shape.loops[0].size(), static_cast<std::size_t>(kTerritoryRays));
  for (const Vec2 p : borderCells(shape)) EXPECT_NEAR(distance(p, {20.5, 20.5}), 5.5, 1e-9);
  EXPECT_EQ(overlay.version(), 7);
}

TEST(TerritoryOverlay, OneOwnersOverlappingClaimsMergeWithASeamWhereTheyMeet) {
  TerritoryOverlay overlay;
  const std::vector<TerritoryClaim> claims = {{20, 20, 5, 0}, {27, 20, 4, 0}};
  overlay.update(claims, 1, kColours);
  ASSERT_EQ(overlay.shapes().size(), 1u);
  const auto& shape = overlay.shapes()[0];
  const Vec2 a{20.5, 20.5}, b{27.5, 20.5};
  // No border runs inside the other claim (the polygons' chords cut their
  // circles by a thousandth of a cell).
  for (const Vec2 p : borderCells(shape)) {
    EXPECT_TRUE(distance(p, a) >= 5.5 - 0.01 || distance(p, b) >= 4.5 - 0.01) << p.x << "," << p.y;
  }
  ASSERT_FALSE(shape.seams.empty());
  for (const auto& seam : shape.seams) {
    for (const Vec2 w : seam) {
      const Vec2 p = Iso::toCell(w);
      EXPECT_NEAR(distance(p, a) - 5.5, distance(p, b) - 4.5, 1e-6);
    }
  }
}

TEST(TerritoryOverlay, TwoPlayersBordersFacingEachOtherLeaveAGapOfPointNineCells) {
  TerritoryOverlay overlay;
  const std::vector<TerritoryClaim> claims = {{10, 10, 5, 0}, {20, 10, 5, 1}};
  overlay.update(claims, 1, kColours);
  ASSERT_EQ(overlay.shapes().size(), 2u);
  // Along the line between the centres (ray 0 of the first, ray 80 of the second).
  const Vec2 left = Iso::toCell(overlay.shapes()[0].loops.at(0)[0]);
  const Vec2 right = Iso::toCell(overlay.shapes()[1].loops.at(0)[kTerritoryRays / 2]);
  EXPECT_NEAR(left.x, 15.5 - 0.45, 1e-9);
  EXPECT_NEAR(right.x, 15.5 + 0.45, 1e-9);
  EXPECT_NEAR(right.x - left.x, 0.9, 1e-9);
  EXPECT_TRUE(overlay.shapes()[0].seams.empty());
}

TEST(TerritoryOverlay, AClaimInsideALargerForeignOneShrinksToASmallCircle) {
  TerritoryOverlay overlay;
  const std::vector<TerritoryClaim> claims = {{20, 20, 10, 0}, {22, 20, 2, 1}};
  overlay.update(claims, 1, kColours);
  ASSERT_EQ(overlay.shapes().size(), 2u);
  for (const Vec2 p : borderCells(overlay.shapes()[1])) EXPECT_NEAR(distance(p, {22.5, 20.5}), 0.45, 1e-9);
}

TEST(TerritoryOverlay, ShapesAreRebuiltOnlyWhenTheStampChangesAndCulledByTheirBounds) {
  TerritoryOverlay overlay;
  overlay.update(std::vector<TerritoryClaim>{{20, 20, 5, 0}}, 3, kColours);
  const std::size_t built = overlay.mesh().size();
  overlay.update(std::vector<TerritoryClaim>{{20, 20, 5, 0}, {40, 40, 5, 1}}, 3, kColours);
  EXPECT_EQ(overlay.mesh().size(), built) << "same stamp, same shapes";
  overlay.update(std::vector<TerritoryClaim>{{20, 20, 5, 0}, {40, 40, 5, 1}}, 4, kColours);
  ASSERT_EQ(overlay.shapes().size(), 2u);
  // A view inside the first territory draws it (its ground is tinted), a
  // view between the two draws neither.
  const Vec2 first = Iso::toWorld(20.5, 20.5);
  const auto inside = overlay.visibleRanges({first.x - 50, first.y - 50, first.x + 50, first.y + 50});
  ASSERT_EQ(inside.size(), 1u);
  EXPECT_EQ(inside[0].first, overlay.shapes()[0].first);
  EXPECT_EQ(inside[0].second, overlay.shapes()[0].count);
  const Vec2 between = Iso::toWorld(40.5, 10.5);
  EXPECT_TRUE(overlay.visibleRanges({between.x - 50, between.y - 50, between.x + 50, between.y + 50}).empty());
  // A view over both draws them with one range: the second follows the
  // first in the mesh.
  const auto both = overlay.visibleRanges({-10000, -10000, 10000, 10000});
  ASSERT_EQ(both.size(), 1u);
  EXPECT_EQ(both[0].first, overlay.shapes()[0].first);
  EXPECT_EQ(both[0].second, overlay.shapes()[0].count + overlay.shapes()[1].count);
  EXPECT_EQ(both[0].first + both[0].second, overlay.mesh().size());
}

TEST(TerritoryOverlay, LinesKeepAboutOnePixelFarOut) {
  EXPECT_DOUBLE_EQ(TerritoryOverlay::lineUnit(2.0), 1.4);
  EXPECT_DOUBLE_EQ(TerritoryOverlay::lineUnit(1.0), 1.4);
  EXPECT_DOUBLE_EQ(TerritoryOverlay::lineUnit(0.1), 14.0);
}

}  // namespace
}  // namespace qv
