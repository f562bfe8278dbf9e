// Gold and stone deposits: 2 x 2 blocks whose top-left cell (the anchor)
// holds the ore. Each deposit's hidden richness follows from the match seed
// and its position alone, so every client agrees without sending it.
#pragma once

#include <cstdint>

namespace qv {

class CivSim;

class Deposits {
 public:
  explicit Deposits(CivSim& sim) : sim_(sim) {}

  bool isDepositAnchor(int64_t cell) const;
  // Fixed point, 1024 = 1.0: from 512 (poor) to 10236 (very rich).
  int64_t depositRichness(int64_t cell) const;
  // Ore a deposit holds when it is created.
  int64_t oreOf(int64_t anchor) const { return depositRichness(anchor) * 2000 / 1024; }

 private:
  CivSim& sim_;
};

}  // namespace qv
