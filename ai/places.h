// Where things go: the cells the AI calls home, building sites found by ring
// search, and the villager who builds.
#pragma once

#include <cstdint>

#include "ai/think.h"

namespace qv {

// A land cell next to the building, searched ring by ring from its centre
// cell: rings 2 to 5 for the town centre's home cell.
int64_t homeCell(const Think& t, int64_t building);
// The same search over rings n/2 + 1 to n + 2 for a building of side n.
int64_t besideCell(const Think& t, int64_t building);
// One of the cell's 8 neighbours lies on the landmass of `land`.
bool besideLand(const Think& t, int64_t cell, int64_t land);

// An idle villager not yet building this think, else a home gatherer; -1.
int64_t pickBuilder(const Think& t);

// A top-left cell for the building around the fixed-point point: rings r0 to
// r1 keeping a one-cell walkway around it, then farther out, then without
// the walkway; -1 if none.
int64_t siteNear(Think& t, int64_t type, int64_t x, int64_t y, int64_t r0, int64_t r1);
int64_t siteSearch(Think& t, int64_t type, int64_t x, int64_t y, int64_t r0, int64_t r1, bool margin);
bool hasMargin(const Think& t, int64_t cell, int64_t n);

}  // namespace qv
