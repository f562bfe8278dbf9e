/*
 * Runs whole matches on a small all-grass map and checks how GameController turns frame time into
 * simulation ticks. A match comes back from start at tick 2, so the expected tick numbers count
 * from there. Time passed to advance is scaled by the speed, gathered in an accumulator and spent
 * in tenths of a second; the remainder becomes alpha, which posOf uses to blend the previous and
 * current positions. Several tests write straight into the simulated world between calls to set up
 * a situation, then let one tick react to it.
 */
#include "app/game/game_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "sim/errors.h"
#include "sim/fixed.h"

namespace qv {
namespace {

constexpr int64_t kSize = 96;

std::shared_ptr<const WorldMap> grass() { return std::make_shared<const WorldMap>(WorldMap::uniform(kSize, kGrassland)); }

// Start cells far apart on the grass map, one per player.
std::vector<int64_t> starts(int64_t players) {
  std::vector<int64_t> cells;
  // Four players to a row, as cell = row * kSize + column. Player 5 gets row 72 and column 34, so
  // cell 72 * 96 + 34 = 6946. Player 8 would land on row 132, off the 96-row map, so the
  // nine-player case counts on being refused for its number of civilisations.
  for (int64_t k = 0; k < players; ++k) cells.push_back((12 + (k / 4) * 60) * kSize + 12 + (k % 4) * 22);
  return cells;
}

std::vector<int64_t> firstCivs(int64_t players) {
  std::vector<int64_t> civs;
  for (int64_t k = 0; k < players; ++k) civs.push_back(k);
  return civs;
}

std::unique_ptr<GameController> match(int64_t players = 2, const MatchSeats& seats = {}) {
  return GameController::start(grass(), firstCivs(players), 7, starts(players), VictoryCondition::conquest, seats);
}

// The first unit of a player (its villagers come first).
int64_t firstUnit(const GameController& c, int64_t player) {
  // Needs a player who still owns a unit, since front() on an empty list is undefined. That holds
  // just after the start.
  return PlayerView(c.sim(), player).own(kinds::unit).front();
}

TEST(GameControllerStart, AcceptsOneToEightPlayersAndRefusesNoneOrNine) {
  for (int64_t players : {0, 9}) {
    try {
      match(players);
      ADD_FAILURE() << players << " players were accepted";
    } catch (const ArgumentError& e) {
      EXPECT_EQ(e.argument, "civs");
      EXPECT_STREQ(e.what(), "civs: Exceeds match capacity");
    }
  }
  const auto eight = match(8);
  EXPECT_EQ(eight->sim().world.players.size(), 8u);
  // One fewer than the players: without named seats, player 0 is local and gets no computer
  // player.
  EXPECT_EQ(eight->ais().size(), 7u);
}

TEST(GameControllerStart, RefusesSeatsItCouldNotFill) {
  struct Case {
    const char* what;
    std::vector<int64_t> civs, cells;
    MatchSeats seats;
    const char* argument;
  };
  // Each case breaks one thing and leaves the rest valid, so the argument named in the error can
  // only come from that fault. Index 9 is the first past the nine civilisations, and seat 2 the
  // first past two players.
  const std::vector<Case> cases = {
      {"a civilisation past the table", {0, 9}, starts(2), {}, "civs"},
      {"a negative civilisation", {-1, 0}, starts(2), {}, "civs"},
      {"a start cell missing", {0, 1}, starts(1), {}, "startCells"},
      {"a player id twice", {0, 1}, starts(2), {.ids = std::vector<std::string>{"a", "a"}}, "ids"},
      {"ids for one player of two", {0, 1}, starts(2), {.ids = std::vector<std::string>{"a"}}, "ids"},
      {"three names for two", {0, 1}, starts(2), {.names = std::vector<std::string>{"A", "B", "C"}}, "names"},
      {"a local player past the seats", {0, 1}, starts(2), {.human = 2}, "human"},
  };
  for (const Case& c : cases) {
    try {
      GameController::start(grass(), c.civs, 7, c.cells, VictoryCondition::conquest, c.seats);
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const ArgumentError& e) {
      EXPECT_EQ(e.argument, c.argument) << c.what;
    }
  }
}

TEST(GameControllerStart, ReturnsAMatchTwoTicksOldWithEveryPlayerInPlace) {
  const auto c = match(3);
  EXPECT_EQ(c->sim().world.tick, 2);
  // The arrays are longer than the number of entities calls for, so their size doesn't tell which
  // entities were there at the last snapshot.
  EXPECT_GE(c->prevX().size(), 256u);
  EXPECT_EQ(c->prevX().size(), c->prevY().size());
  ASSERT_EQ(c->sim().world.players.size(), 3u);
  const std::vector<std::string> ids = {"rome", "egypt", "persia"};
  EXPECT_EQ(c->ids(), ids);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(c->sim().world.players[k].id, ids[k]);
    EXPECT_EQ(c->civs()[k].id, ids[k]);
    EXPECT_FALSE(PlayerView(c->sim(), static_cast<int64_t>(k)).own(kinds::unit).empty()) << k;
  }
  // The local player is 0; the others are computer players, in order.
  ASSERT_EQ(c->ais().size(), 2u);
  EXPECT_EQ(c->ais()[0].player(), 1);
  EXPECT_EQ(c->ais()[1].id(), "persia");
  EXPECT_EQ(c->view().player(), 0);
  EXPECT_FALSE(c->view().reveal());
}

TEST(GameControllerStart, NamedSeatsChooseComputersIdsAndTheLocalPlayer) {
  // Seat 1 is both the local player and a computer player: choosing whose view is shown doesn't
  // take that seat away from the computer.
  const auto c = match(3, {.computer = std::set<int64_t>{0, 1, 2},
                           .human = 1,
                           .ids = std::vector<std::string>{"x", "y", "z"},
                           .names = std::vector<std::string>{"Ex", "Why", "Zed"}});
  ASSERT_EQ(c->ais().size(), 3u);
  EXPECT_EQ(c->ais()[0].id(), "x");
  EXPECT_EQ(c->sim().world.players[2].id, "z");
  EXPECT_EQ(c->human(), 1);
  EXPECT_EQ(c->view().player(), 1);
  EXPECT_EQ(c->sim().world.playerIndex("y"), 1);
}

TEST(GameControllerAdvance, RunsTenTicksASecondAndKeepsTheRestAsAlpha) {
  const auto c = match();
  c->advance(0.1);
  EXPECT_EQ(c->sim().world.tick, 3);
  EXPECT_EQ(c->alpha(), 0);
  c->advance(0.05);
  EXPECT_EQ(c->sim().world.tick, 3);
  EXPECT_DOUBLE_EQ(c->alpha(), 0.5);
  c->advance(0.05);
  EXPECT_EQ(c->sim().world.tick, 4);
  EXPECT_EQ(c->alpha(), 0);
  // A stalled frame counts for a quarter of a second at most.
  c->advance(3.0);
  EXPECT_EQ(c->sim().world.tick, 6);
  EXPECT_DOUBLE_EQ(c->alpha(), 0.5);
  EXPECT_DOUBLE_EQ(c->clock(), 3.2);
}

TEST(GameControllerAdvance, TimeThatIsNegativeOrNotANumberRunsNothing) {
  const auto c = match();
  c->advance(-1.0);
  // NaN needs its own care: added once to the accumulator or the clock, it would stay there
  // through every later sum.
  c->advance(std::nan(""));
  EXPECT_EQ(c->sim().world.tick, 2);
  EXPECT_EQ(c->accumulator(), 0);
  EXPECT_EQ(c->clock(), 0);
}

// Checks at every tick that the snapshot was just taken: prev == current.
struct SnapshotCheck : TickProbe {
  explicit SnapshotCheck(const GameController& c) : c(c) {}
  // Called as a tick starts, before anything has moved, so the saved positions must equal the
  // current ones for every entity.
  void tickBegins(const CivSim& sim) override {
    ++ticks;
    const World& w = sim.world;
    for (std::size_t i = 0; i < static_cast<std::size_t>(w.entityCount()); ++i)
      fresh = fresh && c.prevX()[i] == w.x[i] && c.prevY()[i] == w.y[i];
  }
  // A reference to the controller rather than to its arrays, so each tick reads them afresh. The
  // controller must outlive the probe's use.
  const GameController& c;
  int ticks = 0;
  // Once false it stays false, so a single stale tick among many still fails the test.
  bool fresh = true;
};

TEST(GameControllerAdvance, VeryFastRunsEightTicksInAFifthOfASecondEachAfterASnapshot) {
  const auto c = match();
  // At speed 4, 0.2 s counts as 0.8 s of game time, which is eight ticks and takes the match from
  // tick 2 to 10.
  c->setSpeed(4);
  // Walk a unit so that positions change from tick to tick.
  const int64_t u = firstUnit(*c, 0);
  c->sim().applyInput("rome", MoveUnits{{u}, cellCentre(60), cellCentre(60), Formation::box, false});
  SnapshotCheck check(*c);
  c->setProbe(&check);
  c->advance(0.2);
  EXPECT_EQ(check.ticks, 8);
  EXPECT_TRUE(check.fresh);
  EXPECT_EQ(c->sim().world.tick, 10);
  EXPECT_EQ(c->accumulator(), 0);
  // The snapshot holds the position from before the last tick.
  const auto at = static_cast<std::size_t>(u);
  // A snapshot taken only once per advance would also differ here; the probe's check at every tick
  // is what rules that out.
  EXPECT_NE(c->prevX()[at], c->sim().world.x[at]);
}

TEST(GameControllerAdvance, PausedRunsNoTickButMarkersStillAge) {
  const auto c = match();
  c->setSpeed(0);
  // The last value is the clock time at which the marker was made. At clock 0.5 the first is 0.5 s
  // old and still kept; at 0.625 it is gone while the second is only 0.375 s old. The final call
  // brings the clock to 0.875 and the second to the same 0.625 s.
  c->markers.push_back({100, 100, false, 0.0});
  c->markers.push_back({200, 200, true, 0.25});
  c->advance(0.5);
  EXPECT_EQ(c->markers.size(), 2u);
  c->advance(0.125);  // the first is 0.625 s old
  ASSERT_EQ(c->markers.size(), 1u);
  EXPECT_TRUE(c->markers[0].attack);
  c->advance(0.25);
  EXPECT_TRUE(c->markers.empty());
  EXPECT_EQ(c->sim().world.tick, 2);
  EXPECT_EQ(c->accumulator(), 0);
}

TEST(GameControllerAdvance, PositionsAreDrawnBetweenTheLastTwoTicks) {
  const auto c = match();
  const int64_t u = firstUnit(*c, 0);
  c->sim().applyInput("rome", MoveUnits{{u}, cellCentre(60), cellCentre(12), Formation::box, false});
  for (int k = 0; k < 5; ++k) c->advance(0.1);
  // Half a tick, so no step runs and alpha becomes 0.5, the factor in the sums below.
  c->advance(0.05);
  const World& w = c->sim().world;
  const auto at = static_cast<std::size_t>(u);
  // Without movement in x the blend would equal either end, and the check would pass even if posOf
  // ignored the snapshot.
  ASSERT_NE(c->prevX()[at], w.x[at]);
  const auto [x, y] = c->posOf(u);
  EXPECT_DOUBLE_EQ(x, c->prevX()[at] + (w.x[at] - c->prevX()[at]) * 0.5);
  EXPECT_DOUBLE_EQ(y, c->prevY()[at] + (w.y[at] - c->prevY()[at]) * 0.5);
  // A building stands where it is; an id outside the world gives the origin.
  const int64_t tc = PlayerView(c->sim(), 0).own(kinds::building).front();
  EXPECT_EQ(c->posOf(tc), std::make_pair(double(w.x[static_cast<std::size_t>(tc)]), double(w.y[static_cast<std::size_t>(tc)])));
  // The ids just outside either end of the valid range, -1 and the entity count.
  EXPECT_EQ(c->posOf(-1), std::make_pair(0.0, 0.0));
  EXPECT_EQ(c->posOf(w.entityCount()), std::make_pair(0.0, 0.0));
}

TEST(GameControllerAdvance, AUnitBornAfterTheSnapshotIsDrawnWhereItIs) {
  const auto c = match();
  // Leaves alpha at 0.5. At alpha 0 the drawn position would depend on the snapshot alone.
  c->advance(0.05);
  World& w = c->sim().world;
  // Spawned between ticks, so its slot in the snapshot exists but was never filled for this unit.
  // Blending from it would draw the unit partway from some unrelated place.
  const int64_t born = w.spawn(kinds::unit, units::spearman, 0, cellCentre(40), cellCentre(40), 50);
  ASSERT_LT(static_cast<std::size_t>(born), c->prevX().size());  // the arrays have spare room
  EXPECT_EQ(c->posOf(born), std::make_pair(double(cellCentre(40)), double(cellCentre(40))));
}

TEST(GameControllerAfterSteps, HiddenUnitsLeaveTheSelectionButNotTheirGroupsAndTheDeadLeaveBoth) {
  const auto c = match();
  const PlayerView mine(c->sim(), 0);
  const std::vector<int64_t> units = mine.own(kinds::unit);
  ASSERT_GE(units.size(), 3u);
  const int64_t inside = units[0], dying = units[1], staying = units[2];
  const int64_t tc = mine.own(kinds::building).front();
  const int64_t enemy = firstUnit(*c, 1);
  // Mixes every reason to be dropped: sheltered, dying, out of sight, and two ids that name no
  // entity, one negative and one far too large.
  c->selection = {inside, dying, staying, enemy, -4, 1 << 20};
  c->groups[1] = {inside, dying, staying, -4};
  c->groups[2] = {dying};
  World& w = c->sim().world;
  w.container[static_cast<std::size_t>(inside)] = tc;  // sheltered in the town centre
  w.hp[static_cast<std::size_t>(dying)] = 0;           // falls in this tick's combat
  c->advance(0.1);
  ASSERT_EQ(w.kind[static_cast<std::size_t>(dying)], kinds::dead);
  // The enemy villager at its far start is out of sight.
  EXPECT_EQ(c->selection, std::vector<int64_t>{staying});
  // The sheltered unit keeps its place in the group so that the player can recall it later, while
  // the dead one and the invalid id are removed. The order of the rest is unchanged.
  EXPECT_EQ(c->groups[1], (std::vector<int64_t>{inside, staying}));
  EXPECT_TRUE(c->groups[2].empty());
}

TEST(GameControllerListeners, AreToldOfTicksSpeedAndRevealAndCanLeaveWhileBeingTold) {
  const auto c = match();
  int told = 0, once = 0;
  const int64_t steady = c->addListener([&] { ++told; });
  // Declared before the listener because the callback captures it by reference and needs the id
  // that addListener has yet to return.
  int64_t leaving = -1;
  leaving = c->addListener([&] {
    ++once;
    c->removeListener(leaving);
  });
  c->advance(0.05);  // no tick yet: nobody is told
  EXPECT_EQ(told, 0);
  c->advance(0.05);
  EXPECT_EQ(told, 1);
  c->setSpeed(2);
  EXPECT_EQ(c->speed(), 2);
  c->toggleReveal();
  EXPECT_TRUE(c->revealAll());
  EXPECT_TRUE(c->view().reveal());
  // One call each for the tick, the speed change and the reveal. The other listener removed itself
  // during the first, so it stays at one, and its leaving didn't make the steady one miss a call.
  EXPECT_EQ(told, 3);
  EXPECT_EQ(once, 1);
  c->removeListener(steady);
  c->toggleReveal();
  EXPECT_FALSE(c->view().reveal());
  EXPECT_EQ(told, 3);
  c->setSpeed(-1);  // refused
  EXPECT_EQ(c->speed(), 2);
}

TEST(GameControllerStepOnce, QueuesInputsForTheNextTickAndSkipsJoins) {
  const auto c = match();
  // Egypt is listed first on purpose, so that the result shows the inputs sorted by player rather
  // than kept in the order given.
  const std::vector<PlayerInput> inputs = {
      {"egypt", AdvanceAge{}},
      {"rome", DebugGrant{500}},
      {"stranger", JoinPlayer{u"Intruder", 2, 100}},
  };
  c->stepOnce(inputs);
  EXPECT_EQ(c->sim().world.tick, 3);
  // The first step only queued the inputs. This one starts at tick 3 and applies them, which is
  // why the log is filtered on that tick.
  c->stepOnce({});
  const auto& log = c->sim().log;
  std::vector<std::string> applied;
  for (const LoggedCommand& l : log)
    if (l.tick == 3) applied.push_back(l.player + ":" + std::string(l.command.className()));
  // Applied in the next step, in player order; the join never arrives.
  EXPECT_EQ(applied, (std::vector<std::string>{"rome:DebugGrant", "egypt:AdvanceAge"}));
  EXPECT_EQ(c->sim().world.players.size(), 2u);
}

TEST(GameControllerStepOnce, TheWorldFreezesOnceTheMatchIsOver) {
  const auto c = match();
  // Removing one of two players leaves a single one standing, which ends a conquest match.
  c->sim().eliminate(1);
  ASSERT_TRUE(c->sim().isOver());
  // Taken after the elimination, so the comparison covers only what advance and stepOnce might
  // change. The 0.25 s would otherwise be worth two ticks.
  const uint32_t hash = c->sim().world.liveHash();
  c->advance(0.25);
  c->stepOnce({});
  EXPECT_EQ(c->sim().world.tick, 2);
  EXPECT_EQ(c->sim().world.liveHash(), hash);
}

}  // namespace
}  // namespace qv
