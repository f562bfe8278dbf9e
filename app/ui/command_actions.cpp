/*
 * Turns the current selection into a list of buttons, each with its label, picture, cost, key,
 * enabled and highlighted state, and the call it makes when pressed. A builder reads the selection
 * and the player's state once, then each group of buttons is appended in card order if the
 * selection warrants it. Units take precedence: a building's own buttons appear only when no unit
 * is selected. Commands go to the controller, while placement, attack-move, trade-route mode and
 * confirmation go through the hooks. A button that can't be used yet is often kept but disabled,
 * with the reason in its label.
 */
#include "app/ui/command_actions.h"

#include "sim/techs.h"

#include <algorithm>
#include <array>
#include <set>

namespace qv {

namespace {

struct BuildButton {
  int64_t type;
  const char* key;
};
// The order here is the order of the buttons on the card.
constexpr std::array<BuildButton, 17> kBuildButtons = {{
    {buildings::house, "Q"},         {buildings::farm, "W"},    {buildings::lumberCamp, "E"},
    {buildings::mill, "R"},          {buildings::mine, "T"},    {buildings::barracks, "B"},
    {buildings::archeryRange, "G"},  {buildings::townCenter, "C"}, {buildings::market, "M"},
    {buildings::dock, "D"},          {buildings::temple, "Y"},  {buildings::stable, "H"},
    {buildings::siegeWorkshop, "K"}, {buildings::tower, "O"},   {buildings::wall, "L"},
    {buildings::gate, "J"},          {buildings::fort, "F"},
}};
constexpr std::array<const char*, 5> kProductionKeys = {"Q", "W", "E", "R", "T"};
constexpr int64_t kMaxReseeds = 40;
constexpr Cost kReseedCost = {0, 60, 0, 0};

struct FormationButton {
  const char* label;
  const char* key;
  Formation formation;
  HudIcon icon;
};
constexpr std::array<FormationButton, 4> kFormations = {{
    {"Line formation", "Z", Formation::line, HudIcon::lineFormation},
    {"Box formation", "X", Formation::box, HudIcon::boxFormation},
    {"Column formation", "V", Formation::column, HudIcon::columnFormation},
    {"Loose formation", "N", Formation::loose, HudIcon::looseFormation},
}};
// A stance's position in this table is its number: it is compared with the view's stance and
// passed to setStance, so the rows can't be reordered alone.
constexpr std::array<std::pair<const char*, HudIcon>, 4> kStances = {{
    {"Aggressive: engage anything in sight", HudIcon::aggressive},
    {"Defensive: engage, but return to post", HudIcon::defensive},
    {"Stand ground: never move", HudIcon::standGround},
    {"Passive: never attack on own", HudIcon::passive},
}};

std::string needs(std::string_view name, int64_t age) {
  return std::string(name) + " (needs " + std::string(ageDefs()[static_cast<std::size_t>(age)].name) + ")";
}

bool any(const std::vector<int64_t>& ids, const std::function<bool(int64_t)>& test) {
  return std::any_of(ids.begin(), ids.end(), test);
}

// Lives for one build. The actions it makes outlive it, so their callbacks capture the controller
// by reference and copies of ids and hooks, never the builder itself. The controller must
// therefore outlive the actions.
class CardBuilder {
 public:
  CardBuilder(GameController& c, const CardModes& modes, const CardHooks& hooks, const HasSprite& has)
      : c_(c), view_(c.view()), modes_(modes), hooks_(hooks), has_(has), me_(view_.me()),
        style_(civDefs()[static_cast<std::size_t>(me_.civ)].style) {}

  std::vector<CardAction> build() {
    const std::vector<int64_t> units = c_.selectedUnits();
    const std::vector<int64_t> buildings = c_.selectedBuildings();
    unload(units);
    if (!c_.selectedTraders().empty()) tradeRoute();
    if (!c_.selectedVillagers().empty()) buildButtons();
    military(units);
    if (!units.empty()) {
      garrison(units);
      add({"Stop", {}, HudIcon::stop, {}, "S", true, false, [&c = c_] { c.stop(); }});
    }
    if (units.empty() && !buildings.empty()) {
      buildingActions(buildings);
      demolish(buildings);
    }
    // Empties the builder's list into the result, so build is meant to be called once per builder.
    return std::move(actions_);
  }

 private:
  void add(CardAction a) { actions_.push_back(std::move(a)); }

  void unload(const std::vector<int64_t>& units) {
    std::vector<int64_t> ships;
    for (const int64_t u : units) {
      if (view_.type(u) == units::transport) ships.push_back(u);
    }
    if (ships.empty()) return;
    // One loaded ship is enough to enable the button. The callback keeps its own list of ships, so
    // it acts on those selected when the card was made.
    add({"Unload here (or right-click a spot on land to sail there and unload); right-click a transport with land "
         "units to board",
         {}, HudIcon::unload, {}, "L", any(ships, [&](int64_t s) { return view_.passengers(s) > 0; }), false,
         [&c = c_, ships] { c.unloadHere(ships); }});
  }

  void tradeRoute() {
    add({"Trade route: then click one of your markets (caravans) or docks (ships) in another territory, or "
         "right-click / tap it directly",
         {}, HudIcon::tradeRoute, {}, "T", true, modes_.tradeRoute, hooks_.toggleTradeRoute});
  }

  void buildButtons() {
    for (const BuildButton& b : kBuildButtons) {
      const BuildingType& t = buildingType(b.type);
      const bool aged = me_.age >= t.minAge;
      // A building of a later age stays on the card, disabled and labelled with the age it needs.
      // When nothing is being placed, `placing` is empty and equals no type, so no button is
      // highlighted.
      add({aged ? "Build " + std::string(t.name) : needs(t.name, t.minAge), buildingSprite(b.type, style_, has_),
           std::nullopt, t.cost, b.key, aged && c_.canAfford(t.cost), modes_.placing == b.type,
           [start = hooks_.startPlacement, type = b.type] {
             if (start) start(type);
           }});
    }
  }

  // Attack-move, formations and stances, offered as soon as one selected unit is a fighter.
  // Villagers, traders, kings, fishing boats and transports don't count, so a group made up of
  // these gets none of the buttons.
  void military(const std::vector<int64_t>& units) {
    std::vector<int64_t> soldiers;
    for (const int64_t u : units) {
      const int64_t t = view_.type(u);
      if (unitType(t).villager || t == units::caravan || t == units::tradeShip || t == units::king ||
          t == units::fishingBoat || t == units::transport) {
        continue;
      }
      soldiers.push_back(u);
    }
    if (soldiers.empty()) return;
    add({"Attack-move: click a destination", {}, HudIcon::attackMove, {}, "A", true, modes_.attackMove,
         hooks_.startAttackMove});
    for (const FormationButton& f : kFormations) {
      add({f.label, {}, f.icon, {}, f.key, true, c_.formation == f.formation,
           [&c = c_, formation = f.formation] { c.setFormation(formation); }});
    }
    // A group may hold mixed stances; the first soldier's is the one highlighted.
    const int64_t stance = view_.stance(soldiers.front());
    for (int64_t s = 0; s < static_cast<int64_t>(kStances.size()); ++s) {
      const auto& [label, icon] = kStances[static_cast<std::size_t>(s)];
      add({label, {}, icon, {}, {}, true, stance == s, [&c = c_, s] { c.setStance(s); }});
    }
  }

  // The button appears if the type of at least one unit may shelter in some kind of building,
  // whether or not one stands nearby. Whether it can be pressed now is the controller's answer.
  void garrison(const std::vector<int64_t>& units) {
    const bool sheltered = any(units, [&](int64_t u) {
      const int64_t t = view_.type(u);
      for (const BuildingType& b : buildingTypes()) {
        if (b.garrison >= 1 && canGarrisonIn(t, b.id)) return true;
      }
      return false;
    });
    if (!sheltered) return;
    add({"Garrison in the nearest town centre, tower or fort with room (or right-click one with soldiers): "
         "sheltered units heal, and each armed one adds an arrow",
         {}, HudIcon::garrison, {}, "I", c_.canGarrisonSelection(), false, [&c = c_] { c.garrisonNearest(); }});
  }

  // Needs a non-empty list. Buildings of different types share no actions, so a mixed selection
  // gets nothing here and keeps just the demolish button.
  void buildingActions(const std::vector<int64_t>& buildings) {
    const int64_t type = view_.type(buildings.front());
    if (any(buildings, [&](int64_t b) { return view_.type(b) != type; })) return;
    const BuildingType& bt = buildingType(type);
    // One finished building in the group is enough. With none, units and technologies are still
    // listed but disabled.
    const bool complete = any(buildings, [&](int64_t b) { return view_.isComplete(b); });
    std::size_t keys = 0;
    // Units and technologies draw from the same five keys in order, and skipped entries use none.
    // After three units, the first two technologies get R and T and later ones have no key.
    const auto nextKey = [&]() -> std::string { return keys < kProductionKeys.size() ? kProductionKeys[keys++] : ""; };

    for (const int64_t u : bt.trains) {
      if (!canTrainAs(me_.civ, me_.age, u)) continue;
      const UnitType& ut = unitType(u);
      const bool aged = me_.age >= ut.minAge;
      const std::string name(unitName(u, me_.civ));
      add({aged ? "Train " + name : needs(name, ut.minAge), unitSprite(u, style_, has_), std::nullopt, ut.cost,
           nextKey(), complete && aged && c_.canAfford(ut.cost), false, [&c = c_, u] { c.train(u); }});
    }
    // Gathered over all the player's buildings, so a technology under way in one building can't be
    // started again from another.
    const std::set<int64_t> researching = researchInProgress();
    for (const TechDef& tech : techDefs()) {
      if (tech.building != type || me_.hasTech(tech.id)) continue;
      const bool running = researching.count(tech.id) > 0;
      const bool aged = me_.age >= tech.minAge;
      // A negative requiresTech means no prerequisite, and must be ruled out before it serves as
      // an index below.
      const bool missing = tech.requiresTech >= 0 && !me_.hasTech(tech.requiresTech);
      std::string label = "Research " + std::string(tech.name) + ": " + techSummary(tech);
      // Only the first obstacle is named: age, then prerequisite, then research already running.
      if (!aged) {
        label += " (needs " + std::string(ageDefs()[static_cast<std::size_t>(tech.minAge)].name) + ")";
      } else if (missing) {
        label += " (needs " + std::string(techDefs()[static_cast<std::size_t>(tech.requiresTech)].name) + ")";
      } else if (running) {
        label += " (researching)";
      }
      add({label, {}, techIcon(tech), tech.cost, nextKey(),
           complete && aged && !missing && !running && c_.canAfford(tech.cost), running,
           [&c = c_, id = tech.id] { c.research(id); }});
    }
    // What follows works only for a finished building; reseeds also relies on this check.
    if (!complete) return;
    if (type == buildings::mill) reseeds(buildings);
    if (type == buildings::gate) {
      // A single open gate makes the whole group read as open. The label tells what pressing does,
      // while the icon shows the present state.
      const bool open = any(buildings, [&](int64_t b) { return view_.gateOpen(b); });
      add({open ? "Close the gate (no one passes)" : "Open the gate (anyone passes)", {},
           open ? HudIcon::gateOpen : HudIcon::gateClosed, {}, "G", true, false,
           [&c = c_, buildings] { c.toggleGates(buildings); }});
    }
    if (bt.garrison > 0) {
      // A negative count is taken as zero so that it can't lower the total: 2, -1 and 3 add up to
      // 5.
      int64_t inside = 0;
      for (const int64_t b : buildings) inside += std::max<int64_t>(0, view_.garrisoned(b));
      add({"Ungarrison: everyone inside comes out (" + std::to_string(inside) + " inside)", {}, HudIcon::ungarrison,
           {}, "O", inside > 0, false, [&c = c_, buildings] { c.ungarrison(buildings); }});
    }
    if (type == buildings::mine) {
      add({"Release the workers", {}, HudIcon::release, {}, "R",
           any(buildings, [&](int64_t b) { return view_.mineWorkers(b) > 0; }), false, [&c = c_, buildings] {
             c.releaseWorkers(buildings);
           }});
    }
    // In the last age there is no next entry to read, so the button is left out.
    if (type == buildings::townCenter && me_.age + 1 < static_cast<int64_t>(ageDefs().size())) {
      const AgeDef& next = ageDefs()[static_cast<std::size_t>(me_.age + 1)];
      const bool advancing = me_.ageProgress > 0;
      add({advancing ? "Advancing to " + std::string(next.name) + "…" : "Advance to " + std::string(next.name), {},
           HudIcon::advance, next.cost, "U", !advancing && c_.canAfford(next.cost), false,
           [&c = c_] { c.advanceAge(); }});
    }
  }

  // Requires at least one complete mill in the list, since the search result is dereferenced
  // unchecked. The first complete one takes the order. With 39 queued another can be added; at 40
  // the button is disabled.
  void reseeds(const std::vector<int64_t>& buildings) {
    const int64_t queued = me_.reseeds;
    const auto mill = *std::find_if(buildings.begin(), buildings.end(), [&](int64_t b) { return view_.isComplete(b); });
    add({"Queue a farm reseed (" + std::to_string(queued) +
             " queued): an exhausted farm replants itself instead of disappearing",
         {}, HudIcon::reseed, kReseedCost, "F", queued < kMaxReseeds && c_.canAfford(kReseedCost), false,
         [&c = c_, mill] { c.queueReseed(mill); }});
    add({"Cancel a reseed (refund)", {}, HudIcon::cancelReseed, {}, "X", queued > 0, false,
         [&c = c_] { c.cancelReseed(); }});
  }

  // Construction sites alone are cancelled at once, while a selection with any finished building
  // goes through the confirm hook and does nothing if that hook is empty. The inner callback owns
  // its list of buildings, so it stays valid until the person answers.
  void demolish(const std::vector<int64_t>& buildings) {
    const auto finished =
        static_cast<int64_t>(std::count_if(buildings.begin(), buildings.end(), [&](int64_t b) { return view_.isComplete(b); }));
    add({finished > 0 ? "Demolish (no refund for finished buildings)" : "Cancel construction (full refund)", {},
         HudIcon::demolish, {}, "Delete", true, false, [&c = c_, confirm = hooks_.confirm, buildings, finished] {
           const auto demolish = [&c, buildings] { c.deleteBuildings(buildings); };
           if (finished == 0) {
             demolish();
           } else if (confirm) {
             confirm(finished == 1 ? "Demolish this building?" : "Demolish " + std::to_string(finished) + " buildings?",
                     "Finished buildings give nothing back.", "Demolish", demolish);
           }
         }});
  }

  // The technologies the local player is researching in any building.
  std::set<int64_t> researchInProgress() const {
    // Queue items from kResearchBase upwards are technologies, stored as the base plus the id:
    // base + 3 is technology 3. Lower items are skipped.
    std::set<int64_t> techs;
    for (const int64_t b : view_.own(kinds::building)) {
      for (const int64_t item : view_.queue(b)) {
        if (item >= Techs::kResearchBase) techs.insert(item - Techs::kResearchBase);
      }
    }
    return techs;
  }

  // Members are initialised in this order, and it matters: me_ is read from view_, and style_ from
  // me_.
  GameController& c_;
  const PlayerView& view_;
  const CardModes& modes_;
  const CardHooks& hooks_;
  const HasSprite& has_;
  const PlayerState& me_;
  std::string_view style_;
  std::vector<CardAction> actions_;
};

}  // namespace

std::vector<CardAction> commandActions(GameController& controller, const CardModes& modes, const CardHooks& hooks,
                                       const HasSprite& hasSprite) {
  return CardBuilder(controller, modes, hooks, hasSprite).build();
}

}  // namespace qv
