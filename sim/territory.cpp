#include "sim/territory.h"

#include "sim/civ_sim.h"

namespace qv {

// These rules are not part of the game yet: their orders are ignored and
// their phase changes nothing.

void Territory::attrition() {}
void Territory::rebuildClaims() {}

}  // namespace qv
