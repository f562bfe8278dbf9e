/*
 * Carries commands from arrival to effect and drives a match tick by tick. applyInput and
 * addPlayer only append to pending; step then runs the phases, of which applyQueued picks the due
 * commands, apply logs them, and dispatch hands them to the rule groups. Those groups work on the
 * shared world, while the helpers here answer questions about cells, units and buildings. Commands
 * are sorted before they act, so that the outcome does not hang on how different players' commands
 * interleave on arrival.
 */
#include "sim/civ_sim.h"

#include <algorithm>
#include <variant>

namespace qv {

namespace {

// Merges the call operators of several lambdas into one overload set for std::visit; without the
// using declaration, calls across the bases would be ambiguous.
template <class... Ts> struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

constexpr int64_t kMaxPlayers = 8;
constexpr int64_t kMaxWallCells = 64;
constexpr int64_t kMaxHousing = 200;
constexpr int64_t kStockCap = int64_t{1} << 30;
// Coordinates beyond this are nowhere near any map; a rally point there would
// overflow the distance arithmetic of the units sent to it.
constexpr int64_t kFarOff = int64_t{1} << 30;

}  // namespace

// Members are built in declaration order, so map and world exist before hpa, whose callbacks read
// both through this. hpaWater_ is declared after the rule groups and made after them, so their
// constructors must not call markDirty or hpaWater().
CivSim::CivSim(std::shared_ptr<const WorldMap> worldMap, bool debug_, int64_t seed, VictoryCondition victory)
    : map(std::move(worldMap)),
      world(map.size, map.map->features(), seed, victory),
      hpa(map.size, [this](int64_t c) { return passable(c); },
          [this](int64_t c) { return map.land[static_cast<std::size_t>(c)] == 1; }),
      debug(debug_),
      // Its shore is what the computer players know of the coasts.
      hpaWater_(std::make_unique<Hpa>(
          map.size, [this](int64_t c) { return sailable(c); },
          [this](int64_t c) { return map.water[static_cast<std::size_t>(c)] == 1; }, true)) {
  mines.initDeposits();
  wildlife.initAnimals();
  // Every cluster of both path finders is built while the match loads rather
  // than in whichever tick first sends a unit across it.
  hpa.buildAll();
  hpaWater_->buildAll();
}

// ------------------------------------------------------------ framework face

void CivSim::applyInput(const std::string& player, const Command& command) {
  if (command.as<JoinPlayer>()) return;  // joins only come through addPlayer
  // A command given at tick 10 is stamped 11. The next step still runs at tick 10 and leaves it
  // queued; the step after that applies it. Joins share the same sequence counter.
  pending.push_back({world.tick + 1, player, nextSeq++, command});
}

void CivSim::addPlayer(const std::string& player, const PlayerInfo& info) {
  JoinPlayer join;
  join.name = utf8ToUtf16(info.name.value_or(player));
  join.civ = info.civ.value_or(0);
  join.startCell = info.startCell.value_or(0);
  pending.push_back({world.tick + 1, player, nextSeq++, Command(std::move(join))});
}

namespace {

// The phases of a tick, in their fixed order.
constexpr CivSim::StepPhase kPhases[] = {
    {"applyQueued", [](CivSim& s) { s.applyQueued(); }},
    {"production", [](CivSim& s) { s.production.production(); }},
    {"movement", [](CivSim& s) { s.movement.movement(); }},
    {"work", [](CivSim& s) { s.economy.work(); }},
    {"animals", [](CivSim& s) { s.wildlife.animals(); }},
    {"mines", [](CivSim& s) { s.mines.mines(); }},
    {"trade", [](CivSim& s) { s.trade.trade(); }},
    {"transports", [](CivSim& s) { s.naval.transports(); }},
    {"garrisons", [](CivSim& s) { s.garrisons.garrisons(); }},
    {"priests", [](CivSim& s) { s.religion.priests(); }},
    {"attrition", [](CivSim& s) { s.territory.attrition(); }},
    {"combat", [](CivSim& s) { s.combat.combat(); }},
    {"decayRemains", [](CivSim& s) { s.wildlife.decayRemains(); }},
    {"checkVictory", [](CivSim& s) { s.checkVictory(); }},
    {"separation", [](CivSim& s) { s.movement.separation(); }},
    {"recount", [](CivSim& s) { s.recount(); }},
    {"rebuildClaims", [](CivSim& s) { s.territory.rebuildClaims(); }},
    {"tick", [](CivSim& s) { s.world.tick += 1; }},
    {"fog", [](CivSim& s) { s.fog.fog(); }},
};

}  // namespace

std::span<const CivSim::StepPhase> CivSim::stepPhases() { return kPhases; }

// The order of the phases is part of the rules: recount runs after checkVictory and so sees the
// world without what an elimination removed, and fog runs after the tick counter has moved on.
void CivSim::step() {
  for (const StepPhase& phase : kPhases) phase.run(*this);
}

// ------------------------------------------------------------ helpers

int64_t CivSim::cellAt(int64_t x, int64_t y) const {
  // A cell is 1024 position units wide and cells are numbered row by row: on a map of size 100, x
  // = 2050 and y = 1024 give column 2, row 1, cell 102.
  const int64_t cx = x / 1024, cy = y / 1024;
  if (cx < 0 || cy < 0 || cx >= world.size || cy >= world.size) return -1;
  return cy * world.size + cx;
}

// The cell must be on the map, since it is used as an index unchecked; a -1 from cellAt has to be
// filtered out first.
bool CivSim::passable(int64_t cell) const {
  const auto c = static_cast<std::size_t>(cell);
  if (map.land[c] != 1) return false;
  const auto f = world.feature[c];
  if (f == features::tree || f == features::berries || f == features::hunt) return false;
  // Below 0 means no building stands here. For a gate, carryAmount serves as the open flag, with 1
  // for open.
  const int64_t b = world.occupancy.occupant(cell);
  if (b < 0) return true;
  // An open, finished gate lets units through; every other building blocks.
  return world.type[b] == buildings::gate && world.carryAmount[b] == 1 &&
         world.progress[b] >= buildingType(buildings::gate).buildWork;
}

bool CivSim::sailable(int64_t cell) const {
  return map.water[static_cast<std::size_t>(cell)] == 1 && world.occupancy.occupant(cell) < 0;
}

// Both path finders are told, because passable and sailable both depend on who occupies the cell.
void CivSim::markDirty(int64_t cell) {
  hpa.markDirty(cell);
  hpaWater_->markDirty(cell);
}

// Clears the task but not the stance, so StopUnits does not undo an earlier SetStance.
void CivSim::release(int64_t unit) {
  world.order[unit] = orders::idle;
  world.group[unit] = -1;
  world.target[unit] = -1;
  world.timer[unit] = 0;
}

// Filters the ids named in a command down to units the player may order, leaving out those inside
// a container. The result is sorted and free of duplicates: if 3 and 7 qualify, the list 7, 3, 7,
// -1 becomes 3, 7, whatever order the client sent.
std::vector<int64_t> CivSim::ownUnits(int64_t player, const std::vector<int64_t>& ids) const {
  std::vector<int64_t> out;
  for (int64_t id : ids) {
    if (id < 0 || id >= world.entityCount()) continue;
    if (world.kind[id] != kinds::unit || world.owner[id] != player || world.container[id] >= 0) continue;
    out.push_back(id);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool CivSim::ownsBuilding(int64_t player, int64_t id) const {
  return id >= 0 && id < world.entityCount() && world.kind[id] == kinds::building && world.owner[id] == player;
}

// The id must belong to a building, because its type is looked up in the building table; recount
// therefore tests the kind first.
bool CivSim::isBuildingComplete(int64_t id) const {
  return world.progress[id] >= buildingType(world.type[id]).buildWork;
}

// ------------------------------------------------------------ the queue

void CivSim::applyQueued() {
  std::vector<Queued> due;
  std::vector<Queued> later;
  for (auto& q : pending) (q.tick <= world.tick ? due : later).push_back(std::move(q));
  if (due.empty()) {
    pending = std::move(later);
    return;
  }
  // The queue is replaced before anything is applied, so a command added while the due ones run
  // would stay queued.
  pending = std::move(later);

  // Joins first, so that a player's first commands find it in place.
  for (const Queued& q : due)
    if (q.command.as<JoinPlayer>()) apply(q.player, q.command);

  struct Ordered {
    int64_t player;
    const Queued* queued;
  };
  // Holds pointers into due, which must not grow or shrink from here on.
  std::vector<Ordered> rest;
  for (const Queued& q : due) {
    if (q.command.as<JoinPlayer>()) continue;
    const int64_t p = world.playerIndex(q.player);
    if (p >= 0) rest.push_back({p, &q});  // unknown senders are dropped silently
  }
  // Sequence numbers are handed out once each, so no two entries tie and the unstable sort still
  // gives one order. With A as player 0 and B as player 1, arrivals B1, A2, B3 run as A2, B1, B3.
  std::sort(rest.begin(), rest.end(), [](const Ordered& a, const Ordered& b) {
    return a.player != b.player ? a.player < b.player : a.queued->seq < b.queued->seq;
  });
  for (const Ordered& o : rest) apply(o.queued->player, o.queued->command);
}

void CivSim::apply(const std::string& player, const Command& command) {
  // Logged before the checks below, so refused joins and commands from eliminated players are in
  // the log too. Commands from unknown senders never get here from applyQueued.
  log.push_back({world.tick, player, command});
  if (const auto* join = command.as<JoinPlayer>()) {
    if (world.playerIndex(player) >= 0 || static_cast<int64_t>(world.players.size()) >= kMaxPlayers) return;
    // A civilisation outside the table would have no colour, style or
    // rules: such a join is as invalid as any other bad command.
    if (join->civ < 0 || join->civ >= static_cast<int64_t>(civDefs().size())) return;
    setup.setupPlayer(player, *join);
    return;
  }
  const int64_t p = world.playerIndex(player);
  if (p < 0 || !world.players[static_cast<std::size_t>(p)].alive) return;
  dispatch(p, command);
}

// Needs a valid player index. There is one lambda per command type and no catch-all, so a new type
// added to the variant fails to compile until it is handled here.
void CivSim::dispatch(int64_t p, const Command& command) {
  PlayerState& me = world.players[static_cast<std::size_t>(p)];
  std::visit(
      Overloaded{
          [&](const MoveUnits& c) { movement.cmdMove(p, c.units, c.x, c.y, c.formation, c.attackMove); },
          [&](const StopUnits& c) {
            for (int64_t u : ownUnits(p, c.units)) release(u);
          },
          [&](const GatherAt& c) { economy.cmdGather(p, c.units, c.cell); },
          [&](const PlaceBuilding& c) { economy.cmdPlace(p, c.builders, c.buildingType, c.cell); },
          [&](const PlaceWall& c) {
            // A wall that is too long is dropped whole, not shortened: 65 cells place nothing.
            if (static_cast<int64_t>(c.cells.size()) > kMaxWallCells) return;
            // Builders go with the first cell only; the remaining segments are placed with an
            // empty builder list.
            for (std::size_t k = 0; k < c.cells.size(); ++k)
              economy.cmdPlace(p, k == 0 ? c.builders : std::vector<int64_t>{}, buildings::wall, c.cells[k]);
          },
          [&](const HelpBuild& c) { economy.cmdHelpBuild(p, c.units, c.building); },
          [&](const DeleteBuildings& c) { economy.cmdDelete(p, c.buildings); },
          [&](const QueueReseed& c) { economy.cmdQueueReseed(p, c.mill); },
          [&](const CancelReseed&) { economy.cmdCancelReseed(p); },
          [&](const TrainUnit& c) { production.cmdTrain(p, c.building, c.unitType); },
          [&](const CancelTrain& c) { production.cmdCancel(p, c.building); },
          [&](const AdvanceAge&) { production.cmdAdvanceAge(p); },
          [&](const Research& c) { techs.cmdResearch(p, c.building, c.tech); },
          [&](const SetRally& c) {
            // Progress is not checked, so a building still under construction can be given a rally
            // point.
            if (!ownsBuilding(p, c.building)) return;
            if (c.x < -kFarOff || c.x > kFarOff || c.y < -kFarOff || c.y > kFarOff) return;
            world.rallyX[c.building] = c.x;
            world.rallyY[c.building] = c.y;
          },
          [&](const AttackTarget& c) { combat.cmdAttack(p, c.units, c.target); },
          [&](const SetStance& c) {
            if (c.stance < 0 || c.stance > 3) return;
            for (int64_t u : ownUnits(p, c.units)) world.stance[u] = c.stance;
          },
          [&](const Garrison& c) { garrisons.cmdGarrison(p, c.units, c.building); },
          [&](const Ungarrison& c) { garrisons.cmdUngarrison(p, c.building); },
          [&](const ToggleGates& c) { garrisons.cmdToggleGates(p, c.gates); },
          [&](const ReleaseWorkers& c) { mines.cmdRelease(p, c.mine); },
          [&](const Board& c) { naval.cmdBoard(p, c.units, c.ship); },
          [&](const Unload& c) { naval.cmdUnload(p, c.ship, c.x, c.y); },
          [&](const TradeRoute& c) { trade.cmdTradeRoute(p, c.units, c.market); },
          [&](const TradeRatio& c) { trade.cmdTradeRatio(p, c.units, c.ratio); },
          [&](const DebugAge&) {
            // The last age is the table size minus one: with four ages, age 3 stops here because 3
            // + 1 >= 4.
            if (!debug || me.age + 1 >= static_cast<int64_t>(ageDefs().size())) return;
            me.age += 1;
            me.ageProgress = 0;
          },
          [&](const DebugGrant& c) {
            if (!debug || c.amount < 1 || c.amount > 100000) return;
            // Clamped to the cap: a stock 50 short of it that is granted 100 ends exactly at the
            // cap.
            for (int64_t& stock : me.resources) stock = std::min(stock + c.amount, kStockCap);
          },
          [&](const JoinPlayer&) {},  // applied before dispatch
      },
      command.value());
}

// ------------------------------------------------------------ phases

void CivSim::recount() {
  // Both totals are rebuilt from zero, so births, deaths and changes of owner need no bookkeeping
  // of their own here.
  for (PlayerState& p : world.players) p.population = 0, p.housing = 0;
  for (int64_t i = 0; i < world.entityCount(); ++i) {
    const int64_t owner = world.owner[i];
    if (owner == kNature || !world.isPlayer(owner)) continue;
    PlayerState& p = world.players[static_cast<std::size_t>(owner)];
    if (world.kind[i] == kinds::unit) {
      p.population += 1;  // units inside containers count too
    } else if (world.kind[i] == kinds::building && isBuildingComplete(i)) {
      // Saba's tower houses shelter twice as many.
      const bool towerHouse = world.type[i] == buildings::house && p.civ == 4;
      p.housing += towerHouse ? 10 : buildingType(world.type[i]).housing;
    }
  }
  // The cap applies to the finished sum: 21 tower houses add up to 210 and count as 200.
  // Population is not limited here.
  for (PlayerState& p : world.players) p.housing = std::min(p.housing, kMaxHousing);
}

}  // namespace qv
