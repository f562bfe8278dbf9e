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

 private:
  CivSim& sim_;
};

}  // namespace qv
