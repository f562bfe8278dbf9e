// A computer player: plays one seat of a match through its own player's
// view of the world and ordinary commands, exactly as a person would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/command.h"
#include "sim/rng.h"

namespace qv {

class CivSim;

class SkirmishAi {
 public:
  // `enemyStarts`: the start cells of every other player of the match;
  // `seed`: the match seed (the AI's own generator derives from it).
  SkirmishAi(int64_t player, std::string id, std::vector<int64_t> enemyStarts, int64_t seed);

  // The commands of this tick, to be queued under `id()`: the AI thinks once
  // every ten ticks (staggered by player) and is silent otherwise.
  std::vector<Command> tick(CivSim& sim);

  int64_t player() const { return player_; }
  const std::string& id() const { return id_; }

 private:
  int64_t player_;
  std::string id_;
  std::vector<int64_t> enemyStarts_;
  Rng rng_;
};

}  // namespace qv
