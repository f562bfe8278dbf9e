/*
 * Sends trading units back and forth between two buildings of their owner and credits goods on
 * each return home. cmdTradeRoute() stores the route in the unit's general columns: auxA is home,
 * auxB the destination, and targetCell is 1 while heading home and 0 while heading out. rallyY
 * holds the value carried, rallyX the ratio fixed for this trip, and progress the ratio ordered
 * for the next one. trade() then runs tradeStep() for units under a trade order, and that calls
 * deliver() at home.
 */
#include "sim/trade.h"

#include <algorithm>
#include <array>

#include "sim/civ_sim.h"
#include "sim/fixed.h"

namespace qv {

namespace {

constexpr int64_t kMinRouteCells = 8;  // a route must be longer than 7 cells
constexpr int64_t kShareBits = 4;
constexpr int64_t kShareMask = 15;

// Unpacks the ratio from the lowest four bits upward: 0x1234 gives the shares 4, 3, 2, 1.
std::array<int64_t, kResourceCount> sharesOf(int64_t ratio) {
  std::array<int64_t, kResourceCount> shares{};
  for (std::size_t k = 0; k < shares.size(); ++k)
    shares[k] = ratio >> (kShareBits * static_cast<int64_t>(k)) & kShareMask;
  return shares;
}

}  // namespace

int64_t Trade::tradeable(int64_t unitType) {
  return unitType == units::caravan ? buildings::market : unitType == units::tradeShip ? buildings::dock : -1;
}

// The range test comes first because the columns are read with b right after it.
bool Trade::isMarket(int64_t b, int64_t p, int64_t type) const {
  const World& w = sim_.world;
  return b >= 0 && b < w.entityCount() && w.kind[b] == kinds::building && w.type[b] == type && w.owner[b] == p &&
         sim_.isBuildingComplete(b);
}

// Each axis is cut to whole cells before the root is taken, so offsets of 3.9 and 4.9 cells count
// as 3 and 4 and give 5.
int64_t Trade::cellsBetween(int64_t a, int64_t b) const {
  const World& w = sim_.world;
  const int64_t dx = (w.x[a] - w.x[b]) / kCellUnits, dy = (w.y[a] - w.y[b]) / kCellUnits;
  return isqrt(dx * dx + dy * dy);
}

// ------------------------------------------------------------ commands

void Trade::cmdTradeRoute(int64_t p, const std::vector<int64_t>& units, int64_t dest) {
  World& w = sim_.world;
  if (dest < 0 || dest >= w.entityCount() || w.kind[dest] != kinds::building) return;
  const int64_t type = w.type[dest];
  if ((type != buildings::market && type != buildings::dock) || !isMarket(dest, p, type)) return;
  // The candidates do not depend on the unit, so they are gathered once for the whole command.
  // Ascending ids here are what give the tie rule below.
  homes_.clear();
  for (int64_t b = 0; b < w.entityCount(); ++b)
    if (b != dest && isMarket(b, p, type)) homes_.push_back(b);
  // This is a claim index, not an owner: two markets under the same town centre compare equal,
  // while those held by two centres of one player differ. Two markets on unclaimed land both give
  // -1 and are refused as well.
  const int64_t destClaim = sim_.territory.claimAt(w.footprintOrigin(dest));

  for (int64_t u : sim_.ownUnits(p, units)) {
    if (tradeable(w.type[u]) != type) continue;
    // Home is the nearest other such building (the lowest id on a tie).
    int64_t home = -1, best = 0;
    for (int64_t b : homes_) {
      const int64_t dx = w.x[b] - w.x[u], dy = w.y[b] - w.y[u];
      const int64_t d2 = dx * dx + dy * dy;
      if (home < 0 || d2 < best) home = b, best = d2;
    }
    if (home < 0) continue;
    // Trade joins two territories, and over some distance.
    if (sim_.territory.claimAt(w.footprintOrigin(home)) == destClaim) continue;
    if (cellsBetween(home, dest) < kMinRouteCells) continue;
    // The old order is dropped only now, so a unit that fails a check above goes on with what it
    // was doing.
    sim_.release(u);
    w.order[u] = orders::trade;
    w.auxA[u] = home;
    w.auxB[u] = dest;
    w.targetCell[u] = 1;  // first home, to fix the ratio of the first trip
    // Nothing is carried yet, so the first arrival at home pays nothing and merely fixes the
    // ratio.
    w.rallyY[u] = 0;
  }
}

// Caps each share at kMaxShare and drops bits beyond the four shares: 0xF123 is stored as 0x9123.
void Trade::cmdTradeRatio(int64_t p, const std::vector<int64_t>& units, int64_t ratio) {
  World& w = sim_.world;
  const auto shares = sharesOf(ratio);
  int64_t capped = 0;
  for (std::size_t k = 0; k < shares.size(); ++k)
    capped |= std::min(shares[k], kMaxShare) << (kShareBits * static_cast<int64_t>(k));
  for (int64_t u : sim_.ownUnits(p, units))
    if (tradeable(w.type[u]) >= 0) w.progress[u] = capped;  // used from its next visit home
}

// ------------------------------------------------------------ the pass

void Trade::trade() {
  World& w = sim_.world;
  for (int64_t u = 0; u < w.entityCount(); ++u)
    if (w.kind[u] == kinds::unit && w.order[u] == orders::trade) tradeStep(u);
}

void Trade::tradeStep(int64_t u) {
  World& w = sim_.world;
  const int64_t owner = w.owner[u];
  const int64_t own = tradeable(w.type[u]);
  const int64_t type = own < 0 ? buildings::market : own;
  const int64_t home = w.auxA[u], dest = w.auxB[u];
  // Both ends are tested again every tick, since either may have been destroyed or changed owner
  // since the order was given.
  if (!isMarket(home, owner, type) || !isMarket(dest, owner, type)) {
    sim_.release(u);  // whatever it carried is lost with the route
    return;
  }
  const bool headingHome = w.targetCell[u] == 1;
  const int64_t goal = headingHome ? home : dest;
  if (sim_.economy.nearBuilding(u, goal)) {
    w.retries[u] = 0;
    if (headingHome) {
      // Must run before rallyX is overwritten, so that the load is shared by the ratio its own
      // trip began with.
      deliver(owner, w.rallyY[u], w.rallyX[u]);
      w.rallyY[u] = 0;
      w.rallyX[u] = w.progress[u];  // the ratio of the next trip is fixed here
      w.targetCell[u] = 0;
    } else {
      const int64_t d = cellsBetween(home, dest);
      // The square makes long routes pay more per cell: 8 cells bring 8 + 64 / 32 = 10, and 32
      // cells bring 32 + 32 = 64.
      w.rallyY[u] = d + d * d / 32;
      w.targetCell[u] = 1;
    }
    return;
  }
  if (w.group[u] >= 0) return;  // on its way
  // A negative timer is a pause counting up to zero: -3 skips three ticks before the next
  // approach.
  if (w.timer[u] < 0) {
    w.timer[u] += 1;
    return;
  }
  if (!sim_.economy.approachBuilding(u, goal)) sim_.economy.failed(u);
}

void Trade::deliver(int64_t p, int64_t value, int64_t ratio) {
  World& w = sim_.world;
  if (value <= 0 || !w.isPlayer(p)) return;
  auto shares = sharesOf(ratio);
  int64_t sum = 0;
  for (int64_t s : shares) sum += s;
  // A ratio of all zeros means equal shares, which also keeps the division below from dividing by
  // zero.
  if (sum == 0) {
    shares.fill(1);
    sum = kResourceCount;
  }
  Cost& stock = w.players[static_cast<std::size_t>(p)].resources;
  std::size_t largest = 0;
  int64_t given = 0;
  for (std::size_t k = 0; k < shares.size(); ++k) {
    const int64_t part = shares[k] * value / sum;
    stock[k] += part;
    given += part;
    if (shares[k] > shares[largest]) largest = k;
  }
  // Hands out what the rounding left over, so the parts add up to value exactly. For 10 goods in
  // equal shares each part is 2, and the 2 left go to the first resource: 4, 2, 2, 2.
  stock[largest] += value - given;
}

}  // namespace qv
