#include "sim/production.h"

#include "sim/civ_sim.h"

namespace qv {

// These rules are not part of the game yet: their orders are ignored and
// their phase changes nothing.

void Production::cmdTrain(int64_t, int64_t, int64_t) {}
void Production::cmdCancel(int64_t, int64_t) {}
void Production::cmdAdvanceAge(int64_t) {}
void Production::production() {}

}  // namespace qv
