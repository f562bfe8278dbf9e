#include "sim/garrisons.h"

#include "sim/civ_sim.h"

namespace qv {

void Garrisons::ungarrison(int64_t building) {
  World& w = sim_.world;
  for (int64_t u = 0; u < w.entityCount(); ++u) {
    if (w.kind[u] != kinds::unit || w.container[u] != building) continue;
    sim_.mines.eject(u);
    if (w.auxA[u] != 0) {
      w.order[u] = w.auxA[u];
      w.target[u] = w.auxB[u];
      w.auxA[u] = 0;
      w.auxB[u] = -1;
    }
  }
}

int64_t Garrisons::garrisoned(int64_t container) const {
  const World& w = sim_.world;
  int64_t count = 0;
  for (int64_t u = 0; u < w.entityCount(); ++u) count += w.kind[u] == kinds::unit && w.container[u] == container;
  return count;
}

// Sheltering and gates are not part of the game yet: their orders are
// ignored and their phase changes nothing.

void Garrisons::cmdGarrison(int64_t, const std::vector<int64_t>&, int64_t) {}
void Garrisons::cmdUngarrison(int64_t, int64_t) {}
void Garrisons::cmdToggleGates(int64_t, const std::vector<int64_t>&) {}
void Garrisons::garrisons() {}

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
