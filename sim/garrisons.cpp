#include "sim/garrisons.h"

#include <cstdlib>

#include "sim/civ_sim.h"
#include "sim/fixed.h"

namespace qv {

namespace {

// How close to the footprint, along each axis, a unit must come to get in.
constexpr int64_t kDoorReach = 1536;
// Ticks between two hit points healed inside a shelter.
constexpr int64_t kHealPeriod = 20;

bool remembered(int64_t order) {
  return order == orders::gather || order == orders::build || order == orders::returnGoods;
}

}  // namespace

bool Garrisons::isShelter(int64_t b) const {
  const World& w = sim_.world;
  return b >= 0 && b < w.entityCount() && w.kind[b] == kinds::building && buildingType(w.type[b]).garrison > 0 &&
         sim_.isBuildingComplete(b);
}

int64_t Garrisons::garrisoned(int64_t container) const {
  const World& w = sim_.world;
  // Asked by every view of a ship, mine or shelter and by the mines' pass: a
  // branch-free pass over the two columns, which the compiler can do several
  // entities at a time.
  const int64_t* kind = w.kind.data();
  const int64_t* inside = w.container.data();
  const int64_t n = w.entityCount();
  // Four running counts, so that each entity's test need not wait for the last.
  int64_t counts[4] = {0, 0, 0, 0};
  int64_t u = 0;
  for (; u + 4 <= n; u += 4)
    for (int64_t k = 0; k < 4; ++k)
      counts[k] += static_cast<int64_t>((kind[u + k] == kinds::unit) & (inside[u + k] == container));
  for (; u < n; ++u) counts[0] += static_cast<int64_t>((kind[u] == kinds::unit) & (inside[u] == container));
  return counts[0] + counts[1] + counts[2] + counts[3];
}

// ------------------------------------------------------------ commands

void Garrisons::cmdGarrison(int64_t p, const std::vector<int64_t>& units, int64_t b) {
  World& w = sim_.world;
  if (!isShelter(b) || w.owner[b] != p) return;
  for (int64_t u : sim_.ownUnits(p, units)) {
    if (!canGarrisonIn(w.type[u], w.type[b])) continue;
    // Sent in again on the way (a second click, another shelter): the work
    // remembered the first time is still the one to go back to.
    if (w.order[u] != orders::garrison) {
      const bool keep = remembered(w.order[u]);
      w.auxA[u] = keep ? w.order[u] : 0;
      w.auxB[u] = keep ? w.target[u] : -1;
    }
    sim_.release(u);
    w.order[u] = orders::garrison;
    w.target[u] = b;
  }
}

void Garrisons::cmdUngarrison(int64_t p, int64_t b) {
  if (sim_.ownsBuilding(p, b)) ungarrison(b);
}

void Garrisons::cmdToggleGates(int64_t p, const std::vector<int64_t>& gates) {
  World& w = sim_.world;
  for (int64_t g : gates) {
    if (!sim_.ownsBuilding(p, g) || w.type[g] != buildings::gate) continue;
    w.carryAmount[g] = 1 - w.carryAmount[g];
    sim_.markDirty(w.footprintOrigin(g));  // gates are one cell
  }
}

void Garrisons::resumeWork(int64_t u) {
  World& w = sim_.world;
  if (w.auxA[u] == 0) return;
  w.order[u] = w.auxA[u];
  w.target[u] = w.auxB[u];
  w.auxA[u] = 0;
  w.auxB[u] = -1;
}

void Garrisons::ungarrison(int64_t building) {
  World& w = sim_.world;
  for (int64_t u = 0; u < w.entityCount(); ++u) {
    if (w.kind[u] != kinds::unit || w.container[u] != building) continue;
    sim_.mines.eject(u);
    resumeWork(u);
  }
}

// ------------------------------------------------------------ the pass

void Garrisons::garrisons() {
  World& w = sim_.world;
  const int64_t n = w.entityCount();
  inside_.assign(static_cast<std::size_t>(n), 0);
  for (int64_t u = 0; u < n; ++u) {
    const int64_t c = w.container[u];
    if (w.kind[u] == kinds::unit && c >= 0 && c < n) inside_[static_cast<std::size_t>(c)] += 1;
  }
  const bool healing = mod(w.tick, kHealPeriod) == 0;
  for (int64_t u = 0; u < n; ++u) {
    if (w.kind[u] != kinds::unit) continue;
    const int64_t c = w.container[u];
    if (c < 0) {
      if (w.order[u] == orders::garrison) garrisonStep(u);
      continue;
    }
    // Mines and ships look after their own.
    if (c >= n || w.kind[c] != kinds::building || buildingType(w.type[c]).garrison == 0) continue;
    if (w.owner[c] != w.owner[u]) {  // the shelter was taken
      sim_.mines.eject(u);
      inside_[static_cast<std::size_t>(c)] -= 1;
    } else if (healing && w.hp[u] < unitType(w.type[u]).hp) {
      w.hp[u] += 1;
    }
  }
}

void Garrisons::garrisonStep(int64_t u) {
  World& w = sim_.world;
  const int64_t b = w.target[u];
  if (!isShelter(b) || w.owner[b] != w.owner[u] ||
      inside_[static_cast<std::size_t>(b)] >= buildingType(w.type[b]).garrison) {
    sim_.release(u);
    resumeWork(u);
    return;
  }
  const int64_t reach = buildingType(w.type[b]).size * kHalfCell + kDoorReach;
  if (std::abs(w.x[u] - w.x[b]) <= reach && std::abs(w.y[u] - w.y[b]) <= reach) {
    sim_.release(u);
    w.retries[u] = 0;
    w.container[u] = b;
    w.x[u] = w.x[b];
    w.y[u] = w.y[b];
    inside_[static_cast<std::size_t>(b)] += 1;
    return;
  }
  if (w.group[u] >= 0) return;  // on the way
  if (w.timer[u] < 0) {
    w.timer[u] += 1;  // waiting before another try
  } else if (!sim_.economy.approachBuilding(u, b)) {
    sim_.economy.failed(u);
  }
}

std::map<int64_t, int64_t> Garrisons::garrisonArrows() const {
  const World& w = sim_.world;
  std::map<int64_t, int64_t> arrows;
  for (int64_t i = 0; i < w.entityCount(); ++i) {
    const int64_t c = w.container[i];
    if (w.kind[i] != kinds::unit || c < 0 || c >= w.entityCount() || w.kind[c] != kinds::building) continue;
    if (buildingType(w.type[c]).garrison > 0 && unitType(w.type[i]).attack > 0) arrows[c] += 1;
  }
  return arrows;
}

}  // namespace qv
