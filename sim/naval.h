// Transport ships: land units board them from the shore, ride along and come
// ashore where the ship unloads; they die with the ship. Also where docks may
// stand.
#pragma once

#include <cstdint>
#include <vector>

namespace qv {

class CivSim;

class Naval {
 public:
  static constexpr int64_t kCapacity = 10;  // passengers per transport

  explicit Naval(CivSim& sim) : sim_(sim) {}

  // --- commands ---
  void cmdBoard(int64_t p, const std::vector<int64_t>& units, int64_t ship);
  // (x, y) a fixed-point point on land to unload next to, or x < 0 for "here".
  void cmdUnload(int64_t p, int64_t ship, int64_t x, int64_t y);

  // --- the per-tick pass and its steps ---
  void transports();
  void boardStep(int64_t unit);
  void unloadStep(int64_t ship);

  // The first walkable cell not yet `taken` in rings 1 to 4 around the cell; -1 if none.
  int64_t landingSpot(int64_t cell, const std::vector<int64_t>& taken) const;
  // The nearest walkable cell within 3 rings of the ship's cell; -1 if none.
  int64_t shoreBy(int64_t ship) const;
  // A live transport ship owned by p.
  bool isTransport(int64_t ship, int64_t p) const;
  // A dock's 3 x 3 footprint at this top-left cell straddles a shore: free of
  // buildings, at least one bare land cell and at least three water cells.
  bool dockSiteOk(int64_t cell) const;

 private:
  CivSim& sim_;
  std::vector<int64_t> taken_;  // scratch of unloadStep
  // Passengers aboard each ship during the pass (only the pass asks): every
  // unit walking to a ship asks at every tick whether there is room, so the
  // world is counted once, when the first one asks, and the counts follow
  // boarding, landing and sinking until the pass ends.
  int64_t aboard(int64_t ship);
  void changeAboard(int64_t ship, int64_t by);
  std::vector<int64_t> aboard_;
  bool counted_ = false;
};

}  // namespace qv
