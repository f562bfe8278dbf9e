// How a match ends. The condition is chosen once per match; every tick
// CivSim::checkVictory eliminates the players who fell under it, and the
// match is over once fewer than two remain (CivSim::isOver, CivSim::result,
// all defined in victory.cpp).
#pragma once

#include <cstdint>
#include <string_view>

namespace qv {

enum class VictoryCondition : int64_t { conquest = 0, regicide = 1 };

std::string_view victoryName(VictoryCondition v);
// The menu's and room's label and one-line explanation.
std::string_view victoryTitle(VictoryCondition v);
std::string_view victoryDescription(VictoryCondition v);
// Exact, case-sensitive name ("conquest", "regicide"); anything else is conquest.
VictoryCondition parseVictory(std::string_view name);

}  // namespace qv
