// Technologies: the research command and the arithmetic by which each
// player's bonus counters change unit and economy numbers. The rest of the
// rules ask these functions rather than looking at technologies directly.
#pragma once

#include <cstdint>

namespace qv {

class CivSim;

class Techs {
 public:
  // Production queue items at or above this are research of (item - kResearchBase).
  static constexpr int64_t kResearchBase = 1000;

  explicit Techs(CivSim& sim) : sim_(sim) {}

  bool researching(int64_t p, int64_t t) const;
  void cmdResearch(int64_t p, int64_t building, int64_t t);

  int64_t attackOf(int64_t i) const;
  int64_t armorOf(int64_t i) const;
  int64_t rangeOf(int64_t i) const;
  int64_t gatherTicks(int64_t p, int64_t resource) const;
  int64_t carryCapacity(int64_t p) const;
  int64_t farmFood(int64_t p) const;

 private:
  // The player's counter for an effect, 0 for anyone who is not a player.
  int64_t bonus(int64_t p, int64_t effect) const;
  CivSim& sim_;
};

}  // namespace qv
