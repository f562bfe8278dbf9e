#include "sim/garrisons.h"

#include "sim/civ_sim.h"

namespace qv {

// These rules are not part of the game yet: their orders are ignored and
// their phase changes nothing.

void Garrisons::cmdGarrison(int64_t, const std::vector<int64_t>&, int64_t) {}
void Garrisons::cmdUngarrison(int64_t, int64_t) {}
void Garrisons::cmdToggleGates(int64_t, const std::vector<int64_t>&) {}
void Garrisons::garrisons() {}

}  // namespace qv
