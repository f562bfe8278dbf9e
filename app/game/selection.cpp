// The local player's selection, inspection, control groups and formation.

#include <algorithm>

#include "app/game/game_controller.h"

namespace qv {

namespace {

bool contains(const std::vector<int64_t>& list, int64_t id) { return std::find(list.begin(), list.end(), id) != list.end(); }

}  // namespace

// The exists test comes first, so the owner is looked up only for an id that is still in the
// world.
bool GameController::isOwn(int64_t id) const {
  return exists(id) && view_.owner(id) == human_;
}

// Keeps the player's own, visible ids in the order given. Without add they replace the selection,
// so a list with nothing selectable empties it. With add each id toggles: {3, 5} with ids {5, 8}
// becomes {3, 8}. An id listed twice counts once, or it would toggle back.
void GameController::select(std::span<const int64_t> ids, bool add) {
  std::vector<int64_t> chosen;
  for (int64_t id : ids)
    if (isOwn(id) && view_.canSee(id) && !contains(chosen, id)) chosen.push_back(id);
  if (!add) {
    selection = std::move(chosen);
  } else {
    for (int64_t id : chosen) {
      if (const auto at = std::find(selection.begin(), selection.end(), id); at != selection.end())
        selection.erase(at);
      else
        selection.push_back(id);
    }
  }
  inspectedCell.reset();
  notify();
}

// An id clears the selection and the inspected cell; nullopt ends only this inspection and leaves
// both alone.
void GameController::inspect(std::optional<int64_t> id) {
  inspected = id;
  if (id) {
    selection.clear();
    inspectedCell.reset();
  }
  notify();
}

void GameController::inspectCell(std::optional<int64_t> cell) {
  inspectedCell = cell;
  if (cell) {
    selection.clear();
    inspected.reset();
  }
  notify();
}

std::vector<int64_t> GameController::selectedUnits() const {
  std::vector<int64_t> out;
  for (int64_t id : selection)
    if (view_.kind(id) == kinds::unit) out.push_back(id);
  return out;
}

std::vector<int64_t> GameController::selectedBuildings() const {
  std::vector<int64_t> out;
  for (int64_t id : selection)
    if (view_.kind(id) == kinds::building) out.push_back(id);
  return out;
}

std::vector<int64_t> GameController::selectedVillagers() const {
  std::vector<int64_t> out;
  for (int64_t id : selectedUnits())
    if (unitType(view_.type(id)).villager) out.push_back(id);
  return out;
}

std::vector<int64_t> GameController::selectedTraders() const {
  std::vector<int64_t> out;
  for (int64_t id : selectedUnits())
    if (const int64_t type = view_.type(id); type == units::caravan || type == units::tradeShip) out.push_back(id);
  return out;
}

// Each complete building that can hold units, with its free places: capacity 10 with 4 inside
// gives 6. Full ones stay listed with 0, so callers must test the number.
std::vector<std::pair<int64_t, int64_t>> GameController::shelters() const {
  std::vector<std::pair<int64_t, int64_t>> out;
  for (int64_t b : view_.own(kinds::building)) {
    const int64_t capacity = buildingType(view_.type(b)).garrison;
    if (capacity > 0 && view_.isComplete(b)) out.emplace_back(b, capacity - view_.garrisoned(b));
  }
  return out;
}

// True once one selected unit fits one building with a free place; it does not promise room for
// the whole selection.
bool GameController::canGarrisonSelection() const {
  const std::vector<int64_t> units = selectedUnits();
  if (units.empty()) return false;
  for (const auto& [building, free] : shelters()) {
    if (free <= 0) continue;
    for (int64_t u : units)
      if (canGarrisonIn(view_.type(u), view_.type(building))) return true;
  }
  return false;
}

std::vector<int64_t> GameController::idleVillagers() const {
  std::vector<int64_t> out;
  // Both tests are needed: a villager with the idle order may still be moving.
  for (int64_t v : view_.own(kinds::unit, units::villager))
    if (view_.order(v) == orders::idle && !view_.moving(v)) out.push_back(v);
  return out;
}

bool GameController::canAfford(const Cost& cost) const {
  const Cost& have = view_.me().resources;
  for (std::size_t r = 0; r < have.size(); ++r)
    if (have[r] < cost[r]) return false;
  return true;
}

// Replaces the group with a copy of the selection. Saving an empty selection leaves a group that
// recallGroup treats as unassigned.
void GameController::assignGroup(int64_t n) {
  groups[n] = selection;
  notify();
}

bool GameController::recallGroup(int64_t n) {
  const auto group = groups.find(n);
  if (group == groups.end() || group->second.empty()) return false;
  selection = group->second;
  notify();
  return true;
}

void GameController::setFormation(Formation f) {
  formation = f;
  notify();
}

}  // namespace qv
