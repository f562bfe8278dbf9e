// The AI at sea: a dock, fishing boats, war galleys, settling trips to other
// landmasses and sea crossings for attack waves.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/think.h"

namespace qv {

// Early in a think (before anything is bought): while a dock is wanted and
// there is none, its 150 wood are set aside so that later purchases leave
// them; the naval step then spends them.
void saveForDock(Think& t);
// The naval step of a think, after research and before the gatherers.
void naval(Think& t);
// Puts villagers stranded on other landmasses to work: a town centre first.
void overseas(Think& t, const Geo& geo);
// The landmass to settle next, or -1; with a trip sea only lands that can
// be landed on from it.
int64_t targetLand(Think& t, const Geo& geo, int64_t sea);
// The player knows a building of another player (not nature) standing on a
// landmass other than home (worked out once per think).
bool enemyBuildingOverseas(Think& t);
// An enemy start on another landmass than home, or such a building.
bool overseasEnemy(Think& t, const Geo& geo);
// The water body the trip transport floats on; kNoComponent without one.
int64_t tripSea(const Think& t);
// Starts a crossing of (the first 10 of) the units to the landmass of the
// target cell; false if none can start now.
bool ferryArmy(Think& t, const std::vector<int64_t>& units, int64_t cell);

}  // namespace qv
