// Scenarios: a whole headless match described in JSON (map, players, timed
// commands, how long to run), run through the same CivSim the game uses.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "map/world_map.h"
#include "sim/civ_sim.h"
#include "sim/command.h"

namespace qv {

// A scenario that cannot be run; the message names the problem.
struct ScenarioError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Scenario {
  struct Player {
    std::string id;
    PlayerInfo info;
  };
  struct Timed {
    int64_t tick;
    std::string player;
    Command command;
  };
  // Units put on the map once the joins are applied: `count` of them in a
  // square block whose top-left cell is (x, y), one per cell. Wild animals
  // belong to nature (player "nature").
  struct Spawn {
    std::string player;
    bool wild = false;
    int64_t unitType = 0;
    int64_t x = 0, y = 0;
    int64_t count = 1;
    int64_t stance = 0;
  };
  std::shared_ptr<const WorldMap> map;
  int64_t seed = 1;
  VictoryCondition victory = VictoryCondition::conquest;
  bool debug = false;
  std::vector<Player> players;
  std::vector<Timed> commands;
  std::vector<Spawn> spawns;
  int64_t ticks = 0;
  int64_t hashEvery = 0;
};

// Reads a scenario; relative map paths are tried as given, then beside the
// scenario file (baseDir).
Scenario parseScenario(const nlohmann::json& json, const std::filesystem::path& baseDir);
Scenario loadScenario(const std::filesystem::path& file);

// Builds the map a scenario's "map" object names.
std::shared_ptr<const WorldMap> scenarioMap(const nlohmann::json& map, const std::filesystem::path& baseDir,
                                            std::vector<int64_t>* starts);

// Runs it, writing the JSON lines: a hash line every hashEvery ticks and the
// final state. The run stops early when the match ends. Returns the
// simulation as it ended.
std::unique_ptr<CivSim> runScenario(const Scenario& scenario, std::ostream& out);

// The final line: players and live entities.
nlohmann::ordered_json finalState(const CivSim& sim);

}  // namespace qv
