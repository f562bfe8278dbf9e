#include "sim/religion.h"

#include "sim/civ_sim.h"

namespace qv {

// These rules are not part of the game yet: their orders are ignored and
// their phase changes nothing.

void Religion::priests() {}

}  // namespace qv
