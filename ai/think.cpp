/*
 * Working state shared by the steps of one think. The constructor takes the stocks and the lists
 * of own units and buildings once; costlier answers are worked out on first use and kept. Nothing
 * here refreshes them, so they describe the world before this think's commands, and reservations
 * and builder marks record what earlier steps have claimed.
 */
#include "ai/think.h"

#include <algorithm>

#include "ai/places.h"
#include "sim/fixed.h"
#include "sim/hpa.h"

namespace qv {

Think::Think(const PlayerView& v, int64_t mapSize, std::span<const uint16_t> w, AiState& state)
    : view(v),
      water(w),
      ai(state),
      me(v.me()),
      now(v.tick()),
      size(mapSize),
      stocks(v.me().resources) {
  v.ownUnitsAndBuildings(units, buildings);
}

bool Think::affords(const Cost& cost) const {
  // With 200 wood and 150 reserved, a cost of 60 wood fails. Resources the cost does not use are
  // skipped, so one reserved beyond its stock blocks only purchases that need it.
  for (int64_t r = 0; r < kResourceCount; ++r)
    if (cost[r] > 0 && stocks[r] - reserved[r] < cost[r]) return false;
  return true;
}

void Think::reserve(const Cost& cost) {
  for (int64_t r = 0; r < kResourceCount; ++r) reserved[r] += cost[r];
}

// Must undo an earlier reserve of the same cost; otherwise reserved can drop below zero and
// affords would count more than the stock.
void Think::unreserve(const Cost& cost) {
  for (int64_t r = 0; r < kResourceCount; ++r) reserved[r] -= cost[r];
}

void Think::place(std::vector<int64_t> builders, int64_t type, int64_t cell) {
  // Marked before the move below, which leaves the vector without its villagers.
  for (const int64_t b : builders) builders_.insert(b);
  issue(PlaceBuilding{std::move(builders), type, cell});
}

void Think::helpBuild(std::vector<int64_t> helpers, int64_t building) {
  for (const int64_t h : helpers) builders_.insert(h);
  issue(HelpBuild{std::move(helpers), building});
}

// Erasing invalidates iterators, so do not call this from a loop over idle.
void Think::dropIdle(int64_t villager) { std::erase(idle, villager); }

const std::vector<int64_t>& Think::seen() {
  // A flag rather than an emptiness test, so an empty answer is kept too.
  if (!haveSeen_) {
    seen_ = view.entities();
    haveSeen_ = true;
  }
  return seen_;
}

std::vector<int64_t> Think::ownUnits(int64_t type) const {
  std::vector<int64_t> out;
  for (const int64_t u : units)
    if (view.type(u) == type) out.push_back(u);
  return out;
}

// Unfinished buildings are included, and the view's order is kept: the think takes the first town
// centre as its own.
std::vector<int64_t> Think::ownBuildings(int64_t type) const {
  std::vector<int64_t> out;
  for (const int64_t b : buildings)
    if (view.type(b) == type) out.push_back(b);
  return out;
}

std::vector<int64_t> Think::underConstruction() const {
  std::vector<int64_t> out;
  for (const int64_t b : buildings)
    if (!view.isComplete(b)) out.push_back(b);
  return out;
}

bool Think::constructing(int64_t type) const {
  for (const int64_t b : buildings)
    if (view.type(b) == type && !view.isComplete(b)) return true;
  return false;
}

int64_t Think::mineWorkers(int64_t mine) {
  const auto [it, fresh] = mineWorkers_.try_emplace(mine, 0);
  if (fresh) it->second = view.mineWorkers(mine);
  return it->second;
}

bool Think::unitOn(int64_t cell) {
  if (!haveUnitCells_) {
    for (const int64_t e : seen())
      if (view.isUnit(e)) unitCells_.push_back(cellOf(e));
    // Sorted for the binary search; several units on one cell just leave harmless duplicates.
    std::sort(unitCells_.begin(), unitCells_.end());
    haveUnitCells_ = true;
  }
  return std::binary_search(unitCells_.begin(), unitCells_.end(), cell);
}

int64_t Think::cellAt(int64_t x, int64_t y) const {
  const int64_t cx = x / kCellUnits, cy = y / kCellUnits;
  return onMap(cx, cy) ? cy * size + cx : -1;
}

int64_t Think::cellOf(int64_t entity) const { return cellAt(view.x(entity), view.y(entity)); }

int64_t Think::waterOf(int64_t cell) const {
  // Lets callers pass a failed lookup's -1 straight in.
  if (cell < 0 || cell >= static_cast<int64_t>(water.size())) return kNoComponent;
  return water[static_cast<std::size_t>(cell)];
}

int64_t Think::buildingLand(int64_t building) {
  const auto [it, fresh] = buildingLand_.try_emplace(building, kNoComponent);
  if (fresh) it->second = landOf(besideCell(*this, building));
  return it->second;
}

// Without the first test, a home with no landmass would make every cell off land count as home.
bool Think::onHome(int64_t cell) const { return homeLand != kNoComponent && landOf(cell) == homeLand; }

}  // namespace qv
