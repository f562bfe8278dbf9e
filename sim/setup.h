// Match setup inside the simulation: a joining player's town, villagers,
// scout and nearby resources, plus the small cell operations other rules
// reuse. Everything draws from the world's Rng in a fixed order, so every
// client lays out the same start.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace qv {

class CivSim;
struct JoinPlayer;

class Setup {
 public:
  explicit Setup(CivSim& sim) : sim_(sim) {}

  void setupPlayer(const std::string& id, const JoinPlayer& join);

  int64_t findSite(int64_t startCell, int64_t n) const;
  void clearAround(int64_t cx, int64_t cy);
  int64_t placeBuilding(int64_t owner, int64_t type, int64_t cell);
  void scatter(int64_t cx, int64_t cy, int64_t feature, int64_t count);
  void deposit(int64_t cx, int64_t cy, int64_t feature);
  int64_t countFeature(int64_t cx, int64_t cy) const;
  void setFeature(int64_t cell, int64_t feature);
  // First cell within `radius` rings that passes the test (default: the
  // land test), or -1.
  int64_t nearestPassable(int64_t cell, int64_t radius) const;
  int64_t nearestPassable(int64_t cell, int64_t radius, const std::function<bool(int64_t)>& test) const;

  static constexpr std::array<int64_t, 4> kStartingResources = {200, 200, 200, 100};

 private:
  bool freeLand(int64_t cell) const;
  CivSim& sim_;
};

}  // namespace qv
