#include "sim/religion.h"

#include "sim/civ_sim.h"
#include "sim/fixed.h"

namespace qv {

namespace {

constexpr int64_t kConvertReach = 5 * kCellUnits;
constexpr int64_t kHealReach = 4 * kCellUnits;
constexpr int64_t kHealPeriod = 15;
constexpr int64_t kPriestReach = 7 * kCellUnits;   // priests counted at a besieged mine
constexpr int64_t kTempleReach = 12 * kCellUnits;  // a temple's weight on a siege
constexpr int64_t kBaseThreshold = 50;
constexpr int64_t kPriestWeight = 20;

constexpr int64_t sq(int64_t v) { return v * v; }

}  // namespace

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

int64_t Religion::conversionTime(int64_t p) const {
  return 8000 / (100 + sim_.world.players[static_cast<std::size_t>(p)].bonusOf(TechEffect::conversion));
}

void Religion::priests() {
  World& w = sim_.world;
  for (int64_t i = 0; i < w.entityCount(); ++i) {
    if (w.kind[i] != kinds::unit || w.type[i] != units::priest || w.container[i] >= 0) continue;
    if (w.order[i] == orders::convert) {
      convertStep(i);
    } else if (w.order[i] == orders::idle && w.group[i] < 0 && mod(i + w.tick, kHealPeriod) == 0) {
      heal(i);
    }
  }
}

void Religion::convertStep(int64_t priest) {
  World& w = sim_.world;
  const int64_t t = w.target[priest], me = w.owner[priest];
  if (!w.isPlayer(me) || t < 0 || t >= w.entityCount() || w.kind[t] != kinds::unit || w.type[t] == units::king ||
      w.owner[t] == me || w.container[t] >= 0) {
    sim_.release(priest);
    return;
  }
  // While the priest walks, `timer` is the movement's stuck counter: the
  // count starts from 0 whenever it walks off and whenever it stops in range.
  if (sq(w.x[t] - w.x[priest]) + sq(w.y[t] - w.y[priest]) > sq(kConvertReach)) {
    // Out of reach: follow. A target nobody can walk to (across water) is
    // given up, as a soldier would.
    if (w.group[priest] < 0 && !sim_.movement.goTo(priest, w.x[t], w.y[t])) sim_.release(priest);
    return;
  }
  if (w.group[priest] >= 0) {
    w.group[priest] = -1;
    w.timer[priest] = 0;
  }
  if (++w.timer[priest] < conversionTime(me)) return;
  PlayerState& side = w.players[static_cast<std::size_t>(me)];
  // Without room for one more the priest has stood in vain.
  if (side.population < side.housing) {
    w.owner[t] = me;
    sim_.release(t);
    w.stance[t] = stances::aggressive;
    side.population += 1;  // the old side's count is put right by the recount
  }
  sim_.release(priest);
}

void Religion::heal(int64_t priest) {
  World& w = sim_.world;
  const int64_t me = w.owner[priest], x = w.x[priest], y = w.y[priest];
  int64_t best = -1, bestLost = 0;
  sim_.movement.forNear(x, y, kHealReach, [&](int64_t u) {
    if (w.kind[u] != kinds::unit || w.owner[u] != me || w.container[u] >= 0) return;
    if (sq(w.x[u] - x) + sq(w.y[u] - y) > sq(kHealReach)) return;
    const int64_t lost = unitType(w.type[u]).hp - w.hp[u];
    if (lost <= 0) return;
    if (lost > bestLost || (lost == bestLost && u < best)) best = u, bestLost = lost;
  });
  if (best >= 0) w.hp[best] += 1;
}

int64_t Religion::defectThreshold(int64_t m, int64_t q) const {
  const World& w = sim_.world;
  if (m < 0 || m >= w.entityCount()) return kBaseThreshold;
  const int64_t owner = w.owner[m], x = w.x[m], y = w.y[m];
  // Sieges are few: one exact pass over everything beats keeping an index.
  bool besiegerPriest = false, ownerPriest = false, ownerTemple = false;
  for (int64_t i = 0; i < w.entityCount(); ++i) {
    const int64_t d2 = sq(w.x[i] - x) + sq(w.y[i] - y);
    if (w.kind[i] == kinds::unit && w.type[i] == units::priest && w.container[i] < 0 && d2 <= sq(kPriestReach)) {
      besiegerPriest = besiegerPriest || w.owner[i] == q;
      ownerPriest = ownerPriest || w.owner[i] == owner;
    } else if (w.kind[i] == kinds::building && w.type[i] == buildings::temple && w.owner[i] == owner &&
               sim_.isBuildingComplete(i) && d2 <= sq(kTempleReach)) {
      ownerTemple = true;
    }
  }
  return kBaseThreshold - (besiegerPriest ? kPriestWeight : 0) + (ownerPriest || ownerTemple ? kPriestWeight : 0);
}

}  // namespace qv
