/*
 * Checks the statistics gathered while a match runs. A Watched starts a three-player match and
 * registers its MatchStats as the controller's probe; tests then prepare the world directly,
 * advance it tick by tick and read the totals. Gathered goods, kills and losses build up during
 * the steps, whereas the summary is made on request from the simulation's present state.
 */
#include "app/game/match_stats.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sim/fixed.h"

namespace qv {
namespace {

constexpr int64_t kSize = 96;

// Three players on grass, nobody driven by a computer: the tests give the orders.
struct Watched {
  Watched() {
    const std::vector<int64_t> civs{0, 1, 2};
    // Cells are row * kSize + column, so the players start at columns and rows (12, 12), (80, 12)
    // and (12, 80), well apart from one another.
    const std::vector<int64_t> starts{12 * kSize + 12, 12 * kSize + 80, 80 * kSize + 12};
    c = GameController::start(std::make_shared<const WorldMap>(WorldMap::uniform(kSize, kGrassland)), civs, 5, starts,
                              VictoryCondition::conquest, {.computer = std::set<int64_t>{}});
    // The controller is given the address of a member, so a Watched has to stay where it was built
    // while the match runs.
    c->setProbe(&stats);
  }
  World& w() { return c->sim().world; }
  int64_t own(int64_t player, int64_t kind, int64_t type) {
    // The player must own at least one such entity, because front() on an empty list is undefined.
    return PlayerView(c->sim(), player).own(kind, type).front();
  }
  // The inputs go into the first tick alone. That tick is taken unconditionally, so even run(0)
  // advances the match by one.
  void run(int64_t ticks, const std::vector<PlayerInput>& first = {}) {
    c->stepOnce(first);
    for (int64_t k = 1; k < ticks; ++k) c->stepOnce({});
  }
  std::unique_ptr<GameController> c;
  MatchStats stats;
};

TEST(MatchStats, GatheredCountsWhatComesInButNotSpendingOrGrants) {
  Watched m;
  const int64_t villager = m.own(0, kinds::unit, units::villager);
  const int64_t tc = m.own(0, kinds::building, buildings::townCenter);
  const auto v = static_cast<std::size_t>(villager);
  m.w().carryType[v] = kWood;
  m.w().carryAmount[v] = 10;
  // Load, order and target are written straight into the world, which spares the test the walk to
  // a tree and the chopping.
  m.w().order[v] = orders::returnGoods;
  m.w().target[v] = tc;
  const Cost before = m.w().players[0].resources;
  // Food is spent on a villager and granted in the same ticks as the wood comes in.
  m.run(60, {{"rome", TrainUnit{tc, units::villager}}, {"rome", DebugGrant{100}}});
  ASSERT_EQ(m.w().carryAmount[v], 0) << "the wood was never dropped off";
  // The stock rises by 110, 100 granted and 10 delivered, yet just the 10 may count as gathered.
  EXPECT_EQ(m.w().players[0].resources[kWood], before[kWood] + 100 + 10);
  const auto& gathered = m.stats.players()[0].gathered;
  EXPECT_EQ(gathered[kWood], 10);
  EXPECT_EQ(gathered[kFood], 0);
  EXPECT_EQ(gathered[kGold], 0);
  EXPECT_EQ(m.stats.ticks(), 60);
}

TEST(MatchStats, AKillGoesToTheAttackersPlayerAndEveryDeathIsALoss) {
  Watched m;
  World& w = m.w();
  const int64_t spear = w.spawn(kinds::unit, units::spearman, 1, cellCentre(45), cellCentre(50), 50);
  // One hit point and a neighbouring cell let the spearman finish the villager well inside the 40
  // ticks.
  const int64_t prey = w.spawn(kinds::unit, units::villager, 2, cellCentre(46), cellCentre(50), 1);
  const auto scout = static_cast<std::size_t>(m.own(0, kinds::unit, units::scout));
  w.hp[scout] = 0;  // falls to nobody
  m.run(40, {{"egypt", AttackTarget{{spear}, prey}}});
  ASSERT_EQ(w.kind[static_cast<std::size_t>(prey)], kinds::dead);
  const auto& p = m.stats.players();
  EXPECT_EQ(p[1].killed, 1);
  EXPECT_EQ(p[2].lost, 1);
  EXPECT_EQ(p[0].lost, 1);
  // One sum covers the three counters that must stay at zero: the scout's death credits no player
  // with a kill.
  EXPECT_EQ(p[0].killed + p[2].killed + p[1].lost, 0);
}

TEST(MatchStats, UnitsRemovedWithAnEliminatedPlayerAreNotLosses) {
  Watched m;
  m.run(1);
  // Elimination happens between ticks, and the five that follow give the probe the chance to see
  // the removed units.
  m.c->sim().eliminate(2);
  m.run(5);
  EXPECT_EQ(m.stats.players()[2].lost, 0);
}

TEST(MatchStats, SummaryCountsUnitsAndBuildingsByTypeForEachPlayer) {
  Watched m;
  m.run(2);
  const auto summary = m.stats.summary(m.c->sim());
  ASSERT_EQ(summary.size(), 3u);
  EXPECT_EQ(summary[1].id, "egypt");
  EXPECT_EQ(summary[1].civ, 1);
  EXPECT_TRUE(summary[1].alive);
  const PlayerView egypt(m.c->sim(), 1);
  // The expected number is read from the player's own view, so the test does not depend on how
  // many villagers a match starts with.
  EXPECT_EQ(summary[1].units.at(units::villager), static_cast<int64_t>(egypt.own(kinds::unit, units::villager).size()));
  EXPECT_EQ(summary[1].buildings.at(buildings::townCenter), 1);
  EXPECT_EQ(summary[1].buildings.size(), 1u);
}

TEST(MatchStats, TimesEveryPhaseOfTheStep) {
  Watched m;
  m.run(3);
  EXPECT_EQ(m.stats.phaseNanos().size(), CivSim::stepPhases().size());
  EXPECT_GT(m.stats.tickNanos(), 0);
  EXPECT_GE(m.stats.worstTickAt(), 3);
}

}  // namespace
}  // namespace qv
