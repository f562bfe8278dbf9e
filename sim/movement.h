// Movement: every moving unit belongs to a group sharing one path, whose
// lead point advances at the slowest member's speed while each member walks
// to its formation slot. Also the spatial buckets that answer "who is near".
#pragma once

#include <cstdint>
#include <vector>

#include "sim/command.h"

namespace qv {

class CivSim;

class Movement {
 public:
  explicit Movement(CivSim& sim) : sim_(sim) {}

  bool canEnter(int64_t unit, int64_t cell) const;
  bool canStand(int64_t unit, int64_t x, int64_t y) const;
  int64_t speedOf(int64_t unit) const;

  int64_t makeGroup(const std::vector<int64_t>& units, int64_t x, int64_t y, Formation formation,
                    bool localOnly = false);
  bool goTo(int64_t unit, int64_t x, int64_t y, bool near = false);
  void cmdMove(int64_t p, const std::vector<int64_t>& units, int64_t x, int64_t y, Formation formation,
               bool attackMove);

  struct Point {
    int64_t x, y;
  };
  // Where a member's slot is now, or where it will be once the lead point
  // has reached `progress` along the group's path.
  Point slotTarget(int64_t unit) const;
  Point slotTargetAt(int64_t unit, int64_t progress) const;
  int64_t walk(int64_t unit, int64_t tx, int64_t ty, int64_t len);
  bool openGround(int64_t cell) const;

  // Calls visit(unit) for every unit in the buckets overlapping the square
  // of half-side r around (x, y): buckets in row order, each from the highest
  // id to the lowest. No distance filter: callers test what they need.
  template <typename Visit>
  void forNear(int64_t x, int64_t y, int64_t r, Visit&& visit) const {
    forNearAbove(x, y, r, -1, visit);
  }

  // forNear restricted to ids above `minId`. Each bucket lists its units from
  // the highest id down, so a bucket's walk stops at the first id <= minId:
  // same visits in the same order, without touching the rest.
  template <typename Visit>
  void forNearAbove(int64_t x, int64_t y, int64_t r, int64_t minId, Visit&& visit) const {
    if (bucketsPerSide_ == 0) return;
    const auto clampB = [&](int64_t v) { return std::min(std::max<int64_t>(v / 4096, 0), bucketsPerSide_ - 1); };
    const int64_t bx0 = clampB(x - r), bx1 = clampB(x + r), by0 = clampB(y - r), by1 = clampB(y + r);
    for (int64_t by = by0; by <= by1; ++by)
      for (int64_t bx = bx0; bx <= bx1; ++bx)
        for (int64_t u = bucketHead_[static_cast<std::size_t>(by * bucketsPerSide_ + bx)]; u > minId;
             u = bucketNext_[static_cast<std::size_t>(u)])
          visit(u);
  }

  void movement();
  void separation();
  void rebuildBuckets();

 private:
  int64_t bucketOf(int64_t x, int64_t y) const;
  void finishMove(int64_t unit);
  void stuckMember(int64_t unit);

  CivSim& sim_;
  int64_t bucketsPerSide_ = 0;
  std::vector<int64_t> bucketHead_;
  std::vector<int64_t> bucketNext_;
  std::vector<int64_t> usedBuckets_;
  // Scratch reused every tick so the movement phase allocates nothing.
  std::vector<int64_t> members_;
  std::vector<uint8_t> lagging_;
  // Scratch of makeGroup and goTo, so that paths for new groups allocate nothing once warm.
  std::vector<int64_t> one_, cells_, smooth_, path_, order_;
};

}  // namespace qv
