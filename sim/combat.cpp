#include "sim/combat.h"

#include "sim/civ_sim.h"

namespace qv {

// These rules are not part of the game yet: their orders are ignored and
// their phase changes nothing.

void Combat::cmdAttack(int64_t, const std::vector<int64_t>&, int64_t) {}
void Combat::combat() {}

}  // namespace qv
