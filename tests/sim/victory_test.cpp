// The end of a match: the two conditions, eliminations and the result.
#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace qv {
namespace {

using test::Arena;
using test::blankMap;

// Checks how a match ends, from reading the condition's name to the final result. The Conquest and
// Regicide tests shape a small world and let checkVictory() judge it, either called directly or
// reached through a whole tick with run(1), while the Eliminate test calls eliminate() alone to
// show what a fall does to a player's entities. Kingdoms gives the regicide tests a ruler for each
// player. Results come as an optional inside an optional: the outer one is filled once the match
// is over, and the inner one is empty when nobody won.
TEST(VictoryCondition, ParsesExactNamesAndCarriesItsTexts) {
  EXPECT_EQ(parseVictory("regicide"), VictoryCondition::regicide);
  EXPECT_EQ(parseVictory("conquest"), VictoryCondition::conquest);
  // A name that does not match exactly falls back to conquest instead of failing.
  EXPECT_EQ(parseVictory("Regicide"), VictoryCondition::conquest);  // case counts
  EXPECT_EQ(parseVictory(""), VictoryCondition::conquest);
  EXPECT_EQ(victoryName(VictoryCondition::regicide), "regicide");
  EXPECT_EQ(victoryTitle(VictoryCondition::conquest), "Conquest");
  EXPECT_EQ(victoryTitle(VictoryCondition::regicide), "Regicide");
  EXPECT_EQ(victoryDescription(VictoryCondition::conquest),
            "Defeat every opponent by destroying all their units and buildings.");
  EXPECT_EQ(victoryDescription(VictoryCondition::regicide),
            "Protect your ruler. A player is eliminated when their royal unit dies.");
}

TEST(Conquest, APlayerFallsOnlyWhenItOwnsNothingAtAll) {
  Arena a(blankMap(32), 4);
  const int64_t house = a.building(buildings::house, 20, 20, 0);
  a.w.container[a.unit(units::villager, 1, 1, 0)] = house;  // a unit inside still counts
  a.sim.setup.placeBuilding(1, buildings::house, 5 * 32 + 5);  // so does a foundation
  a.unit(units::animal, 10, 10, kNature);
  a.unit(units::scout, 12, 12, 2);
  a.sim.checkVictory();
  EXPECT_TRUE(a.w.players[0].alive);
  EXPECT_TRUE(a.w.players[1].alive);
  EXPECT_TRUE(a.w.players[2].alive);
  EXPECT_FALSE(a.w.players[3].alive);  // nothing of its own; nature's animal is nobody's
  // Three players are still standing, so one fall does not end the match.
  EXPECT_FALSE(a.sim.isOver());
}

TEST(Conquest, TheLastTwoFallingTogetherLeaveNoWinner) {
  Arena a(blankMap(32), 2);
  const int64_t mine = a.unit(units::spearman, 5, 5, 0);
  const int64_t theirs = a.unit(units::spearman, 5, 5, 1);
  // Both lose their last hit points before the same tick, so neither is left alone long enough to
  // be named the winner.
  a.w.hp[mine] = a.w.hp[theirs] = 0;
  a.run(1);
  EXPECT_FALSE(a.w.players[0].alive);
  EXPECT_FALSE(a.w.players[1].alive);
  ASSERT_TRUE(a.sim.isOver());
  // The outer optional must be checked before the next line looks through it at the missing
  // winner.
  ASSERT_TRUE(a.sim.result().has_value());
  EXPECT_FALSE(a.sim.result()->has_value());
}

TEST(Eliminate, RemovesUnitsWithoutBodiesDestroysBuildingsAndDropsTheAgeAdvance) {
  Arena a(blankMap(32), 2);
  const int64_t spear = a.unit(units::spearman, 5, 5, 0);
  const int64_t house = a.building(buildings::house, 10, 10, 0);
  const int64_t inside = a.unit(units::villager, 1, 1, 0);
  a.w.container[inside] = house;
  const int64_t other = a.unit(units::spearman, 20, 20, 1);
  // A progress other than zero is needed here, or the reset checked below would prove nothing.
  a.w.players[0].ageProgress = 300;
  a.w.players[0].resources = {5, 6, 7, 8};
  a.sim.eliminate(0);
  EXPECT_FALSE(a.w.players[0].alive);
  for (int64_t u : {spear, inside}) {
    EXPECT_EQ(a.w.kind[u], kinds::dead);
    EXPECT_EQ(a.w.hp[u], 0);
    EXPECT_EQ(a.w.container[u], -1);
    EXPECT_EQ(a.w.diedAt[u], -1);  // no corpse
  }
  EXPECT_EQ(a.w.kind[house], kinds::dead);
  // The footprint has to be freed as well as the entity killed; otherwise the cell would go on
  // naming a dead house.
  EXPECT_EQ(a.w.occupancy.occupant(10 * 32 + 10), -1);
  EXPECT_EQ(a.w.players[0].ageProgress, 0);
  // The stock is left as it was: elimination takes entities and the age advance, not resources.
  EXPECT_EQ(a.w.players[0].resources, (Cost{5, 6, 7, 8}));
  EXPECT_EQ(a.w.kind[other], kinds::unit);
  a.sim.eliminate(-1);  // not a player: nothing happens
  a.sim.eliminate(7);
  EXPECT_TRUE(a.w.players[1].alive);
}

// Regicide arenas: each player has a ruler at (5 + 10p, 5).
struct Kingdoms : Arena {
  // At most five players fit on the 48 cells: p = 4 puts its ruler at x = 45, while p = 5 would
  // need x = 55.
  explicit Kingdoms(int64_t players) : Arena(blankMap(48), players) {
    w.victory = VictoryCondition::regicide;
    for (int64_t p = 0; p < players; ++p) {
      w.players[static_cast<std::size_t>(p)].royal = unit(units::king, 5 + 10 * p, 5, p);
      w.stance[w.players[static_cast<std::size_t>(p)].royal] = stances::passive;
    }
  }
  // Reads the player's current royal on each call, so after a test sets that to -1 the result must
  // not be used as an index.
  int64_t ruler(int64_t p) const { return w.players[static_cast<std::size_t>(p)].royal; }
};

TEST(Regicide, FiftySoldiersDoNotSaveAPlayerWhoseRulerIsKilled) {
  Kingdoms k(2);
  std::vector<int64_t> army;
  for (int64_t n = 0; n < 50; ++n) army.push_back(k.unit(units::swordsman, 20 + n % 10, 30 + n / 10, 0));
  k.w.stance[army[0]] = stances::passive;
  const int64_t assassin = k.unit(units::cavalry, 5, 5, 1);
  k.w.x[assassin] += 400;
  k.sim.combat.cmdAttack(1, {assassin}, k.ruler(0));
  k.w.hp[k.ruler(0)] = 7;
  // One tick short of the full period, so the blow falls within the single tick played below.
  k.w.timer[assassin] = unitType(units::cavalry).attackPeriod - 1;
  k.run(1);
  EXPECT_FALSE(k.w.players[0].alive);
  for (int64_t u : army) EXPECT_EQ(k.w.kind[u], kinds::dead);
  EXPECT_TRUE(k.w.players[1].alive);
  ASSERT_TRUE(k.sim.isOver());
  EXPECT_EQ(*k.sim.result(), std::optional<std::string>("p1"));
}

TEST(Regicide, ARulerStandsOnlyAliveOwnedAndOnTheMapOrInALiveContainer) {
  struct Case {
    const char* why;
    void (*change)(Kingdoms&);
    bool stands;
  };
  // The bad ids lie far beyond the four entities a case can have (three rulers and perhaps a
  // ship), so an id must be checked against the entity count before it is used as an index.
  const Case cases[] = {
      {"untouched", [](Kingdoms&) {}, true},
      {"never got a ruler", [](Kingdoms& k) { k.w.players[0].royal = -1; }, false},
      {"a ruler id past the end", [](Kingdoms& k) { k.w.players[0].royal = 1000; }, false},
      {"no hit points left", [](Kingdoms& k) { k.w.hp[k.ruler(0)] = 0; }, false},
      {"dead", [](Kingdoms& k) { k.w.kind[k.ruler(0)] = kinds::dead; }, false},
      {"someone else's", [](Kingdoms& k) { k.w.owner[k.ruler(0)] = 1; }, false},
      {"aboard a live ship",
       [](Kingdoms& k) { k.w.container[k.ruler(0)] = k.unit(units::transport, 30, 30, 0); }, true},
      {"aboard a sunk ship",
       [](Kingdoms& k) {
         // The ship is alive when the ruler boards and dies afterwards, with no tick run in
         // between, so checkVictory() sees a ruler whose container is dead.
         const int64_t ship = k.unit(units::transport, 30, 30, 0);
         k.w.container[k.ruler(0)] = ship;
         k.w.kind[ship] = kinds::dead;
       },
       false},
      {"in a container id past the end", [](Kingdoms& k) { k.w.container[k.ruler(0)] = 5000; }, false},
  };
  for (const auto& c : cases) {
    Kingdoms k(3);
    c.change(k);
    k.sim.checkVictory();
    EXPECT_EQ(k.w.players[0].alive, c.stands) << c.why;
    EXPECT_TRUE(k.w.players[1].alive) << c.why;
  }
}

TEST(Regicide, AFallWithConsequencesIsFollowedByAnotherPass) {
  // Player 1's ruler rides in player 0's ship; player 0 has lost its ruler.
  Kingdoms k(3);
  const int64_t ship = k.unit(units::transport, 30, 30, 0);
  k.w.container[k.ruler(1)] = ship;
  k.w.hp[k.ruler(0)] = 0;
  // One call has to settle the whole chain: player 0 falls, its ship dies with it, and that leaves
  // player 1's ruler in a dead container.
  k.sim.checkVictory();
  EXPECT_FALSE(k.w.players[0].alive);
  EXPECT_FALSE(k.w.players[1].alive);  // its ruler went down with the ship
  EXPECT_TRUE(k.w.players[2].alive);
  EXPECT_EQ(*k.sim.result(), std::optional<std::string>("p2"));
}

TEST(Regicide, ARulerInAFallenTowerIsPutOutsideAndItsPlayerLivesOn) {
  Kingdoms k(2);
  const int64_t tower = k.building(buildings::tower, 20, 20, 0);
  k.w.container[k.ruler(0)] = tower;
  k.w.x[k.ruler(0)] = k.w.x[tower];
  k.w.y[k.ruler(0)] = k.w.y[tower];
  // Unlike the sunk ship above, a tower falling in play puts its occupant out. If the ruler were
  // still inside when the check saw the dead tower, player 0 would fall.
  k.w.hp[tower] = 0;
  k.run(1);
  EXPECT_EQ(k.w.kind[tower], kinds::dead);
  EXPECT_EQ(k.w.container[k.ruler(0)], -1);
  EXPECT_TRUE(k.w.players[0].alive);
}

}  // namespace
}  // namespace qv
