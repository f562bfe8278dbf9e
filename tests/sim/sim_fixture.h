// Small worlds for behaviour tests: a blank map and a simulation with players
// already joined.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/civ_sim.h"
#include "sim/fixed.h"

namespace qv::test {

inline std::shared_ptr<const WorldMap> blankMap(int64_t size, uint8_t terrain = kGrassland) {
  return std::make_shared<const WorldMap>(WorldMap::uniform(size, terrain));
}

// A map drawn as text, one character per cell: '.' grass, '~' deep water,
// '#' mountain, 'T' grass with a tree, 'G'/'S' gold/stone deposit cells,
// 'B' berries, 'D' a hunt marker. Rows must all have the same length as the
// number of rows.
inline std::shared_ptr<const WorldMap> drawnMap(const std::vector<std::string>& rows) {
  const auto size = static_cast<int64_t>(rows.size());
  std::vector<uint8_t> terrain, features;
  for (const auto& row : rows) {
    for (char c : row) {
      terrain.push_back(c == '~' ? kDeepWater : c == '#' ? kMountains : c == 'h' ? kHills : kGrassland);
      features.push_back(c == 'T' ? 1 : c == 'G' ? 2 : c == 'S' ? 3 : c == 'B' ? 4 : c == 'D' ? 6 : 0);
    }
  }
  return std::make_shared<const WorldMap>(size, std::move(terrain), std::move(features),
                                          std::vector<int16_t>(static_cast<std::size_t>(size * size), 0));
}

// Joins the players (ids "p0", "p1", ...) at the given start cells and runs
// the two steps that apply their joins.
inline std::unique_ptr<CivSim> simWithPlayers(std::shared_ptr<const WorldMap> map, const std::vector<int64_t>& starts,
                                              VictoryCondition victory = VictoryCondition::conquest, bool debug = true,
                                              int64_t seed = 1) {
  auto sim = std::make_unique<CivSim>(std::move(map), debug, seed, victory);
  for (std::size_t k = 0; k < starts.size(); ++k)
    sim->addPlayer("p" + std::to_string(k), {.name = {}, .civ = static_cast<int64_t>(k % 9), .startCell = starts[k]});
  sim->step();
  sim->step();
  return sim;
}

// A simulation whose players (ids "p0", "p1", ...) exist but own nothing and
// hold no resources: tests spawn exactly the entities they need.
struct Bare {
  explicit Bare(std::shared_ptr<const WorldMap> map, int64_t players = 1)
      : sim(std::move(map), true, 1, VictoryCondition::conquest) {
    for (int64_t k = 0; k < players; ++k) sim.world.players.emplace_back("p" + std::to_string(k), 0, Cost{}, sim.world.size);
  }
  int64_t unit(int64_t type, int64_t cx, int64_t cy, int64_t owner = 0) {
    return sim.world.spawn(kinds::unit, type, owner, cellCentre(cx), cellCentre(cy), unitType(type).hp);
  }
  // A building with its footprint's top-left cell at (cx, cy).
  int64_t building(int64_t type, int64_t cx, int64_t cy, int64_t owner = 0, bool finished = true) {
    const int64_t id = sim.setup.placeBuilding(owner, type, cy * sim.world.size + cx);
    if (finished) sim.world.progress[id] = buildingType(type).buildWork;
    return id;
  }
  void run(int64_t ticks) {
    for (int64_t k = 0; k < ticks; ++k) sim.step();
  }
  // Steps until done() holds: the ticks that took, or -1 after `limit`.
  template <typename Done>
  int64_t runUntil(Done&& done, int64_t limit = 3000) {
    for (int64_t t = 1; t <= limit; ++t) {
      sim.step();
      if (done()) return t;
    }
    return -1;
  }
  CivSim sim;
};

// Two identical two-player matches; the commands go to one of them from
// player 0. Each must be ignored: after a few steps both worlds hash alike.
inline void expectIgnored(const std::vector<Command>& commands,
                          const std::function<void(CivSim&)>& prepare = [](CivSim&) {}) {
  auto quiet = simWithPlayers(blankMap(48), {10 * 48 + 10, 36 * 48 + 36});
  auto noisy = simWithPlayers(blankMap(48), {10 * 48 + 10, 36 * 48 + 36});
  prepare(*quiet);
  prepare(*noisy);
  for (const Command& c : commands) noisy->applyInput("p0", c);
  for (int k = 0; k < 3; ++k) {
    quiet->step();
    noisy->step();
  }
  EXPECT_EQ(noisy->log.size(), commands.size() + 2);  // every one applied (and logged), with the joins
  EXPECT_EQ(noisy->world.liveHash(), quiet->world.liveHash());
}

inline int64_t cellOf(const CivSim& sim, int64_t x, int64_t y) { return y * sim.world.size + x; }

// The cell a unit stands on.
inline int64_t cellOfUnit(const CivSim& sim, int64_t u) { return sim.cellAt(sim.world.x[u], sim.world.y[u]); }

// Bare with two players by default, whose spatial buckets follow every spawn,
// so that rules asking who is near can be called at once, without a step.
struct Arena : Bare {
  explicit Arena(std::shared_ptr<const WorldMap> map, int64_t players = 2) : Bare(std::move(map), players) {}
  int64_t unit(int64_t type, int64_t cx, int64_t cy, int64_t owner = 0) {
    const int64_t id = Bare::unit(type, cx, cy, owner);
    sim.movement.rebuildBuckets();
    return id;
  }
  World& w = sim.world;
};

}  // namespace qv::test
