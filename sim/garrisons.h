// Units sheltering in town centres, towers and forts; gates.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace qv {

class CivSim;

class Garrisons {
 public:
  explicit Garrisons(CivSim& sim) : sim_(sim) {}

  void cmdGarrison(int64_t p, const std::vector<int64_t>& units, int64_t building);
  void cmdUngarrison(int64_t p, int64_t building);
  void cmdToggleGates(int64_t p, const std::vector<int64_t>& gates);
  void garrisons();

  // Units (kind 1) inside the building.
  int64_t garrisoned(int64_t building) const;
  // Shelter id to the number of armed units inside it (attack above 0,
  // villagers included); shelters without any are absent.
  std::map<int64_t, int64_t> garrisonArrows() const;

 private:
  CivSim& sim_;
};

}  // namespace qv
