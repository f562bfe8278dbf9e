// Transport ships: boarding and unloading; where docks may stand.
#pragma once

#include <cstdint>
#include <vector>

namespace qv {

class CivSim;

class Naval {
 public:
  explicit Naval(CivSim& sim) : sim_(sim) {}

  void cmdBoard(int64_t p, const std::vector<int64_t>& units, int64_t ship);
  void cmdUnload(int64_t p, int64_t ship, int64_t x, int64_t y);
  // A dock's 3 x 3 footprint at this top-left cell straddles a shore: free of
  // buildings, at least one bare land cell and at least three water cells.
  bool dockSiteOk(int64_t cell) const;
  void transports();

 private:
  CivSim& sim_;
};

}  // namespace qv
