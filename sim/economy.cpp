#include "sim/economy.h"

#include "sim/civ_sim.h"

namespace qv {

// These rules are not part of the game yet: their orders are ignored and
// their phase changes nothing.

void Economy::cmdGather(int64_t, const std::vector<int64_t>&, int64_t) {}
void Economy::cmdPlace(int64_t, const std::vector<int64_t>&, int64_t, int64_t) {}
void Economy::cmdHelpBuild(int64_t, const std::vector<int64_t>&, int64_t) {}
void Economy::cmdDelete(int64_t, const std::vector<int64_t>&) {}
void Economy::cmdQueueReseed(int64_t, int64_t) {}
void Economy::cmdCancelReseed(int64_t) {}
void Economy::work() {}

}  // namespace qv
