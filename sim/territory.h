// Claims of town centres and forts, and attrition outside own territory.
#pragma once

#include <cstdint>
#include <vector>

namespace qv {

class CivSim;

class Territory {
 public:
  explicit Territory(CivSim& sim) : sim_(sim) {}

  void attrition();
  void rebuildClaims();

 private:
  [[maybe_unused]] CivSim& sim_;
};

}  // namespace qv
