// Priests: conversion and healing.
#pragma once

#include <cstdint>
#include <vector>

namespace qv {

class CivSim;

class Religion {
 public:
  explicit Religion(CivSim& sim) : sim_(sim) {}

  void priests();

  // A priest ordered against another player's unit starts converting it
  // (the attack order hands priests here).
  void cmdConvert(int64_t p, int64_t priest, int64_t target);

  // The share, in percent, of a besieged mine's workers that must fall
  // before the rest defect to the besieger q: 50, raised by 20 by the
  // owner's priest at the mine or temple near it, lowered by 20 by q's
  // priest at the mine.
  int64_t defectThreshold(int64_t mine, int64_t q) const;

 private:
  CivSim& sim_;
};

}  // namespace qv
