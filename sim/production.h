// Training, research and ages: building queues and the age advance.
#pragma once

#include <cstdint>
#include <vector>

namespace qv {

class CivSim;

class Production {
 public:
  explicit Production(CivSim& sim) : sim_(sim) {}

  void cmdTrain(int64_t p, int64_t building, int64_t unitType);
  void cmdCancel(int64_t p, int64_t building);
  void cmdAdvanceAge(int64_t p);
  void production();

 private:
  [[maybe_unused]] CivSim& sim_;
};

}  // namespace qv
