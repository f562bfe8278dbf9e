// Trade: caravans run between two of their owner's markets, trade ships
// between two of its docks, on routes that join two territories. Every round
// trip brings home goods worth more than the distance (d + d*d/32 for d
// cells), shared among the four resources by a ratio the owner sets.
#pragma once

#include <cstdint>
#include <vector>

namespace qv {

class CivSim;

class Trade {
 public:
  // A ratio packs four 4-bit shares, food in the lowest: 0x1111 is equal shares.
  static constexpr int64_t kMaxShare = 9;

  explicit Trade(CivSim& sim) : sim_(sim) {}

  // --- commands ---
  void cmdTradeRoute(int64_t p, const std::vector<int64_t>& units, int64_t dest);
  void cmdTradeRatio(int64_t p, const std::vector<int64_t>& units, int64_t ratio);

  // --- the per-tick pass ---
  void trade();

  // Adds goods worth `value` to p's stocks, shared by the ratio; the
  // remainder of the division goes to the largest share.
  void deliver(int64_t p, int64_t value, int64_t ratio);
  // The building type a unit type trades between (market, dock), or -1.
  static int64_t tradeable(int64_t unitType);
  // b is a live, finished building of that type owned by p.
  bool isMarket(int64_t b, int64_t p, int64_t type) const;
  // The distance between two entities in whole cells (rounded down).
  int64_t cellsBetween(int64_t a, int64_t b) const;

 private:
  void tradeStep(int64_t unit);

  CivSim& sim_;
  std::vector<int64_t> homes_;  // scratch of cmdTradeRoute
};

}  // namespace qv
