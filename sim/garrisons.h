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

  // Units walk to the shelter and go in while there is room; villagers
  // remember the work they leave.
  void cmdGarrison(int64_t p, const std::vector<int64_t>& units, int64_t building);
  void cmdUngarrison(int64_t p, int64_t building);
  // Opens closed gates and closes open ones; an id named twice flips twice.
  void cmdToggleGates(int64_t p, const std::vector<int64_t>& gates);
  // Everyone inside comes out; villagers pulled off their work go back to it.
  void ungarrison(int64_t building);
  // Units inside the container (a building, a mine or a ship).
  int64_t garrisoned(int64_t container) const;
  // A live, finished building with room for a garrison.
  bool isShelter(int64_t building) const;
  // The per-tick pass: walking in, healing inside, ejection from shelters
  // that changed hands.
  void garrisons();

  // Shelter id to the number of armed units inside it (attack above 0,
  // villagers included); shelters without any are absent.
  std::map<int64_t, int64_t> garrisonArrows() const;

 private:
  void garrisonStep(int64_t unit);
  // Back to the work remembered when the unit was sent in, if any.
  void resumeWork(int64_t unit);

  CivSim& sim_;
  // Units inside each container, kept up to date through the pass so that
  // walkers test the room left without counting the whole world each.
  std::vector<int64_t> inside_;
};

}  // namespace qv
