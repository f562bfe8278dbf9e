// Mines built on deposits: ore flows straight into the owner's stock while
// villagers work inside; enemies at an undefended mine besiege it.
#pragma once

#include <cstdint>

namespace qv {

class CivSim;

class Mines {
 public:
  explicit Mines(CivSim& sim) : sim_(sim) {}

  // At construction: every map deposit's anchor receives its ore.
  void initDeposits();
  void cmdRelease(int64_t p, int64_t mine);
  void mines();

 private:
  CivSim& sim_;
};

}  // namespace qv
