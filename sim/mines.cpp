#include "sim/mines.h"

#include "sim/civ_sim.h"
#include "sim/fixed.h"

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

bool Mines::mineSiteOk(int64_t anchor) const {
  const World& w = sim_.world;
  if (anchor < 0 || anchor >= w.size * w.size) return false;
  if (anchor % w.size + 1 >= w.size || anchor / w.size + 1 >= w.size) return false;
  if (!sim_.deposits.isDepositAnchor(anchor)) return false;
  const auto f = w.feature[static_cast<std::size_t>(anchor)];
  for (int64_t cell : {anchor, anchor + 1, anchor + w.size, anchor + w.size + 1}) {
    const auto c = static_cast<std::size_t>(cell);
    if (w.feature[c] != f || w.occupancy.occupant(cell) >= 0 || sim_.map.land[c] != 1) return false;
  }
  return w.amount[static_cast<std::size_t>(anchor)] > 0;
}

bool Mines::isMine(int64_t b) const {
  const World& w = sim_.world;
  return b >= 0 && b < w.entityCount() && w.kind[b] == kinds::building && w.type[b] == buildings::mine;
}

void Mines::enterMine(int64_t v, int64_t m) {
  World& w = sim_.world;
  if (sim_.garrisons.garrisoned(m) >= kMaxWorkers) {
    sim_.release(v);  // full: it stops at the door
    return;
  }
  w.container[v] = m;
  w.group[v] = -1;
  w.x[v] = w.x[m];
  w.y[v] = w.y[m];
  w.order[v] = orders::gather;
  w.target[v] = m;
  w.carryType[v] = w.carryType[m];
  w.carryAmount[v] = 0;
}

void Mines::cmdRelease(int64_t p, int64_t m) {
  World& w = sim_.world;
  if (!isMine(m) || w.owner[m] != p) return;
  for (int64_t u = 0; u < w.entityCount(); ++u)
    if (w.kind[u] == kinds::unit && w.container[u] == m) eject(u);
}

void Mines::eject(int64_t u) {
  World& w = sim_.world;
  const int64_t c = w.container[u];
  w.container[u] = -1;
  if (c >= 0 && c < w.entityCount() && w.kind[c] == kinds::building) {
    // Out on the side below the building, where trained units come out too.
    const int64_t cell = sim_.economy.exitCell(c, w.x[c], w.y[c] + 3 * kCellUnits);
    if (cell >= 0) {
      w.x[u] = cellCentre(cell % w.size);
      w.y[u] = cellCentre(cell / w.size);
    }
  }
  sim_.release(u);
}

// Digging and sieges are not part of the game yet.
void Mines::mines() {}

}  // namespace qv
