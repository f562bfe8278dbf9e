// Priests: conversion of enemy units on order, healing of their own side
// while idle, and their weight (with temples) on mine sieges.
#pragma once

#include <cstdint>

namespace qv {

class CivSim;

class Religion {
 public:
  explicit Religion(CivSim& sim) : sim_(sim) {}

  // A priest ordered against another player's unit starts converting it
  // (the attack order hands priests here).
  void cmdConvert(int64_t p, int64_t priest, int64_t target);

  // The per-tick pass: converting priests count, idle ones heal.
  void priests();
  // One tick of a converting priest: follow, stand and count, then convert
  // (if the priest's side has room for one more) and stop.
  void convertStep(int64_t priest);
  // An idle priest gives 1 hit point to the most wounded of its side's units
  // around it (itself included), lowest id on a tie.
  void heal(int64_t priest);

  // Ticks a priest of player p stands in range before the target changes sides.
  int64_t conversionTime(int64_t p) const;
  // The share of a besieged mine's workers (percent) that must fall before
  // the rest defect to the besieger q: 50, less 20 with a priest of q at the
  // mine, more 20 with a priest of the owner there (or, failing one, a
  // finished temple of the owner not far off). 30, 50 or 70.
  int64_t defectThreshold(int64_t mine, int64_t q) const;

 private:
  CivSim& sim_;
};

}  // namespace qv
