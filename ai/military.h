// The army: the ruler kept safe, scouts sent out once, raids near the town
// centre answered, attack waves of growing size, and the last stand of a
// player without a town centre.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "ai/think.h"

namespace qv {

// Under regicide: every ruler outside is ordered into the nearest building
// that can take it on its own landmass.
void protectRoyal(Think& t);
// Scouting, defence and waves; the last step of a think.
void military(Think& t);
// Instead of a think without a town centre: everything attacks every 300 ticks.
void allOut(Think& t);

// The nearest known enemy building to the first town centre, else a random
// enemy start cell's centre; none without either. (Fixed-point point.)
std::optional<std::pair<int64_t, int64_t>> attackTarget(Think& t);
// The known enemy building nearest to the point (squared distance, the
// lowest id on a tie) among those standing on `landmass` (the landmass of
// their besideCell); -1 if none.
int64_t nearestEnemyBuilding(Think& t, int64_t x, int64_t y, int64_t landmass);
// The wave's target on `landmass`: among the other players (not nature) with
// known buildings there, the one with the fewest (the nearest building
// decides a tie); its building nearest to the point (squared distance, the
// lowest id on a tie); -1 if none.
int64_t weakestEnemyBuilding(Think& t, int64_t x, int64_t y, int64_t landmass);
// The enemy start cell on `landmass` nearest to the point (squared distance
// to its centre, the first in enemyStarts on a tie) that the player has
// never explored and has not given up on (unreachedStarts); -1 if none.
int64_t unexploredStart(const Think& t, int64_t x, int64_t y, int64_t landmass);
// Draws up to 16 cells of the map (rng.nextInt(size * size) each); the first
// on `landmass` that the player has never explored, else -1.
constexpr int64_t kExploreDraws = 16;
int64_t unexploredCell(Think& t, int64_t landmass);
// The same draws for a cell on `landmass` that the player does not see now.
int64_t unseenCell(Think& t, int64_t landmass);
// The player knows of some building of another player (not nature).
bool enemyBuildingKnown(Think& t);
// The nearest visible enemy unit within r of the point that soldiers on
// `landmass` can walk to: not a ship, standing on that landmass; -1 if none.
int64_t nearestThreat(Think& t, int64_t x, int64_t y, int64_t r, int64_t landmass);
// Own units that fight on land and are free to: no villagers, ships, scouts
// or the ruler, nobody inside a building or on a sea crossing.
std::vector<int64_t> soldiers(const Think& t);

}  // namespace qv
