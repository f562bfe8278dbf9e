// Fighting: target acquisition by stance, the attack cycle of each fighter
// (range, chase, blows, splash), the arrows of town centres, towers and
// forts, and the removal of everything whose hit points ran out. Distances
// are compared squared, never rooted.
#pragma once

#include <cstdint>
#include <vector>

namespace qv {

class CivSim;
struct UnitType;

class Combat {
 public:
  explicit Combat(CivSim& sim) : sim_(sim) {}

  void cmdAttack(int64_t p, const std::vector<int64_t>& units, int64_t target);
  // Starts a fight where the unit stands: it stops whatever it did and
  // attacks the target, with this spot as its post.
  void engage(int64_t i, int64_t target);
  // The per-tick pass: every fighter acts, then the towers shoot, then the
  // dead are removed. Nothing is removed before the end of the pass, so two
  // units that kill each other in the same tick both strike.
  void combat();

  // The nearest enemy within `radius` of unit i: units first, then (except
  // for villagers) buildings; -1 if none. Animals look for nobody and are
  // found by nobody.
  int64_t findEnemy(int64_t i, int64_t radius, int64_t exclude = -1);
  bool inRange(int64_t i, const UnitType& type, int64_t t) const;
  int64_t meleeReach(int64_t i) const;
  void attackStep(int64_t i, const UnitType& type);
  // Hit points one blow of i removes from t; always at least 1.
  int64_t damage(int64_t i, const UnitType& type, int64_t t) const;
  void splash(int64_t i, const UnitType& type, int64_t t);
  // The fight is over: look for the next enemy, or go back to the
  // interrupted attack-move, or stop.
  void afterFight(int64_t i, const UnitType& type, bool give = false);
  void towers();
  void deaths();

 private:
  int64_t towerTarget(int64_t building, int64_t reach) const;
  // Every id that has ever been a building, ascending. Kinds never change
  // except to dead and ids are never reused, so the list is only extended.
  const std::vector<int64_t>& everBuilt();

  CivSim& sim_;
  std::vector<int64_t> everBuilt_;
  int64_t scannedUpTo_ = 0;
};

}  // namespace qv
