#include "sim/production.h"

#include <algorithm>

#include "sim/civ_sim.h"
#include "sim/fixed.h"

namespace qv {

namespace {
constexpr int64_t kRallyBelow = 4 * kCellUnits;  // default aim: four cells below the centre
constexpr int64_t kTradeRatioOfOne = 0x1111;
}  // namespace

void Production::cmdTrain(int64_t p, int64_t building, int64_t type) {
  World& w = sim_.world;
  if (!sim_.ownsBuilding(p, building) || !sim_.isBuildingComplete(building)) return;
  const auto& trains = buildingType(w.type[building]).trains;
  if (std::find(trains.begin(), trains.end(), type) == trains.end()) return;
  PlayerState& player = w.players[static_cast<std::size_t>(p)];
  const UnitType& u = unitType(type);
  auto& queue = w.queue[static_cast<std::size_t>(building)];
  if (player.age < u.minAge || queue.size() >= kMaxQueue) return;
  if (!canTrainAs(player.civ, player.age, type) || !canAfford(player, u.cost)) return;
  pay(player, u.cost);
  queue.push_back(type);
}

void Production::cmdCancel(int64_t p, int64_t building) {
  World& w = sim_.world;
  if (!sim_.ownsBuilding(p, building)) return;
  auto& queue = w.queue[static_cast<std::size_t>(building)];
  if (queue.empty()) return;
  refund(w.players[static_cast<std::size_t>(p)], queuedCost(queue.back()));
  queue.pop_back();
  // The head keeps its progress while anything is left behind it.
  if (queue.empty()) w.timer[building] = 0;
}

void Production::cmdAdvanceAge(int64_t p) {
  World& w = sim_.world;
  if (!w.isPlayer(p)) return;
  PlayerState& player = w.players[static_cast<std::size_t>(p)];
  const auto next = static_cast<std::size_t>(player.age + 1);
  if (player.ageProgress >= 1 || next >= ageDefs().size()) return;
  if (sim_.economy.buildingsOfType(p).empty() || !canAfford(player, ageDefs()[next].cost)) return;
  pay(player, ageDefs()[next].cost);
  player.ageProgress = 1;
}

int64_t Production::spawnFrom(int64_t building, int64_t type) {
  World& w = sim_.world;
  const UnitType& u = unitType(type);
  const int64_t rallyX = w.rallyX[building], rallyY = w.rallyY[building];
  const int64_t aimX = rallyX < 0 ? w.x[building] : rallyX;
  const int64_t aimY = rallyY < 0 ? w.y[building] + kRallyBelow : rallyY;
  const int64_t exit = sim_.economy.exitCell(building, aimX, aimY, u.naval);
  if (exit < 0) return -1;  // walled in: the item is spent
  const int64_t unit =
      w.spawn(kinds::unit, type, w.owner[building], cellCentre(exit % w.size), cellCentre(exit / w.size), u.hp);
  if (type == units::caravan || type == units::tradeShip) w.progress[unit] = kTradeRatioOfOne;
  if (rallyX < 0) return unit;

  const int64_t cell = sim_.cellAt(rallyX, rallyY);
  const int64_t f = cell >= 0 ? w.feature[static_cast<std::size_t>(cell)] : features::none;
  // A villager rallied to something it can gather starts on it at once; ore
  // is dug inside mines, so a deposit is only a place to walk to.
  const bool gatherable = f != features::none && f < kFeatureCount && f != features::gold && f != features::stone;
  if (u.villager && gatherable) {
    w.order[unit] = orders::gather;
    w.targetCell[unit] = cell;
    w.gatherFeature[unit] = f;
  } else if (sim_.movement.goTo(unit, rallyX, rallyY)) {
    w.order[unit] = orders::move;
  }
  return unit;
}

void Production::production() {
  World& w = sim_.world;
  for (int64_t b = 0; b < w.entityCount(); ++b) {
    auto& queue = w.queue[static_cast<std::size_t>(b)];
    if (w.kind[b] != kinds::building || queue.empty()) continue;
    const int64_t head = queue.front();
    const int64_t owner = w.owner[b];
    if (!w.isPlayer(owner)) continue;
    PlayerState& player = w.players[static_cast<std::size_t>(owner)];
    if (head >= Techs::kResearchBase) {
      // Research is never held back by the population cap.
      w.timer[b] += 1;
      if (w.timer[b] < techDefs()[static_cast<std::size_t>(head - Techs::kResearchBase)].time) continue;
      w.timer[b] = 0;
      queue.erase(queue.begin());
      player.grantTech(head - Techs::kResearchBase);
      continue;
    }
    if (player.population >= player.housing) continue;  // waits at the cap, progress kept
    w.timer[b] += 1;
    if (w.timer[b] < unitType(head).trainTime) continue;
    w.timer[b] = 0;
    queue.erase(queue.begin());
    spawnFrom(b, head);
    // Counted at once, so two buildings cannot overshoot the cap in one tick.
    player.population += 1;
  }
  for (PlayerState& player : w.players) {
    if (player.ageProgress == 0) continue;
    const auto next = static_cast<std::size_t>(player.age + 1);
    player.ageProgress += 1;
    if (next < ageDefs().size() && player.ageProgress > ageDefs()[next].time) {
      player.age += 1;
      player.ageProgress = 0;
    }
  }
}

}  // namespace qv
