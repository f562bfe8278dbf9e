// The simulation of one match: owns the world, the path finders, the queue
// of pending commands and the log of applied ones. Time advances only
// through step(), which applies the commands due this tick in a fixed order
// and then runs the rule phases in a fixed order: every lockstep client must
// reproduce both exactly.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "map/world_map.h"
#include "sim/combat.h"
#include "sim/command.h"
#include "sim/deposits.h"
#include "sim/economy.h"
#include "sim/fog.h"
#include "sim/garrisons.h"
#include "sim/hpa.h"
#include "sim/mines.h"
#include "sim/movement.h"
#include "sim/naval.h"
#include "sim/production.h"
#include "sim/religion.h"
#include "sim/setup.h"
#include "sim/techs.h"
#include "sim/territory.h"
#include "sim/trade.h"
#include "sim/victory.h"
#include "sim/wildlife.h"
#include "sim/world.h"

namespace qv {

// What a joining player brings; absent fields take their defaults (the
// player id as name, civilisation 0, start cell 0).
struct PlayerInfo {
  std::optional<std::string> name;
  std::optional<int64_t> civ;
  std::optional<int64_t> startCell;
};

class CivSim {
 public:
  CivSim(std::shared_ptr<const WorldMap> map, bool debug, int64_t seed, VictoryCondition victory);
  CivSim(const CivSim&) = delete;
  CivSim& operator=(const CivSim&) = delete;

  // --- the framework's face ---
  void applyInput(const std::string& player, const Command& command);
  void addPlayer(const std::string& player, const PlayerInfo& info = {});
  void step();
  // The phases step() runs, in order, by name: what a benchmark times.
  struct StepPhase {
    std::string_view name;
    void (*run)(CivSim&);
  };
  static std::span<const StepPhase> stepPhases();
  bool isOver() const;
  // None while the match runs; once over, the winner's peer id, or a null
  // winner (an empty optional inside) when nobody is left.
  std::optional<std::optional<std::string>> result() const;

  // --- shared helpers of the rules ---
  int64_t cellAt(int64_t x, int64_t y) const;
  bool passable(int64_t cell) const;
  bool sailable(int64_t cell) const;
  void markDirty(int64_t cell);
  // The path finder for ships, made with the simulation.
  Hpa& hpaWater() { return *hpaWater_; }
  const Hpa& hpaWater() const { return *hpaWater_; }
  void release(int64_t unit);
  std::vector<int64_t> ownUnits(int64_t player, const std::vector<int64_t>& ids) const;
  bool ownsBuilding(int64_t player, int64_t id) const;
  bool isBuildingComplete(int64_t id) const;

  // --- the queue and the phases it feeds ---
  struct Queued {
    int64_t tick;
    std::string player;
    int64_t seq;
    Command command;
  };
  void applyQueued();
  void apply(const std::string& player, const Command& command);
  void recount();
  // Eliminates whoever fell this tick under the match's condition.
  void checkVictory();
  // Out of the match: units removed without corpses, buildings destroyed.
  void eliminate(int64_t p);

  SimMap map;
  World world;
  Hpa hpa;
  std::vector<Queued> pending;
  int64_t nextSeq = 0;
  std::vector<LoggedCommand> log;
  bool debug;

  // Rule groups, one per concern; each acts on `world`.
  Techs techs{*this};
  Deposits deposits{*this};
  Setup setup{*this};
  Movement movement{*this};
  Economy economy{*this};
  Production production{*this};
  Combat combat{*this};
  Garrisons garrisons{*this};
  Mines mines{*this};
  Naval naval{*this};
  Trade trade{*this};
  Religion religion{*this};
  Territory territory{*this};
  Wildlife wildlife{*this};
  Fog fog{*this};

 private:
  void dispatch(int64_t p, const Command& command);
  bool rulerStands(int64_t p) const;
  std::unique_ptr<Hpa> hpaWater_;
  // Scratch of checkVictory, per player, reused so that a tick allocates nothing.
  std::vector<uint8_t> owns_, fallen_;
};

}  // namespace qv
