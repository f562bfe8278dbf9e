/*
 * Turns villagers inside mines into ore and lets enemies take mines by siege. Once a tick mines()
 * gathers the mines and the units inside them, then passes each mine's worker list to dig, which
 * adds ore to the owner's stock, and on to siege, which may kill workers or end in capture.
 * Progress is kept in the mine's own entity fields: carryAmount holds unspent worker-ticks,
 * slotSide the ticks besieged while empty, slotBack the workers at the siege's start, targetCell
 * the pooled damage. The ore left is the amount at the deposit's anchor cell, which initDeposits
 * fills.
 */
#include "sim/mines.h"

#include <algorithm>

#include "sim/civ_sim.h"
#include "sim/fixed.h"

namespace qv {

namespace {

constexpr int64_t kWorkTicksAtOne = 36 * 1024;  // worker-ticks per ore at richness 1.0, times 1024
constexpr int64_t kFastestRichness = 3 * 1024;
constexpr int64_t kDefenceReach = 7 * kCellUnits;  // an armed owner's unit this close defends
constexpr int64_t kSiegeReach = 3 * kCellUnits;    // an armed enemy this close besieges
// A unit with attack 10 and period 20 adds 10 * 100 / 20 = 50 per tick, so alone it fells a worker
// every 50 ticks.
constexpr int64_t kWorkerShare = 2500;             // hundredths of damage per fallen worker
constexpr int64_t kEmptySiegeTicks = 30;           // an empty mine falls on the 30th tick

}  // namespace

void Mines::initDeposits() {
  World& w = sim_.world;
  for (int64_t cell = 0; cell < static_cast<int64_t>(w.feature.size()); ++cell) {
    const auto f = w.feature[static_cast<std::size_t>(cell)];
    if (f != features::gold && f != features::stone) continue;
    // Only the anchor holds ore; the other three cells of a deposit hold none.
    w.amount[static_cast<std::size_t>(cell)] =
        sim_.deposits.isDepositAnchor(cell) ? static_cast<uint16_t>(sim_.deposits.oreOf(cell)) : 0;
  }
}

bool Mines::mineSiteOk(int64_t anchor) const {
  const World& w = sim_.world;
  if (anchor < 0 || anchor >= w.size * w.size) return false;
  // The 2 x 2 footprint must fit on the map; in the last column anchor + 1 would wrap to the start
  // of the next row.
  if (anchor % w.size + 1 >= w.size || anchor / w.size + 1 >= w.size) return false;
  if (!sim_.deposits.isDepositAnchor(anchor)) return false;
  const auto f = w.feature[static_cast<std::size_t>(anchor)];
  for (int64_t cell : {anchor, anchor + 1, anchor + w.size, anchor + w.size + 1}) {
    const auto c = static_cast<std::size_t>(cell);
    if (w.feature[c] != f || w.occupancy.occupant(cell) >= 0 || sim_.map.land[c] != 1) return false;
  }
  // A deposit that has been dug out takes no new mine.
  return w.amount[static_cast<std::size_t>(anchor)] > 0;
}

bool Mines::isMine(int64_t b) const {
  const World& w = sim_.world;
  return b >= 0 && b < w.entityCount() && w.kind[b] == kinds::building && w.type[b] == buildings::mine;
}

void Mines::enterMine(int64_t v, int64_t m) {
  World& w = sim_.world;
  if (sim_.garrisons.garrisoned(m) >= kMaxWorkers) {
    sim_.release(v);  // full: it stops at the door
    return;
  }
  w.container[v] = m;
  // Leaves its movement group, so the movement pass no longer walks it.
  w.group[v] = -1;
  w.x[v] = w.x[m];
  w.y[v] = w.y[m];
  w.order[v] = orders::gather;
  w.target[v] = m;
  w.carryType[v] = w.carryType[m];
  // Workers carry nothing out: dig pays the owner directly.
  w.carryAmount[v] = 0;
}

void Mines::cmdRelease(int64_t p, int64_t m) {
  if (isMine(m) && sim_.world.owner[m] == p) ejectAll(m);
}

void Mines::ejectAll(int64_t m) {
  World& w = sim_.world;
  for (int64_t u = 0; u < w.entityCount(); ++u)
    if (w.kind[u] == kinds::unit && w.container[u] == m) eject(u);
}

void Mines::eject(int64_t u) {
  World& w = sim_.world;
  // The container is read before it is cleared, because the exit is looked up from it. Without a
  // free exit cell the unit keeps its position but is released all the same.
  const int64_t c = w.container[u];
  w.container[u] = -1;
  if (c >= 0 && c < w.entityCount() && w.kind[c] == kinds::building) {
    // Out on the side below the building, where trained units come out too.
    const int64_t cell = sim_.economy.exitCell(c, w.x[c], w.y[c] + 3 * kCellUnits);
    if (cell >= 0) {
      w.x[u] = cellCentre(cell % w.size);
      w.y[u] = cellCentre(cell / w.size);
    }
  }
  sim_.release(u);
}

// Richness is scaled by 1024 and must not be 0. A richness of 2048 gives 36864 / 2048 = 18
// worker-ticks per ore; 4096 is cut to 3072 and gives 12.
int64_t Mines::workTicks(int64_t anchor) const {
  // Beyond a richness of 3.0 a deposit holds more, but is dug no faster.
  return kWorkTicksAtOne / std::min(sim_.deposits.depositRichness(anchor), kFastestRichness);
}

// ------------------------------------------------------------ the pass

void Mines::mines() {
  World& w = sim_.world;
  const int64_t n = w.entityCount();
  mineIds_.clear();
  inside_.clear();
  for (int64_t i = 0; i < n; ++i) {
    if (w.kind[i] == kinds::building && w.type[i] == buildings::mine) mineIds_.push_back(i);
    if (w.kind[i] != kinds::unit) continue;
    const int64_t c = w.container[i];
    if (c < 0 || c >= n || w.kind[c] != kinds::building) continue;
    if (w.type[c] == buildings::mine) {
      inside_.emplace_back(c, i);
    } else if (buildingType(w.type[c]).garrison == 0) {
      eject(i);  // nothing else keeps units inside
    }
  }
  // Sorting groups the pairs by mine, and mineIds_ is already ascending, so one cursor serves all
  // mines without a search. Within a mine the workers end up in ascending id order, which siege
  // relies on when it picks who falls.
  std::sort(inside_.begin(), inside_.end());
  std::size_t next = 0;
  for (int64_t m : mineIds_) {
    workers_.clear();
    for (; next < inside_.size() && inside_[next].first == m; ++next) workers_.push_back(inside_[next].second);
    dig(m, workers_);
    siege(m, workers_);
  }
}

void Mines::dig(int64_t m, std::vector<int64_t>& workers) {
  World& w = sim_.world;
  if (workers.empty() || !sim_.isBuildingComplete(m)) return;
  const auto anchor = static_cast<std::size_t>(w.footprintOrigin(m));
  // Tested before digging, so the workers leave on the tick after the last ore was taken. Clearing
  // the list makes siege treat the mine as empty on this same tick.
  if (w.amount[anchor] == 0) {  // exhausted
    for (int64_t u : workers) eject(u);
    workers.clear();
    return;
  }
  const int64_t owner = w.owner[m];
  if (!w.isPlayer(owner)) return;
  PlayerState& player = w.players[static_cast<std::size_t>(owner)];
  const int64_t resource = w.carryType[m] == kGold ? kGold : kStone;
  w.carryAmount[m] += static_cast<int64_t>(workers.size());
  const int64_t bonus = player.bonusOf(resource == kGold ? TechEffect::gatherGold : TechEffect::gatherStone);
  // A bonus of 20 percent shortens 36 worker-ticks to 3600 / 120 = 30.
  const int64_t period = workTicks(static_cast<int64_t>(anchor)) * 100 / (100 + bonus);
  if (w.carryAmount[m] < period) return;
  // With 30 workers and a period of 12, an empty pool yields 30 / 12 = 2 ore and keeps 6
  // worker-ticks for the next tick.
  int64_t ore = w.carryAmount[m] / period;
  w.carryAmount[m] -= ore * period;
  // Capped at what is left, or the unsigned amount would wrap round below zero.
  ore = std::min<int64_t>(ore, w.amount[anchor]);
  w.amount[anchor] = static_cast<uint16_t>(w.amount[anchor] - ore);
  player.resources[static_cast<std::size_t>(resource)] += ore;
}

void Mines::siege(int64_t m, const std::vector<int64_t>& workers) {
  World& w = sim_.world;
  const int64_t owner = w.owner[m], mx = w.x[m], my = w.y[m];
  bool defended = false;
  besiegers_.clear();
  sim_.movement.forNear(mx, my, kDefenceReach, [&](int64_t u) {
    if (w.kind[u] != kinds::unit || w.container[u] >= 0 || w.owner[u] == kNature) return;
    const UnitType& type = unitType(w.type[u]);
    // Villagers and unarmed units neither defend nor besiege.
    if (type.villager || type.attack <= 0) return;
    const int64_t dx = w.x[u] - mx, dy = w.y[u] - my;
    const int64_t d2 = dx * dx + dy * dy;
    if (w.owner[u] == owner) {
      defended = defended || d2 <= kDefenceReach * kDefenceReach;
    } else if (d2 <= kSiegeReach * kSiegeReach && w.isPlayer(w.owner[u])) {
      besiegers_.push_back(u);
    }
  });
  // A single defender, or the last besieger leaving, wipes all siege progress, the damage pool
  // included.
  if (besiegers_.empty() || defended) {
    w.slotSide[m] = w.slotBack[m] = w.targetCell[m] = 0;
    return;
  }

  // The besieger is the player with the most armed units at the mine, the
  // lower index on a tie.
  perPlayer_.assign(w.players.size(), 0);
  for (int64_t u : besiegers_) perPlayer_[static_cast<std::size_t>(w.owner[u])] += 1;
  const int64_t q = std::max_element(perPlayer_.begin(), perPlayer_.end()) - perPlayer_.begin();

  if (workers.empty()) {
    // The count belongs to the mine, not to a player: whoever leads on the final tick takes it.
    w.slotSide[m] += 1;
    if (w.slotSide[m] >= kEmptySiegeTicks) capture(m, q, {});
    return;
  }
  const auto count = static_cast<int64_t>(workers.size());
  if (w.slotBack[m] == 0) w.slotBack[m] = count;  // the siege begins
  // All besiegers feed one pool, whichever player they belong to; what is left under a full share
  // waits for the next tick.
  for (int64_t u : besiegers_) w.targetCell[m] += sim_.techs.attackOf(u) * 100 / unitType(w.type[u]).attackPeriod;

  // Workers fall from the highest id down, one per full share of the pool.
  int64_t left = count;
  while (w.targetCell[m] >= kWorkerShare && left > 0) {
    w.targetCell[m] -= kWorkerShare;
    const int64_t u = workers[static_cast<std::size_t>(--left)];
    w.kind[u] = kinds::dead;  // dies inside: no body is left
    w.container[u] = -1;
  }
  if (left == 0) {
    w.slotBack[m] = 0;
    return;
  }
  // Measured against the count at the siege's start. With 10 workers then and 6 now, 4 have
  // fallen, and 400 >= threshold * 10 holds up to a threshold of 40. The besieger also needs
  // housing for all who remain, else the siege goes on.
  const int64_t fallen = w.slotBack[m] - left;
  const PlayerState& besieger = w.players[static_cast<std::size_t>(q)];
  if (fallen * 100 >= sim_.religion.defectThreshold(m, q) * w.slotBack[m] &&
      besieger.housing - besieger.population >= left)
    capture(m, q, std::span<const int64_t>(workers.data(), static_cast<std::size_t>(left)));
}

// Moves the population count along with each worker, so both players' totals keep matching their
// units. An empty mine passes no workers and only changes owner. The siege fields are zeroed so
// that the next siege starts afresh.
void Mines::capture(int64_t m, int64_t q, std::span<const int64_t> workers) {
  World& w = sim_.world;
  if (!w.isPlayer(q)) return;
  w.owner[m] = q;
  for (int64_t u : workers) {
    const int64_t old = w.owner[u];
    if (w.isPlayer(old)) w.players[static_cast<std::size_t>(old)].population -= 1;
    w.players[static_cast<std::size_t>(q)].population += 1;
    w.owner[u] = q;  // they keep digging, now for the besieger
  }
  w.slotSide[m] = w.slotBack[m] = w.targetCell[m] = 0;
  w.queue[static_cast<std::size_t>(m)].clear();
}

}  // namespace qv
