#pragma once
// The local player's side of a running match as JSON, for scripts and
// desktop tests that need the match's result (`quorvale --dump-state FILE`):
// the tick, whether the match is over and who won, the player's stocks,
// population, housing and age, and each of its units and buildings with its
// id, type key, cell, order and hit points.

#include "app/game/game_controller.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace qv {

nlohmann::json matchState(const GameController& controller);

// Writes matchState to the file (replacing it). Throws std::runtime_error
// naming the file when it cannot be written.
void writeMatchState(const GameController& controller, const std::filesystem::path& path);

}  // namespace qv
