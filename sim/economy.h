// Gathering, drop-off and construction: villagers and fishing boats gather
// from natural features and farms, carry the goods to the nearest drop-off
// and add them to their owner's stock; villagers raise buildings and then
// look for a sensible next job. Also the approach rules every other group
// uses to send a unit next to a cell or a building, and building removal.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/content.h"

namespace qv {

class CivSim;
struct PlayerState;

bool canAfford(const PlayerState& p, const Cost& cost);
void pay(PlayerState& p, const Cost& cost);
void refund(PlayerState& p, const Cost& cost);
// What an item of a production queue cost: a unit type, or a research.
const Cost& queuedCost(int64_t item);

class Economy {
 public:
  // `gatherFeature` of a unit farming a field, and of one heading into a mine.
  static constexpr int64_t kWorkingFarm = -1;
  static constexpr int64_t kWorkingMine = -2;

  explicit Economy(CivSim& sim) : sim_(sim) {}

  // --- commands ---
  void cmdGather(int64_t p, const std::vector<int64_t>& units, int64_t cell);
  void cmdPlace(int64_t p, const std::vector<int64_t>& builders, int64_t buildingType, int64_t cell);
  void cmdHelpBuild(int64_t p, const std::vector<int64_t>& units, int64_t building);
  void cmdDelete(int64_t p, const std::vector<int64_t>& buildings);
  void cmdQueueReseed(int64_t p, int64_t mill);
  void cmdCancelReseed(int64_t p);

  // --- shared operations ---
  // The s x s square at (x, y) is on the map, all land, with no building and no feature.
  bool siteFree(int64_t x, int64_t y, int64_t s) const;
  // Within three quarters of a cell of the cell's square (or of the footprint).
  bool nearCell(int64_t unit, int64_t cell) const;
  bool nearBuilding(int64_t unit, int64_t building) const;
  // Sends the unit to a cell on the border of the n x n square at (x0, y0):
  // the nearest enterable ones first, starting at the `first`-th, up to eight
  // tries. False when no path was made.
  bool approachSquare(int64_t unit, int64_t x0, int64_t y0, int64_t n, int64_t first = 0);
  bool approachCell(int64_t unit, int64_t cell);
  // To the ring around the building's footprint; builders pass their rank as
  // `slot` so that they spread around the site.
  bool approachBuilding(int64_t unit, int64_t building, int64_t slot = 0);
  // One more failed approach: wait 40, then 80 ticks; the third gives up.
  void failed(int64_t unit);
  void goHomeOrIdle(int64_t unit);
  void startDropOff(int64_t unit);
  // Nearest cell with the feature and some amount left, ring by ring; -1 if none.
  int64_t findFeature(int64_t cell, int64_t feature, int64_t radius) const;
  int64_t nearestDropOff(int64_t player, int64_t resource, int64_t x, int64_t y, bool naval,
                         int64_t exclude = -1) const;
  // Where a unit leaves the building toward (tx, ty); -1 if walled in.
  int64_t exitCell(int64_t building, int64_t tx, int64_t ty, bool naval = false) const;
  // Takes the building off the map: frees its cells, ejects its garrison.
  void destroyBuilding(int64_t building);
  // The player's town centres, finished or not.
  std::vector<int64_t> buildingsOfType(int64_t player) const;
  void reseedOrRemove(int64_t farm);

  // --- the work phase ---
  void work();

 private:
  void gatherStep(int64_t unit);
  void dropOffStep(int64_t unit);
  void buildStep(int64_t unit);
  void afterBuilding(int64_t unit, int64_t building);
  int64_t nearbyConstruction(int64_t building) const;
  bool touchesComponent(int64_t building, const std::vector<uint16_t>& components, uint16_t component) const;
  bool validEntity(int64_t id) const;

  CivSim& sim_;
  std::vector<int64_t> candidates_;  // scratch of approachSquare
};

}  // namespace qv
