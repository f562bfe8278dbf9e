/*
 * Queues paid research and turns each player's bonus counters into the numbers used for combat,
 * gathering and farming. cmdResearch validates a request, takes the cost and appends the
 * technology to the building's queue, which unit training shares. Production::production later
 * times the item and grants it. The remaining methods only read: they start from a unit's table
 * entry or a base constant and apply the counter, so a changed counter shows at the next call.
 */
#include "sim/techs.h"

#include <algorithm>

#include "sim/civ_sim.h"

namespace qv {

int64_t Techs::bonus(int64_t p, int64_t effect) const {
  const World& w = sim_.world;
  return w.isPlayer(p) ? w.players[static_cast<std::size_t>(p)].bonus[static_cast<std::size_t>(effect)] : 0;
}

bool Techs::researching(int64_t p, int64_t t) const {
  const World& w = sim_.world;
  for (int64_t b = 0; b < w.entityCount(); ++b) {
    if (w.kind[b] != kinds::building || w.owner[b] != p) continue;
    const auto& q = w.queue[static_cast<std::size_t>(b)];
    // The whole queue is searched, not just its head, so a technology waiting in any of the
    // player's buildings cannot be bought twice.
    if (std::find(q.begin(), q.end(), kResearchBase + t) != q.end()) return true;
  }
  return false;
}

void Techs::cmdResearch(int64_t p, int64_t building, int64_t t) {
  World& w = sim_.world;
  const auto& techs = techDefs();
  if (t < 0 || t >= static_cast<int64_t>(techs.size())) return;
  if (!sim_.ownsBuilding(p, building)) return;
  const TechDef& tech = techs[static_cast<std::size_t>(t)];
  if (w.type[building] != tech.building) return;
  if (w.progress[building] < buildingType(w.type[building]).buildWork) return;
  PlayerState& player = w.players[static_cast<std::size_t>(p)];
  if (player.age < tech.minAge) return;
  if (player.hasTech(t)) return;
  if (tech.requiresTech >= 0 && !player.hasTech(tech.requiresTech)) return;
  if (researching(p, t)) return;
  auto& queue = w.queue[static_cast<std::size_t>(building)];
  if (queue.size() >= Production::kMaxQueue) return;
  if (!canAfford(player, tech.cost)) return;
  // Paid only after the checks have passed, so a refused command changes nothing. The queued item
  // carries the offset: technology 5 becomes 1005.
  pay(player, tech.cost);
  queue.push_back(kResearchBase + t);
}

int64_t Techs::attackOf(int64_t i) const {
  const World& w = sim_.world;
  // These species have fixed attacks; everything else falls through to the unit table.
  switch (sim_.wildlife.wildOf(i)) {
    case Wildlife::elephant:
      return 8;
    case Wildlife::rhino:
      return 9;
    case Wildlife::bear:
      return 6;
    default:
      break;
  }
  const UnitType& u = unitType(w.type[i]);
  if (u.attack == 0) return 0;  // no bonus arms an unarmed unit
  const int64_t p = w.owner[i];
  switch (u.armorClass) {
    case ArmorClass::infantry:
      return u.attack + bonus(p, static_cast<int64_t>(TechEffect::infantryAttack));
    case ArmorClass::ranged:
      return u.attack + bonus(p, static_cast<int64_t>(TechEffect::rangedAttack));
    case ArmorClass::cavalry:
      return u.attack + bonus(p, static_cast<int64_t>(TechEffect::cavalryAttack));
    default:
      return u.attack;
  }
}

int64_t Techs::armorOf(int64_t i) const {
  const World& w = sim_.world;
  const UnitType& u = unitType(w.type[i]);
  const int64_t p = w.owner[i];
  switch (u.armorClass) {
    case ArmorClass::infantry:
      return u.armor + bonus(p, static_cast<int64_t>(TechEffect::infantryArmor));
    case ArmorClass::ranged:
      return u.armor + bonus(p, static_cast<int64_t>(TechEffect::rangedArmor));
    case ArmorClass::cavalry:
      return u.armor + bonus(p, static_cast<int64_t>(TechEffect::cavalryArmor));
    default:
      return u.armor;
  }
}

int64_t Techs::rangeOf(int64_t i) const {
  const World& w = sim_.world;
  const int64_t r = unitType(w.type[i]).range;
  if (r == 0) return 0;  // melee stays melee
  // The bonus counts whole cells of 1024 units, so a bonus of 2 adds 2048.
  return r + bonus(w.owner[i], static_cast<int64_t>(TechEffect::rangedRange)) * 1024;
}

int64_t Techs::gatherTicks(int64_t p, int64_t resource) const {
  static constexpr int64_t kBase[kResourceCount] = {20, 22, 26, 24};
  static constexpr TechEffect kEffect[kResourceCount] = {TechEffect::gatherFood, TechEffect::gatherWood,
                                                          TechEffect::gatherStone, TechEffect::gatherGold};
  const auto r = static_cast<std::size_t>(resource);
  // A larger bonus shortens the time, and integer division rounds down: wood at 22 ticks with a
  // bonus of 20 takes 2200 / 120 = 18.
  return kBase[r] * 100 / (100 + bonus(p, static_cast<int64_t>(kEffect[r])));
}

int64_t Techs::carryCapacity(int64_t p) const { return 10 + bonus(p, static_cast<int64_t>(TechEffect::carry)); }

int64_t Techs::farmFood(int64_t p) const {
  // Multiplying before dividing keeps small bonuses: 1 gives 101 * 300 / 100 = 303, where dividing
  // first would lose it.
  return (100 + bonus(p, static_cast<int64_t>(TechEffect::farmFood))) * 300 / 100;
}

}  // namespace qv
