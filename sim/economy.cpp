#include "sim/economy.h"

#include <algorithm>

#include "sim/civ_sim.h"
#include "sim/fixed.h"
#include "sim/rings.h"

namespace qv {

namespace {

constexpr int64_t kNearReach = 768;  // three quarters of a cell
constexpr int64_t kApproachTries = 8;
constexpr int64_t kRetryWait = 40;
constexpr int64_t kMaxRetries = 3;

// Squared distance from a point to the square of cells [x0, x0 + n) x [y0, y0 + n).
int64_t squaredDistanceToSquare(int64_t px, int64_t py, int64_t x0, int64_t y0, int64_t n) {
  const int64_t left = x0 * kCellUnits, right = (x0 + n) * kCellUnits;
  const int64_t top = y0 * kCellUnits, bottom = (y0 + n) * kCellUnits;
  const int64_t dx = px < left ? left - px : px > right ? px - right : 0;
  const int64_t dy = py < top ? top - py : py > bottom ? py - bottom : 0;
  return dx * dx + dy * dy;
}

}  // namespace

bool Economy::validEntity(int64_t id) const { return id >= 0 && id < sim_.world.entityCount(); }

// ------------------------------------------------------------ approaching

bool Economy::nearCell(int64_t unit, int64_t cell) const {
  const World& w = sim_.world;
  return squaredDistanceToSquare(w.x[unit], w.y[unit], cell % w.size, cell / w.size, 1) <= kNearReach * kNearReach;
}

bool Economy::nearBuilding(int64_t unit, int64_t building) const {
  const World& w = sim_.world;
  const int64_t origin = w.footprintOrigin(building);
  const int64_t n = buildingType(w.type[building]).size;
  return squaredDistanceToSquare(w.x[unit], w.y[unit], origin % w.size, origin / w.size, n) <=
         kNearReach * kNearReach;
}

bool Economy::approachSquare(int64_t unit, int64_t x0, int64_t y0, int64_t n, int64_t first) {
  World& w = sim_.world;
  if (!validEntity(unit) || w.kind[unit] != kinds::unit || n < 1) return false;
  candidates_.clear();
  for (int64_t y = std::max<int64_t>(y0, 0); y < std::min(y0 + n, w.size); ++y) {
    for (int64_t x = std::max<int64_t>(x0, 0); x < std::min(x0 + n, w.size); ++x) {
      const bool border = y == y0 || y == y0 + n - 1 || x == x0 || x == x0 + n - 1;
      if (border && sim_.movement.canEnter(unit, y * w.size + x)) candidates_.push_back(y * w.size + x);
    }
  }
  if (candidates_.empty()) return false;

  const int64_t ux = w.x[unit], uy = w.y[unit];
  const auto d2 = [&](int64_t cell) {
    const int64_t dx = cellCentre(cell % w.size) - ux, dy = cellCentre(cell / w.size) - uy;
    return dx * dx + dy * dy;
  };
  std::sort(candidates_.begin(), candidates_.end(), [&](int64_t a, int64_t b) {
    const int64_t da = d2(a), db = d2(b);
    return da != db ? da < db : a < b;
  });
  const auto count = static_cast<int64_t>(candidates_.size());
  const int64_t start = mod(first, count);
  for (int64_t k = 0; k < std::min(kApproachTries, count); ++k) {
    const int64_t cell = candidates_[static_cast<std::size_t>((start + k) % count)];
    if (sim_.movement.goTo(unit, cellCentre(cell % w.size), cellCentre(cell / w.size))) return true;
  }
  return false;
}

bool Economy::approachCell(int64_t unit, int64_t cell) {
  const int64_t size = sim_.world.size;
  if (cell < 0 || cell >= size * size) return false;
  return approachSquare(unit, cell % size - 1, cell / size - 1, 3);
}

bool Economy::approachBuilding(int64_t unit, int64_t building, int64_t slot) {
  const World& w = sim_.world;
  if (!validEntity(building) || w.kind[building] != kinds::building) return false;
  const int64_t origin = w.footprintOrigin(building);
  const int64_t n = buildingType(w.type[building]).size;
  return approachSquare(unit, origin % w.size - 1, origin / w.size - 1, n + 2, slot);
}

void Economy::failed(int64_t unit) {
  World& w = sim_.world;
  w.retries[unit] += 1;
  if (w.retries[unit] < kMaxRetries) {
    w.timer[unit] = -kRetryWait * w.retries[unit];
  } else {
    w.retries[unit] = 0;
    sim_.release(unit);
  }
}

int64_t Economy::exitCell(int64_t building, int64_t tx, int64_t ty, bool naval) const {
  const World& w = sim_.world;
  const int64_t origin = w.footprintOrigin(building);
  const int64_t n = buildingType(w.type[building]).size;
  const int64_t ox = origin % w.size, oy = origin / w.size;
  const auto test = [this, naval](int64_t c) { return naval ? sim_.sailable(c) : sim_.passable(c); };
  int64_t best = -1, bestD2 = 0;
  bool bestOpen = false;
  for (int64_t y = oy - 1; y <= oy + n; ++y) {
    for (int64_t x = ox - 1; x <= ox + n; ++x) {
      const bool onRing = y == oy - 1 || y == oy + n || x == ox - 1 || x == ox + n;
      if (!onRing || x < 0 || y < 0 || x >= w.size || y >= w.size) continue;
      const int64_t cell = y * w.size + x;
      if (!test(cell)) continue;
      // A unit let out into a pocket walled off from the rest of the map would
      // be stuck there: open ground wins over distance.
      const bool open = naval || sim_.movement.openGround(cell);
      const int64_t dx = cellCentre(x) - tx, dy = cellCentre(y) - ty;
      const int64_t d2 = dx * dx + dy * dy;
      if (best < 0 || (open && !bestOpen) || (open == bestOpen && d2 < bestD2)) {
        best = cell, bestD2 = d2, bestOpen = open;
      }
    }
  }
  if (best >= 0) return best;
  return sim_.setup.nearestPassable(origin, n + 4, test);
}

// ------------------------------------------------------------ buildings

void Economy::destroyBuilding(int64_t building) {
  World& w = sim_.world;
  if (!validEntity(building) || w.kind[building] != kinds::building) return;
  w.forFootprint(building, [&](int64_t cell) {
    if (w.occupancy.occupant(cell) != building) return;
    w.occupancy.set(cell, -1);
    sim_.markDirty(cell);
  });
  w.occupancy.release(building);
  if (buildingType(w.type[building]).garrison > 0) sim_.garrisons.ungarrison(building);
  w.kind[building] = kinds::dead;
  w.queue[static_cast<std::size_t>(building)].clear();
}

// These rules are not part of the game yet: their orders are ignored and
// their phase changes nothing.

void Economy::cmdGather(int64_t, const std::vector<int64_t>&, int64_t) {}
void Economy::cmdPlace(int64_t, const std::vector<int64_t>&, int64_t, int64_t) {}
void Economy::cmdHelpBuild(int64_t, const std::vector<int64_t>&, int64_t) {}
void Economy::cmdDelete(int64_t, const std::vector<int64_t>&) {}
void Economy::cmdQueueReseed(int64_t, int64_t) {}
void Economy::cmdCancelReseed(int64_t) {}
void Economy::work() {}

}  // namespace qv
