// The command queue, the dispatch of commands and the per-tick recount.
#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace qv {
namespace {

using test::blankMap;
using test::simWithPlayers;

// Renders log entries as "player:Command" in the order they were applied, so a test can check the
// whole order with one comparison. Entries before fromTick are left out, which lets a test skip
// whatever its setup logged.
std::vector<std::string> logOrder(const CivSim& sim, int64_t fromTick) {
  std::vector<std::string> out;
  for (const auto& l : sim.log)
    if (l.tick >= fromTick) out.push_back(l.player + ":" + std::string(l.command.className()));
  return out;
}

// Returns ids in ascending order, because it scans the entities by id. Units inside a container
// are included; buildings and the dead are not, since the kind must be unit.
std::vector<int64_t> unitsOf(const CivSim& sim, int64_t p) {
  std::vector<int64_t> out;
  for (int64_t i = 0; i < sim.world.entityCount(); ++i)
    if (sim.world.kind[i] == kinds::unit && sim.world.owner[i] == p) out.push_back(i);
  return out;
}

TEST(CommandQueue, JoinsApplyInTheSecondStep) {
  CivSim sim(blankMap(48), false, 3, VictoryCondition::conquest);
  sim.addPlayer("a", {.name = "Alice", .civ = 2, .startCell = 10 * 48 + 10});
  // From tick 0 the join is due at tick 1. This step runs tick 0 and leaves it waiting; the next
  // one runs tick 1 and applies it.
  sim.step();
  EXPECT_TRUE(sim.world.players.empty());
  sim.step();
  ASSERT_EQ(sim.world.players.size(), 1u);
  EXPECT_EQ(sim.world.players[0].id, "a");
  EXPECT_EQ(sim.world.players[0].civ, 2);
  EXPECT_EQ(sim.world.players[0].resources, (Cost{200, 200, 200, 100}));
  ASSERT_EQ(sim.log.size(), 1u);
  EXPECT_EQ(sim.log[0].command.as<JoinPlayer>()->name, u"Alice");
}

TEST(CommandQueue, AppliesByPlayerIndexThenArrival) {
  auto sim = simWithPlayers(blankMap(64), {10 * 64 + 10, 50 * 64 + 50});
  const int64_t tick = sim->world.tick;
  // The inputs arrive alternating p1, p0, p1, p0, so a queue sorted by arrival alone would fail.
  // The expected order puts the lower player index first and keeps arrival order within each
  // player.
  sim->applyInput("p1", SetStance{unitsOf(*sim, 1), 1});
  sim->applyInput("p0", SetStance{unitsOf(*sim, 0), 1});
  sim->applyInput("p1", StopUnits{{}});
  sim->applyInput("p0", StopUnits{{}});
  // A sender who is no player leaves no trace in the log: five inputs go in and four entries come
  // out.
  sim->applyInput("stranger", StopUnits{{}});
  sim->step();
  sim->step();
  EXPECT_EQ(logOrder(*sim, tick),
            (std::vector<std::string>{"p0:SetStance", "p0:StopUnits", "p1:SetStance", "p1:StopUnits"}));
}

TEST(CommandQueue, CommandsQueuedBetweenStepsWaitForTheStepAfterTheNext) {
  CivSim sim(blankMap(32), true, 3, VictoryCondition::conquest);
  sim.addPlayer("a", {.name = {}, .civ = 0, .startCell = 5 * 32 + 5});
  sim.step();
  sim.step();
  // Two steps have brought the tick to 2, so the grant is stamped 3. The step that runs tick 2
  // leaves the stock at 200, and the one that runs tick 3 raises it to 205.
  sim.applyInput("a", DebugGrant{5});
  EXPECT_EQ(sim.pending.back().tick, sim.world.tick + 1);
  sim.step();
  EXPECT_EQ(sim.world.players[0].resources[0], 200);
  sim.step();
  EXPECT_EQ(sim.world.players[0].resources[0], 205);
}

// The sender is unknown when the grant is queued, yet the grant is kept: whether the sender is a
// player is settled only when the command applies. Joins therefore have to come first within a
// tick, or the 10 would have nobody to go to.
TEST(CommandQueue, ACommandFromAPlayerJoiningInTheSameTickAppliesAfterTheJoin) {
  CivSim sim(blankMap(32), true, 3, VictoryCondition::conquest);
  sim.applyInput("late", DebugGrant{10});  // arrives before the join
  sim.addPlayer("late", {.name = {}, .civ = 0, .startCell = 5 * 32 + 5});
  sim.step();
  sim.step();
  ASSERT_EQ(sim.world.players.size(), 1u);
  EXPECT_EQ(sim.world.players[0].resources[0], 210);
  EXPECT_EQ(logOrder(sim, 0), (std::vector<std::string>{"late:JoinPlayer", "late:DebugGrant"}));
}

TEST(CommandQueue, JoinPlayerThroughApplyInputIsIgnored) {
  CivSim sim(blankMap(32), false, 3, VictoryCondition::conquest);
  sim.applyInput("x", JoinPlayer{u"x", 0, 0});
  EXPECT_TRUE(sim.pending.empty());
  // The refused join does not use up a sequence number either, so it cannot shift the numbering of
  // later commands.
  EXPECT_EQ(sim.nextSeq, 0);
}

TEST(CommandQueue, DuplicateNinthAndBadCivilisationJoinsAreIgnoredButLogged) {
  CivSim sim(blankMap(64), false, 3, VictoryCondition::conquest);
  for (int k = 0; k < 9; ++k) sim.addPlayer("p" + std::to_string(k), {.name = {}, .civ = k, .startCell = 0});
  sim.addPlayer("p0", {.name = {}, .civ = 1, .startCell = 0});
  sim.addPlayer("q", {.name = {}, .civ = 9, .startCell = 0});
  sim.step();
  sim.step();
  EXPECT_EQ(sim.world.players.size(), 8u);
  EXPECT_EQ(sim.world.playerIndex("p8"), -1);
  // The second join of p0 asked for civilisation 1; the first one, with 0, stands.
  EXPECT_EQ(sim.world.players[0].civ, 0);
  // All 9 + 1 + 1 joins are logged, although only eight of them made a player.
  EXPECT_EQ(sim.log.size(), 11u);
}

TEST(CommandQueue, AddPlayerDefaultsNameCivAndStartCell) {
  CivSim sim(blankMap(32), false, 3, VictoryCondition::conquest);
  sim.addPlayer("solo");
  // Read from the queue before any step, so these are the values addPlayer itself fills in, not
  // ones chosen when the join applies.
  const auto* join = sim.pending[0].command.as<JoinPlayer>();
  ASSERT_NE(join, nullptr);
  EXPECT_EQ(join->name, u"solo");
  EXPECT_EQ(join->civ, 0);
  EXPECT_EQ(join->startCell, 0);
}

TEST(CommandQueue, EliminatedPlayersCommandsAreLoggedWithoutEffect) {
  // Debug is on and 100 is a valid amount, so only the cleared alive flag can hold the grant back.
  auto sim = simWithPlayers(blankMap(64), {10 * 64 + 10, 50 * 64 + 50}, VictoryCondition::conquest, true);
  sim->world.players[1].alive = false;
  const auto before = sim->world.players[1].resources;
  sim->applyInput("p1", DebugGrant{100});
  sim->step();
  sim->step();
  EXPECT_EQ(sim->world.players[1].resources, before);
  EXPECT_EQ(sim->log.back().player, "p1");
}

TEST(Dispatch, StopReleasesOnlyOwnUnitsOutsideContainers) {
  auto sim = simWithPlayers(blankMap(64), {10 * 64 + 10, 50 * 64 + 50});
  World& w = sim->world;
  const auto mine = unitsOf(*sim, 0);
  const auto theirs = unitsOf(*sim, 1);
  // An order no phase acts on by itself: only the command may change it.
  for (int64_t u : mine) w.order[u] = orders::move, w.target[u] = 3, w.timer[u] = 9;
  // The foreign unit gets the same order as the others, so that a wrong release would show.
  w.order[theirs[0]] = orders::move;
  // Any id other than -1 here means the unit is inside something; entity 0 is the first player's
  // town centre.
  w.container[mine[1]] = 0;
  // One list mixes a unit that may be stopped, one inside a container, a foreign one, a negative
  // id, an id past the end and a repeat. The bad entries must be skipped without spoiling the good
  // one.
  sim->applyInput("p0", StopUnits{{mine[0], mine[1], theirs[0], -4, 99999, mine[0]}});
  sim->step();
  sim->step();
  EXPECT_EQ(w.order[mine[0]], orders::idle);
  EXPECT_EQ(w.target[mine[0]], -1);
  EXPECT_EQ(w.timer[mine[0]], 0);
  EXPECT_EQ(w.order[mine[1]], orders::move);  // inside a container
  EXPECT_EQ(w.order[theirs[0]], orders::move);
  EXPECT_EQ(w.order[mine[2]], orders::move);  // not named
}

TEST(Dispatch, OwnUnitsFiltersSortsAndDeduplicates) {
  auto sim = simWithPlayers(blankMap(64), {10 * 64 + 10, 50 * 64 + 50});
  const auto mine = unitsOf(*sim, 0);
  const auto theirs = unitsOf(*sim, 1);
  // mine[2] stands before mine[0] and appears twice, yet the result is ascending with each id
  // once. Ids out of range, foreign units and buildings drop out, so callers get the same list
  // however the sender ordered it.
  EXPECT_EQ(sim->ownUnits(0, {mine[2], -1, mine[0], theirs[0], mine[2], 0 /* the town centre */, 1 << 30}),
            (std::vector<int64_t>{mine[0], mine[2]}));
}

TEST(Dispatch, SetStanceAcceptsZeroToThreeOnly) {
  auto sim = simWithPlayers(blankMap(64), {10 * 64 + 10});
  const auto mine = unitsOf(*sim, 0);
  // Set to 2 first, so that the refused 4 below can be seen to leave the old stance in place.
  sim->applyInput("p0", SetStance{mine, 2});
  sim->step();
  sim->step();
  EXPECT_EQ(sim->world.stance[mine[0]], 2);
  sim->applyInput("p0", SetStance{mine, 4});
  sim->step();
  sim->step();
  EXPECT_EQ(sim->world.stance[mine[0]], 2);
}

TEST(Dispatch, SetRallyOnlyOnOwnBuildings) {
  auto sim = simWithPlayers(blankMap(64), {10 * 64 + 10, 50 * 64 + 50});
  World& w = sim->world;
  int64_t myTown = -1, theirTown = -1;
  // Keeps the last building found for each side, and every owner other than 0 lands in theirTown.
  // That works with two players who own one building each.
  for (int64_t i = 0; i < w.entityCount(); ++i)
    if (w.kind[i] == kinds::building) (w.owner[i] == 0 ? myTown : theirTown) = i;
  sim->applyInput("p0", SetRally{myTown, 5000, 6000});
  sim->applyInput("p0", SetRally{theirTown, 5000, 6000});
  sim->applyInput("p0", SetRally{unitsOf(*sim, 0)[0], 5000, 6000});
  sim->step();
  sim->step();
  EXPECT_EQ(w.rallyX[myTown], 5000);
  EXPECT_EQ(w.rallyY[myTown], 6000);
  EXPECT_EQ(w.rallyX[theirTown], -1);
  // Points nowhere near a map are refused; the rally point stays where it was.
  constexpr int64_t far = int64_t{1} << 30;
  // Each pair has at least one coordinate more than 2^30 from zero. INT64_MIN is worth its own
  // cases because its negation does not fit in an int64_t, so a check that negates first would
  // overflow.
  for (const auto& [x, y] : std::vector<std::pair<int64_t, int64_t>>{
           {far + 1, 0}, {0, -far - 1}, {INT64_MAX, INT64_MAX}, {INT64_MIN, 5}, {5, INT64_MIN}})
    sim->applyInput("p0", SetRally{myTown, x, y});
  // The limit is inclusive: -2^30 is accepted here, while -2^30 - 1 was refused above.
  sim->applyInput("p0", SetRally{myTown, -1, -far});  // no rally point, and far is still near enough
  sim->step();
  sim->step();
  EXPECT_EQ(w.rallyX[myTown], -1);
  EXPECT_EQ(w.rallyY[myTown], -far);
}

TEST(Dispatch, DebugCommandsNeedDebugAndValidAmounts) {
  struct Case {
    bool debug;
    int64_t amount;
    int64_t expectedFood;
  };
  // Both ends of the range, 1 and 100000, are accepted, and their neighbours 0 and 100001 are
  // refused. The last case has a valid amount and fails only because debug is off.
  const Case cases[] = {{true, 1, 201}, {true, 100000, 100200}, {true, 0, 200}, {true, 100001, 200}, {false, 50, 200}};
  for (const auto& c : cases) {
    // A new simulation for each case, so that every one starts from 200 food.
    auto sim = simWithPlayers(blankMap(32), {5 * 32 + 5}, VictoryCondition::conquest, c.debug);
    sim->applyInput("p0", DebugGrant{c.amount});
    sim->step();
    sim->step();
    EXPECT_EQ(sim->world.players[0].resources[0], c.expectedFood) << c.debug << " " << c.amount;
  }
}

TEST(Dispatch, DebugGrantCapsStocksAtTwoToThe30) {
  auto sim = simWithPlayers(blankMap(32), {5 * 32 + 5});
  // Ten below the cap, so a grant of 100 would overshoot by 90 if the sum were not clamped.
  sim->world.players[0].resources[3] = (int64_t{1} << 30) - 10;
  sim->applyInput("p0", DebugGrant{100});
  sim->step();
  sim->step();
  EXPECT_EQ(sim->world.players[0].resources[3], int64_t{1} << 30);
}

TEST(Dispatch, DebugAgeAdvancesOnceAndOnlyInDebug) {
  auto sim = simWithPlayers(blankMap(32), {5 * 32 + 5});
  // Not zero, so that the reset of the progress can be seen.
  sim->world.players[0].ageProgress = 33;
  sim->applyInput("p0", DebugAge{});
  // Both commands fall due in the same tick, yet the age goes from 0 to 1 and not to 2.
  sim->applyInput("p0", DebugAge{});
  sim->step();
  sim->step();
  EXPECT_EQ(sim->world.players[0].age, 1);
  EXPECT_EQ(sim->world.players[0].ageProgress, 0);
  auto networked = simWithPlayers(blankMap(32), {5 * 32 + 5}, VictoryCondition::conquest, false);
  networked->applyInput("p0", DebugAge{});
  networked->step();
  networked->step();
  EXPECT_EQ(networked->world.players[0].age, 0);
}

TEST(Recount, PopulationAndHousingFromUnitsAndFinishedBuildings) {
  auto sim = simWithPlayers(blankMap(64), {10 * 64 + 10, 50 * 64 + 50});
  World& w = sim->world;
  EXPECT_EQ(w.players[0].population, 4);  // three villagers and a scout
  EXPECT_EQ(w.players[0].housing, 5);     // the town centre
  // Player 1 is Egypt; make a finished house and an unfinished one for both.
  for (int64_t p : {0, 1}) {
    const int64_t done = w.spawn(kinds::building, buildings::house, p, 30 * 1024, (20 + 10 * p) * 1024, 550);
    // Progress of 250 makes this house a finished one. The next house keeps the progress it was
    // spawned with and must not add any housing.
    w.progress[done] = 250;
    w.spawn(kinds::building, buildings::house, p, 34 * 1024, (20 + 10 * p) * 1024, 550);
  }
  w.players[1].civ = 4;  // Saba's houses shelter 10
  const int64_t inside = unitsOf(*sim, 0)[0];
  w.container[inside] = 0;
  // Called directly instead of through a step, so that no other phase acts on the state set up by
  // hand.
  sim->recount();
  // 5 from the town centre and 5 from the finished house. Player 1 gets 5 + 10 from the same
  // buildings because of the civilisation set above.
  EXPECT_EQ(w.players[0].housing, 10);
  EXPECT_EQ(w.players[1].housing, 15);
  EXPECT_EQ(w.players[0].population, 4);  // a unit inside a building still counts
}

TEST(Recount, HousingIsCappedAt200) {
  auto sim = simWithPlayers(blankMap(64), {10 * 64 + 10});
  World& w = sim->world;
  // 50 houses and the town centre would give 50 * 5 + 5 = 255. They all stand on one spot, which
  // does not matter because the count ignores positions.
  for (int k = 0; k < 50; ++k) {
    const int64_t house = w.spawn(kinds::building, buildings::house, 0, 40 * 1024, 40 * 1024, 550);
    w.progress[house] = 250;
  }
  sim->recount();
  EXPECT_EQ(w.players[0].housing, 200);
}

// The match can end only if it has at least two players, so a lone player can go on even after
// being marked as eliminated.
TEST(MatchEnd, ALonePlayerNeverEndsTheMatch) {
  auto sim = simWithPlayers(blankMap(32), {5 * 32 + 5});
  EXPECT_FALSE(sim->isOver());
  sim->world.players[0].alive = false;
  EXPECT_FALSE(sim->isOver());
  EXPECT_FALSE(sim->result().has_value());
}

TEST(MatchEnd, OverWhenFewerThanTwoPlayersRemain) {
  auto sim = simWithPlayers(blankMap(64), {10 * 64 + 10, 50 * 64 + 50});
  EXPECT_FALSE(sim->isOver());
  sim->world.players[0].alive = false;
  ASSERT_TRUE(sim->isOver());
  // The result is nested: the outer optional is empty while the match runs, and the inner one is
  // empty when it ended without a winner.
  EXPECT_EQ(sim->result(), std::optional<std::optional<std::string>>(std::optional<std::string>("p1")));
  sim->world.players[1].alive = false;
  ASSERT_TRUE(sim->result().has_value());
  EXPECT_FALSE(sim->result()->has_value());  // nobody left: a null winner
}

TEST(Step, AdvancesTheTickOncePerStep) {
  CivSim sim(blankMap(16), false, 3, VictoryCondition::conquest);
  for (int k = 0; k < 5; ++k) sim.step();
  EXPECT_EQ(sim.world.tick, 5);
}

// Two separate runs with the same seed must agree on the hash after each of 200 steps. Comparing
// every tick, not just the last, also catches a divergence that later disappears and shows where
// it began.
TEST(Step, SameInputsGiveTheSameHashes) {
  const auto run = [] {
    auto sim = simWithPlayers(blankMap(64), {10 * 64 + 10, 50 * 64 + 50}, VictoryCondition::regicide, true, 77);
    std::vector<uint32_t> hashes;
    sim->applyInput("p0", MoveUnits{unitsOf(*sim, 0), 40000, 40000, Formation::line, false});
    sim->applyInput("p1", MoveUnits{unitsOf(*sim, 1), 20000, 30000, Formation::loose, true});
    for (int k = 0; k < 200; ++k) {
      sim->step();
      hashes.push_back(sim->world.liveHash());
    }
    return hashes;
  };
  EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace qv
