/*
 * Runs gathering, building and hauling for units, and the player commands that start them.
 * Commands check ownership and cost, then write a unit's order, target, targetCell and
 * gatherFeature in the shared World; work() later reads these and moves each unit through
 * gatherStep, dropOffStep or buildStep. A gatherer alternates between gather and returnGoods, with
 * targetCell and gatherFeature kept through the delivery so that it can resume. A finished builder
 * is sent on by afterBuilding. Walking goes through approachSquare, and failures to reach a mine,
 * drop-off or foundation are counted by failed(). Loops run in id or cell order with fixed
 * tie-breaks, so clients reach the same state.
 */
#include "sim/economy.h"

#include <algorithm>
#include <cstdlib>

#include "sim/civ_sim.h"
#include "sim/fixed.h"
#include "map/rings.h"

namespace qv {

namespace {

// Large enough for every cell of the ring that approachSquare picks from: the centre of a diagonal
// neighbour is 512 off on both axes, and 512 * 512 * 2 = 524288 is within 768 * 768 = 589824. A
// smaller reach could leave a unit standing at a corner, never near enough to work.
constexpr int64_t kNearReach = 768;  // three quarters of a cell
// Caps the goTo calls one approach may make, so an unreachable target with a long border stays
// affordable.
constexpr int64_t kApproachTries = 8;
// Ticks of waiting per failure so far: 40 after the first, 80 after the second; the third gives
// up.
constexpr int64_t kRetryWait = 40;
constexpr int64_t kMaxRetries = 3;
constexpr int64_t kCarcassTicks = 14;
constexpr int64_t kRegrowReach = 10;          // cells searched for more of an exhausted feature
constexpr int64_t kAfterBuildingReach = 8;    // cells a builder looks around a new drop-off
constexpr int64_t kNearbyConstructionD2 = 145;  // squared cells to the next foundation
// Cap on the reseeds a player may have paid for in advance.
constexpr int64_t kMaxReseeds = 40;
constexpr Cost kReseedCost = {0, 60, 0, 0};

// Squared distance from a point to the square of cells [x0, x0 + n) x [y0, y0 + n).
int64_t squaredDistanceToSquare(int64_t px, int64_t py, int64_t x0, int64_t y0, int64_t n) {
  const int64_t left = x0 * kCellUnits, right = (x0 + n) * kCellUnits;
  const int64_t top = y0 * kCellUnits, bottom = (y0 + n) * kCellUnits;
  // Zero when the point lies between the edges, so a unit standing on the square is at distance 0.
  // With x0 = 3 and n = 1 the edges are 3072 and 4096, and px = 2500 gives dx = 572.
  const int64_t dx = px < left ? left - px : px > right ? px - right : 0;
  const int64_t dy = py < top ? top - py : py > bottom ? py - bottom : 0;
  return dx * dx + dy * dy;
}

// The resource a feature gives, -1 for none (and for codes outside the table).
int64_t featureResource(int64_t feature) {
  return feature >= 0 && feature < kFeatureCount ? kFeatureResource[static_cast<std::size_t>(feature)] : -1;
}

}  // namespace

// True only if the stock covers every resource; one that falls short is enough to refuse.
bool canAfford(const PlayerState& p, const Cost& cost) {
  for (std::size_t r = 0; r < cost.size(); ++r)
    if (p.resources[r] < cost[r]) return false;
  return true;
}

// Does not check the stock: callers ask canAfford first, or a resource could go below zero.
void pay(PlayerState& p, const Cost& cost) {
  for (std::size_t r = 0; r < cost.size(); ++r) p.resources[r] -= cost[r];
}

void refund(PlayerState& p, const Cost& cost) {
  for (std::size_t r = 0; r < cost.size(); ++r) p.resources[r] += cost[r];
}

// Training and research share one queue of numbers. Values from kResearchBase up are technology
// rows offset by that base, lower ones are unit types, so the base has to stay above every unit
// id.
const Cost& queuedCost(int64_t item) {
  return item >= Techs::kResearchBase ? techDefs()[static_cast<std::size_t>(item - Techs::kResearchBase)].cost
                                      : unitType(item).cost;
}

// Tests the range only. A destroyed building keeps its row with kind dead, so callers must look at
// the kind too.
bool Economy::validEntity(int64_t id) const { return id >= 0 && id < sim_.world.entityCount(); }

// ------------------------------------------------------------ approaching

bool Economy::nearCell(int64_t unit, int64_t cell) const {
  const World& w = sim_.world;
  return squaredDistanceToSquare(w.x[unit], w.y[unit], cell % w.size, cell / w.size, 1) <= kNearReach * kNearReach;
}

// Measures to the edge of the footprint, not its centre, so large buildings are reached as easily
// as small ones, and a unit standing on a farm counts as near.
bool Economy::nearBuilding(int64_t unit, int64_t building) const {
  const World& w = sim_.world;
  const int64_t origin = w.footprintOrigin(building);
  const int64_t n = buildingType(w.type[building]).size;
  return squaredDistanceToSquare(w.x[unit], w.y[unit], origin % w.size, origin / w.size, n) <=
         kNearReach * kNearReach;
}

// Sends a unit to a border cell of the n x n square at (x0, y0), which may overhang the map. The
// cells it can enter are sorted by distance, and goTo is tried from rank `first` onwards until one
// succeeds. False means no cell could be entered or none of the tries found a way.
bool Economy::approachSquare(int64_t unit, int64_t x0, int64_t y0, int64_t n, int64_t first) {
  World& w = sim_.world;
  if (!validEntity(unit) || w.kind[unit] != kinds::unit || n < 1) return false;
  // A member used as a scratch buffer, so its storage is reused from call to call; the contents
  // mean nothing once the call ends.
  candidates_.clear();
  for (int64_t y = std::max<int64_t>(y0, 0); y < std::min(y0 + n, w.size); ++y) {
    for (int64_t x = std::max<int64_t>(x0, 0); x < std::min(x0 + n, w.size); ++x) {
      const bool border = y == y0 || y == y0 + n - 1 || x == x0 || x == x0 + n - 1;
      if (border && sim_.movement.canEnter(unit, y * w.size + x)) candidates_.push_back(y * w.size + x);
    }
  }
  if (candidates_.empty()) return false;

  const int64_t ux = w.x[unit], uy = w.y[unit];
  const auto d2 = [&](int64_t cell) {
    const int64_t dx = cellCentre(cell % w.size) - ux, dy = cellCentre(cell / w.size) - uy;
    return dx * dx + dy * dy;
  };
  std::sort(candidates_.begin(), candidates_.end(), [&](int64_t a, int64_t b) {
    const int64_t da = d2(a), db = d2(b);
    // The cell index settles equal distances. std::sort leaves the order of equals open, and
    // clients could then send the same unit to different cells.
    return da != db ? da < db : a < b;
  });
  const auto count = static_cast<int64_t>(candidates_.size());
  // Wraps the rank into the list: with 5 candidates, rank 7 starts at index 2 and goes on with 3,
  // 4, 0, 1.
  const int64_t start = mod(first, count);
  for (int64_t k = 0; k < std::min(kApproachTries, count); ++k) {
    const int64_t cell = candidates_[static_cast<std::size_t>((start + k) % count)];
    if (sim_.movement.goTo(unit, cellCentre(cell % w.size), cellCentre(cell / w.size))) return true;
  }
  return false;
}

bool Economy::approachCell(int64_t unit, int64_t cell) {
  const int64_t size = sim_.world.size;
  if (cell < 0 || cell >= size * size) return false;
  // The border of this 3 x 3 square is the eight neighbours, so the unit stops beside the cell and
  // the cell itself need not be enterable.
  return approachSquare(unit, cell % size - 1, cell / size - 1, 3);
}

bool Economy::approachBuilding(int64_t unit, int64_t building, int64_t slot) {
  const World& w = sim_.world;
  if (!validEntity(building) || w.kind[building] != kinds::building) return false;
  const int64_t origin = w.footprintOrigin(building);
  const int64_t n = buildingType(w.type[building]).size;
  // Widening the footprint by one cell on each side makes its border the ring just outside the
  // walls: a 2 x 2 building gives a 4 x 4 square with 12 border cells.
  return approachSquare(unit, origin % w.size - 1, origin / w.size - 1, n + 2, slot);
}

// Records a failed approach. The step functions count a negative timer up by one each tick before
// they try again, and arrival resets the retries, so only failures in a row add up to a release.
void Economy::failed(int64_t unit) {
  World& w = sim_.world;
  w.retries[unit] += 1;
  if (w.retries[unit] < kMaxRetries) {
    w.timer[unit] = -kRetryWait * w.retries[unit];
  } else {
    w.retries[unit] = 0;
    sim_.release(unit);
  }
}

// Chooses the cell where a unit leaves a building: on the ring around the footprint, the one
// closest to the point (tx, ty), with water cells for ships and walkable ones for the rest.
int64_t Economy::exitCell(int64_t building, int64_t tx, int64_t ty, bool naval) const {
  const World& w = sim_.world;
  const int64_t origin = w.footprintOrigin(building);
  const int64_t n = buildingType(w.type[building]).size;
  const int64_t ox = origin % w.size, oy = origin / w.size;
  const auto test = [this, naval](int64_t c) { return naval ? sim_.sailable(c) : sim_.passable(c); };
  int64_t best = -1, bestD2 = 0;
  bool bestOpen = false;
  for (int64_t y = oy - 1; y <= oy + n; ++y) {
    for (int64_t x = ox - 1; x <= ox + n; ++x) {
      const bool onRing = y == oy - 1 || y == oy + n || x == ox - 1 || x == ox + n;
      if (!onRing || x < 0 || y < 0 || x >= w.size || y >= w.size) continue;
      const int64_t cell = y * w.size + x;
      if (!test(cell)) continue;
      // A unit let out into a pocket walled off from the rest of the map would
      // be stuck there: open ground wins over distance.
      const bool open = naval || sim_.movement.openGround(cell);
      const int64_t dx = cellCentre(x) - tx, dy = cellCentre(y) - ty;
      const int64_t d2 = dx * dx + dy * dy;
      // A first open cell replaces a closed one even if it is farther away; distance decides only
      // between cells of the same sort, and on a tie the earlier cell stays.
      if (best < 0 || (open && !bestOpen) || (open == bestOpen && d2 < bestD2)) {
        best = cell, bestD2 = d2, bestOpen = open;
      }
    }
  }
  if (best >= 0) return best;
  // The whole ring is blocked, so the search widens around the footprint's origin with the same
  // test.
  return sim_.setup.nearestPassable(origin, n + 4, test);
}

// ------------------------------------------------------------ buildings

void Economy::destroyBuilding(int64_t building) {
  World& w = sim_.world;
  if (!validEntity(building) || w.kind[building] != kinds::building) return;
  w.forFootprint(building, [&](int64_t cell) {
    // Cells that already belong to another occupant are left alone.
    if (w.occupancy.occupant(cell) != building) return;
    w.occupancy.set(cell, -1);
    sim_.markDirty(cell);
  });
  w.occupancy.release(building);
  // Those inside are let out after the footprint has been cleared and while the row still counts
  // as a building.
  if (buildingType(w.type[building]).garrison > 0) sim_.garrisons.ungarrison(building);
  // A villager may have walked into a mine in the tick it was deleted.
  if (w.type[building] == buildings::mine) sim_.mines.ejectAll(building);
  // The row is kept and only marked dead, so ids held by units stay in range; the work steps
  // notice the changed kind and choose something else to do.
  w.kind[building] = kinds::dead;
  // Nothing is refunded here; cmdDelete has already paid back and emptied the queue when the
  // player removed the building.
  w.queue[static_cast<std::size_t>(building)].clear();
}

bool Economy::siteFree(int64_t x, int64_t y, int64_t s) const {
  const World& w = sim_.world;
  // Comparing with size - s also rejects a footprint larger than the map, since the bound is then
  // negative.
  if (x < 0 || y < 0 || s < 1 || x > w.size - s || y > w.size - s) return false;
  for (int64_t cy = y; cy < y + s; ++cy) {
    for (int64_t cx = x; cx < x + s; ++cx) {
      const int64_t cell = cy * w.size + cx;
      const auto c = static_cast<std::size_t>(cell);
      if (sim_.map.land[c] != 1 || w.occupancy.occupant(cell) >= 0 || w.feature[c] != features::none) return false;
    }
  }
  return true;
}

// Lists the player's town centres, unfinished ones included, in id order.
std::vector<int64_t> Economy::buildingsOfType(int64_t player) const {
  const World& w = sim_.world;
  std::vector<int64_t> out;
  for (int64_t b = 0; b < w.entityCount(); ++b)
    if (w.kind[b] == kinds::building && w.owner[b] == player && w.type[b] == buildings::townCenter) out.push_back(b);
  return out;
}

// Called when a farm's food, kept in its carryAmount, has run out. One prepaid reseed from the
// owner's common pool refills it; without one the farm is destroyed, and its gatherers find it
// dead on their next step and take home what they carry.
void Economy::reseedOrRemove(int64_t farm) {
  World& w = sim_.world;
  const int64_t owner = w.owner[farm];
  if (!w.isPlayer(owner) || w.players[static_cast<std::size_t>(owner)].reseeds < 1) {
    destroyBuilding(farm);
    return;
  }
  w.players[static_cast<std::size_t>(owner)].reseeds -= 1;
  w.carryAmount[farm] = sim_.techs.farmFood(owner);
}

// ------------------------------------------------------------ commands

void Economy::cmdGather(int64_t p, const std::vector<int64_t>& units, int64_t cell) {
  World& w = sim_.world;
  if (cell < 0 || cell >= w.size * w.size) return;
  const int64_t b = w.occupancy.occupant(cell);
  const bool own = b >= 0 && w.kind[b] == kinds::building && w.owner[b] == p;
  // Only a finished mine takes workers. The target holds the mine and gatherFeature the marker
  // that gatherStep tests first, so no cell is ever harvested for this job.
  if (own && w.type[b] == buildings::mine && w.progress[b] >= buildingType(buildings::mine).buildWork) {
    for (int64_t u : sim_.ownUnits(p, units)) {
      if (!unitType(w.type[u]).villager) continue;
      sim_.release(u);
      w.order[u] = orders::gather;
      w.target[u] = b;
      w.targetCell[u] = cell;
      w.gatherFeature[u] = kWorkingMine;
    }
    return;
  }
  const bool farm = own && w.type[b] == buildings::farm && w.progress[b] >= buildingType(buildings::farm).buildWork;
  const int64_t f = w.feature[static_cast<std::size_t>(cell)];
  // Ore is dug inside mines, never carried by hand.
  if (f == features::gold || f == features::stone) return;
  // A farm needs no natural feature under it, so the feature and amount tests apply to other cells
  // only.
  if (!farm && (featureResource(f) < 0 || w.amount[static_cast<std::size_t>(cell)] == 0)) return;
  for (int64_t u : sim_.ownUnits(p, units)) {
    const int64_t type = w.type[u];
    const bool boat = type == units::fishingBoat && f == features::fish && !farm;
    if (!unitType(type).villager && !boat) continue;
    sim_.release(u);
    w.order[u] = orders::gather;
    w.targetCell[u] = cell;
    w.gatherFeature[u] = farm ? kWorkingFarm : f;
    // The sign of target tells gatherStep which kind of job this is: a farm's id, or -1 for a
    // natural feature at targetCell.
    w.target[u] = farm ? b : -1;
  }
}

void Economy::cmdPlace(int64_t p, const std::vector<int64_t>& builders, int64_t type, int64_t cell) {
  World& w = sim_.world;
  if (type < 0 || type >= static_cast<int64_t>(buildingTypes().size())) return;
  if (cell < 0 || cell >= w.size * w.size || !w.isPlayer(p)) return;
  const BuildingType& bt = buildingType(type);
  PlayerState& player = w.players[static_cast<std::size_t>(p)];
  // Every check comes before pay, so a refused placement costs nothing.
  if (player.age < bt.minAge || !canAfford(player, bt.cost)) return;
  if (!sim_.territory.territoryAllows(p, type, cell)) return;
  const bool site = type == buildings::mine   ? sim_.mines.mineSiteOk(cell)
                    : type == buildings::dock ? sim_.naval.dockSiteOk(cell)
                                              : siteFree(cell % w.size, cell / w.size, bt.size);
  if (!site) return;
  pay(player, bt.cost);
  const int64_t foundation = sim_.setup.placeBuilding(p, type, cell);
  if (type == buildings::mine)
    w.carryType[foundation] = w.feature[static_cast<std::size_t>(cell)] == features::gold ? kGold : kStone;
  // The extra point keeps a foundation above zero even for a type with fewer than 10 hit points,
  // as buildStep drops any site below 1. A type with 500 starts at 51.
  w.hp[foundation] = bt.hp / 10 + 1;
  cmdHelpBuild(p, builders, foundation);
}

void Economy::cmdHelpBuild(int64_t p, const std::vector<int64_t>& units, int64_t building) {
  World& w = sim_.world;
  // Finished buildings are refused, so this command does not repair.
  if (!sim_.ownsBuilding(p, building) || sim_.isBuildingComplete(building)) return;
  for (int64_t u : sim_.ownUnits(p, units)) {
    if (!unitType(w.type[u]).villager) continue;
    sim_.release(u);
    w.order[u] = orders::build;
    w.target[u] = building;
  }
}

void Economy::cmdDelete(int64_t p, const std::vector<int64_t>& ids) {
  World& w = sim_.world;
  if (!w.isPlayer(p)) return;
  PlayerState& player = w.players[static_cast<std::size_t>(p)];
  for (int64_t b : ids) {
    // An id listed twice is skipped the second time, because its hit points are already 0;
    // otherwise it would be refunded twice.
    if (!sim_.ownsBuilding(p, b) || w.hp[b] <= 0) continue;
    // Only an unfinished building returns its price, and in full whatever its progress. Queued
    // items are refunded in either case.
    if (!sim_.isBuildingComplete(b)) refund(player, buildingType(w.type[b]).cost);
    auto& queue = w.queue[static_cast<std::size_t>(b)];
    for (int64_t item : queue) refund(player, queuedCost(item));
    queue.clear();
    if (w.type[b] == buildings::mine) sim_.mines.cmdRelease(p, b);
    w.hp[b] = 0;  // the deaths step of this tick takes it off the map
  }
}

// The mill only gives access: the reseed goes to the player's pool, which serves all of the
// player's farms and outlasts this mill.
void Economy::cmdQueueReseed(int64_t p, int64_t mill) {
  World& w = sim_.world;
  if (!sim_.ownsBuilding(p, mill) || w.type[mill] != buildings::mill || !sim_.isBuildingComplete(mill)) return;
  PlayerState& player = w.players[static_cast<std::size_t>(p)];
  if (player.reseeds >= kMaxReseeds || !canAfford(player, kReseedCost)) return;
  pay(player, kReseedCost);
  player.reseeds += 1;
}

// Needs no mill, so unused reseeds can be turned back into their full price even after the last
// mill is lost.
void Economy::cmdCancelReseed(int64_t p) {
  World& w = sim_.world;
  if (!w.isPlayer(p)) return;
  PlayerState& player = w.players[static_cast<std::size_t>(p)];
  if (player.reseeds < 1) return;
  player.reseeds -= 1;
  refund(player, kReseedCost);
}

// ------------------------------------------------------------ the work phase

void Economy::goHomeOrIdle(int64_t unit) {
  if (sim_.world.carryAmount[unit] > 0) {
    startDropOff(unit);
  } else {
    sim_.release(unit);
  }
}

// Overwrites target but leaves targetCell and gatherFeature, from which dropOffStep restores the
// job after delivery.
void Economy::startDropOff(int64_t unit) {
  World& w = sim_.world;
  const int64_t b = nearestDropOff(w.owner[unit], w.carryType[unit], w.x[unit], w.y[unit],
                                   unitType(w.type[unit]).naval);
  if (b < 0) {
    sim_.release(unit);
    return;
  }
  w.order[unit] = orders::returnGoods;
  w.target[unit] = b;
  w.timer[unit] = 0;
}

// Searches outwards in square rings for the closest cell with this feature and something left, -1
// if none. The ring takes precedence over true distance: a find at offset (3, 3), squared distance
// 18, wins over one at (4, 0) with 16, because ring 4 is not examined.
int64_t Economy::findFeature(int64_t cell, int64_t feature, int64_t radius) const {
  const World& w = sim_.world;
  if (cell < 0 || cell >= w.size * w.size) return -1;
  const int64_t cx = cell % w.size, cy = cell / w.size;
  int64_t best = -1, bestD2 = 0, bestRing = -1;
  forRing(cx, cy, radius, [&](int64_t x, int64_t y) {
    const int64_t ring = std::max(std::abs(x - cx), std::abs(y - cy));
    if (best >= 0 && ring > bestRing) return true;  // the first ring with a find decides
    if (x < 0 || y < 0 || x >= w.size || y >= w.size) return false;
    const auto c = static_cast<std::size_t>(y * w.size + x);
    if (w.feature[c] != feature || w.amount[c] == 0) return false;
    const int64_t d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    if (best < 0 || d2 < bestD2) best = static_cast<int64_t>(c), bestD2 = d2, bestRing = ring;
    return false;
  });
  return best;
}

// Looks at the ring around the building, corners included, because that is where a unit stands to
// use it. One cell of the unit's own component is enough.
bool Economy::touchesComponent(int64_t building, const std::vector<uint16_t>& components, uint16_t component) const {
  const World& w = sim_.world;
  const int64_t origin = w.footprintOrigin(building);
  const int64_t n = buildingType(w.type[building]).size;
  const int64_t ox = origin % w.size, oy = origin / w.size;
  for (int64_t y = oy - 1; y <= oy + n; ++y) {
    for (int64_t x = ox - 1; x <= ox + n; ++x) {
      const bool onRing = y == oy - 1 || y == oy + n || x == ox - 1 || x == ox + n;
      if (!onRing || x < 0 || y < 0 || x >= w.size || y >= w.size) continue;
      if (components[static_cast<std::size_t>(y * w.size + x)] == component) return true;
    }
  }
  return false;
}

// Finds the player's closest finished building that accepts the resource and that the unit can
// reach, or -1. `exclude` lets dropOffStep ask for an alternative to the one it failed to
// approach.
int64_t Economy::nearestDropOff(int64_t player, int64_t resource, int64_t x, int64_t y, bool naval,
                                int64_t exclude) const {
  const World& w = sim_.world;
  if (resource < 0 || resource >= kResourceCount) return -1;
  const auto& components = naval ? sim_.hpaWater().components() : sim_.hpa.components();
  const int64_t cell = sim_.cellAt(x, y);
  const uint16_t component = cell >= 0 ? components[static_cast<std::size_t>(cell)] : kNoComponent;
  int64_t best = -1, bestD2 = 0;
  for (int64_t b = 0; b < w.entityCount(); ++b) {
    if (w.kind[b] != kinds::building || w.owner[b] != player || b == exclude) continue;
    const BuildingType& bt = buildingType(w.type[b]);
    // Bit r of dropOff stands for resource r: a mask of 3 accepts food and wood, so 3 >> 1 & 1 is
    // 1 for wood, while 3 >> 2 & 1 is 0 for stone.
    if ((bt.dropOff >> resource & 1) == 0 || w.progress[b] < bt.buildWork) continue;
    if (naval && w.type[b] != buildings::dock) continue;
    const int64_t dx = w.x[b] - x, dy = w.y[b] - y;
    const int64_t d2 = dx * dx + dy * dy;
    // Tested before the component check, so the ring is walked only for buildings that would beat
    // the best so far. On equal distance the lower id stays.
    if (best >= 0 && d2 >= bestD2) continue;
    // A camp across the sea is no use to a villager on this shore.
    if (component != kNoComponent && !touchesComponent(b, components, component)) continue;
    best = b, bestD2 = d2;
  }
  return best;
}

void Economy::work() {
  World& w = sim_.world;
  for (int64_t u = 0; u < w.entityCount(); ++u) {
    // Units in a group or inside a container are passed over; their order, if any, waits.
    if (w.kind[u] != kinds::unit || w.group[u] >= 0 || w.container[u] >= 0) continue;
    switch (w.order[u]) {
      case orders::build:
        buildStep(u);
        break;
      case orders::gather:
        gatherStep(u);
        break;
      case orders::returnGoods:
        dropOffStep(u);
        break;
      default:
        break;
    }
  }
}

void Economy::gatherStep(int64_t u) {
  World& w = sim_.world;
  const int64_t owner = w.owner[u];
  // Mine workers only walk to the entrance here; once near, enterMine takes over.
  if (w.gatherFeature[u] == kWorkingMine) {
    const int64_t m = w.target[u];
    if (!sim_.mines.isMine(m) || w.owner[m] != owner) {
      sim_.release(u);
    } else if (nearBuilding(u, m)) {
      w.retries[u] = 0;
      sim_.mines.enterMine(u, m);
    } else if (w.timer[u] < 0) {
      w.timer[u] += 1;
    } else if (!approachBuilding(u, m)) {
      failed(u);
    }
    return;
  }

  const int64_t farm = w.target[u];
  int64_t resource = kFood;
  if (farm < 0) {
    int64_t cell = w.targetCell[u];
    if (cell < 0 || cell >= w.size * w.size) {
      sim_.release(u);
      return;
    }
    if (featureResource(w.feature[static_cast<std::size_t>(cell)]) < 0 || w.amount[static_cast<std::size_t>(cell)] == 0) {
      // The cell is used up, so the unit moves to the closest feature of the same kind near it,
      // and targetCell follows, letting the work drift outwards through a forest.
      cell = findFeature(cell, w.gatherFeature[u], kRegrowReach);
      if (cell < 0) {
        // The carcass is eaten up: a hunter with empty hands looks for the next animal.
        const int64_t animal = w.gatherFeature[u] == features::hunt && w.carryAmount[u] == 0
                                   ? sim_.wildlife.nearestAnimal(u)
                                   : -1;
        if (animal >= 0) {
          sim_.wildlife.hunt(u, animal);
        } else {
          goHomeOrIdle(u);
        }
        return;
      }
      w.targetCell[u] = cell;
    }
    resource = featureResource(w.feature[static_cast<std::size_t>(cell)]);
  } else if (!validEntity(farm) || w.kind[farm] != kinds::building || w.type[farm] != buildings::farm ||
             w.carryAmount[farm] < 1) {
    goHomeOrIdle(u);
    return;
  }

  if (resource != w.carryType[u]) {
    w.carryType[u] = resource;  // whatever was carried is dropped
    w.carryAmount[u] = 0;
  }
  // Checked before any work, so a unit that has just filled up turns back on its next step, and
  // one ordered to gather with a full load delivers it first.
  if (w.carryAmount[u] >= sim_.techs.carryCapacity(owner)) {
    startDropOff(u);
    return;
  }
  const int64_t cell = w.targetCell[u];
  if (farm >= 0 ? nearBuilding(u, farm) : nearCell(u, cell)) {
    const bool carcass = farm < 0 && w.feature[static_cast<std::size_t>(cell)] == features::hunt;
    const int64_t workTime = carcass ? kCarcassTicks : sim_.techs.gatherTicks(owner, resource);
    // Counts ticks towards one unit of resource: with a workTime of 14, the fourteenth tick yields
    // 1 and starts the count again.
    w.timer[u] += 1;
    if (w.timer[u] < workTime) return;
    w.timer[u] = 0;
    w.carryAmount[u] += 1;
    if (farm >= 0) {
      // The food belongs to the farm, so several villagers on it drain the same store.
      w.carryAmount[farm] -= 1;
      if (w.carryAmount[farm] == 0) reseedOrRemove(farm);
    } else {
      auto& left = w.amount[static_cast<std::size_t>(cell)];
      left -= 1;
      if (left == 0) sim_.setup.setFeature(cell, features::none);
    }
  } else if (!(farm >= 0 ? approachBuilding(u, farm) : approachCell(u, cell))) {
    sim_.release(u);  // gatherers do not retry: another order is quicker
  }
}

void Economy::dropOffStep(int64_t u) {
  World& w = sim_.world;
  const int64_t owner = w.owner[u];
  const bool naval = unitType(w.type[u]).naval;
  int64_t b = w.target[u];
  // The chosen drop-off is gone, so another is looked up from where the unit stands now.
  if (!validEntity(b) || w.kind[b] != kinds::building) {
    b = nearestDropOff(owner, w.carryType[u], w.x[u], w.y[u], naval);
    if (b < 0) {
      sim_.release(u);
      return;
    }
    w.target[u] = b;
  }
  if (nearBuilding(u, b)) {
    w.retries[u] = 0;
    const int64_t resource = w.carryType[u];
    if (resource >= 0 && resource < kResourceCount && w.isPlayer(owner))
      w.players[static_cast<std::size_t>(owner)].resources[static_cast<std::size_t>(resource)] += w.carryAmount[u];
    w.carryAmount[u] = 0;
    w.order[u] = orders::gather;
    w.target[u] = -1;
    const int64_t cell = w.targetCell[u];
    // Negative codes are no natural feature, so this was farm work, and the farm is found again
    // from its cell. If it no longer stands there, target stays -1; gatherStep then finds nothing
    // to harvest, and the unit, now empty, is released.
    if (w.gatherFeature[u] < 0 && cell >= 0 && cell < w.size * w.size) {
      const int64_t farm = w.occupancy.occupant(cell);
      if (farm >= 0 && w.type[farm] == buildings::farm && w.owner[farm] == owner) w.target[u] = farm;
    }
    return;
  }
  if (w.timer[u] < 0) {
    w.timer[u] += 1;
    return;
  }
  if (approachBuilding(u, b)) return;
  // One alternative is tried at once, before the failure is counted and the wait begins.
  const int64_t other = nearestDropOff(owner, w.carryType[u], w.x[u], w.y[u], naval, b);
  if (other >= 0 && approachBuilding(u, other)) {
    w.target[u] = other;
    return;
  }
  failed(u);
}

void Economy::buildStep(int64_t u) {
  World& w = sim_.world;
  const int64_t b = w.target[u];
  // A foundation deleted this tick still stands until the deaths step; it
  // must not be rebuilt from its progress, or the player would keep both the
  // refund and the building. One taken in a siege is no longer the
  // builder's to finish.
  if (!validEntity(b) || w.kind[b] != kinds::building || w.hp[b] < 1 || w.owner[b] != w.owner[u]) {
    sim_.release(u);
    return;
  }
  // Another builder finished it first; this one moves on in the same way.
  if (sim_.isBuildingComplete(b)) {
    afterBuilding(u, b);
    return;
  }
  if (nearBuilding(u, b)) {
    w.retries[u] = 0;
    const BuildingType& bt = buildingType(w.type[b]);
    // Each builder near the site adds one per tick, so two of them finish in half the time.
    w.progress[b] += 1;
    // Grows evenly from a tenth to the full value. For 500 hit points and a buildWork of 100,
    // progress 40 gives 50 + 40 * 450 / 100 = 230. Multiplying before dividing keeps the fraction
    // from being lost.
    w.hp[b] = bt.hp / 10 + w.progress[b] * (bt.hp - bt.hp / 10) / bt.buildWork;
    if (w.progress[b] < bt.buildWork) return;
    w.hp[b] = bt.hp;
    if (w.type[b] == buildings::farm) w.carryAmount[b] = sim_.techs.farmFood(w.owner[b]);
    if (w.type[b] == buildings::gate) {
      w.carryAmount[b] = 1;  // gates open when finished
      sim_.markDirty(w.footprintOrigin(b));
    }
    afterBuilding(u, b);
    return;
  }
  if (w.timer[u] < 0) {
    w.timer[u] += 1;
    return;
  }
  // Builders spread around the site by rank among those building it.
  int64_t slot = 0;
  // Counts the builders of this site with lower ids. The third one gets slot 2 and starts with its
  // third closest cell, so they do not all head for the same spot.
  for (int64_t v = 0; v < u; ++v) slot += w.kind[v] == kinds::unit && w.order[v] == orders::build && w.target[v] == b;
  if (!approachBuilding(u, b, slot)) failed(u);
}

int64_t Economy::nearbyConstruction(int64_t building) const {
  const World& w = sim_.world;
  const int64_t origin = w.footprintOrigin(building);
  const int64_t ox = origin % w.size, oy = origin / w.size;
  int64_t best = -1, bestD2 = 0;
  for (int64_t b = 0; b < w.entityCount(); ++b) {
    if (b == building || w.kind[b] != kinds::building || w.owner[b] != w.owner[building]) continue;
    if (sim_.isBuildingComplete(b) || w.hp[b] < 1) continue;
    const int64_t o = w.footprintOrigin(b);
    const int64_t dx = o % w.size - ox, dy = o / w.size - oy;
    const int64_t d2 = dx * dx + dy * dy;
    // Distances run between footprint origins in cells. The limit admits a site 12 cells away in a
    // straight line (144), but not one at offset (8, 9), which gives exactly 145.
    if (d2 < kNearbyConstructionD2 && (best < 0 || d2 < bestD2)) best = b, bestD2 = d2;
  }
  return best;
}

// Gives a builder its next job, in fixed order: work the new mine or farm, help a foundation
// nearby, or gather something the new drop-off accepts. If none applies it stays released.
void Economy::afterBuilding(int64_t u, int64_t b) {
  World& w = sim_.world;
  // Comes first, so that the fields written below are not wiped again.
  sim_.release(u);
  if (w.type[b] == buildings::mine) {
    sim_.mines.enterMine(u, b);
    return;
  }
  const int64_t origin = w.footprintOrigin(b);
  if (w.type[b] == buildings::farm) {
    w.order[u] = orders::gather;
    w.target[u] = b;
    w.targetCell[u] = origin;
    w.gatherFeature[u] = kWorkingFarm;
    return;
  }
  const int64_t next = nearbyConstruction(b);
  if (next >= 0) {
    w.order[u] = orders::build;
    w.target[u] = next;
    return;
  }
  const int64_t accepts = buildingType(w.type[b]).dropOff;
  if (accepts == 0) return;
  // Trees, berries and carcasses: what a villager can carry to this drop-off.
  // Ore is dug from inside mines and fish is for boats.
  int64_t best = -1, bestD2 = 0, bestFeature = 0;
  for (int64_t f : {features::tree, features::berries, features::hunt}) {
    if ((accepts >> featureResource(f) & 1) == 0) continue;
    const int64_t c = findFeature(origin, f, kAfterBuildingReach);
    if (c < 0) continue;
    const int64_t dx = c % w.size - origin % w.size, dy = c / w.size - origin / w.size;
    const int64_t d2 = dx * dx + dy * dy;
    // The closest find wins across the three kinds; on equal distance the earlier in the list
    // stays, trees before berries before carcasses.
    if (best < 0 || d2 < bestD2) best = c, bestD2 = d2, bestFeature = f;
  }
  if (best < 0) return;
  w.order[u] = orders::gather;
  w.targetCell[u] = best;
  w.gatherFeature[u] = bestFeature;
  w.target[u] = -1;
}

}  // namespace qv
