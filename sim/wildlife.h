// Wild animals (owner nature): species by spawn cell and id, spawning at
// map creation and next to new towns, and their per-tick life.
#pragma once

#include <cstdint>

namespace qv {

class CivSim;

class Wildlife {
 public:
  enum Species : int64_t { game = 0, elephant = 1, rhino = 2, bear = 3 };

  explicit Wildlife(CivSim& sim) : sim_(sim) {}

  Species wildAt(int64_t cell, int64_t id) const;
  Species wildOf(int64_t i) const;
  bool isDangerous(int64_t i) const { return wildOf(i) != game; }
  int64_t unitMaxHp(int64_t i) const;

  int64_t spawnAnimal(int64_t cell);
  void herd(int64_t cx, int64_t cy);
  // At construction: every hunt marker of the map becomes a live animal.
  void initAnimals();

  // Nearest living harmless animal within 10 cells of the unit, lowest id on
  // a tie; -1 if none.
  int64_t nearestAnimal(int64_t unit) const;
  // Sends the villager to kill the animal; gathering takes over at its carcass.
  void hunt(int64_t villager, int64_t animal);

  // The per-tick life of the animals: each waits out its countdown, then,
  // once some player has explored its home cell, wanders to a random cell
  // within 3 of home.
  void animals();
  // Carcasses rot by 1 food every 20 ticks; bodies (and what is left of
  // their carcasses) vanish at the end of their lifetime.
  void decayRemains();
  // How long a body lies: a wild animal's 3000 ticks, anyone else's 1800.
  static int64_t corpseLifetime(int64_t type, int64_t owner);

  // A blow struck at an animal: a dangerous one turns on its attacker.
  void animalHit(int64_t a, int64_t attacker);
  // An animal dies: it leaves a carcass of hunt on or next to its cell, and
  // the villagers hunting it switch to gathering that.
  void carcass(int64_t a);

 private:
  // Some player has explored the cell.
  bool explored(int64_t cell) const;

  CivSim& sim_;
};

}  // namespace qv
