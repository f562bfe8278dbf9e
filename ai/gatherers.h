// Putting villagers to work: resource searches, mines, and the assignment of
// idle villagers to the resource the village is shortest of.
#pragma once

#include <cstdint>

#include "ai/think.h"

namespace qv {

// Nearest explored cell with the feature and some amount left, not avoided,
// within maxR rings of the fixed-point point; with landOf >= 0 only cells
// beside that cell's landmass. -1 if none.
int64_t nearestFeature(const Think& t, int64_t feature, int64_t x, int64_t y, int64_t maxR, int64_t landOf = -1);
// Whether nearestFeature(t, feature, x, y, maxR) would find a cell: the same
// cells tested in row order, stopping at the first, with no distances kept.
bool featureWithin(const Think& t, int64_t feature, int64_t x, int64_t y, int64_t maxR);
// Distance to the nearest own building (finished or not) accepting any of the
// resources the building type accepts; 2^30 when there is none.
int64_t nearestDropOffDist(const Think& t, int64_t type, int64_t x, int64_t y);
// Nearest visible harmless wild animal within r of the point, standing on a
// cell that is not avoided and holds neither a feature nor a building; -1 if
// none.
int64_t nearestAnimal(Think& t, int64_t x, int64_t y, int64_t r);

// Where a mine's workers come from: the search centre (default: the town
// centre) and a cell of the land the mine must be on (default: home).
struct MineSearch {
  int64_t centreX = -1, centreY = -1;
  int64_t landCell = -1;
};
// Sends the villager to build or work a mine of the resource (2 stone,
// 3 gold), or to found one on a deposit; false if none can be had.
bool staffMine(Think& t, int64_t villager, int64_t resource, MineSearch where = {});

// The resource a worker works on: its mine's when it is bound for one.
int64_t workerResource(Think& t, int64_t worker);

// The first own complete mine (ascending id) beside home land with workers
// inside whose resource has more than 800 in stock, while some resource has
// at most 800; -1 if none.
int64_t mineToRelease(Think& t);
void assignGatherers(Think& t);

}  // namespace qv
