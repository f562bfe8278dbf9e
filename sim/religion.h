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

 private:
  [[maybe_unused]] CivSim& sim_;
};

}  // namespace qv
