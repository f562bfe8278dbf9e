// CivSim seen through the framework's GameSimulation: the players join with
// a settings object ("name", "civ", "startCell"), commands are the inputs.
#pragma once

#include <memory>

#include "netcore/game_simulation.h"
#include "sim/civ_sim.h"

namespace qv::netclient {

class CivSimGame final : public GameSimulation<Command> {
 public:
  CivSimGame(std::shared_ptr<const WorldMap> map, int64_t seed, VictoryCondition victory);

  void addPlayer(const std::string& player, const Json& settings) override;
  void applyInput(const std::string& player, const Command& input) override;
  void step() override;
  bool isOver() const override;
  Json result() const override;

  CivSim& sim() { return sim_; }
  const CivSim& sim() const { return sim_; }

 private:
  CivSim sim_;
};

}  // namespace qv::netclient
