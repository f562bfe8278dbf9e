#include "sim/religion.h"

#include "sim/civ_sim.h"

namespace qv {

void Religion::cmdConvert(int64_t p, int64_t priest, int64_t target) {
  World& w = sim_.world;
  const auto own = sim_.ownUnits(p, {priest});
  if (own.empty() || w.type[priest] != units::priest) return;
  if (target < 0 || target >= w.entityCount() || w.kind[target] != kinds::unit) return;
  // Rulers cannot be converted, so a conversion never decides a regicide match.
  if (w.type[target] == units::king || w.owner[target] == p || w.owner[target] == kNature) return;
  sim_.release(priest);
  w.order[priest] = orders::convert;
  w.target[priest] = target;
}

// Converting and healing are not part of the game yet: a converting priest
// keeps its order and nothing changes hands.
void Religion::priests() {}

}  // namespace qv
