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
  // Everyone inside comes out; villagers pulled off their work go back to it.
  void ungarrison(int64_t building);
  // Units inside the container (a building, a mine or a ship).
  int64_t garrisoned(int64_t container) const;
  void garrisons();

  // Shelter id to the number of armed units inside it (attack above 0,
  // villagers included); shelters without any are absent.
  std::map<int64_t, int64_t> garrisonArrows() const;

 private:
  CivSim& sim_;
};

}  // namespace qv
