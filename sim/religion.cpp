#include "sim/religion.h"

#include "sim/civ_sim.h"
#include "sim/fixed.h"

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

int64_t Religion::defectThreshold(int64_t m, int64_t q) const {
  const World& w = sim_.world;
  constexpr int64_t kPriestReach = 7 * kCellUnits, kTempleReach = 12 * kCellUnits;
  const int64_t owner = w.owner[m], mx = w.x[m], my = w.y[m];
  const auto within = [&](int64_t i, int64_t reach) {
    const int64_t dx = w.x[i] - mx, dy = w.y[i] - my;
    return dx * dx + dy * dy <= reach * reach;
  };
  bool ownPriest = false, besiegerPriest = false;
  sim_.movement.forNear(mx, my, kPriestReach, [&](int64_t u) {
    if (w.kind[u] != kinds::unit || w.type[u] != units::priest || w.container[u] >= 0 || !within(u, kPriestReach))
      return;
    ownPriest = ownPriest || w.owner[u] == owner;
    besiegerPriest = besiegerPriest || w.owner[u] == q;
  });
  bool temple = false;
  for (int64_t b = 0; b < w.entityCount() && !ownPriest && !temple; ++b)
    temple = w.kind[b] == kinds::building && w.type[b] == buildings::temple && w.owner[b] == owner &&
             sim_.isBuildingComplete(b) && within(b, kTempleReach);
  return 50 + (ownPriest || temple ? 20 : 0) - (besiegerPriest ? 20 : 0);
}

}  // namespace qv
