#include "sim/combat.h"

#include <algorithm>
#include <map>
#include <optional>

#include "sim/civ_sim.h"
#include "sim/fixed.h"

namespace qv {

namespace {

constexpr int64_t kLeash = 8 * kCellUnits;      // how far a defensive unit chases from its post
constexpr int64_t kFar = 24 * kCellUnits;       // beyond this a chase re-plans rarely, over the whole map
constexpr int64_t kReload = 20;                 // a shooting building fires once every 21 ticks
constexpr int64_t kStandGroundMargin = 300;     // a stand-ground melee unit's look beyond its reach

constexpr int64_t sq(int64_t v) { return v * v; }

int64_t distance2(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return sq(ax - bx) + sq(ay - by); }

}  // namespace

const std::vector<int64_t>& Combat::everBuilt() {
  const World& w = sim_.world;
  for (; scannedUpTo_ < w.entityCount(); ++scannedUpTo_)
    if (w.kind[scannedUpTo_] == kinds::building) everBuilt_.push_back(scannedUpTo_);
  return everBuilt_;
}

void Combat::engage(int64_t i, int64_t target) {
  World& w = sim_.world;
  sim_.release(i);
  w.order[i] = orders::attack;
  w.target[i] = target;
  w.resumeX[i] = -1;
  w.engageX[i] = w.x[i];
  w.engageY[i] = w.y[i];
}

// ------------------------------------------------------------ the command

void Combat::cmdAttack(int64_t p, const std::vector<int64_t>& units, int64_t t) {
  World& w = sim_.world;
  if (t < 0 || t >= w.entityCount() || w.kind[t] == kinds::dead || w.owner[t] == p) return;
  for (int64_t u : sim_.ownUnits(p, units)) {
    const UnitType& type = unitType(w.type[u]);
    if (w.type[u] == units::priest) {
      sim_.religion.cmdConvert(p, u, t);
      continue;
    }
    // Unarmed units (the ruler, caravans, boats) never fight: a blow always
    // does at least 1, so letting them would arm them.
    if (type.attack == 0) continue;
    if (type.buildingsOnly && w.kind[t] != kinds::building) continue;
    engage(u, t);
  }
}

// ------------------------------------------------------------ the pass

void Combat::combat() {
  World& w = sim_.world;
  for (int64_t i = 0; i < w.entityCount(); ++i) {
    if (w.kind[i] != kinds::unit || w.container[i] >= 0 || w.type[i] == units::king) continue;
    const UnitType& type = unitType(w.type[i]);
    if (w.order[i] == orders::attackMove) {
      // Unarmed units (caravans, boats, priests) only walk along: like an
      // attack order, an attack-move must not arm them.
      if (w.group[i] >= 0 && type.attack > 0 && mod(w.tick + i, 4) == 0) {
        const int64_t enemy = findEnemy(i, type.sight * kCellUnits);
        if (enemy >= 0) {
          // Fight here (a defensive unit's leash is measured from this
          // spot, not from its last fight), then walk on to where the path
          // was going.
          const int64_t g = w.group[i];
          const auto end = w.groupPoint(g, w.groupLength(g));
          engage(i, enemy);
          w.resumeX[i] = end.x;
          w.resumeY[i] = end.y;
        }
      }
    } else if (w.order[i] == orders::idle && w.group[i] < 0 && !type.villager && type.attack > 0 &&
               w.stance[i] != stances::passive && mod(w.tick + i, 8) == 0) {
      int64_t radius = type.sight * kCellUnits;
      if (w.stance[i] == stances::standGround)
        radius = type.range == 0 ? type.radius + meleeReach(i) + kStandGroundMargin : sim_.techs.rangeOf(i);
      const int64_t enemy = findEnemy(i, radius);
      if (enemy >= 0) engage(i, enemy);
    }
    if (w.order[i] == orders::attack) attackStep(i, type);
  }
  towers();
  deaths();
}

int64_t Combat::findEnemy(int64_t i, int64_t radius, int64_t exclude) {
  const World& w = sim_.world;
  const int64_t me = w.owner[i];
  if (me == kNature) return -1;
  const UnitType& type = unitType(w.type[i]);
  const int64_t x = w.x[i], y = w.y[i];
  int64_t best = -1, bestD2 = 0;
  if (!type.buildingsOnly) {
    sim_.movement.forNear(x, y, radius, [&](int64_t u) {
      if (w.kind[u] != kinds::unit || w.container[u] >= 0 || u == exclude) return;
      if (w.owner[u] == me || w.owner[u] == kNature) return;
      const int64_t d2 = distance2(w.x[u], w.y[u], x, y);
      if (d2 > sq(radius)) return;
      if (best < 0 || d2 < bestD2 || (d2 == bestD2 && u < best)) best = u, bestD2 = d2;
    });
    if (best >= 0) return best;
  }
  if (type.villager) return -1;  // villagers never go for buildings on their own
  for (int64_t b : everBuilt()) {
    if (w.kind[b] != kinds::building || w.owner[b] == me || b == exclude) continue;
    const int64_t d2 = distance2(w.x[b], w.y[b], x, y);
    if (d2 > sq(radius + buildingType(w.type[b]).size * kHalfCell)) continue;
    if (best < 0 || d2 < bestD2) best = b, bestD2 = d2;
  }
  return best;
}

int64_t Combat::meleeReach(int64_t i) const {
  switch (sim_.wildlife.wildOf(i)) {
    case Wildlife::elephant:
      return 672;
    case Wildlife::rhino:
      return 416;
    default:
      return 160;
  }
}

bool Combat::inRange(int64_t i, const UnitType& type, int64_t t) const {
  const World& w = sim_.world;
  const bool melee = type.range == 0;
  int64_t reach = melee ? meleeReach(i) : sim_.techs.rangeOf(i);
  if (w.kind[t] == kinds::building) {
    // Distance to the footprint's square, 0 along an axis when inside it.
    const int64_t half = buildingType(w.type[t]).size * kHalfCell;
    const int64_t left = (w.x[t] - half) / kCellUnits * kCellUnits;
    const int64_t top = (w.y[t] - half) / kCellUnits * kCellUnits;
    const int64_t dx = std::max({left - w.x[i], int64_t{0}, w.x[i] - (left + 2 * half)});
    const int64_t dy = std::max({top - w.y[i], int64_t{0}, w.y[i] - (top + 2 * half)});
    if (melee) reach += kHalfCell;
    return sq(reach + type.radius) >= dx * dx + dy * dy;
  }
  return sq(reach + type.radius + unitType(w.type[t]).radius) >= distance2(w.x[i], w.y[i], w.x[t], w.y[t]);
}

int64_t Combat::damage(int64_t i, const UnitType& type, int64_t t) const {
  const World& w = sim_.world;
  const int64_t attack = sim_.techs.attackOf(i);
  int64_t blow = attack * 100;  // hundredths, so bonuses round once at the end
  int64_t armour = 0;
  ArmorClass against = ArmorClass::building;
  if (w.kind[t] == kinds::building) {
    // Arrows and stones do a quarter against walls; siege engines do not.
    if (type.range > 0 && type.armorClass != ArmorClass::siege) blow = attack * 2500 / 100;
  } else {
    armour = sim_.techs.armorOf(t);
    against = unitType(w.type[t]).armorClass;
  }
  if (const auto bonus = type.bonusAgainst(against)) blow = blow * *bonus / 100;
  return std::max(blow / 100 - armour, int64_t{1});
}

void Combat::splash(int64_t i, const UnitType& type, int64_t t) {
  World& w = sim_.world;
  const int64_t radius = type.splash, tx = w.x[t], ty = w.y[t], me = w.owner[i];
  sim_.movement.forNear(tx, ty, radius, [&](int64_t u) {
    if (u == t || w.kind[u] != kinds::unit || w.container[u] >= 0) return;
    if (w.owner[u] == me || w.owner[u] == kNature) return;
    if (distance2(w.x[u], w.y[u], tx, ty) > sq(radius)) return;
    w.hp[u] -= std::max(damage(i, type, u) / 2, int64_t{1});
  });
}

void Combat::attackStep(int64_t i, const UnitType& type) {
  World& w = sim_.world;
  const int64_t a = w.target[i];
  // A converted target, one that went inside or one that is gone ends the fight.
  if (a < 0 || a >= w.entityCount() || w.kind[a] == kinds::dead || w.owner[a] == w.owner[i] ||
      (w.kind[a] == kinds::unit && w.container[a] >= 0)) {
    afterFight(i, type);
    return;
  }

  if (inRange(i, type, a)) {
    if (w.group[i] >= 0) {
      w.group[i] = -1;
      w.timer[i] = 0;
    }
    if (++w.timer[i] < type.attackPeriod) return;
    w.timer[i] = 0;
    if (w.kind[a] == kinds::building && w.type[a] == buildings::mine) return;  // mines fall to sieges, not blows
    w.hp[a] -= damage(i, type, a);
    if (w.kind[a] == kinds::unit && w.type[a] == units::animal) sim_.wildlife.animalHit(a, i);
    if (type.splash >= 1) splash(i, type, a);
    return;
  }

  if (w.stance[i] == stances::standGround) {
    sim_.release(i);
    return;
  }
  if (w.stance[i] == stances::defensive && distance2(w.x[i], w.y[i], w.engageX[i], w.engageY[i]) > sq(kLeash)) {
    sim_.release(i);
    if (sim_.movement.goTo(i, w.engageX[i], w.engageY[i])) w.order[i] = orders::move;
    return;
  }

  // Chase.
  const int64_t d2 = distance2(w.x[i], w.y[i], w.x[a], w.y[a]);
  if (w.group[i] < 0) {
    // Standing out of reach: now and then, someone else may be closer.
    if (++w.timer[i] > 4) {
      w.timer[i] = 0;
      const int64_t other = findEnemy(i, type.sight * kCellUnits, a);
      if (other >= 0) {
        w.target[i] = other;
        return;
      }
    }
  } else {
    // On the way: re-plan only now and then, and only if the path no longer
    // leads close to where the target is now.
    const int64_t period = d2 > sq(kFar) ? 50 : 10;
    if (mod(i + w.tick, period) != 0) return;
    const int64_t g = w.group[i];
    const auto end = w.groupPoint(g, w.groupLength(g));
    if (distance2(end.x, end.y, w.x[a], w.y[a]) < std::max(d2 / 16, sq(2048))) return;
  }
  // An attack-mover does not follow a fleeing enemy far off its way.
  if (w.group[i] < 0 && w.resumeX[i] >= 0 && d2 > sq((type.sight + 6) * kCellUnits)) {
    afterFight(i, type, true);
    return;
  }
  const bool moving = w.kind[a] == kinds::building ? sim_.economy.approachBuilding(i, a)
                                                   : sim_.movement.goTo(i, w.x[a], w.y[a], d2 < sq(kFar));
  if (!moving) afterFight(i, type);
}

void Combat::afterFight(int64_t i, const UnitType& type, bool give) {
  World& w = sim_.world;
  if (!give && !type.villager && w.stance[i] != stances::passive) {
    const int64_t enemy = findEnemy(i, type.sight * kCellUnits);
    if (enemy >= 0) {
      w.target[i] = enemy;
      w.timer[i] = 0;
      return;
    }
  }
  const int64_t rx = w.resumeX[i], ry = w.resumeY[i];
  sim_.release(i);
  if (rx >= 0 && sim_.movement.goTo(i, rx, ry)) {
    w.order[i] = orders::attackMove;
    w.resumeX[i] = -1;
  }
}

// ------------------------------------------------------------ arrows and deaths

int64_t Combat::towerTarget(int64_t building, int64_t reach) const {
  const World& w = sim_.world;
  const int64_t bx = w.x[building], by = w.y[building], me = w.owner[building];
  int64_t best = -1, bestD2 = 0;
  sim_.movement.forNear(bx, by, reach, [&](int64_t u) {
    if (w.kind[u] != kinds::unit || w.container[u] >= 0 || w.hp[u] <= 0) return;
    if (w.owner[u] == me || w.owner[u] == kNature) return;
    const int64_t d2 = distance2(w.x[u], w.y[u], bx, by);
    if (d2 > sq(reach)) return;
    if (best < 0 || d2 < bestD2 || (d2 == bestD2 && u < best)) best = u, bestD2 = d2;
  });
  return best;
}

void Combat::towers() {
  World& w = sim_.world;
  std::optional<std::map<int64_t, int64_t>> arrows;  // counted once, and only if someone shoots
  for (int64_t b : everBuilt()) {
    if (w.kind[b] != kinds::building) continue;
    const BuildingType& bt = buildingType(w.type[b]);
    if (bt.arrowAttack <= 0 || !sim_.isBuildingComplete(b)) continue;
    if (w.slotSide[b] >= 1) {  // reloading
      w.slotSide[b] -= 1;
      continue;
    }
    const int64_t reach = bt.arrowRange + bt.size * kHalfCell;
    int64_t t = towerTarget(b, reach);
    if (t < 0) continue;  // it looks again next tick
    if (!arrows) arrows = sim_.garrisons.garrisonArrows();
    const auto inside = arrows->find(b);
    const int64_t volley = 1 + (inside == arrows->end() ? 0 : inside->second);
    const int64_t owner = w.owner[b];
    const int64_t bonus =
        w.isPlayer(owner) ? w.players[static_cast<std::size_t>(owner)].bonusOf(TechEffect::towerAttack) : 0;
    for (int64_t arrow = 0; arrow < volley; ++arrow) {
      if (w.hp[t] < 1) {  // the last arrow killed: the rest of the volley goes on to the next
        t = towerTarget(b, reach);
        if (t < 0) break;
      }
      w.hp[t] -= std::max(bt.arrowAttack + bonus - sim_.techs.armorOf(t), int64_t{1});
    }
    w.slotSide[b] = kReload;
  }
}

void Combat::deaths() {
  World& w = sim_.world;
  for (int64_t i = 0; i < w.entityCount(); ++i) {
    if (w.kind[i] == kinds::dead || w.hp[i] >= 1) continue;
    if (w.kind[i] == kinds::building) {
      sim_.economy.destroyBuilding(i);
      continue;
    }
    if (w.type[i] == units::animal) sim_.wildlife.carcass(i);
    if (w.container[i] < 0) w.diedAt[i] = w.tick;  // a body is left to draw
    w.kind[i] = kinds::dead;
    w.group[i] = -1;
    w.order[i] = orders::idle;
  }
}

}  // namespace qv
