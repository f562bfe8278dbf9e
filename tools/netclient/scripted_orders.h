// A seeded stream of real orders for one player, made from what it owns in
// the simulation: moves, stops, stances, gathering, building, training,
// attacks, and now and then an order with ids that are not its own or do
// not exist (the simulation must ignore those). The same seed over the same
// world gives the same orders.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/civ_sim.h"

namespace qv::netclient {

class ScriptedOrders {
 public:
  ScriptedOrders(uint64_t seed, int64_t player);
  // The orders for the tick the simulation is at (usually none).
  std::vector<Command> think(const CivSim& sim);

 private:
  uint64_t next();
  int64_t below(int64_t n) { return n <= 0 ? 0 : static_cast<int64_t>(next() % static_cast<uint64_t>(n)); }
  std::vector<int64_t> some(const std::vector<int64_t>& ids);

  uint64_t state_;
  int64_t player_;
  int64_t wait_ = 0;
};

}  // namespace qv::netclient
