// What the AI knows of the seas: which water touches its home landmass,
// which other landmasses lie across it and where to land on them; and the
// enemy's ships and docks.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "ai/think.h"

namespace qv {

// Studied once, from the town centre, at the first naval step.
Geo geography(const Think& t);

// The first water cell in rings 1 to 6 around the cell (of the water body
// `body`, when given) without a building the player can see; -1 if none.
int64_t waterNear(const Think& t, int64_t cell, int64_t body = -1);
// Visible ships and docks of other players.
std::vector<int64_t> enemyNaval(Think& t);
// The landmasses beside which a visible building of another player stands.
std::set<int64_t> enemyHeldLands(Think& t);
// The id nearest to the point within r, the first on a tie; -1 if none.
int64_t nearestOf(const Think& t, const std::vector<int64_t>& ids, int64_t x, int64_t y, int64_t r);

}  // namespace qv
