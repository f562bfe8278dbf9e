#include "sim/wildlife.h"

#include "sim/civ_sim.h"
#include "sim/fixed.h"
#include "map/rings.h"

namespace qv {

namespace {

constexpr int64_t kUnseenWait = 200;       // ticks before an unseen animal looks again
constexpr int64_t kWanderWait = 80;        // shortest pause between two wanders
constexpr int64_t kWanderWaitSpread = 220;
constexpr int64_t kWanderReach = 3;        // cells from home, along each axis
constexpr int64_t kRotPeriod = 20;         // a carcass loses 1 food this often

}  // namespace

Wildlife::Species Wildlife::wildAt(int64_t cell, int64_t id) const {
  const WorldMap& map = *sim_.map.map;
  if (mod(id, 4) == 0 && map.elephantHabitat(cell)) return elephant;
  if (mod(id, 8) == 2 && map.rhinoHabitat(cell)) return rhino;
  if (mod(id, 8) == 3 && map.bearHabitat(cell)) return bear;
  return game;
}

Wildlife::Species Wildlife::wildOf(int64_t i) const {
  const World& w = sim_.world;
  if (w.type[i] != units::animal || w.owner[i] != kNature) return game;
  return wildAt(w.auxA[i], i);
}

int64_t Wildlife::unitMaxHp(int64_t i) const {
  switch (wildOf(i)) {
    case elephant:
      return 80;
    case rhino:
      return 60;
    case bear:
      return 45;
    default:
      return unitType(sim_.world.type[i]).hp;
  }
}

int64_t Wildlife::spawnAnimal(int64_t cell) {
  World& w = sim_.world;
  const int64_t id = w.spawn(kinds::unit, units::animal, kNature, cellCentre(cell % w.size),
                             cellCentre(cell / w.size), unitType(units::animal).hp);
  w.auxA[id] = cell;  // the species follows from the spawn cell and the id
  w.hp[id] = unitMaxHp(id);
  w.auxB[id] = 20 + w.rng.nextInt(200);
  w.stance[id] = stances::passive;
  return id;
}

void Wildlife::herd(int64_t cx, int64_t cy) {
  World& w = sim_.world;
  int64_t spawned = 0;
  forRing(cx, cy, 4, [&](int64_t x, int64_t y) {
    if (x < 0 || y < 0 || x >= w.size || y >= w.size) return false;
    const int64_t cell = y * w.size + x;
    if (!sim_.passable(cell) || w.feature[static_cast<std::size_t>(cell)] != features::none) return false;
    spawnAnimal(cell);
    return ++spawned == 4;
  });
}

void Wildlife::initAnimals() {
  World& w = sim_.world;
  for (int64_t cell = 0; cell < static_cast<int64_t>(w.feature.size()); ++cell) {
    if (w.feature[static_cast<std::size_t>(cell)] != features::hunt) continue;
    // No entity has died yet, so no carcass can lie here to be unlinked.
    w.feature[static_cast<std::size_t>(cell)] = features::none;
    w.amount[static_cast<std::size_t>(cell)] = 0;
    sim_.hpa.markDirty(cell);
    spawnAnimal(cell);
  }
}

int64_t Wildlife::nearestAnimal(int64_t v) const {
  const World& w = sim_.world;
  constexpr int64_t kReach = 10 * kCellUnits;
  int64_t best = -1, bestD2 = 0;
  sim_.movement.forNear(w.x[v], w.y[v], kReach, [&](int64_t a) {
    if (w.kind[a] != kinds::unit || w.type[a] != units::animal || isDangerous(a)) return;
    const int64_t dx = w.x[a] - w.x[v], dy = w.y[a] - w.y[v];
    const int64_t d2 = dx * dx + dy * dy;
    if (d2 > kReach * kReach) return;
    if (best < 0 || d2 < bestD2 || (d2 == bestD2 && a < best)) best = a, bestD2 = d2;
  });
  return best;
}

void Wildlife::hunt(int64_t v, int64_t a) { sim_.combat.engage(v, a); }

void Wildlife::animalHit(int64_t a, int64_t attacker) {
  World& w = sim_.world;
  if (w.hp[a] < 1 || wildOf(a) == game || w.owner[attacker] == kNature) return;
  const int64_t current = w.target[a];
  if (w.order[a] == orders::attack && current >= 0 && current < w.entityCount() && w.kind[current] != kinds::dead)
    return;  // it keeps its first foe
  sim_.release(a);
  w.order[a] = orders::attack;
  w.target[a] = attacker;
  // Defensive, with its home as the post: it gives up and walks back once
  // the chase leads more than 8 cells from where it lives.
  w.stance[a] = stances::defensive;
  w.resumeX[a] = -1;
  w.engageX[a] = cellCentre(w.auxA[a] % w.size);
  w.engageY[a] = cellCentre(w.auxA[a] / w.size);
}

void Wildlife::carcass(int64_t a) {
  World& w = sim_.world;
  w.auxB[a] = 0;
  const int64_t at = sim_.cellAt(w.x[a], w.y[a]);
  if (at < 0) return;
  int64_t cell = -1;
  forRing(at % w.size, at / w.size, 2, [&](int64_t x, int64_t y) {
    if (x < 0 || y < 0 || x >= w.size || y >= w.size) return false;
    const int64_t c = y * w.size + x;
    if (sim_.map.land[static_cast<std::size_t>(c)] != 1 || w.feature[static_cast<std::size_t>(c)] != features::none ||
        w.occupancy.occupant(c) >= 0)
      return false;
    cell = c;
    return true;
  });
  if (cell < 0) return;  // nowhere to lie: only the body remains, to decay
  sim_.setup.setFeature(cell, features::hunt);
  w.auxB[a] = ~cell;
  // Hunters go on to butcher it; soldiers that killed it just end their fight.
  for (int64_t v = 0; v < w.entityCount(); ++v) {
    if (w.kind[v] != kinds::unit || w.order[v] != orders::attack || w.target[v] != a) continue;
    if (!unitType(w.type[v]).villager) continue;
    sim_.release(v);
    w.order[v] = orders::gather;
    w.targetCell[v] = cell;
    w.gatherFeature[v] = features::hunt;
    w.target[v] = -1;
  }
}

bool Wildlife::explored(int64_t cell) const {
  for (const PlayerState& p : sim_.world.players)
    if (p.explored.get(cell) == 1) return true;
  return false;
}

void Wildlife::animals() {
  World& w = sim_.world;
  const int64_t cells = w.size * w.size;
  for (int64_t a = 0; a < w.entityCount(); ++a) {
    if (w.kind[a] != kinds::unit || w.type[a] != units::animal || w.order[a] == orders::attack || w.group[a] >= 0)
      continue;
    if (w.auxB[a]-- >= 2) continue;
    const int64_t home = w.auxA[a];
    // Nobody has seen where it lives: it stays put and draws nothing, so
    // the unexplored parts of the map cost no random numbers.
    if (home < 0 || home >= cells || !explored(home)) {
      w.auxB[a] = kUnseenWait;
      continue;
    }
    w.auxB[a] = kWanderWait + w.rng.nextInt(kWanderWaitSpread);
    const int64_t dx = w.rng.nextInt(2 * kWanderReach + 1) - kWanderReach;
    const int64_t dy = w.rng.nextInt(2 * kWanderReach + 1) - kWanderReach;
    const int64_t gx = home % w.size + dx, gy = home / w.size + dy;
    if (gx < 0 || gy < 0 || gx >= w.size || gy >= w.size || !sim_.passable(gy * w.size + gx)) continue;
    sim_.movement.goTo(a, cellCentre(gx), cellCentre(gy), true);
  }
}

int64_t Wildlife::corpseLifetime(int64_t type, int64_t owner) {
  return type == units::animal && owner == kNature ? 3000 : 1800;
}

void Wildlife::decayRemains() {
  World& w = sim_.world;
  const int64_t cells = w.size * w.size;
  for (int64_t i = 0; i < w.entityCount(); ++i) {
    if (w.kind[i] != kinds::dead || w.diedAt[i] < 0) continue;
    const int64_t age = w.tick - w.diedAt[i];
    const bool animal = w.type[i] == units::animal && w.owner[i] == kNature;
    // The cell of the carcass it still lies as, if any.
    const auto lyingOn = [&]() -> int64_t {
      if (!animal || w.auxB[i] >= 0) return -1;
      const int64_t c = ~w.auxB[i];
      if (c < cells && w.feature[static_cast<std::size_t>(c)] == features::hunt) return c;
      w.auxB[i] = 0;  // eaten up or built over: nothing left to rot
      return -1;
    };
    if (age > 0 && mod(age, kRotPeriod) == 0) {
      if (const int64_t c = lyingOn(); c >= 0) {
        if (w.amount[static_cast<std::size_t>(c)] <= 1) {
          sim_.setup.setFeature(c, features::none);  // also unlinks the body
        } else {
          w.amount[static_cast<std::size_t>(c)] -= 1;
        }
      }
    }
    if (age < corpseLifetime(w.type[i], w.owner[i])) continue;
    if (const int64_t c = lyingOn(); c >= 0) sim_.setup.setFeature(c, features::none);
    w.diedAt[i] = -1;
  }
}

}  // namespace qv
