#include "sim/mines.h"

#include "sim/civ_sim.h"

namespace qv {

void Mines::initDeposits() {
  World& w = sim_.world;
  for (int64_t cell = 0; cell < static_cast<int64_t>(w.feature.size()); ++cell) {
    const auto f = w.feature[static_cast<std::size_t>(cell)];
    if (f != features::gold && f != features::stone) continue;
    // Only the anchor holds ore; the other three cells of a deposit hold none.
    w.amount[static_cast<std::size_t>(cell)] =
        sim_.deposits.isDepositAnchor(cell) ? static_cast<uint16_t>(sim_.deposits.oreOf(cell)) : 0;
  }
}

// Working and besieging mines are not part of the game yet.
void Mines::cmdRelease(int64_t, int64_t) {}
void Mines::mines() {}

}  // namespace qv
