// Small worlds for the computer players' tests: a bare simulation whose
// players see the whole map, and helpers to read the commands of a think.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ai/skirmish_ai.h"
#include "map/map_generator.h"
#include "sim/fog.h"
#include "tests/sim/sim_fixture.h"

namespace qv::test {

struct AiWorld : Bare {
  explicit AiWorld(std::shared_ptr<const WorldMap> map, int64_t players = 2)
      : Bare(std::move(map), players), w(sim.world) {}

  int64_t cell(int64_t cx, int64_t cy) const { return cy * w.size + cx; }
  PlayerState& player(int64_t p) { return w.players[static_cast<std::size_t>(p)]; }

  // The player has explored everything and sees everything this tick, and
  // the territory, population and housing follow the entities.
  void look(int64_t p) {
    PlayerState& ps = player(p);
    for (int64_t v = 0; v < w.size; ++v) {
      ps.explored.setRow(0, w.size - 1, v, 1);
      ps.visible.setRow(0, w.size - 1, v, fogStamp(w.tick));
    }
    sim.territory.rebuildClaims();
    sim.recount();
  }

  std::vector<Command> think(SkirmishAi& ai) {
    look(ai.player());
    return ai.think(sim);
  }

  World& w;
};

// Player 0's town: a finished town centre at (20, 20) to (23, 23) on an
// empty 48-cell map (by default), `villagers` idle villagers in rows below it, and as
// many finished houses (along the top) as asked.
struct Village : AiWorld {
  explicit Village(int64_t villagers, int64_t houses = 0, std::shared_ptr<const WorldMap> map = blankMap(48))
      : AiWorld(std::move(map), 2) {
    tc = building(buildings::townCenter, 20, 20);
    for (int64_t k = 0; k < villagers; ++k) people.push_back(unit(units::villager, 14 + k % 16, 26 + k / 16));
    for (int64_t k = 0; k < houses; ++k) building(buildings::house, 8 + 3 * k, 8);
  }
  std::vector<Command> think() { return AiWorld::think(ai); }
  SkirmishAi ai{0, "p0", {}, 1};
  int64_t tc;
  std::vector<int64_t> people;
};

// A whole match among computer players on a generated map, stepped as the
// game controller steps one: every tick each computer player's commands, in
// player order, are queued under its id, then the simulation steps.
struct AiMatch {
  AiMatch(const GeneratedMap& generated, int64_t seed, VictoryCondition victory = VictoryCondition::conquest)
      : sim(std::make_shared<const WorldMap>(generated.map), true, seed, victory) {
    const auto players = static_cast<int64_t>(generated.starts.size());
    for (int64_t p = 0; p < players; ++p) {
      sim.addPlayer("p" + std::to_string(p), {.name = {}, .civ = p, .startCell = generated.starts[p]});
      std::vector<int64_t> others;
      for (int64_t q = 0; q < players; ++q)
        if (q != p) others.push_back(generated.starts[q]);
      ais.emplace_back(p, "p" + std::to_string(p), others, seed);
    }
    sim.step();
    sim.step();
  }
  void tick() {
    for (SkirmishAi& ai : ais)
      for (const Command& c : ai.tick(sim)) sim.applyInput(ai.id(), c);
    sim.step();
  }
  CivSim sim;
  std::vector<SkirmishAi> ais;
};

template <class T> std::vector<T> commandsOf(const std::vector<Command>& commands) {
  std::vector<T> out;
  for (const Command& c : commands)
    if (const T* t = c.as<T>()) out.push_back(*t);
  return out;
}

template <class T> int64_t countOf(const std::vector<Command>& commands) {
  return static_cast<int64_t>(commandsOf<T>(commands).size());
}

}  // namespace qv::test
