// Each player's visibility and exploration.
#pragma once

#include <cstdint>
#include <vector>

namespace qv {

class CivSim;

class Fog {
 public:
  explicit Fog(CivSim& sim) : sim_(sim) {}

  void fog();

 private:
  [[maybe_unused]] CivSim& sim_;
};

}  // namespace qv
