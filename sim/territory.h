// Territory: every finished town centre and fort claims a disc of land for
// its owner. Claims decide where a player may build, wear down units standing
// in someone else's land (attrition) and tell trade which territory a market
// belongs to. They are rebuilt from the buildings at every step, so territory
// follows construction, destruction and age advances at once.
#pragma once

#include <cstdint>
#include <vector>

namespace qv {

class CivSim;

// One entry per claiming building, in ascending building id order, plus a
// 32-bit stamp over all of them that changes whenever any claim changes.
struct Claims {
  std::vector<int64_t> cx, cy;  // claim centre, in cells
  std::vector<int64_t> owners;
  std::vector<int64_t> radius;  // in cells
  uint32_t stamp = 0;
  std::size_t size() const { return cx.size(); }
};

struct TerritoryClaim {
  int64_t cx, cy, radius, owner;
};

class Territory {
 public:
  explicit Territory(CivSim& sim) : sim_(sim) {}

  void rebuildClaims();
  // The current claims, built on first use.
  const Claims& claims() const;
  // Index of the claim holding the cell, or -1 (also for a cell off the map).
  int64_t claimAt(int64_t cell) const;
  // Owner of the cell's claim, or -1 for unclaimed land.
  int64_t territoryOf(int64_t cell) const;
  // A town centre only on unclaimed land, every other building wholly inside
  // the player's own territory. A footprint reaching off the map, or an
  // unknown building type, is never allowed.
  bool territoryAllows(int64_t p, int64_t type, int64_t cell) const;
  std::vector<TerritoryClaim> territoryClaims() const;
  uint32_t territoryStamp() const { return claims().stamp; }

  void attrition();

 private:
  void build(Claims& out) const;
  int64_t claimAtXY(int64_t x, int64_t y) const;
  CivSim& sim_;
  // Rebuilt every step; `built_` lets a query before the first step build it.
  mutable Claims claims_;
  mutable bool built_ = false;
};

}  // namespace qv
