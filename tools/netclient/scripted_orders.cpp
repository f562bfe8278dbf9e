/*
 * Makes up pseudo-random orders for one player, with the seed and the player's number setting the
 * generator's first state. Each call to think() either counts down a pause or sorts the world's
 * living entities into lists and draws one kind of order from them. Some of the orders are invalid
 * on purpose.
 */
#include "tools/netclient/scripted_orders.h"

#include <algorithm>

namespace qv::netclient {

ScriptedOrders::ScriptedOrders(uint64_t seed, int64_t player)
    : state_(seed * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(player) + 1), player_(player) {}

// splitmix64: small and the same everywhere.
uint64_t ScriptedOrders::next() {
  // Unsigned arithmetic wraps on overflow, which the generator relies on.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Draws one to six ids and may repeat them: {7} with three wanted gives {7, 7, 7}. An empty list
// gives an empty result.
std::vector<int64_t> ScriptedOrders::some(const std::vector<int64_t>& ids) {
  std::vector<int64_t> out;
  const int64_t want = 1 + below(6);
  for (int64_t k = 0; k < want && !ids.empty(); ++k) out.push_back(ids[static_cast<std::size_t>(below(static_cast<int64_t>(ids.size())))]);
  return out;
}

std::vector<Command> ScriptedOrders::think(const CivSim& sim) {
  // With wait_ at 2, two calls return nothing and the third acts.
  if (wait_-- > 0) return {};
  wait_ = 2 + below(25);
  const World& w = sim.world;
  if (!w.isPlayer(player_)) return {};
  std::vector<int64_t> units, villagers, buildings, others;
  // Ids run upwards, so villagers.front() below is the lowest living one. Anything not owned by
  // this player lands in others.
  for (int64_t id = 0; id < w.entityCount(); ++id) {
    if (w.kind[id] == kinds::dead) continue;
    if (w.owner[id] != player_) {
      others.push_back(id);
    } else if (w.kind[id] == kinds::unit) {
      units.push_back(id);
      if (w.type[id] == units::villager) villagers.push_back(id);
    } else {
      buildings.push_back(id);
    }
  }
  // Positions have 1024 steps per cell, so a map of size 192 spans 196608.
  const int64_t span = w.size * 1024;
  const int64_t cells = w.size * w.size;
  switch (below(10)) {
    case 0:
    case 1:
      return {MoveUnits{.units = some(units), .x = below(span), .y = below(span),
                        .formation = static_cast<Formation>(below(kFormationCount)), .attackMove = below(4) == 0}};
    case 2:
      return {StopUnits{.units = some(units)}};
    case 3:
      return {SetStance{.units = some(units), .stance = below(4)}};
    case 4: {
      // The first feature cell from a random start, if there is one.
      int64_t cell = below(cells);
      // The search wraps at the map's end and stops after one full round, back at the starting
      // cell, if no feature exists.
      for (int64_t k = 0; k < cells && w.feature[static_cast<std::size_t>(cell)] == 0; ++k) cell = (cell + 1) % cells;
      return {GatherAt{.units = some(villagers), .cell = cell}};
    }
    case 5:
      if (buildings.empty()) return {};
      return {TrainUnit{.building = buildings[static_cast<std::size_t>(below(static_cast<int64_t>(buildings.size())))],
                        .unitType = below(4)}};
    case 6: {
      if (villagers.empty()) return {};
      const int64_t v = villagers.front();
      // The offset runs from -6 to 6 cells. A villager in column 3 with offset -6 would give -3,
      // which is clamped to 0.
      const int64_t cx = std::clamp(w.x[v] / 1024 + below(13) - 6, int64_t{0}, w.size - 1);
      const int64_t cy = std::clamp(w.y[v] / 1024 + below(13) - 6, int64_t{0}, w.size - 1);
      const int64_t types[] = {buildings::house, buildings::lumberCamp, buildings::mill, buildings::barracks};
      // Cells are numbered row by row: column 10, row 2 on a map of size 192 is cell 394.
      return {PlaceBuilding{.builders = some(villagers), .buildingType = types[below(4)], .cell = cy * w.size + cx}};
    }
    case 7:
      if (others.empty()) return {};
      return {AttackTarget{.units = some(units), .target = others[static_cast<std::size_t>(below(static_cast<int64_t>(others.size())))]}};
    case 8:
      // Without a building, the order names entity 0, whatever that is.
      return {SetRally{.building = buildings.empty() ? 0 : buildings.front(), .x = below(span), .y = below(span)}};
    default:
      // Ids that are someone else's, dead, past the end or negative.
      return {MoveUnits{.units = {-1, w.entityCount(), w.entityCount() + 1000, others.empty() ? 0 : others.front()},
                        .x = -span, .y = 3 * span},
              StopUnits{.units = {-5, w.entityCount()}},
              TrainUnit{.building = w.entityCount() + 7, .unitType = 999}};
  }
}

}  // namespace qv::netclient
