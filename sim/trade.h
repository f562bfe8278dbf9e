// Caravans and trade ships running routes between markets and docks.
#pragma once

#include <cstdint>
#include <vector>

namespace qv {

class CivSim;

class Trade {
 public:
  explicit Trade(CivSim& sim) : sim_(sim) {}

  void cmdTradeRoute(int64_t p, const std::vector<int64_t>& units, int64_t market);
  void cmdTradeRatio(int64_t p, const std::vector<int64_t>& units, int64_t ratio);
  void trade();

 private:
  [[maybe_unused]] CivSim& sim_;
};

}  // namespace qv
