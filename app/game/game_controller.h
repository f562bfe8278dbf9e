// The running match: owns the map, the simulation, the players' seats and
// the computer players, and is the only thing that advances the simulation.
// The game screen calls advance() once per frame with the elapsed time; the
// controller turns it into whole ticks (10 per second times the speed), feeds
// each tick the commands due, keeps every entity's position from before the
// last tick so that units can be drawn between ticks, and tells its listeners.
// The headless runner drives the very same object, so a match played on the
// command line is the match the game plays.
//
// No window, GL or UI here: this is built in every tree, sanitizers included.
// Everything runs on one thread; listeners are called synchronously.
//
// A networked match will step in lockstep with the server's turns instead of
// the clock: its frame feeds each relayed turn to stepOnce(inputs), exactly
// as a replay does, and setSpeed() then does nothing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ai/skirmish_ai.h"
#include "map/world_map.h"
#include "sim/civ_sim.h"
#include "sim/command.h"
#include "sim/content.h"
#include "sim/player_view.h"

namespace qv {

// A flash on the ground where an order was given; it lives 0.6 s of clock.
struct OrderMarker {
  int64_t x, y;  // fixed-point world position
  bool attack;
  double time;  // the controller's clock when it was made
};

// A command relayed for one tick under a player id (a networked turn, a replay).
struct PlayerInput {
  std::string player;
  Command command;
};

// Watches the parts of each tick from outside the match: the headless
// runner's statistics and the benchmarks' timings. It must not change the
// simulation. With a probe attached the controller runs the step's phases one
// by one (the very list step() runs), so each can be observed.
class TickProbe {
 public:
  virtual ~TickProbe() = default;
  virtual void tickBegins(const CivSim&) {}
  virtual void thinkBegins(int64_t /*player*/) {}
  virtual void thinkEnds(int64_t /*player*/, const std::vector<Command>& /*commands*/) {}
  virtual void phaseBegins(std::size_t /*phase*/) {}
  virtual void phaseEnds(std::size_t /*phase*/, const CivSim&) {}
  virtual void tickEnds(const CivSim&) {}
};

// Who sits where in a match; every field has the single-player default.
struct MatchSeats {
  std::optional<std::set<int64_t>> computer = std::nullopt;      // default: everyone but `human`
  int64_t human = 0;                                             // the local player's index
  std::optional<std::vector<std::string>> ids = std::nullopt;    // default: the civilisations' ids ("rome")
  std::optional<std::vector<std::string>> names = std::nullopt;  // default: their names ("Rome")
};

class GameController {
 public:
  static constexpr int64_t kMaxPlayers = 8;
  static constexpr double kMarkerLife = 0.6;  // seconds of clock
  static constexpr double kMaxFrame = 0.25;   // seconds of one frame that count
  static constexpr int64_t kTicksPerSecond = 10;

  // A match ready to play, already two ticks old (the players' joins are
  // applied) with a position snapshot taken. `civs` are civilisation indices
  // and `startCells` cells, one of each per player. Throws ArgumentError
  // "civs: Exceeds match capacity" for no player or more than eight, and an
  // ArgumentError naming the argument for a civilisation outside the table,
  // a list whose length is not one per player, a player id given twice or a
  // local player index outside the players.
  static std::unique_ptr<GameController> start(std::shared_ptr<const WorldMap> map, std::span<const int64_t> civs,
                                               int64_t seed, std::span<const int64_t> startCells,
                                               VictoryCondition victory, const MatchSeats& seats = {});

  GameController(const GameController&) = delete;
  GameController& operator=(const GameController&) = delete;

  // One frame: `dt` seconds since the previous one. Ages the order markers,
  // then runs the ticks that are due at the current speed and notifies the
  // listeners if any ran. Time that is negative or not a number counts as 0.
  void advance(double dt);
  // One tick: queues the inputs (joins are skipped), then each computer
  // player's commands in player order, and steps. Does nothing once the
  // match is over. advance() runs it with no inputs.
  void stepOnce(std::span<const PlayerInput> inputs);
  // Where to draw an entity, in fixed-point units: a unit between its
  // position before the last tick and its position now, by `alpha`; anything
  // else where it is. (0, 0) for an id that names no entity slot.
  std::pair<double, double> posOf(int64_t id) const;
  // Flips the local view between the player's fog and the whole map.
  void toggleReveal();
  // 0 paused, 1 normal, 2 fast, 4 very fast.
  void setSpeed(int64_t n);

  // Listeners are told after every frame that ran ticks and after every
  // change of speed or reveal. The handle removes it again, also from
  // inside a notification.
  using Listener = std::function<void()>;
  int64_t addListener(Listener listener);
  void removeListener(int64_t handle);

  // Where the local player's commands go. By default (an empty sink) they
  // are queued straight into the simulation under the local player's id for
  // the next tick; a networked match hands them to its link instead, and
  // tests may watch them.
  using CommandSink = std::function<void(const Command&)>;
  void setCommandSink(CommandSink sink) { sink_ = std::move(sink); }

  // ---------------------------------------------------- selection (selection.cpp)
  // Keeps the ids the local player owns and sees. Without `add` they become
  // the selection; with `add` each toggles (removed if selected, else
  // appended). Clears the inspected cell, not the inspected entity. Notifies.
  void select(std::span<const int64_t> ids, bool add = false);
  // Shows a foreign or neutral entity (or nothing) in the selection panel;
  // an id empties the selection and the inspected cell. Notifies.
  void inspect(std::optional<int64_t> id);
  // Shows a map cell (or nothing); a cell empties the selection and the
  // inspected entity. Notifies.
  void inspectCell(std::optional<int64_t> cell);
  // Filtered views of the selection, in selection order.
  std::vector<int64_t> selectedUnits() const;
  std::vector<int64_t> selectedBuildings() const;
  std::vector<int64_t> selectedVillagers() const;
  std::vector<int64_t> selectedTraders() const;  // caravans and trade ships
  // Some selected unit could enter one of the local player's finished
  // shelters that has a free place.
  bool canGarrisonSelection() const;
  // The local player's villagers standing idle (no order, not walking), in
  // entity order.
  std::vector<int64_t> idleVillagers() const;
  // The local player holds at least `cost` of each resource.
  bool canAfford(const Cost& cost) const;

  // Control groups: a copy of the selection under a number (an empty
  // selection stores an empty group). Notifies.
  void assignGroup(int64_t n);
  // Selects a stored, non-empty group (notifies) and returns true; false and
  // nothing changes otherwise.
  bool recallGroup(int64_t n);
  // The formation of group moves. Notifies.
  void setFormation(Formation f);

  // ---------------------------------------------------- orders (orders.cpp)
  // Each sends at most a few commands through the sink and never notifies;
  // an order that does not apply to the selection sends nothing. Positions
  // are fixed point (1024 per cell).
  void stop();
  void setStance(int64_t stance);  // 0 aggressive, 1 defensive, 2 stand ground, 3 passive
  void advanceAge();
  // Trains in the selected finished building that can train the type and
  // has the shortest queue (the earliest among equals).
  void train(int64_t unitType);
  // The building train() would use, if any.
  std::optional<int64_t> trainingBuilding(int64_t unitType) const;
  // Researches in the first selected finished building of the technology's type.
  void research(int64_t tech);
  void cancelTrain(int64_t building);
  void deleteBuildings(std::span<const int64_t> ids);
  void toggleGates(std::span<const int64_t> ids);
  void queueReseed(int64_t building);
  void cancelReseed();
  void ungarrison(std::span<const int64_t> ids);  // one command per building
  void releaseWorkers(std::span<const int64_t> mines);  // one command per mine
  void unloadHere(std::span<const int64_t> ids);  // each ship unloads where it is
  void tradeRoute(std::span<const int64_t> ids, int64_t market);
  // Ratios clamped to 0..9, ratio i in bits 4i..4i+3.
  void tradeRatio(std::span<const int64_t> ids, const std::array<int64_t, 4>& ratios);
  static int64_t packRatios(const std::array<int64_t, 4>& ratios);
  // Sends each selected unit into the nearest finished own shelter that
  // accepts it and still has room.
  void garrisonNearest();
  // Sends the selected villagers to build when the player may place it there
  // and can pay for it, with a marker at the footprint's centre; returns
  // whether it was sent.
  bool placeBuilding(int64_t type, int64_t cell);
  // No checks: the screen has made them.
  void placeWall(std::span<const int64_t> cells);
  void attackMove(int64_t x, int64_t y);
  // The right-click order at a ground position, with the entity under the
  // pointer (if any) as target.
  void smartCommand(int64_t x, int64_t y, std::optional<int64_t> target);

  // An observer of every tick's parts, or none (nullptr). Not owned.
  void setProbe(TickProbe* probe) { probe_ = probe; }

  const WorldMap& map() const { return *map_; }
  CivSim& sim() { return *sim_; }
  const CivSim& sim() const { return *sim_; }
  int64_t human() const { return human_; }
  const std::vector<CivDef>& civs() const { return civs_; }
  const std::vector<SkirmishAi>& ais() const { return ais_; }
  const std::vector<std::string>& ids() const { return ids_; }
  bool revealAll() const { return revealAll_; }
  int64_t speed() const { return speed_; }
  double alpha() const { return alpha_; }
  double accumulator() const { return accumulator_; }
  double clock() const { return clock_; }
  const std::vector<int32_t>& prevX() const { return prevX_; }
  const std::vector<int32_t>& prevY() const { return prevY_; }
  const PlayerView& view() const { return view_; }

  // The local player's interface state, kept here so that it follows the
  // match: never part of the simulation and never sent anywhere. After every
  // frame that ran ticks the selection loses whatever is gone or out of
  // sight, and the control groups lose what is gone.
  std::vector<int64_t> selection;
  std::map<int64_t, std::vector<int64_t>> groups;
  Formation formation = Formation::box;
  std::vector<OrderMarker> markers;
  std::optional<int64_t> inspected;
  std::optional<int64_t> inspectedCell;

 private:
  GameController(std::shared_ptr<const WorldMap> map, int64_t seed, VictoryCondition victory, int64_t human,
                 std::vector<CivDef> civs, std::vector<std::string> ids);

  void afterSteps();
  void snapshot();
  void step();
  void notify();
  bool exists(int64_t id) const;
  bool isOwn(int64_t id) const;
  void send(const Command& command);
  void mark(int64_t x, int64_t y, bool attack = false);
  void markAt(int64_t id, bool attack = false);  // at an entity's position
  void moveOthers(const std::vector<int64_t>& except, int64_t x, int64_t y);
  // Own finished buildings with a garrison capacity: (building, free places).
  std::vector<std::pair<int64_t, int64_t>> shelters() const;

  std::shared_ptr<const WorldMap> map_;
  std::unique_ptr<CivSim> sim_;
  int64_t human_;
  std::vector<CivDef> civs_;
  std::vector<SkirmishAi> ais_;
  std::vector<std::string> ids_;
  bool revealAll_ = false;
  int64_t speed_ = 1;
  double alpha_ = 0;
  double accumulator_ = 0;
  double clock_ = 0;
  std::vector<int32_t> prevX_, prevY_;
  int64_t snapshotCount_ = 0;  // entity slots the last snapshot copied
  PlayerView view_;
  TickProbe* probe_ = nullptr;
  CommandSink sink_;
  std::vector<std::pair<int64_t, Listener>> listeners_;
  int64_t nextListener_ = 0;
  bool notifying_ = false;
};

}  // namespace qv
