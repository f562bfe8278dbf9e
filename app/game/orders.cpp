// The local player's orders: each turns the selection and a click or a
// button into commands for the simulation. What a command does when it is
// applied is the simulation's business; these only choose what to send.

#include <algorithm>

#include "app/game/game_controller.h"
#include "sim/fixed.h"

namespace qv {

namespace {


bool contains(const std::vector<int64_t>& list, int64_t id) { return std::find(list.begin(), list.end(), id) != list.end(); }

// The trader type that trades with a building type, if any.
std::optional<int64_t> traderFor(int64_t buildingType) {
  if (buildingType == buildings::market) return units::caravan;
  if (buildingType == buildings::dock) return units::tradeShip;
  return std::nullopt;
}

}  // namespace

// With a sink set, the command is handed over to it; otherwise it is applied to the simulation at
// once in the name of the human player.
void GameController::send(const Command& command) {
  if (sink_)
    sink_(command);
  else
    sim_->applyInput(ids_[static_cast<std::size_t>(human_)], command);
}

void GameController::mark(int64_t x, int64_t y, bool attack) { markers.push_back({x, y, attack, clock_}); }

void GameController::markAt(int64_t id, bool attack) { mark(view_.x(id), view_.y(id), attack); }

// Sends a plain move to the selected units that are not in `except`, and nothing when the list
// covers the whole selection. smartCommand uses it for the units that a special order leaves over.
void GameController::moveOthers(const std::vector<int64_t>& except, int64_t x, int64_t y) {
  std::vector<int64_t> others;
  for (int64_t u : selectedUnits())
    if (!contains(except, u)) others.push_back(u);
  if (!others.empty()) send(MoveUnits{.units = others, .x = x, .y = y, .formation = formation, .attackMove = false});
}

// ------------------------------------------------------------ buttons

void GameController::stop() {
  if (std::vector<int64_t> units = selectedUnits(); !units.empty()) send(StopUnits{.units = std::move(units)});
}

void GameController::setStance(int64_t stance) {
  if (std::vector<int64_t> units = selectedUnits(); !units.empty())
    send(SetStance{.units = std::move(units), .stance = stance});
}

void GameController::advanceAge() { send(AdvanceAge{}); }

// Picks the completed selected building with the shortest queue among those that train this type.
// With queues of 2, 1 and 1 the second is chosen, because a tie keeps the earlier building. The
// result is empty when none qualifies, and train then sends nothing.
std::optional<int64_t> GameController::trainingBuilding(int64_t unitType) const {
  std::optional<int64_t> chosen;
  std::size_t shortest = 0;
  for (int64_t b : selectedBuildings()) {
    if (!view_.isComplete(b)) continue;
    const std::vector<int64_t>& trains = buildingType(view_.type(b)).trains;
    if (!contains(trains, unitType)) continue;
    const std::size_t queued = view_.queue(b).size();
    if (!chosen || queued < shortest) {
      chosen = b;
      shortest = queued;
    }
  }
  return chosen;
}

void GameController::train(int64_t unitType) {
  if (const std::optional<int64_t> b = trainingBuilding(unitType)) send(TrainUnit{.building = *b, .unitType = unitType});
}

void GameController::research(int64_t tech) {
  if (tech < 0 || tech >= static_cast<int64_t>(techDefs().size())) return;
  const int64_t at = techDefs()[static_cast<std::size_t>(tech)].building;
  for (int64_t b : selectedBuildings()) {
    if (view_.type(b) == at && view_.isComplete(b)) {
      send(Research{.building = b, .tech = tech});
      // Stops at the first suitable building, so selecting several of them still sends one
      // research command.
      return;
    }
  }
}

void GameController::cancelTrain(int64_t building) { send(CancelTrain{.building = building}); }

void GameController::deleteBuildings(std::span<const int64_t> ids) {
  send(DeleteBuildings{.buildings = {ids.begin(), ids.end()}});
}

void GameController::toggleGates(std::span<const int64_t> ids) { send(ToggleGates{.gates = {ids.begin(), ids.end()}}); }

void GameController::queueReseed(int64_t building) { send(QueueReseed{.mill = building}); }

void GameController::cancelReseed() { send(CancelReseed{}); }

void GameController::ungarrison(std::span<const int64_t> ids) {
  for (int64_t b : ids) send(Ungarrison{.building = b});
}

void GameController::releaseWorkers(std::span<const int64_t> mines) {
  for (int64_t m : mines) send(ReleaseWorkers{.mine = m});
}

void GameController::unloadHere(std::span<const int64_t> ids) {
  // No point was clicked, so -1 goes in both coordinates; smartCommand sends the clicked position
  // instead.
  for (int64_t ship : ids) send(Unload{.ship = ship, .x = -1, .y = -1});
}

void GameController::tradeRoute(std::span<const int64_t> ids, int64_t market) {
  send(TradeRoute{.units = {ids.begin(), ids.end()}, .market = market});
}

int64_t GameController::packRatios(const std::array<int64_t, 4>& ratios) {
  int64_t packed = 0;
  // Each ratio takes four bits, the first one lowest: 1, 2, 3, 4 packs to 0x4321, which is 17185.
  // The clamp to 0 to 9 keeps a value from spilling into its neighbour's bits.
  for (std::size_t i = 0; i < ratios.size(); ++i) packed |= std::clamp<int64_t>(ratios[i], 0, 9) << (4 * i);
  return packed;
}

void GameController::tradeRatio(std::span<const int64_t> ids, const std::array<int64_t, 4>& ratios) {
  send(TradeRatio{.units = {ids.begin(), ids.end()}, .ratio = packRatios(ratios)});
}

// Goes through the units in selection order and gives each one the nearest shelter that accepts it
// and still has room. An earlier unit can therefore take the last place near a later one. Units
// without a shelter get no command.
void GameController::garrisonNearest() {
  std::vector<std::pair<int64_t, int64_t>> places = shelters();
  // Shelters in the order they first received a unit, with their units.
  std::vector<std::pair<int64_t, std::vector<int64_t>>> sent;
  for (int64_t u : selectedUnits()) {
    std::optional<std::size_t> best;
    int64_t bestDistance = 0;
    for (std::size_t s = 0; s < places.size(); ++s) {
      const auto [building, free] = places[s];
      if (free <= 0 || !canGarrisonIn(view_.type(u), view_.type(building))) continue;
      const int64_t dx = view_.x(u) - view_.x(building), dy = view_.y(u) - view_.y(building);
      // Squared distances order the shelters the same way as real ones, so no root is needed.
      const int64_t distance = dx * dx + dy * dy;
      if (!best || distance < bestDistance) {
        best = s;
        bestDistance = distance;
      }
    }
    if (!best) continue;
    const int64_t building = places[*best].first;
    // The place is taken in the local list, as the commands go out only after the loop. If a
    // shelter has 1 free place and two units are nearest to it, the second looks further or stays
    // behind.
    places[*best].second -= 1;
    auto entry = std::find_if(sent.begin(), sent.end(), [&](const auto& e) { return e.first == building; });
    // A shelter is added when its first unit arrives, so each one gets a single command with all
    // its units, in an order that depends only on the selection and the shelter list.
    if (entry == sent.end()) entry = sent.insert(sent.end(), {building, {}});
    entry->second.push_back(u);
  }
  for (auto& [building, units] : sent) {
    send(Garrison{.units = std::move(units), .building = building});
    markAt(building);
  }
}

bool GameController::placeBuilding(int64_t type, int64_t cell) {
  // The type is checked first because buildingType is looked up with it below.
  if (type < 0 || type >= static_cast<int64_t>(buildingTypes().size())) return false;
  std::vector<int64_t> villagers = selectedVillagers();
  // Everything is tested before sending, so a false result means that no command and no mark was
  // made.
  if (villagers.empty() || !view_.canPlace(type, cell) || !canAfford(buildingType(type).cost)) return false;
  send(PlaceBuilding{.builders = std::move(villagers), .buildingType = type, .cell = cell});
  const int64_t n = sim_->map.size, side = buildingType(type).size;
  // The remainder gives the column and the quotient the row: on a map of size 100, cell 205 is
  // column 5, row 2. Adding `side` half cells moves the mark from the corner of the footprint to
  // its centre.
  mark((cell % n) * kCellUnits + side * kHalfCell, (cell / n) * kCellUnits + side * kHalfCell);
  return true;
}

void GameController::placeWall(std::span<const int64_t> cells) {
  send(PlaceWall{.builders = selectedVillagers(), .cells = {cells.begin(), cells.end()}});
}

void GameController::attackMove(int64_t x, int64_t y) {
  std::vector<int64_t> units = selectedUnits();
  if (units.empty()) return;
  send(MoveUnits{.units = std::move(units), .x = x, .y = y, .formation = formation, .attackMove = true});
  mark(x, y, true);
}

// ------------------------------------------------------------ the right click

void GameController::smartCommand(int64_t x, int64_t y, std::optional<int64_t> target) {
  // The numbered steps are tried in order and most of them return once they have sent something,
  // so moving a step changes what a click means. A point outside the map stops here, since the
  // cell indexes the land table later.
  const int64_t cell = sim_->cellAt(x, y);
  if (cell < 0) return;
  const std::vector<int64_t> units = selectedUnits();

  // 1. Buildings alone: a rally point.
  if (units.empty()) {
    const std::vector<int64_t> buildings = selectedBuildings();
    // The rally point is set for each selected building, but the click leaves one mark.
    for (int64_t b : buildings) send(SetRally{.building = b, .x = x, .y = y});
    if (!buildings.empty()) mark(x, y);
    return;
  }

  // -1 when nothing is under the pointer.
  const int64_t t = target && exists(*target) ? *target : -1;
  const bool ownTarget = isOwn(t);
  const bool ownBuilding = ownTarget && view_.kind(t) == kinds::building;

  // 2. Something visible that is not ours: attack it.
  if (t >= 0 && !ownTarget && view_.canSee(t)) {
    send(AttackTarget{.units = units, .target = t});
    markAt(t, true);
    return;
  }

  const std::vector<int64_t> villagers = selectedVillagers();

  // 3. Into an own building.
  if (ownBuilding) {
    // Villagers are left out, so with only villagers selected the click reaches step 7, where they
    // build or work. If any other unit can enter, the click ends here and the rest of the
    // selection gets no order.
    std::vector<int64_t> entering;
    for (int64_t u : units)
      if (!contains(villagers, u) && view_.canGarrison(u, t)) entering.push_back(u);
    if (!entering.empty()) {
      send(Garrison{.units = std::move(entering), .building = t});
      markAt(t);
      return;
    }
  }

  // 4. Aboard an own transport.
  if (ownTarget && view_.kind(t) == kinds::unit && view_.type(t) == units::transport) {
    // Naval units cannot go aboard. If the whole selection is naval, nothing is sent here and the
    // later steps decide.
    std::vector<int64_t> boarding;
    for (int64_t u : units)
      if (!unitType(view_.type(u)).naval) boarding.push_back(u);
    if (!boarding.empty()) {
      send(Board{.units = std::move(boarding), .ship = t});
      markAt(t);
      return;
    }
  }

  // 5. Transports unload on land; the rest walk there.
  std::vector<int64_t> transports;
  for (int64_t u : units)
    if (view_.type(u) == units::transport) transports.push_back(u);
  // A click on water skips this step, so transports are then ordered like other units.
  if (!transports.empty() && sim_->map.land[static_cast<std::size_t>(cell)] != 0) {
    for (int64_t ship : transports) send(Unload{.ship = ship, .x = x, .y = y});
    mark(x, y);
    moveOthers(transports, x, y);
    return;
  }

  // 6. Traders to a market or dock of ours.
  if (ownBuilding) {
    // Caravans match a market and trade ships a dock. Caravans sent to a dock find no match here
    // and are left to the later steps.
    if (const std::optional<int64_t> trader = traderFor(view_.type(t))) {
      std::vector<int64_t> traders;
      for (int64_t u : units)
        if (view_.type(u) == *trader) traders.push_back(u);
      if (!traders.empty()) {
        const bool all = traders.size() == units.size();
        tradeRoute(traders, t);
        markAt(t);
        if (all) return;
      }
    }
  }

  // 7. Villagers help build, or work a farm or mine.
  if (ownBuilding && !villagers.empty()) {
    const int64_t type = view_.type(t);
    bool sent = false;
    // An unfinished building is built first, even a farm or mine; work on those two starts with a
    // click once they are complete. Another finished building sends nothing here, and the click
    // goes on to the steps below.
    if (!view_.isComplete(t)) {
      send(HelpBuild{.units = villagers, .building = t});
      sent = true;
    } else if (type == buildings::farm || type == buildings::mine) {
      send(GatherAt{.units = villagers, .cell = cell});
      sent = true;
    }
    if (sent) {
      moveOthers(villagers, x, y);
      mark(x, y);
      return;
    }
  }

  // 8. Fishing boats to fish.
  const int64_t feature = view_.feature(cell);
  std::vector<int64_t> boats;
  for (int64_t u : units)
    if (view_.type(u) == units::fishingBoat) boats.push_back(u);
  // Both are needed: boats clicked anywhere but on fish go on to the next steps and are moved like
  // the rest.
  if (!boats.empty() && feature == features::fish) {
    send(GatherAt{.units = boats, .cell = cell});
    moveOthers(boats, x, y);
    mark(x, y);
    return;
  }

  // 9. A walk.
  const bool resource = feature >= features::tree && feature <= features::hunt;
  // Fish is excluded because villagers do not gather it: without boats in the selection, a click
  // on fish is a walk for everyone.
  if (villagers.empty() || !resource || feature == features::fish) {
    send(MoveUnits{.units = units, .x = x, .y = y, .formation = formation, .attackMove = false});
    mark(x, y);
    return;
  }

  // 10. Villagers gather; the rest walk there.
  send(GatherAt{.units = villagers, .cell = cell});
  // The villagers have their gather order already; a move for them here would replace or compete
  // with it, so they are excepted.
  moveOthers(villagers, x, y);
  mark(x, y);
}

}  // namespace qv
