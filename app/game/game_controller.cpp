#include "app/game/game_controller.h"

#include <algorithm>
#include <cmath>

#include "sim/errors.h"

namespace qv {

namespace {

// The checks of start(), all made before anything is created.
void checkSeats(std::span<const int64_t> civs, std::span<const int64_t> startCells, const MatchSeats& seats) {
  const auto players = static_cast<int64_t>(civs.size());
  if (players < 1 || players > GameController::kMaxPlayers) throw ArgumentError("civs", "Exceeds match capacity");
  for (int64_t civ : civs)
    if (civ < 0 || civ >= static_cast<int64_t>(civDefs().size()))
      throw ArgumentError("civs", "civilisation " + std::to_string(civ) + " is not in the table");
  const auto onePerPlayer = [&](const char* name, std::size_t size) {
    if (static_cast<int64_t>(size) != players) throw ArgumentError(name, "needs one entry per player");
  };
  onePerPlayer("startCells", startCells.size());
  if (seats.names) onePerPlayer("names", seats.names->size());
  if (seats.ids) {
    onePerPlayer("ids", seats.ids->size());
    // A second join under the same id is refused by the simulation, which
    // would leave a seat (and its computer player) without a player.
    const std::set<std::string> distinct(seats.ids->begin(), seats.ids->end());
    if (distinct.size() != seats.ids->size()) throw ArgumentError("ids", "a player id is given twice");
  }
  if (seats.human < 0 || seats.human >= players) throw ArgumentError("human", "is not one of the players");
}

}  // namespace

std::unique_ptr<GameController> GameController::start(std::shared_ptr<const WorldMap> map,
                                                      std::span<const int64_t> civs, int64_t seed,
                                                      std::span<const int64_t> startCells, VictoryCondition victory,
                                                      const MatchSeats& seats) {
  checkSeats(civs, startCells, seats);
  std::vector<CivDef> defs;
  for (int64_t civ : civs) defs.push_back(civDefs()[static_cast<std::size_t>(civ)]);
  std::vector<std::string> ids, names;
  for (const CivDef& def : defs) {
    ids.emplace_back(def.id);
    names.emplace_back(def.name);
  }
  if (seats.ids) ids = *seats.ids;
  if (seats.names) names = *seats.names;

  std::unique_ptr<GameController> c(
      new GameController(std::move(map), seed, victory, seats.human, std::move(defs), ids));
  const auto players = static_cast<int64_t>(civs.size());
  for (int64_t j = 0; j < players; ++j) {
    const auto at = static_cast<std::size_t>(j);
    c->sim_->addPlayer(ids[at], {.name = names[at], .civ = civs[at], .startCell = startCells[at]});
  }
  for (int64_t j = 0; j < players; ++j) {
    const bool computer = seats.computer ? seats.computer->contains(j) : j != seats.human;
    if (!computer) continue;
    std::vector<int64_t> enemyStarts;
    for (int64_t k = 0; k < players; ++k)
      if (k != j) enemyStarts.push_back(startCells[static_cast<std::size_t>(k)]);
    c->ais_.emplace_back(j, ids[static_cast<std::size_t>(j)], std::move(enemyStarts), seed);
  }
  // The joins are queued for tick 1: after two steps every player is in
  // place. Every client of a match does the same, so all start from tick 2.
  // (The simulation itself builds both path finders' clusters and the list
  // of coasts the computer players study as it is made, so that their cost
  // belongs to loading rather than to the first tick that needs them.)
  c->sim_->step();
  c->sim_->step();
  c->snapshot();
  return c;
}

GameController::GameController(std::shared_ptr<const WorldMap> map, int64_t seed, VictoryCondition victory,
                               int64_t human, std::vector<CivDef> civs, std::vector<std::string> ids)
    : map_(map),
      // Only a local match accepts the debug commands.
      sim_(std::make_unique<CivSim>(std::move(map), true, seed, victory)),
      human_(human),
      civs_(std::move(civs)),
      ids_(std::move(ids)),
      view_(*sim_, human, false) {}

// ------------------------------------------------------------ the tick loop

void GameController::advance(double dt) {
  if (!(dt > 0)) dt = 0;
  clock_ += dt;
  std::erase_if(markers, [&](const OrderMarker& m) { return clock_ - m.time > kMarkerLife; });
  if (speed_ == 0) return;
  accumulator_ += std::min(dt, kMaxFrame) * static_cast<double>(speed_) * kTicksPerSecond;
  bool ran = false;
  while (accumulator_ >= 1) {
    accumulator_ -= 1;
    stepOnce({});
    ran = true;
  }
  alpha_ = accumulator_;
  if (ran) afterSteps();
}

void GameController::stepOnce(std::span<const PlayerInput> inputs) {
  if (sim_->isOver()) return;  // the world freezes at the end
  snapshot();
  if (probe_) probe_->tickBegins(*sim_);
  // applyInput queues for the next tick and skips joins, which only come
  // through addPlayer.
  for (const PlayerInput& input : inputs) sim_->applyInput(input.player, input.command);
  for (SkirmishAi& ai : ais_) {
    if (probe_) probe_->thinkBegins(ai.player());
    const std::vector<Command> commands = ai.tick(*sim_);
    if (probe_) probe_->thinkEnds(ai.player(), commands);
    for (const Command& command : commands) sim_->applyInput(ai.id(), command);
  }
  step();
  if (probe_) probe_->tickEnds(*sim_);
}

void GameController::step() {
  if (!probe_) {
    sim_->step();
    return;
  }
  // The same phases step() runs, in the same order, watched one by one.
  const auto phases = CivSim::stepPhases();
  for (std::size_t i = 0; i < phases.size(); ++i) {
    probe_->phaseBegins(i);
    phases[i].run(*sim_);
    probe_->phaseEnds(i, *sim_);
  }
}

void GameController::afterSteps() {
  std::erase_if(selection, [&](int64_t id) { return !exists(id) || !view_.canSee(id); });
  // A unit that went into a building or ship stays in its groups.
  for (auto& [number, members] : groups) std::erase_if(members, [&](int64_t id) { return !exists(id); });
  notify();
}

bool GameController::exists(int64_t id) const {
  const World& w = sim_->world;
  return id >= 0 && id < w.entityCount() && w.kind[static_cast<std::size_t>(id)] != kinds::dead;
}

void GameController::snapshot() {
  const World& w = sim_->world;
  const int64_t n = w.entityCount();
  if (static_cast<int64_t>(prevX_.size()) < n) {
    const auto grown = static_cast<std::size_t>(std::max<int64_t>(256, 2 * n));
    prevX_.resize(grown);
    prevY_.resize(grown);
  }
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    prevX_[i] = static_cast<int32_t>(w.x[i]);
    prevY_[i] = static_cast<int32_t>(w.y[i]);
  }
  snapshotCount_ = n;
}

std::pair<double, double> GameController::posOf(int64_t id) const {
  const World& w = sim_->world;
  if (id < 0 || id >= w.entityCount()) return {0, 0};
  const auto i = static_cast<std::size_t>(id);
  const auto x = static_cast<double>(w.x[i]), y = static_cast<double>(w.y[i]);
  // A unit born in the last tick has no earlier position: it stands where it is.
  if (w.kind[i] != kinds::unit || id >= snapshotCount_) return {x, y};
  const double px = prevX_[i], py = prevY_[i];
  return {px + (x - px) * alpha_, py + (y - py) * alpha_};
}

// ------------------------------------------------------------ settings

void GameController::toggleReveal() {
  revealAll_ = !revealAll_;
  view_ = PlayerView(*sim_, human_, revealAll_);
  notify();
}

void GameController::setSpeed(int64_t n) {
  if (n < 0) return;  // time never runs backwards
  speed_ = n;
  notify();
}

// ------------------------------------------------------------ listeners

int64_t GameController::addListener(Listener listener) {
  listeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

void GameController::removeListener(int64_t handle) {
  for (auto& [h, listener] : listeners_)
    if (h == handle) listener = nullptr;  // erased once no notification is running
  if (!notifying_) std::erase_if(listeners_, [](const auto& l) { return !l.second; });
}

void GameController::notify() {
  notifying_ = true;
  // By index and through a copy: a listener may add another (which is then
  // called too) and so move the one that is running.
  for (std::size_t i = 0; i < listeners_.size(); ++i) {
    const Listener listener = listeners_[i].second;
    if (listener) listener();
  }
  notifying_ = false;
  std::erase_if(listeners_, [](const auto& l) { return !l.second; });
}

}  // namespace qv
