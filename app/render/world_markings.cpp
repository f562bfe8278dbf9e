// The feedback drawn around the sprites: selection rings and footprints,
// rally flags, order markers, the placement footprint, arrows and sling
// stones in flight, health and progress bars, the fog of war and the outline
// under the pointer. Sizes are world units unless said otherwise.

#include "app/render/world_renderer.h"

#include "sim/civ_sim.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr std::uint32_t kSelected = 0xE6FFFFFFu;
constexpr std::uint32_t kInspectedEntity = 0xE6FF6060u;
constexpr std::uint32_t kInspectedCell = 0xE6FFE080u;
constexpr std::uint32_t kMoveMarker = 0xFF60FF60u;
constexpr std::uint32_t kAttackMarker = 0xFFFF4040u;
constexpr std::uint32_t kPlaceAllowed = 0x5540FF40u;
constexpr std::uint32_t kPlaceRefused = 0x66FF4040u;
constexpr std::uint32_t kHover = 0x88FFFFFFu;
constexpr std::uint32_t kPole = 0xFFFFFFFFu;
constexpr std::uint32_t kArrow = 0xFF3A2A1Au;
constexpr std::uint32_t kSlingStone = 0xFF5A5A58u;
constexpr std::uint32_t kBarBackground = 0xCC000000u;
constexpr std::uint32_t kHealthHigh = 0xFF40D040u, kHealthMid = 0xFFE0C030u, kHealthLow = 0xFFE04030u;
constexpr std::uint32_t kConstructionBar = 0xFF60A0FFu;
constexpr std::uint32_t kProductionBar = 0xFFE0E0E0u;

constexpr double kOutlineWidth = 1.6;
constexpr double kMarkerWidth = 2;
constexpr double kPoleWidth = 1.5;
constexpr double kArrowWidth = 1.4;
constexpr double kArrowLength = 7;
constexpr double kStoneRadius = 1.6;
// Both the flight time in shotPose and the age past which drawShots drops a shot, so a shot
// vanishes as it arrives.
constexpr double kShotSeconds = 0.45;
constexpr double kMarkerSeconds = 0.6;
constexpr int64_t kResearchBase = 1000;  // queue entries from here on are technologies

// Positions come in 1/1024 of a cell: 1536 is one and a half cells.
Vec2 fixedToWorld(double x, double y) { return Iso::toWorld(x / 1024, y / 1024); }

}  // namespace

ShotPose shotPose(const Shot& shot, double now) {
  const double a = std::clamp((now - shot.time) / kShotSeconds, 0.0, 1.0);
  const Vec2 d = shot.to - shot.from;
  const double length = std::hypot(d.x, d.y);
  // A parabola over the straight line: a quarter of the distance up at
  // mid-flight.
  const auto at = [&](double f) { return shot.from + d * f - Vec2{0, length * f * (1 - f)}; };
  // The tail is where the head was 6 percent of the flight earlier, which gives drawShots the
  // direction along the curve. From (0, 0) to (100, 0) at half time the head is at (50, -25) and
  // the tail at (44, -24.64). At the start the two coincide.
  return {at(a), at(std::max(a - 0.06, 0.0))};
}

// ------------------------------------------------------------ shapes

void WorldRenderer::diamond(ShapeBatch& into, Vec2 c, double k, double width, std::uint32_t argb) {
  // k is the side in cells, a cell being 64 by 32 world units: k = 1 outlines a single cell, k =
  // 3.4 a 3-cell building with a small margin.
  const Vec2 corners[] = {c + Vec2{0, -16 * k}, c + Vec2{32 * k, 0}, c + Vec2{0, 16 * k}, c + Vec2{-32 * k, 0}};
  into.stroke(corners, true, width, argb);
}

void WorldRenderer::frontEdges(ShapeBatch& into, int64_t building, double width, std::uint32_t argb) {
  const Vec2 w = rawWorldOf(building);
  const double k = static_cast<double>(side(building)) + 0.4;
  const Vec2 path[] = {{w.x - 32 * k, w.y}, {w.x, w.y + 16 * k}, {w.x + 32 * k, w.y}};
  into.stroke(path, false, width, argb);
}

// ------------------------------------------------------------ ground markings

void WorldRenderer::groundMarkings() {
  const PlayerView& view = match_.view();
  for (const int64_t id : match_.selection()) {
    if (!view.canSee(id)) continue;
    if (view.kind(id) == kinds::unit) {
      // The radius is in 1/1024 of a cell: 256 gives a ring reaching 16 units to each side and 8
      // up and down, flattened 2 to 1 like the ground.
      const double d = static_cast<double>(unitType(view.type(id)).radius) / 1024 * 40 + 6;
      ground_.strokeEllipse(worldOf(id), d, d / 2, kOutlineWidth, kSelected);
      continue;
    }
    diamond(ground_, rawWorldOf(id), static_cast<double>(side(id)) + 0.4, kOutlineWidth, kSelected);
    if (const auto rally = view.rally(id)) {
      const Vec2 q = fixedToWorld(static_cast<double>(rally->first), static_cast<double>(rally->second));
      const Vec2 pole[] = {q, q + Vec2{0, -22}};
      ground_.stroke(pole, false, kPoleWidth, kPole);
      ground_.fillTriangle(q + Vec2{0, -22}, q + Vec2{12, -18}, q + Vec2{0, -14}, match_.civOf(match_.human()).color);
    }
  }
  if (const auto inspected = match_.inspected(); inspected && view.canSee(*inspected)) {
    const bool unit = view.kind(*inspected) == kinds::unit;
    const double a = unit ? 16 : 34 * static_cast<double>(side(*inspected));
    ground_.strokeEllipse(unit ? worldOf(*inspected) : rawWorldOf(*inspected), a, a / 2, kOutlineWidth,
                          kInspectedEntity);
  }
  // The range test has to come before featureSprite, which looks the cell up in the map. A cell
  // with nothing drawn on it gets no outline.
  if (const auto cell = match_.inspectedCell(); cell && *cell >= 0 && *cell < n_ * n_ && featureSprite(*cell)) {
    const double x = static_cast<double>(*cell % n_), y = static_cast<double>(*cell / n_);
    if (view.depositAnchor(*cell)) {
      // A deposit's picture is centred one cell on from its anchor, in the middle of 2 by 2 cells,
      // hence the larger diamond.
      diamond(ground_, Iso::toWorld(x + 1, y + 1), 2.3, kOutlineWidth, kInspectedCell);
    } else {
      diamond(ground_, Iso::toWorld(x + 0.5, y + 0.5), 1.2, kOutlineWidth, kInspectedCell);
    }
  }
  const double now = match_.clock();
  for (const OrderMarker& marker : match_.markers()) {
    // A ring that shrinks from 22 to 4 and fades out.
    const double a = std::clamp((now - marker.time) / kMarkerSeconds, 0.0, 1.0);
    // Halfway through, 0.3 seconds after the order, the radius is 13 and the opacity half. The
    // clamp keeps an older marker fully transparent.
    const double d = (1 - a) * 18 + 4;
    ground_.strokeEllipse(fixedToWorld(static_cast<double>(marker.x), static_cast<double>(marker.y)), d, d / 2, kMarkerWidth,
                          withOpacity(marker.attack ? kAttackMarker : kMoveMarker, 1 - a));
  }
  if (placement) {
    const std::vector<int64_t> cells = placement->cells(n_);
    const BuildingType& type = buildingType(placement->type);
    Cost cost = type.cost;
    // The price is that of all the pieces together: if it cannot be paid in full, every footprint
    // shows as refused, even those on good ground.
    for (int64_t& c : cost) c *= static_cast<int64_t>(cells.size());
    const bool affordable = match_.canAfford(cost);
    const double s = static_cast<double>(type.size);
    for (const int64_t cell : cells) {
      const Vec2 c = Iso::toWorld(static_cast<double>(cell % n_) + s / 2, static_cast<double>(cell / n_) + s / 2);
      const Vec2 corners[] = {c + Vec2{0, -16 * s}, c + Vec2{32 * s, 0}, c + Vec2{0, 16 * s}, c + Vec2{-32 * s, 0}};
      const std::uint32_t colour = affordable && view.canPlace(placement->type, cell) ? kPlaceAllowed : kPlaceRefused;
      // The two triangles share a diagonal and do not overlap; the colour is translucent, so an
      // overlap would show as a stronger patch.
      ground_.fillTriangle(corners[0], corners[1], corners[2], colour);
      ground_.fillTriangle(corners[0], corners[2], corners[3], colour);
    }
  }
}

// ------------------------------------------------------------ projectiles

void WorldRenderer::detectShots() {
  // Shots are inferred, not reported: a ranged unit has fired when its attack timer reads lower
  // than at the last call.
  const PlayerView& view = match_.view();
  for (const int64_t u : seen_) {
    if (view.kind(u) != kinds::unit) continue;
    const UnitType& type = unitType(view.type(u));
    if (type.range <= 0) continue;
    const auto fight = view.fight(u);
    if (!fight) {
      // Forgetting the timer keeps the first reading of the next fight from being taken for a
      // restart.
      lastTimer_.erase(u);
      continue;
    }
    // The attack timer restarts when a blow is struck.
    const auto last = lastTimer_.find(u);
    // Readings of 12, 13, 0 give one shot, at the 0. A first reading has nothing to compare with
    // and gives none.
    if (last != lastTimer_.end() && fight->second < last->second) {
      const double scale = unitScale(u);
      // Both ends are fixed at this moment, so a target that walks on does not bend the flight.
      shots_.push_back({worldOf(u) - Vec2{0, 22 * scale}, worldOf(fight->first) - Vec2{0, 9.1}, match_.clock(),
                        type.id == units::slinger});
    }
    lastTimer_[u] = fight->second;
  }
}

void WorldRenderer::drawShots() {
  const double now = match_.clock();
  std::erase_if(shots_, [now](const Shot& shot) { return now - shot.time > kShotSeconds; });
  for (const Shot& shot : shots_) {
    const ShotPose pose = shotPose(shot, now);
    if (shot.stone) {
      over_.fillEllipse(pose.head, kStoneRadius, kStoneRadius, kSlingStone);
      continue;
    }
    const Vec2 d = pose.head - pose.tail;
    const double length = std::hypot(d.x, d.y);
    // Head and tail coincide when the shot has just left; without this test the next line would
    // divide by zero.
    if (length <= 0.01) continue;
    const Vec2 line[] = {pose.head - d * (kArrowLength / length), pose.head};
    over_.stroke(line, false, kArrowWidth, kArrow, LineCaps::round);
  }
}

void WorldRenderer::frontOutlines() {
  const PlayerView& view = match_.view();
  for (const int64_t id : match_.selection()) {
    // Repeats the front half of the diamond from groundMarkings in over_, with the same size,
    // width and colour so that the two coincide.
    if (view.canSee(id) && view.kind(id) == kinds::building) frontEdges(over_, id, kOutlineWidth, kSelected);
  }
}

// ------------------------------------------------------------ bars

void WorldRenderer::bar(Vec2 centre, double width, double ratio, std::uint32_t argb) {
  // A bar is 4 units high with a dark rim of 1 unit; the clamp below keeps the filling inside it
  // when the ratio leaves 0 to 1.
  const RectD rect{centre.x - width / 2, centre.y - 2, centre.x + width / 2, centre.y + 2};
  over_.fillRect(rect.inflated(1), kBarBackground);
  over_.fillRect({rect.left, rect.top, rect.left + width * std::clamp(ratio, 0.0, 1.0), rect.bottom}, argb);
}

void WorldRenderer::bars() {
  const PlayerView& view = match_.view();
  std::vector<int64_t> holders;
  const auto hold = [&holders](int64_t id) {
    // A damaged building may also be selected or inspected. Drawing its bar twice would darken the
    // translucent background.
    if (std::find(holders.begin(), holders.end(), id) == holders.end()) holders.push_back(id);
  };
  for (const int64_t id : match_.selection()) hold(id);
  if (const auto inspected = match_.inspected()) hold(*inspected);
  const RectD onScreen = camera_.visibleWorld();
  for (const int64_t id : seen_) {
    if (view.kind(id) != kinds::building || view.hp(id) >= view.maxHp(id)) continue;
    const Vec2 p = rawWorldOf(id);
    if (p.x >= onScreen.left && p.x < onScreen.right && p.y >= onScreen.top && p.y < onScreen.bottom) hold(id);
  }
  for (const int64_t id : holders) {
    if (!view.canSee(id)) continue;
    // The floor of 1 avoids a division by zero. The limits below are exclusive: 60 of 100 already
    // gets the middle colour.
    const double health = static_cast<double>(view.hp(id)) / static_cast<double>(std::max<int64_t>(1, view.maxHp(id)));
    const std::uint32_t colour = health > 0.6 ? kHealthHigh : health > 0.3 ? kHealthMid : kHealthLow;
    if (view.kind(id) == kinds::unit) {
      bar(worldOf(id) - Vec2{0, 42 * unitScale(id)}, 22, health, colour);
      continue;
    }
    const double s = static_cast<double>(side(id));
    // For a 2-cell building the bar is 36 wide and sits 72 above the ground centre: 32 to the rear
    // corner and 40 more.
    const Vec2 centre = rawWorldOf(id) - Vec2{0, 16 * s + 40};
    bar(centre, 18 * s, health, colour);
    const BuildingType& type = buildingType(view.type(id));
    const Vec2 below = centre + Vec2{0, 7};
    // An unfinished building shows its construction and skips the queue, whose bar would take the
    // same place.
    if (view.buildProgress(id) < type.buildWork) {
      bar(below, 18 * s, static_cast<double>(view.buildProgress(id)) / static_cast<double>(type.buildWork),
          kConstructionBar);
      continue;
    }
    if (view.owner(id) != match_.human()) continue;
    const std::vector<int64_t> queue = view.queue(id);
    if (queue.empty()) continue;
    const int64_t head = queue.front();
    // Stays 0 when the head of the queue matches no technology or unit, which leaves the bar out
    // and avoids a division by zero. An entry of 1003 is technology 3, an entry of 7 is unit type
    // 7.
    int64_t total = 0;
    if (head >= kResearchBase && head - kResearchBase < static_cast<int64_t>(techDefs().size())) {
      total = techDefs()[static_cast<std::size_t>(head - kResearchBase)].time;
    } else if (head >= 0 && head < static_cast<int64_t>(unitTypes().size())) {
      total = unitType(head).trainTime;
    }
    if (total > 0) bar(below, 18 * s, static_cast<double>(view.queueTimer(id)) / static_cast<double>(total), kProductionBar);
  }
}

// ------------------------------------------------------------ fog and hover

void WorldRenderer::updateFog() {
  fogShown_ = !match_.revealAll();
  if (!fogShown_) return;
  const PlayerView& view = match_.view();
  // The mesh is built for the part of the world in view at the current zoom, so a camera change
  // makes it stale just as a new tick does.
  if (fogMesh_ && fogRevision_ == camera_.revision() && fogTick_ == view.tick() && fogReveal_ == match_.revealAll()) {
    return;
  }
  fogRevision_ = camera_.revision();
  fogTick_ = view.tick();
  fogReveal_ = match_.revealAll();
  fogMesh_ = buildFogMesh(view, n_, camera_.visibleWorld(), zoom_);
  fogDirty_ = true;
}

void WorldRenderer::hoverOutline() {
  if (placement || !hoverCell || *hoverCell < 0 || *hoverCell >= n_ * n_) return;
  const double width = 1.2 / zoom_;  // the same on screen at every zoom
  const int64_t building = match_.view().occupant(*hoverCell);
  if (building >= 0) {
    // Pointing at one of its cells outlines the whole building, not the cell.
    frontEdges(hover_, building, width, kHover);
  } else {
    diamond(hover_, Iso::toWorld(static_cast<double>(*hoverCell % n_) + 0.5, static_cast<double>(*hoverCell / n_) + 0.5),
            1, width, kHover);
  }
}

}  // namespace qv
