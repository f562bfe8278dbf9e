#include "sim/naval.h"

#include <algorithm>

#include "map/rings.h"
#include "sim/civ_sim.h"
#include "sim/fixed.h"

namespace qv {

namespace {

constexpr int64_t kBoardReach = 3 * kCellUnits;
constexpr int64_t kShoreRings = 3;
constexpr int64_t kLandingRings = 4;
constexpr int64_t kUnloadWaterRings = 8;

}  // namespace

bool Naval::isTransport(int64_t ship, int64_t p) const {
  const World& w = sim_.world;
  return ship >= 0 && ship < w.entityCount() && w.kind[ship] == kinds::unit && w.type[ship] == units::transport &&
         w.owner[ship] == p;
}

bool Naval::dockSiteOk(int64_t cell) const {
  const World& w = sim_.world;
  if (cell < 0 || cell >= w.size * w.size) return false;
  const int64_t x0 = cell % w.size, y0 = cell / w.size;
  if (x0 + 3 > w.size || y0 + 3 > w.size) return false;
  int64_t land = 0, water = 0;
  for (int64_t y = y0; y < y0 + 3; ++y) {
    for (int64_t x = x0; x < x0 + 3; ++x) {
      const int64_t c = y * w.size + x;
      const auto i = static_cast<std::size_t>(c);
      if (w.occupancy.occupant(c) >= 0) return false;
      if (sim_.map.land[i] == 1) {
        if (w.feature[i] != features::none) return false;
        ++land;
      } else if (sim_.map.water[i] == 1) {
        ++water;
      } else {
        return false;
      }
    }
  }
  return land >= 1 && water >= 3;
}

// ------------------------------------------------------------ commands

void Naval::cmdBoard(int64_t p, const std::vector<int64_t>& units, int64_t ship) {
  World& w = sim_.world;
  if (!isTransport(ship, p)) return;
  // Whether there is room is only asked on arrival: a full ship may have
  // unloaded by then.
  for (int64_t u : sim_.ownUnits(p, units)) {
    if (unitType(w.type[u]).naval) continue;  // ships never board ships
    sim_.release(u);
    w.order[u] = orders::board;
    w.target[u] = ship;
  }
}

void Naval::cmdUnload(int64_t p, int64_t ship, int64_t x, int64_t y) {
  World& w = sim_.world;
  if (!isTransport(ship, p)) return;
  sim_.release(ship);
  w.order[ship] = orders::unload;
  w.resumeX[ship] = x;
  w.resumeY[ship] = y;
  if (x < 0 || y < 0 || x >= w.size * kCellUnits || y >= w.size * kCellUnits) return;  // unload here
  const int64_t water = sim_.setup.nearestPassable(sim_.cellAt(x, y), kUnloadWaterRings,
                                                   [this](int64_t c) { return sim_.sailable(c); });
  // With no water near the point, or no way there, the ship unloads where it is.
  if (water >= 0) sim_.movement.goTo(ship, cellCentre(water % w.size), cellCentre(water / w.size));
}

// ------------------------------------------------------------ the pass

int64_t Naval::aboard(int64_t ship) {
  const World& w = sim_.world;
  if (!counted_) {
    aboard_.assign(static_cast<std::size_t>(w.entityCount()), 0);
    for (int64_t u = 0; u < w.entityCount(); ++u) {
      const int64_t c = w.container[u];
      if (w.kind[u] == kinds::unit && c >= 0 && c < w.entityCount()) aboard_[static_cast<std::size_t>(c)] += 1;
    }
    counted_ = true;
  }
  return aboard_[static_cast<std::size_t>(ship)];
}

void Naval::changeAboard(int64_t ship, int64_t by) {
  if (counted_ && ship >= 0 && ship < static_cast<int64_t>(aboard_.size())) aboard_[static_cast<std::size_t>(ship)] += by;
}

void Naval::transports() {
  World& w = sim_.world;
  counted_ = false;
  for (int64_t u = 0; u < w.entityCount(); ++u) {
    if (w.kind[u] != kinds::unit) continue;
    const int64_t c = w.container[u];
    const bool valid = c >= 0 && c < w.entityCount();
    if (c < 0 || (valid && w.kind[c] == kinds::building)) {
      if (w.order[u] == orders::board) {
        boardStep(u);
      } else if (w.order[u] == orders::unload && w.group[u] < 0) {
        unloadStep(u);
      }
    } else if (valid && w.kind[c] == kinds::unit) {
      w.x[u] = w.x[c];  // riding along
      w.y[u] = w.y[c];
    } else {
      // The ship went down: everyone aboard goes with it, leaving no body.
      w.kind[u] = kinds::dead;
      w.container[u] = -1;
      changeAboard(c, -1);
    }
  }
}

void Naval::boardStep(int64_t u) {
  World& w = sim_.world;
  const int64_t s = w.target[u];
  if (!isTransport(s, w.owner[u]) || aboard(s) >= kCapacity) {
    sim_.release(u);
    return;
  }
  const int64_t dx = w.x[s] - w.x[u], dy = w.y[s] - w.y[u];
  if (dx * dx + dy * dy > kBoardReach * kBoardReach) {
    if (w.group[u] >= 0) return;  // still walking
    if (w.timer[u] < 0) {
      w.timer[u] += 1;
      return;
    }
    const int64_t shore = shoreBy(s);
    if (shore != sim_.cellAt(w.x[u], w.y[u])) {
      if (shore < 0 || !sim_.movement.goTo(u, cellCentre(shore % w.size), cellCentre(shore / w.size)))
        sim_.economy.failed(u);
      return;
    }
    // Standing on the shore cell by the ship and still out of reach: the
    // ship lies off a corner of that search. No land unit gets closer, so it
    // steps aboard from here rather than walk to the same cell for ever.
  }
  sim_.release(u);
  w.retries[u] = 0;
  changeAboard(w.container[u], -1);  // out of a shelter, if it was in one
  w.container[u] = s;
  changeAboard(s, 1);
  w.x[u] = w.x[s];
  w.y[u] = w.y[s];
}

void Naval::unloadStep(int64_t ship) {
  World& w = sim_.world;
  sim_.release(ship);
  const int64_t cell = sim_.cellAt(w.x[ship], w.y[ship]);
  if (cell < 0) return;
  taken_.clear();
  for (int64_t u = 0; u < w.entityCount(); ++u) {
    if (w.kind[u] != kinds::unit || w.container[u] != ship) continue;
    const int64_t spot = landingSpot(cell, taken_);
    if (spot < 0) return;  // no more room ashore: the rest stay aboard
    taken_.push_back(spot);
    w.container[u] = -1;
    changeAboard(ship, -1);
    w.x[u] = cellCentre(spot % w.size);
    w.y[u] = cellCentre(spot / w.size);
    sim_.release(u);
  }
}

int64_t Naval::landingSpot(int64_t cell, const std::vector<int64_t>& taken) const {
  const int64_t size = sim_.world.size;
  if (cell < 0 || cell >= size * size) return -1;
  const int64_t cx = cell % size, cy = cell / size;
  int64_t found = -1;
  forRing(cx, cy, kLandingRings, [&](int64_t x, int64_t y) {
    if ((x == cx && y == cy) || x < 0 || y < 0 || x >= size || y >= size) return false;
    const int64_t c = y * size + x;
    if (!sim_.passable(c) || std::find(taken.begin(), taken.end(), c) != taken.end()) return false;
    found = c;
    return true;
  });
  return found;
}

int64_t Naval::shoreBy(int64_t ship) const {
  const World& w = sim_.world;
  const int64_t cell = sim_.cellAt(w.x[ship], w.y[ship]);
  return cell < 0 ? -1 : sim_.setup.nearestPassable(cell, kShoreRings);
}

}  // namespace qv
