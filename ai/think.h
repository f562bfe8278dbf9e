// One think of a computer player: the view it looks through, the commands it
// issues, its spending ledger and the lists every step shares. Built afresh
// at every think; nothing here outlives it except through AiState.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "ai/ai_state.h"
#include "sim/command.h"
#include "sim/content.h"
#include "sim/hpa.h"
#include "sim/player_view.h"

namespace qv {

struct Think {
  // `water`: the water body of every cell of the size x size map (the water
  // path finder's components), terrain knowledge every player has.
  Think(const PlayerView& view, int64_t size, std::span<const uint16_t> water, AiState& ai);

  const PlayerView& view;
  std::span<const uint16_t> water;
  AiState& ai;
  const PlayerState& me;
  int64_t now;
  int64_t size;
  Cost stocks;
  Cost reserved{};
  std::vector<Command> commands;

  // The player's own units and buildings, ascending.
  std::vector<int64_t> units, buildings;

  // The town, once the think has found its town centre.
  int64_t tc = -1;
  int64_t home = -1;      // the town centre's home cell
  int64_t homeLand = kNoComponent;  // its landmass
  std::vector<int64_t> villagers, homeVillagers, idle;

  // --- the ledger: later wishes of a think must not spend what earlier ones took ---
  bool affords(const Cost& cost) const;
  void reserve(const Cost& cost);
  void unreserve(const Cost& cost);
  bool dockSaved = false;  // the dock's cost is set aside in the ledger
  bool townSaved = false;  // and a coastal town centre's
  int overseasBuilding = -1;  // enemyBuildingOverseas, once worked out (0 or 1)

  // --- commands ---
  void issue(Command command) { commands.push_back(std::move(command)); }
  void place(std::vector<int64_t> builders, int64_t type, int64_t cell);
  void helpBuild(std::vector<int64_t> helpers, int64_t building);
  // Named in a PlaceBuilding or HelpBuild of this think.
  bool isBuilder(int64_t villager) const { return builders_.contains(villager); }
  void dropIdle(int64_t villager);

  // --- what the view shows, scanned once per think ---
  const std::vector<int64_t>& seen();
  std::vector<int64_t> ownUnits(int64_t type) const;
  std::vector<int64_t> ownBuildings(int64_t type) const;
  // Own buildings whose construction is not finished, ascending.
  std::vector<int64_t> underConstruction() const;
  bool constructing(int64_t type) const;
  int64_t mineWorkers(int64_t mine);
  // Some unit the player can see stands on the cell.
  bool unitOn(int64_t cell);
  // Own units inside a building, a mine or a ship are off the map.
  bool inside(int64_t unit) const { return !view.canSee(unit); }
  bool insideBuilding(int64_t unit) const { return inside(unit) && !view.aboard(unit); }

  // Fish within 22 cells of the town centre: the naval steps ask twice a
  // think, and nothing they look at changes in between. Unknown until asked.
  std::optional<bool> fishByTown;
  // Searches for a deposit to found a mine on that found none this think, as
  // (deposit, centre cell x, y, land cell): every idle villager sent to a
  // mine asks again, and the answer cannot change before the next think.
  std::set<std::array<int64_t, 4>> noMineSite;

  // --- cells ---
  int64_t cellOf(int64_t entity) const;
  int64_t cellAt(int64_t x, int64_t y) const;
  bool onMap(int64_t cx, int64_t cy) const { return cx >= 0 && cy >= 0 && cx < size && cy < size; }
  int64_t landOf(int64_t cell) const { return view.landmassOf(cell); }
  int64_t waterOf(int64_t cell) const;
  bool onHome(int64_t cell) const;
  // The landmass a building stands on: that of its besideCell (a dock's
  // centre may be water). Kept for the rest of the think.
  int64_t buildingLand(int64_t building);

 private:
  std::set<int64_t> builders_;
  std::vector<int64_t> seen_;
  bool haveSeen_ = false;
  std::map<int64_t, int64_t> mineWorkers_;
  std::vector<int64_t> unitCells_;  // sorted; filled at the first unitOn
  bool haveUnitCells_ = false;
  std::map<int64_t, int64_t> buildingLand_;
};

// The same order to the same unit is not sent again within this many ticks:
// one it cannot carry out would otherwise be repeated at every think.
constexpr int64_t kResend = 300;

// Squared distance between two fixed-point points.
inline int64_t dist2(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
  return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

}  // namespace qv
