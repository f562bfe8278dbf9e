// Training, research and ages: building queues, where trained units come
// out and go, and the age advance.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

class CivSim;

class Production {
 public:
  static constexpr std::size_t kMaxQueue = 30;

  explicit Production(CivSim& sim) : sim_(sim) {}

  void cmdTrain(int64_t p, int64_t building, int64_t unitType);
  void cmdCancel(int64_t p, int64_t building);
  void cmdAdvanceAge(int64_t p);
  // Creates a unit of the type at the building's exit and sends it to the
  // rally point; returns its id, or -1 when the building is walled in.
  int64_t spawnFrom(int64_t building, int64_t unitType);
  void production();

 private:
  CivSim& sim_;
};

}  // namespace qv
