// Combat: blows, reach, acquisition by stance, chases, attack-moves, arrows,
// splash, deaths and the attack order.
#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace qv {
namespace {

using test::Arena;
using test::blankMap;

// Whole-number distance in map units, 1024 to a cell. Tests compare it with bounds, such as 16
// units for having arrived.
int64_t dist(const World& w, int64_t u, int64_t x, int64_t y) {
  return isqrt((w.x[u] - x) * (w.x[u] - x) + (w.y[u] - y) * (w.y[u] - y));
}

// Runs steps until the condition holds; false if it never did.
template <typename Cond>
bool runUntil(Arena& a, int64_t ticks, Cond&& cond) {
  for (int64_t k = 0; k < ticks; ++k) {
    // The condition is looked at after each step, so on success the state is that of the first
    // step that met it. At least one step always runs, and a condition may gather facts along the
    // way, since it is called once per step.
    a.sim.step();
    if (cond()) return true;
  }
  return false;
}

TEST(Damage, ArmourClassBonusesAndTheQuarterAgainstBuildings) {
  Arena a(blankMap(32));
  Combat& c = a.sim.combat;
  // Makes a new attacker for player 0 each time and asks only for the damage figure. Technologies
  // granted to player 0 therefore count in later calls.
  const auto blow = [&](int64_t attackerType, int64_t target) {
    const int64_t i = a.unit(attackerType, 2, 2, 0);
    return c.damage(i, unitType(attackerType), target);
  };
  const int64_t scout = a.unit(units::scout, 5, 5, 1);
  const int64_t spear = a.unit(units::spearman, 5, 6, 1);
  const int64_t archer = a.unit(units::archer, 5, 7, 1);
  const int64_t legionary = a.unit(units::legionary, 5, 8, 1);
  const int64_t wall = a.building(buildings::wall, 20, 20, 1);
  const int64_t fort = a.building(buildings::fort, 24, 24, 1);
  const int64_t house = a.building(buildings::house, 20, 24, 1);
  struct Case {
    int64_t attacker, target, damage;
  };
  // The cases pin down the order of the sum: percentage first, then rounding, armour and the floor
  // of 1. For the swordsman 6 * 150% = 9, less 1 is 8; taking the armour off first would give 5 *
  // 150% = 7.5.
  const Case cases[] = {
      {units::spearman, scout, 12},   // 4 * 300% against cavalry
      {units::archer, wall, 1},       // 4 * 25% = 1
      {units::archer, fort, 1},       // never below 1
      {units::catapult, house, 32},   // siege keeps its full blow: 8 * 400%
      {units::ram, house, 40},        // 4 * 1000%
      {units::swordsman, spear, 8},   // 6 * 150% - armour 1
      {units::archer, spear, 5},      // 4 * 150% - 1
      {units::slinger, archer, 7},    // 3 * 250% = 7.5, rounded down
      {units::villager, legionary, 1},  // 3 - 3 is still 1
      {units::scout, archer, 6},      // 3 * 200%
  };
  for (const auto& k : cases) EXPECT_EQ(blow(k.attacker, k.target), k.damage) << k.attacker << " -> " << k.target;

  a.w.players[0].grantTech(4);  // bronze weapons: infantry and cavalry attack + 1
  a.w.players[1].grantTech(5);  // leather armour: infantry and cavalry armour + 1
  // The attack bonus is added before the percentage and the armour taken off after it: (4 + 1) *
  // 300% = 15, less the scout's new armour of 1.
  EXPECT_EQ(blow(units::spearman, scout), 15 - 1);
  // 4 * 150% = 6, less the spearman's own armour of 1 and the new 1.
  EXPECT_EQ(blow(units::archer, spear), 6 - 2);  // archers are not infantry: no attack bonus
}

TEST(Reach, MeleeToTheFootprintsEdgeAndRangedBetweenBodies) {
  Arena a(blankMap(32));
  Combat& c = a.sim.combat;
  const int64_t house = a.building(buildings::house, 10, 10, 1);  // footprint x from 10240 to 12288
  const int64_t spear = a.unit(units::spearman, 2, 2, 0);
  const UnitType& st = unitType(units::spearman);
  a.w.y[spear] = 11000;  // level with the footprint: only x counts
  // Melee reach 160, grown by half a cell against buildings, plus the body's 220.
  a.w.x[spear] = 12288 + 160 + 512 + 220;
  EXPECT_TRUE(c.inRange(spear, st, house));
  a.w.x[spear] += 1;
  EXPECT_FALSE(c.inRange(spear, st, house));
  // Inside the footprint the distance to it is zero, so a unit standing there can still strike.
  a.w.x[spear] = 11000;  // inside the footprint
  EXPECT_TRUE(c.inRange(spear, st, house));

  const int64_t archer = a.unit(units::archer, 2, 20, 0);
  const int64_t target = a.unit(units::spearman, 2, 20, 1);
  // Range is measured between body edges: four cells, plus 200 for the archer's body and 220 for
  // the spearman's. 4516 between centres is in range and 4517 is not.
  a.w.x[target] = a.w.x[archer] + 4096 + 200 + 220;
  EXPECT_TRUE(c.inRange(archer, unitType(units::archer), target));
  a.w.x[target] += 1;
  EXPECT_FALSE(c.inRange(archer, unitType(units::archer), target));
  // With 1024 more the limit is 5540, so the same 4517 is in range again.
  a.w.players[0].grantTech(12);  // composite bows: a cell more
  EXPECT_TRUE(c.inRange(archer, unitType(units::archer), target));
}

TEST(FindEnemy, NearestUnitFirstLowestIdOnTiesBuildingsAfterwards) {
  Arena a(blankMap(40));
  Combat& c = a.sim.combat;
  const int64_t spear = a.unit(units::spearman, 10, 10, 0);
  const int64_t villager = a.unit(units::villager, 10, 10, 0);
  const int64_t house = a.building(buildings::house, 11, 11, 1);
  EXPECT_EQ(c.findEnemy(spear, 4096), house);
  EXPECT_EQ(c.findEnemy(villager, 4096), -1);  // villagers never go for buildings on their own
  // The third argument names one entity to leave out, and with the house gone nothing is left to
  // find.
  EXPECT_EQ(c.findEnemy(spear, 4096, house), -1);

  // An animal one cell away, nearer than any archer, which the searches below must pass over.
  a.w.spawn(kinds::unit, units::animal, kNature, cellCentre(10), cellCentre(11), 7);
  // Made before the left archer so that it has the lower id; both stand exactly 3 cells from the
  // spearman.
  const int64_t right = a.unit(units::archer, 13, 10, 1);
  const int64_t left = a.unit(units::archer, 7, 10, 1);
  EXPECT_EQ(c.findEnemy(spear, 4096), right);  // the same distance: the lower id; units before buildings
  EXPECT_EQ(c.findEnemy(spear, 4096, right), left);
  // The house's centre is 1536 away on both axes, about 2172 in all. Buildings are allowed a cell
  // more than the radius, so 2048 + 1024 = 3072 finds it, while 1000 + 1024 = 2024 below does not.
  EXPECT_EQ(c.findEnemy(spear, 2048), house);  // both archers are 3 cells off
  EXPECT_EQ(c.findEnemy(spear, 1000), -1);     // the building's centre is beyond 1000 + a cell
}

TEST(FindEnemy, AnimalsLookForNobodyAndNobodyFindsThem) {
  Arena a(blankMap(32));
  const int64_t spear = a.unit(units::spearman, 10, 10, 0);
  const int64_t deer = a.unit(units::animal, 11, 10, kNature);
  // The two stand one cell apart and the search covers 8, so distance cannot be the reason that
  // neither finds the other.
  EXPECT_EQ(a.sim.combat.findEnemy(spear, 8192), -1);
  EXPECT_EQ(a.sim.combat.findEnemy(deer, 8192), -1);
}

// Sight limits aggressive and defensive units, while standGround also limits them to their reach:
// an archer sees an enemy 5 cells away but reaches only 4, so it stays put. Passive units and
// villagers start no fight even at one cell.
TEST(Acquisition, EachStanceLooksAsFarAsItMay) {
  struct Case {
    int64_t type, stance, enemyCell;
    bool engages;
  };
  // The enemy stands at (10 + enemyCell, 10); spearmen see 4 cells, archers 6 and reach 4.
  const Case cases[] = {
      {units::spearman, stances::aggressive, 4, true},  {units::spearman, stances::defensive, 4, true},
      {units::spearman, stances::passive, 1, false},    {units::spearman, stances::standGround, 2, false},
      {units::archer, stances::standGround, 4, true},   {units::archer, stances::standGround, 5, false},
      {units::villager, stances::aggressive, 1, false}, {units::spearman, stances::aggressive, 5, false},
  };
  for (const auto& k : cases) {
    Arena a(blankMap(32));
    const int64_t u = a.unit(k.type, 10, 10, 0);
    a.w.stance[u] = k.stance;
    const int64_t enemy = a.unit(units::villager, 10 + k.enemyCell, 10, 1);
    // The enemy is passive so that it starts no fight of its own and the distance stays as set.
    a.w.stance[enemy] = stances::passive;
    a.run(8);  // one idle scan of the unit falls within any 8 ticks
    EXPECT_EQ(a.w.order[u] == orders::attack && a.w.target[u] == enemy, k.engages)
        << "type " << k.type << " stance " << k.stance << " at " << k.enemyCell;
  }
}

TEST(Attack, TheRamIgnoresUnitsAndGoesForBuildingsOnItsOwn) {
  Arena a(blankMap(32));
  const int64_t ram = a.unit(units::ram, 10, 10, 0);
  const int64_t spear = a.unit(units::spearman, 11, 10, 1);
  a.w.stance[spear] = stances::passive;
  // The order is refused when it is given, not dropped later: the ram is still idle before any
  // step has run.
  a.sim.combat.cmdAttack(0, {ram}, spear);
  EXPECT_EQ(a.w.order[ram], orders::idle);
  // Placed after the check above, farther off than the spearman, so the ram has to pass over a
  // nearer enemy to choose it.
  const int64_t house = a.building(buildings::house, 12, 12, 1);
  a.run(8);
  EXPECT_EQ(a.w.order[ram], orders::attack);
  EXPECT_EQ(a.w.target[ram], house);
}

TEST(Attack, AStandGroundArcherStopsWhenItsTargetLeavesThenTakesWhoeverIsInRange) {
  Arena a(blankMap(40));
  const int64_t archer = a.unit(units::archer, 10, 10, 0);
  a.w.stance[archer] = stances::standGround;
  const int64_t scout = a.unit(units::scout, 13, 10, 1);
  a.w.stance[scout] = stances::passive;
  a.sim.combat.cmdAttack(0, {archer}, scout);
  a.run(1);
  ASSERT_EQ(a.w.order[archer], orders::attack);
  const int64_t x = a.w.x[archer], y = a.w.y[archer];
  // Moved by hand to 20 cells from the archer, so that a single step has to decide between chasing
  // and stopping.
  a.w.x[scout] = cellCentre(30);  // out of reach
  a.run(1);
  EXPECT_EQ(a.w.order[archer], orders::idle);
  EXPECT_EQ(a.w.target[archer], -1);
  // A group of -1 means the archer has no path, so no chase was planned either.
  EXPECT_EQ(a.w.group[archer], -1);
  const int64_t spear = a.unit(units::spearman, 13, 11, 1);
  a.w.stance[spear] = stances::passive;
  ASSERT_TRUE(runUntil(a, 8, [&] { return a.w.order[archer] == orders::attack; }));
  EXPECT_EQ(a.w.target[archer], spear);
  EXPECT_EQ(a.w.x[archer], x);  // it never took a step
  EXPECT_EQ(a.w.y[archer], y);
}

// Follows the leash of a defensive unit: cmdAttack records the place where the unit stood as its
// post, the chase ends once it is too far from there, and a plain move takes it back to the same
// point.
TEST(Attack, ADefensiveSpearmanGivesUpTheChaseBeyondEightCellsAndWalksBack) {
  Arena a(blankMap(48));
  const int64_t spear = a.unit(units::spearman, 5, 20, 0);
  a.w.stance[spear] = stances::defensive;
  const int64_t scout = a.unit(units::scout, 7, 20, 1);
  a.w.stance[scout] = stances::passive;
  a.sim.combat.cmdAttack(0, {spear}, scout);
  // Sends the scout 37 cells east, so that the chase lasts long enough to reach the leash.
  a.sim.movement.cmdMove(1, {scout}, cellCentre(44), cellCentre(20), Formation::box, false);
  const int64_t postX = a.w.engageX[spear], postY = a.w.engageY[spear];
  ASSERT_TRUE(runUntil(a, 300, [&] { return a.w.order[spear] != orders::attack; }));
  EXPECT_EQ(a.w.order[spear], orders::move);
  EXPECT_GT(dist(a.w, spear, postX, postY), 8 * 1024);
  // The distance is checked as the unit walks, so it turns back soon after crossing 8 cells, well
  // before a ninth.
  EXPECT_LT(dist(a.w, spear, postX, postY), 9 * 1024);
  ASSERT_TRUE(runUntil(a, 300, [&] { return a.w.order[spear] == orders::idle; }));
  EXPECT_LE(dist(a.w, spear, postX, postY), 16);
}

TEST(Attack, AChaseReplansEveryTenTicksOnlyWhenItsPathNoLongerLeadsToTheTarget) {
  Arena a(blankMap(48));
  const int64_t spear = a.unit(units::spearman, 5, 20, 0);
  const int64_t scout = a.unit(units::scout, 15, 20, 1);
  a.w.stance[scout] = stances::passive;
  a.sim.combat.cmdAttack(0, {spear}, scout);
  a.run(1);
  // Gives the last point of the spearman's path, which is where the chase is heading. Without a
  // group it returns -1, -1, so the checks fail plainly instead of looking up group -1.
  const auto pathEnd = [&] {
    const int64_t g = a.w.group[spear];
    return g < 0 ? World::GroupPoint{-1, -1, 0} : a.w.groupPoint(g, a.w.groupLength(g));
  };
  ASSERT_EQ(pathEnd().x, a.w.x[scout]);
  a.w.y[scout] += 1024;  // still close to where the path leads: kept
  // 20 ticks contain two at which a new plan is due, so the path is kept by choice and not because
  // its turn had not come.
  a.run(20);
  EXPECT_EQ(pathEnd().y, cellCentre(20));
  a.w.y[scout] = cellCentre(32);  // far off it: re-planned at the next tick that is due
  // Any 10 ticks in a row contain exactly one where id + tick is a multiple of 10. Including the
  // id spreads the planning of many chasers over different ticks.
  for (int k = 0; k < 10; ++k) {
    // Read before the step, because the step advances the tick and the check needs the one in
    // which planning was done.
    const int64_t tick = a.w.tick;
    a.run(1);
    if (pathEnd().y != cellCentre(20)) {
      EXPECT_EQ(mod(spear + tick, 10), 0);
      EXPECT_EQ(pathEnd().y, cellCentre(32));
      return;
    }
  }
  FAIL() << "the chase never re-planned";
}

// The order goes attackMove, attack, attackMove, idle. Meeting an enemy saves the end of the path
// in resumeX and resumeY, and the end of the fight plans a way there and clears them to -1.
TEST(Attack, AnAttackMoveFightsThenWalksOnToTheEndOfItsPath) {
  Arena a(blankMap(48));
  const int64_t spear = a.unit(units::spearman, 5, 10, 0);
  const int64_t villager = a.unit(units::villager, 15, 10, 1);
  a.w.stance[villager] = stances::passive;
  // The goal lies 100 off the centre of its cell, so the checks below show that the exact point is
  // kept and not just the cell.
  a.sim.movement.cmdMove(0, {spear}, cellCentre(40), cellCentre(10) + 100, Formation::box, true);
  ASSERT_TRUE(runUntil(a, 200, [&] { return a.w.order[spear] == orders::attack; }));
  EXPECT_EQ(a.w.target[spear], villager);
  EXPECT_EQ(a.w.resumeX[spear], cellCentre(40));
  EXPECT_EQ(a.w.resumeY[spear], cellCentre(10) + 100);
  ASSERT_TRUE(runUntil(a, 400, [&] { return a.w.order[spear] == orders::attackMove; }));
  EXPECT_EQ(a.w.kind[villager], kinds::dead);
  EXPECT_EQ(a.w.resumeX[spear], -1);
  ASSERT_TRUE(runUntil(a, 600, [&] { return a.w.order[spear] == orders::idle; }));
  EXPECT_LE(dist(a.w, spear, cellCentre(40), cellCentre(10) + 100), 16);
}

TEST(Attack, UnarmedUnitsOnAnAttackMoveWalkPastEnemiesAndArrive) {
  Arena a(blankMap(48));
  const int64_t caravan = a.unit(units::caravan, 5, 10, 0);
  const int64_t ruler = a.unit(units::king, 5, 12, 0);
  const int64_t villager = a.unit(units::villager, 15, 10, 1);
  const int64_t villager2 = a.unit(units::villager, 15, 12, 1);
  a.w.stance[villager] = stances::passive;
  a.w.stance[villager2] = stances::passive;
  a.sim.movement.cmdMove(0, {caravan, ruler}, cellCentre(40), cellCentre(11), Formation::box, true);
  bool fought = false;
  ASSERT_TRUE(runUntil(a, 800, [&] {
    // Collected after each step, because a fight that began and ended on the way would not show in
    // the final orders.
    fought = fought || a.w.order[caravan] == orders::attack || a.w.order[ruler] == orders::attack;
    return a.w.order[caravan] == orders::idle && a.w.order[ruler] == orders::idle;
  }));
  EXPECT_FALSE(fought);
  EXPECT_EQ(a.w.hp[villager], unitType(units::villager).hp);
  EXPECT_EQ(a.w.hp[villager2], unitType(units::villager).hp);
  // Only a rough bound, as the two units share one goal and cannot both stand on it; it shows that
  // the caravan went well past the villagers.
  EXPECT_GT(a.w.x[caravan], cellCentre(30));
}

TEST(Attack, ADefensiveAttackMoverTakesItsPostWhereItMeetsTheEnemy) {
  Arena a(blankMap(48));
  const int64_t spear = a.unit(units::spearman, 5, 10, 0);
  a.w.stance[spear] = stances::defensive;
  // 20 cells from the start, while a spearman sees only 4. If the post were still at the start,
  // the spearman would be past its leash at once and turn back before killing anyone.
  const int64_t villager = a.unit(units::villager, 25, 10, 1);
  a.w.stance[villager] = stances::passive;
  a.sim.movement.cmdMove(0, {spear}, cellCentre(40), cellCentre(10), Formation::box, true);
  ASSERT_TRUE(runUntil(a, 300, [&] { return a.w.order[spear] == orders::attack; }));
  // Far beyond 8 cells from where it started: its leash starts here.
  EXPECT_GT(a.w.engageX[spear], cellCentre(5) + 8 * 1024);
  ASSERT_TRUE(runUntil(a, 600, [&] { return a.w.order[spear] == orders::idle; }));
  EXPECT_EQ(a.w.kind[villager], kinds::dead);
  EXPECT_LE(dist(a.w, spear, cellCentre(40), cellCentre(10)), 16);
}

TEST(Attack, AnAttackMoverStandingFarFromItsFleeingEnemyLetsItGoAndWalksOn) {
  Arena a(blankMap(48));
  const int64_t spear = a.unit(units::spearman, 5, 10, 0);
  const int64_t scout = a.unit(units::scout, 12, 10, 1);
  a.w.stance[scout] = stances::passive;
  a.sim.movement.cmdMove(0, {spear}, cellCentre(40), cellCentre(10), Formation::box, true);
  ASSERT_TRUE(runUntil(a, 200, [&] { return a.w.order[spear] == orders::attack; }));
  // The chase reached its end, and the scout is by now beyond sight + 6 cells.
  a.w.group[spear] = -1;
  // Sight of 4 cells and the 6 extra make 10, so at 11 the scout is let go.
  a.w.x[scout] = a.w.x[spear] + 11 * 1024;
  a.run(1);
  EXPECT_EQ(a.w.order[spear], orders::attackMove);
  EXPECT_EQ(a.w.target[spear], -1);
  // It has a new path towards its old goal, and the saved point, now used, is cleared.
  EXPECT_GE(a.w.group[spear], 0);
  EXPECT_EQ(a.w.resumeX[spear], -1);
}

TEST(Attack, AttackingAMineNeverLowersItsHitPoints) {
  Arena a(blankMap(32));
  const int64_t mine = a.building(buildings::mine, 10, 10, 1);
  const int64_t spear = a.unit(units::spearman, 9, 10, 0);
  // A defender that never fights keeps the siege from taking the mine.
  a.w.stance[a.unit(units::archer, 15, 11, 1)] = stances::passive;
  a.sim.combat.cmdAttack(0, {spear}, mine);
  a.run(100);
  // Still attacking after 100 ticks, so the full hit points are not due to the order having ended
  // early.
  EXPECT_EQ(a.w.order[spear], orders::attack);
  EXPECT_EQ(a.w.hp[mine], buildingType(buildings::mine).hp);
}

TEST(Attack, AConvertedTargetEndsTheFightThatTick) {
  Arena a(blankMap(32));
  const int64_t spear = a.unit(units::spearman, 10, 10, 0);
  const int64_t other = a.unit(units::spearman, 11, 10, 1);
  a.w.stance[other] = stances::passive;
  a.sim.combat.cmdAttack(0, {spear}, other);
  a.run(3);
  ASSERT_EQ(a.w.order[spear], orders::attack);
  // The target is alive and within reach; the change of owner alone has to end the fight.
  a.w.owner[other] = 0;
  a.run(1);
  EXPECT_EQ(a.w.order[spear], orders::idle);
  EXPECT_EQ(a.w.target[spear], -1);
}

// Blows land before the dead are removed. A unit brought to zero earlier in the same pass still
// gets its own blow, so the result does not depend on which of the two has the lower id.
TEST(Attack, UnitsThatKillEachOtherInOneTickBothStrike) {
  Arena a(blankMap(32));
  const int64_t first = a.unit(units::swordsman, 10, 10, 0);
  const int64_t second = a.unit(units::swordsman, 10, 10, 1);
  a.w.x[second] += 300;
  a.sim.combat.cmdAttack(0, {first}, second);
  a.sim.combat.cmdAttack(1, {second}, first);
  for (int64_t u : {first, second}) {
    // Any blow does at least 1, so each of them is enough to kill.
    a.w.hp[u] = 1;
    // One tick short of the full period, so that the next pass strikes without waiting.
    a.w.timer[u] = unitType(units::swordsman).attackPeriod - 1;
  }
  a.sim.combat.combat();
  EXPECT_EQ(a.w.kind[first], kinds::dead);
  EXPECT_EQ(a.w.kind[second], kinds::dead);
  EXPECT_EQ(a.w.diedAt[first], a.w.tick);
  EXPECT_EQ(a.w.diedAt[second], a.w.tick);
}

TEST(Attack, SplashHurtsEnemiesAroundTheTargetForHalfABlow) {
  Arena a(blankMap(40));
  const int64_t catapult = a.unit(units::catapult, 5, 10, 0);
  const int64_t target = a.unit(units::spearman, 12, 10, 1);
  const int64_t near = a.unit(units::spearman, 12, 10, 1);
  const int64_t friendOfMine = a.unit(units::spearman, 12, 10, 0);
  const int64_t deer = a.unit(units::animal, 12, 10, kNature);
  const int64_t far = a.unit(units::spearman, 12, 10, 1);
  const int64_t inside = a.unit(units::spearman, 12, 10, 1);
  // The splash radius lies between the 700 used here and the 1100 of the far spearman. The friend
  // and the deer are well within it, so they are spared for whose they are and not for distance.
  a.w.y[near] += 700;
  a.w.y[friendOfMine] -= 700;
  a.w.x[deer] += 600;
  a.w.x[far] += 1100;
  // Keeps its position next to the target but counts as inside the house, so the splash must look
  // at the container and not only at the coordinates.
  a.w.container[inside] = a.building(buildings::house, 30, 30, 1);
  a.sim.combat.cmdAttack(0, {catapult}, target);
  a.w.timer[catapult] = unitType(units::catapult).attackPeriod - 1;
  // Runs this one unit's step alone, so nobody strikes back and no bodies are cleared before the
  // hit points are read.
  a.sim.combat.attackStep(catapult, unitType(units::catapult));
  EXPECT_EQ(a.w.hp[target], 45 - 7);  // 8 - armour 1
  // 7 / 2 = 3.5, rounded down to 3. The half is taken of the blow after armour.
  EXPECT_EQ(a.w.hp[near], 45 - 3);    // half of 7
  EXPECT_EQ(a.w.hp[friendOfMine], 45);
  EXPECT_EQ(a.w.hp[deer], 7);
  EXPECT_EQ(a.w.hp[far], 45);
  EXPECT_EQ(a.w.hp[inside], 45);
}

TEST(Attack, UnitsInsideAreNeitherFoundNorFought) {
  Arena a(blankMap(32));
  const int64_t spear = a.unit(units::spearman, 10, 10, 0);
  const int64_t hidden = a.unit(units::archer, 11, 10, 1);
  a.w.container[hidden] = a.building(buildings::tower, 25, 25, 1);
  EXPECT_EQ(a.sim.combat.findEnemy(spear, 1024), -1);
  a.sim.combat.cmdAttack(0, {spear}, hidden);
  // The order itself is accepted; that the target is sheltered is noticed at the attacker's next
  // step, which ends the fight.
  ASSERT_EQ(a.w.order[spear], orders::attack);
  a.w.stance[spear] = stances::passive;  // so that it looks for nobody else afterwards
  a.run(1);
  EXPECT_EQ(a.w.order[spear], orders::idle);
  EXPECT_EQ(a.w.hp[hidden], unitType(units::archer).hp);
}

TEST(Attack, TheOrderChecksEveryIdAndTheTarget) {
  Arena a(blankMap(32), 3);
  const int64_t spear = a.unit(units::spearman, 10, 10, 0);
  const int64_t ruler = a.unit(units::king, 10, 11, 0);
  const int64_t caravan = a.unit(units::caravan, 10, 12, 0);
  const int64_t priest = a.unit(units::priest, 10, 13, 0);
  const int64_t theirs = a.unit(units::spearman, 12, 10, 1);
  const int64_t theirRuler = a.unit(units::king, 12, 11, 1);
  const int64_t deer = a.unit(units::animal, 12, 12, kNature);
  const int64_t dead = a.unit(units::spearman, 12, 13, 1);
  a.w.kind[dead] = kinds::dead;
  Combat& c = a.sim.combat;
  // The targets are a negative id, one just past the end, one too large for 32 bits, a dead unit
  // and the attacker itself. 2^40 would turn into the valid id 0 if it were ever cut to 32 bits.
  for (int64_t t : {int64_t{-1}, a.w.entityCount(), int64_t{1} << 40, dead, spear})
    c.cmdAttack(0, {spear}, t);
  EXPECT_EQ(a.w.order[spear], orders::idle);

  // Bad, foreign, repeated and unarmed ids share a list with one good spearman, which must still
  // get its order.
  c.cmdAttack(0, {-5, theirs, ruler, caravan, spear, spear, 99999}, theirs);
  EXPECT_EQ(a.w.order[spear], orders::attack);
  EXPECT_EQ(a.w.target[spear], theirs);
  // The order records where the unit stands as its post, from which a defensive unit's leash is
  // measured.
  EXPECT_EQ(a.w.engageX[spear], a.w.x[spear]);
  EXPECT_EQ(a.w.order[theirs], orders::idle);   // not mine to order
  EXPECT_EQ(a.w.order[ruler], orders::idle);    // the ruler never fights
  EXPECT_EQ(a.w.order[caravan], orders::idle);  // nor does anything unarmed

  // Priests convert instead, but never a ruler nor an animal.
  c.cmdAttack(0, {priest}, theirRuler);
  c.cmdAttack(0, {priest}, deer);
  EXPECT_EQ(a.w.order[priest], orders::idle);
  c.cmdAttack(0, {priest}, theirs);
  EXPECT_EQ(a.w.order[priest], orders::convert);
  EXPECT_EQ(a.w.target[priest], theirs);

  // A direct order replaces the current target, and it is the way to reach an animal, since
  // findEnemy passes over them.
  c.cmdAttack(0, {spear}, deer);  // animals may be hunted
  EXPECT_EQ(a.w.target[spear], deer);
}

TEST(Towers, ATownCentreWithTenArchersInsideLoosesElevenArrows) {
  Arena a(blankMap(40));
  const int64_t centre = a.building(buildings::townCenter, 10, 10, 0);  // centre (12288, 12288)
  // Each archer inside adds one arrow to the town centre's own: 10 + 1 = 11.
  for (int k = 0; k < 10; ++k) a.w.container[a.unit(units::archer, 1, 1, 0)] = centre;
  a.w.container[a.unit(units::priest, 1, 2, 0)] = centre;  // unarmed: no arrow
  const int64_t sword = a.unit(units::swordsman, 12, 18, 1);  // 6.7 cells from the centre
  a.sim.combat.towers();
  // Armour counts against each arrow on its own: 11 arrows of 4 - 2 = 2 take 22 from 60 and leave
  // 38.
  EXPECT_EQ(a.w.hp[sword], 60 - 11 * (4 - 2));
  // For a shooting building slotSide holds the ticks left to reload. The 20 passes that follow
  // only count it down, and the one after them shoots again.
  EXPECT_EQ(a.w.slotSide[centre], 20);
  for (int k = 0; k < 20; ++k) a.sim.combat.towers();
  EXPECT_EQ(a.w.hp[sword], 38);  // reloading
  a.w.players[0].grantTech(13);  // masonry: arrows + 2
  // The stronger volley does 11 * 4 = 44, more than the 38 left, so the hit points are raised to
  // let every arrow be counted.
  a.w.hp[sword] = 100;
  a.sim.combat.towers();
  EXPECT_EQ(a.w.hp[sword], 100 - 11 * (6 - 2));
}

TEST(Towers, AnArrowThatKillsPassesTheRestOfTheVolleyOn) {
  Arena a(blankMap(40));
  const int64_t centre = a.building(buildings::townCenter, 10, 10, 0);
  for (int k = 0; k < 10; ++k) a.w.container[a.unit(units::archer, 1, 1, 0)] = centre;
  const int64_t nearer = a.unit(units::villager, 12, 16, 1);
  const int64_t farther = a.unit(units::villager, 12, 17, 1);
  const int64_t beyond = a.unit(units::villager, 12, 21, 1);
  a.sim.combat.towers();
  // Six arrows would leave 25 - 24 = 1, so a seventh is needed. That leaves 11 - 7 = 4 for the
  // next nearest, who survives them with 9.
  EXPECT_LT(a.w.hp[nearer], 1);              // seven arrows of 4
  EXPECT_EQ(a.w.hp[farther], 25 - 4 * 4);    // the other four
  EXPECT_EQ(a.w.hp[beyond], 25);
}

TEST(Towers, OnlyFinishedShootingBuildingsShootAndNeverAtAnimalsOrTheSheltered) {
  Arena a(blankMap(40));
  // placeBuilding lays a foundation without progress, unlike a.building, whose town centres above
  // shoot at once.
  const int64_t tower = a.sim.setup.placeBuilding(0, buildings::tower, 10 * 40 + 10);
  const int64_t house = a.building(buildings::house, 20, 10, 0);
  const int64_t enemy = a.unit(units::spearman, 12, 10, 1);
  const int64_t deer = a.unit(units::animal, 11, 11, kNature);
  a.sim.combat.towers();
  EXPECT_EQ(a.w.hp[enemy], 45);  // still a foundation
  // Progress equal to the full build work is what makes the building finished.
  a.w.progress[tower] = buildingType(buildings::tower).buildWork;
  a.w.container[enemy] = house;
  a.sim.combat.towers();
  EXPECT_EQ(a.w.hp[enemy], 45);
  EXPECT_EQ(a.w.hp[deer], 7);
  a.w.container[enemy] = -1;
  // The pass before loosed nothing and so started no reload; the tower shoots as soon as the enemy
  // is outside.
  a.sim.combat.towers();
  EXPECT_EQ(a.w.hp[enemy], 45 - (5 - 1));
}

TEST(Deaths, BodiesLieOnlyOutsideBuildingsFallAndAnimalsLeaveCarcasses) {
  Arena a(blankMap(32));
  const int64_t outside = a.unit(units::spearman, 5, 5, 0);
  const int64_t house = a.building(buildings::house, 20, 20, 0);
  const int64_t inside = a.unit(units::spearman, 21, 21, 0);
  const int64_t deer = a.unit(units::animal, 10, 10, kNature);
  const int64_t wall = a.building(buildings::wall, 15, 15, 1);
  a.w.container[inside] = house;
  for (int64_t i : {outside, inside, deer, wall}) a.w.hp[i] = 0;
  // A recognisable tick, so that diedAt can be told from a default value.
  a.w.tick = 77;
  a.sim.combat.deaths();
  EXPECT_EQ(a.w.kind[outside], kinds::dead);
  EXPECT_EQ(a.w.diedAt[outside], 77);
  EXPECT_EQ(a.w.kind[inside], kinds::dead);
  // Someone who dies inside leaves no body on the map, and -1 marks that.
  EXPECT_EQ(a.w.diedAt[inside], -1);
  EXPECT_EQ(a.w.kind[wall], kinds::dead);
  // The fallen wall gives its cell back, or units would still be blocked by a building that is
  // gone.
  EXPECT_EQ(a.w.occupancy.occupant(15 * 32 + 15), -1);
  EXPECT_EQ(a.w.kind[house], kinds::building);
  // The carcass cell is stored as its complement: cell 330 becomes -331. Every cell, even cell 0,
  // then gives a negative number, which keeps 0 free to mean no carcass.
  EXPECT_EQ(a.w.auxB[deer], ~(10 * 32 + 10));
  EXPECT_EQ(a.w.feature[10 * 32 + 10], features::hunt);
  EXPECT_EQ(a.w.amount[10 * 32 + 10], 150);
}

TEST(Wildlife, ADangerousAnimalTurnsOnItsAttackerAndKeepsItsFirstFoe) {
  Arena a(blankMap(32, kHills));  // hills: animals with id mod 8 = 3 are bears
  const int64_t spear = a.unit(units::spearman, 10, 10, 0);
  const int64_t other = a.unit(units::spearman, 10, 12, 0);
  // The order of spawning matters, as the id decides the species. Another entity made before these
  // two would shift their ids and could turn the bear into something else.
  const int64_t deer = a.sim.wildlife.spawnAnimal(20 * 32 + 10);
  const int64_t bear = a.sim.wildlife.spawnAnimal(11 * 32 + 11);
  ASSERT_EQ(a.sim.wildlife.wildOf(deer), Wildlife::game);
  ASSERT_EQ(a.sim.wildlife.wildOf(bear), Wildlife::bear);
  // Lands exactly one blow: the order sets the target, the unit is put 400 units from it, the
  // timer is one tick short of the period, and a single attackStep does the rest.
  const auto strike = [&](int64_t u, int64_t animal) {
    a.sim.combat.cmdAttack(0, {u}, animal);
    a.w.x[u] = a.w.x[animal] + 400;
    a.w.y[u] = a.w.y[animal];
    a.w.timer[u] = unitType(units::spearman).attackPeriod - 1;
    a.sim.combat.attackStep(u, unitType(units::spearman));
  };
  strike(spear, deer);
  EXPECT_EQ(a.w.hp[deer], 7 - 4);
  EXPECT_EQ(a.w.order[deer], orders::idle);  // game does not fight back

  strike(spear, bear);
  strike(other, bear);
  EXPECT_EQ(a.w.hp[bear], 45 - 8);
  EXPECT_EQ(a.w.order[bear], orders::attack);
  // The second spearman struck later, but the bear stays with the one who hit it first.
  EXPECT_EQ(a.w.target[bear], spear);
  EXPECT_EQ(a.w.stance[bear], stances::defensive);
  EXPECT_EQ(a.w.engageX[bear], cellCentre(11));  // its post is home
  EXPECT_EQ(a.w.engageY[bear], cellCentre(11));
}

TEST(Wildlife, HuntersOfAKilledAnimalGoOnToItsCarcassSoldiersDoNot) {
  Arena a(blankMap(32));
  const int64_t deer = a.sim.wildlife.spawnAnimal(10 * 32 + 10);
  const int64_t hunter = a.unit(units::villager, 9, 10, 0);
  const int64_t soldier = a.unit(units::spearman, 11, 10, 0);
  a.sim.combat.cmdAttack(0, {hunter, soldier}, deer);
  // Set by hand, so that deaths() alone has to find the hunters and send them on.
  a.w.hp[deer] = 0;
  a.sim.combat.deaths();
  // The villager's attack becomes a gather order on the cell of the carcass, with no new command
  // from the player.
  EXPECT_EQ(a.w.order[hunter], orders::gather);
  EXPECT_EQ(a.w.targetCell[hunter], 10 * 32 + 10);
  EXPECT_EQ(a.w.gatherFeature[hunter], features::hunt);
  EXPECT_EQ(a.w.order[soldier], orders::attack);  // its fight ends at its own next step
}

TEST(Wildlife, AnAnimalWithNoFreeGroundNearbyLeavesNoCarcass) {
  // Trees everywhere except one cell, which is then filled below as well, so the search for a
  // place to put the carcass comes up empty.
  std::vector<std::string> rows(12, std::string(12, 'T'));
  rows[5][5] = '.';
  auto map = test::drawnMap(rows);
  Arena a(map);
  const int64_t deer = a.unit(units::animal, 5, 5, kNature);
  a.w.feature[5 * 12 + 5] = features::tree;  // even its own cell is taken
  a.w.hp[deer] = 0;
  a.sim.combat.deaths();
  // 0 means no carcass was left; the animal is still removed as usual.
  EXPECT_EQ(a.w.auxB[deer], 0);
  EXPECT_EQ(a.w.kind[deer], kinds::dead);
}

}  // namespace
}  // namespace qv
