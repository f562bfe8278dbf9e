#include "ai/skirmish_ai.h"

#include <utility>

#include "sim/civ_sim.h"

namespace qv {

namespace {
// player + seed * 7919; only the low 32 bits reach the generator, so the sum
// wraps instead of overflowing for any match seed.
int64_t aiSeed(int64_t player, int64_t seed) {
  return static_cast<int64_t>(static_cast<uint64_t>(player) + static_cast<uint64_t>(seed) * 7919u);
}
}  // namespace

SkirmishAi::SkirmishAi(int64_t player, std::string id, std::vector<int64_t> enemyStarts, int64_t seed)
    : player_(player), id_(std::move(id)), enemyStarts_(std::move(enemyStarts)), rng_(aiSeed(player, seed)) {}

std::vector<Command> SkirmishAi::tick(CivSim& sim) {
  (void)sim;
  return {};
}

}  // namespace qv
