// The town's growth: age, villagers, builders, houses, drop-off camps,
// production buildings, soldiers and research. Each step spends through the
// think's ledger, in this order.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/think.h"

namespace qv {

void advanceAge(Think& t);
void trainVillagers(Think& t);
void sendBuilders(Think& t);
void buildHouse(Think& t);
void buildCamps(Think& t);
void buildProduction(Think& t);
// With at most 3 free places of population, a complete dock, fewer than 3
// transports and an enemy overseas (a start, or a known building, on another
// landmass than home), no soldier is trained.
bool transportNeedsRoom(Think& t);
void trainSoldiers(Think& t);
void research(Think& t);

// The civilisation's own unit in place of `pick` once the age allows it.
int64_t unitFor(int64_t civ, int64_t age, int64_t pick);

}  // namespace qv
