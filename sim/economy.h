// Gathering, drop-off and construction: villagers gather, carry goods home and raise buildings.
#pragma once

#include <cstdint>
#include <vector>

namespace qv {

class CivSim;

class Economy {
 public:
  explicit Economy(CivSim& sim) : sim_(sim) {}

  void cmdGather(int64_t p, const std::vector<int64_t>& units, int64_t cell);
  void cmdPlace(int64_t p, const std::vector<int64_t>& builders, int64_t buildingType, int64_t cell);
  void cmdHelpBuild(int64_t p, const std::vector<int64_t>& units, int64_t building);
  void cmdDelete(int64_t p, const std::vector<int64_t>& buildings);
  void cmdQueueReseed(int64_t p, int64_t mill);
  void cmdCancelReseed(int64_t p);
  void work();

 private:
  [[maybe_unused]] CivSim& sim_;
};

}  // namespace qv
