// Target acquisition, blows, arrows, splash, deaths and building destruction.
#pragma once

#include <cstdint>
#include <vector>

namespace qv {

class CivSim;

class Combat {
 public:
  explicit Combat(CivSim& sim) : sim_(sim) {}

  void cmdAttack(int64_t p, const std::vector<int64_t>& units, int64_t target);
  void combat();

 private:
  [[maybe_unused]] CivSim& sim_;
};

}  // namespace qv
