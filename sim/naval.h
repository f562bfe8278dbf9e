// Transport ships: boarding and unloading.
#pragma once

#include <cstdint>
#include <vector>

namespace qv {

class CivSim;

class Naval {
 public:
  explicit Naval(CivSim& sim) : sim_(sim) {}

  void cmdBoard(int64_t p, const std::vector<int64_t>& units, int64_t ship);
  void cmdUnload(int64_t p, int64_t ship, int64_t x, int64_t y);
  void transports();

 private:
  [[maybe_unused]] CivSim& sim_;
};

}  // namespace qv
