#include "sim/naval.h"

#include "sim/civ_sim.h"

namespace qv {

bool Naval::dockSiteOk(int64_t cell) const {
  const World& w = sim_.world;
  if (cell < 0 || cell >= w.size * w.size) return false;
  const int64_t x0 = cell % w.size, y0 = cell / w.size;
  if (x0 + 3 > w.size || y0 + 3 > w.size) return false;
  int64_t land = 0, water = 0;
  for (int64_t y = y0; y < y0 + 3; ++y) {
    for (int64_t x = x0; x < x0 + 3; ++x) {
      const int64_t c = y * w.size + x;
      const auto i = static_cast<std::size_t>(c);
      if (w.occupancy.occupant(c) >= 0) return false;
      if (sim_.map.land[i] == 1) {
        if (w.feature[i] != features::none) return false;
        ++land;
      } else if (sim_.map.water[i] == 1) {
        ++water;
      } else {
        return false;
      }
    }
  }
  return land >= 1 && water >= 3;
}

// Boarding and unloading are not part of the game yet: their orders are
// ignored and their phase changes nothing.

void Naval::cmdBoard(int64_t, const std::vector<int64_t>&, int64_t) {}
void Naval::cmdUnload(int64_t, int64_t, int64_t, int64_t) {}
void Naval::transports() {}

}  // namespace qv
