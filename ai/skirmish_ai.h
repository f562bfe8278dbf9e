// A computer player: plays one seat of a match through its own player's
// view of the world and ordinary commands, exactly as a person would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_state.h"
#include "sim/command.h"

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
  // One think now, whatever the tick; nothing for a player that is not
  // (or no longer) in the match.
  std::vector<Command> think(CivSim& sim);

  int64_t player() const { return state_.player; }
  const std::string& id() const { return id_; }
  // What it remembers between thinks.
  const AiState& state() const { return state_; }
  AiState& state() { return state_; }

 private:
  std::string id_;
  AiState state_;
};

}  // namespace qv
