// Mines built on deposits: ore flows straight into the owner's stock while
// villagers work inside; enemies at an undefended mine besiege it.
#pragma once

#include <cstdint>

namespace qv {

class CivSim;

class Mines {
 public:
  static constexpr int64_t kMaxWorkers = 30;

  explicit Mines(CivSim& sim) : sim_(sim) {}

  // At construction: every map deposit's anchor receives its ore.
  void initDeposits();
  // A mine may stand with its top-left cell on this deposit anchor.
  bool mineSiteOk(int64_t anchor) const;
  bool isMine(int64_t b) const;
  // The villager goes inside to dig, unless the mine is full.
  void enterMine(int64_t villager, int64_t mine);
  void cmdRelease(int64_t p, int64_t mine);
  // Puts a unit outside its container, at the building's door, stopped.
  void eject(int64_t unit);
  void mines();

 private:
  CivSim& sim_;
};

}  // namespace qv
