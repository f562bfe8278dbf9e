// What lies under a point of the screen, or inside a dragged box: the game
// screen's questions to the world renderer. A point finds what is drawn
// there, so the tests follow the pictures: a unit by its body, a building by
// its image as well as its ground, a tree by its crown.

#include "app/render/world_renderer.h"

#include <cmath>

namespace qv {

namespace {

constexpr double kUnitBodyHeight = 16;  // the point a unit is picked by, above its feet
constexpr double kBuildingInset = 4;
constexpr double kMinFeatureTarget = 28;

bool contains(const RectD& r, Vec2 p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

std::optional<int64_t> WorldRenderer::cellAt(Vec2 screen) const {
  const Vec2 c = Iso::toCell(camera_.toWorld(screen));
  const double x = std::floor(c.x), y = std::floor(c.y);
  if (x < 0 || y < 0 || x >= static_cast<double>(n_) || y >= static_cast<double>(n_)) return std::nullopt;
  const int64_t cell = static_cast<int64_t>(y) * n_ + static_cast<int64_t>(x);
  if (match_.map().terrain()[static_cast<std::size_t>(cell)] == 0) return std::nullopt;  // the map's edge
  return cell;
}

std::optional<int64_t> WorldRenderer::entityAt(Vec2 screen) const {
  const PlayerView& view = match_.view();
  const Vec2 w = camera_.toWorld(screen);
  const std::vector<int64_t> seen = view.entities();
  // Units first: they stand in front of the buildings they are next to.
  std::optional<int64_t> best;
  double bestDistance = std::max(10 / camera_.zoom(), 16.0);
  for (const int64_t u : seen) {
    if (view.kind(u) != kinds::unit) continue;
    const Vec2 d = worldOf(u) - Vec2{0, kUnitBodyHeight * unitScale(u)} - w;
    const double distance = std::hypot(d.x, d.y);
    if (distance < bestDistance) {
      best = u;
      bestDistance = distance;
    }
  }
  if (best) return best;
  if (const auto cell = cellAt(screen)) {
    if (const int64_t building = view.occupant(*cell); building >= 0) return building;
  }
  // The image of a building stands up from its ground: its walls and roof
  // pick it too, the nearest one in front winning.
  double bestY = -1e300;
  for (const int64_t b : seen) {
    if (view.kind(b) != kinds::building) continue;
    const SpriteFrame* frame = atlas_.maybe(keyOf(b));
    if (!frame) continue;
    const Vec2 p = rawWorldOf(b);
    if (contains(spriteRect(*frame, p).inflated(-kBuildingInset), w) && p.y > bestY) {
      best = b;
      bestY = p.y;
    }
  }
  return best;
}

std::optional<int64_t> WorldRenderer::featureAt(Vec2 screen) const {
  const Vec2 w = camera_.toWorld(screen);
  const Vec2 c = Iso::toCell(w);
  const int64_t x = static_cast<int64_t>(std::floor(c.x)), y = static_cast<int64_t>(std::floor(c.y));
  std::optional<int64_t> best;
  int64_t bestDiagonal = -1;
  for (int64_t i = -2; i <= 4; ++i) {
    for (int64_t j = -2; j <= 4; ++j) {
      const int64_t cx = x + j, cy = y + i;
      if (cx < 0 || cy < 0 || cx >= n_ || cy >= n_) continue;
      const int64_t cell = cy * n_ + cx;
      const std::optional<std::string_view> key = featureSprite(cell);
      if (!key) continue;
      RectD r = spriteRect(atlas_[*key], featureAnchor(cell, *key));
      r = r.inflated(-std::min(r.width() / 4, 6.0));
      // Small things (a bush, a fish) still make a fair target.
      const Vec2 centre = r.centre();
      if (r.width() < kMinFeatureTarget) {
        r.left = centre.x - kMinFeatureTarget / 2;
        r.right = centre.x + kMinFeatureTarget / 2;
      }
      if (r.height() < kMinFeatureTarget) {
        r.top = centre.y - kMinFeatureTarget / 2;
        r.bottom = centre.y + kMinFeatureTarget / 2;
      }
      if (contains(r, w) && cx + cy > bestDiagonal) {
        best = cell;
        bestDiagonal = cx + cy;
      }
    }
  }
  return best;
}

std::pair<int64_t, int64_t> WorldRenderer::subunitsAt(Vec2 screen) const {
  const Vec2 c = Iso::toCell(camera_.toWorld(screen));
  return {std::llround(c.x * 1024), std::llround(c.y * 1024)};
}

std::vector<int64_t> WorldRenderer::unitsInRect(const RectD& screen) const {
  const PlayerView& view = match_.view();
  std::vector<int64_t> out;
  for (const int64_t u : view.own(kinds::unit)) {
    if (view.canSee(u) && contains(screen, camera_.toScreen(worldOf(u)))) out.push_back(u);
  }
  return out;
}

std::vector<int64_t> WorldRenderer::unitsOfTypeOnScreen(int64_t unitType) const {
  const SizeD size = camera_.viewport();
  std::vector<int64_t> out = unitsInRect({0, 0, size.width, size.height});
  std::erase_if(out, [&](int64_t u) { return match_.view().type(u) != unitType; });
  return out;
}

}  // namespace qv
