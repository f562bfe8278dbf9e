// Religion: conversion (range, time, housing, theology), healing by idle
// priests and the priests' and temples' weight on mine sieges.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "sim_fixture.h"
#include "tests/sim/command_stream.h"

namespace qv {
namespace {

using test::Arena;
using test::blankMap;

constexpr int64_t kTheology = 15;

// Player 0's priest at (10, 10) and player 1's passive spearman three cells
// east, within reach; player 0 has a house (room for 5) unless told not to.
struct Mission : Arena {
  explicit Mission(bool house = true) : Arena(blankMap(32)) {
    if (house) building(buildings::house, 2, 2, 0);
    priest = unit(units::priest, 10, 10, 0);
    spear = unit(units::spearman, 13, 10, 1);
    w.stance[spear] = stances::passive;
  }
  void order() { sim.combat.cmdAttack(0, {priest}, spear); }
  int64_t priest, spear;
};

TEST(Conversion, ThePriestStandsEightyTicksOrFiftySevenAfterTheology) {
  for (const bool theology : {false, true}) {
    Mission m;
    if (theology) m.w.players[0].grantTech(kTheology);
    const int64_t time = theology ? 57 : 80;
    EXPECT_EQ(m.sim.religion.conversionTime(0), time);
    m.order();
    EXPECT_EQ(m.w.order[m.priest], orders::convert);
    m.run(time - 1);
    EXPECT_EQ(m.w.owner[m.spear], 1) << theology;
    EXPECT_EQ(m.w.timer[m.priest], time - 1);
    m.run(1);
    EXPECT_EQ(m.w.owner[m.spear], 0) << theology;
    EXPECT_EQ(m.w.stance[m.spear], stances::aggressive);
    EXPECT_EQ(m.w.order[m.spear], orders::idle);
    EXPECT_EQ(m.w.order[m.priest], orders::idle);
    EXPECT_EQ(m.w.players[0].population, 2);  // it counts against its new side's housing
    EXPECT_EQ(m.w.players[1].population, 0);
  }
}

TEST(Conversion, TheNewSideCountsTheUnitAtOnceSoASecondConversionFindsNoRoom) {
  Mission m;
  m.w.players[0].population = 4;
  m.w.players[0].housing = 5;
  const int64_t other = m.unit(units::spearman, 12, 12, 1);
  const int64_t second = m.unit(units::priest, 10, 12, 0);
  m.order();
  m.sim.combat.cmdAttack(0, {second}, other);
  m.w.timer[m.priest] = m.w.timer[second] = 79;
  m.sim.religion.priests();
  EXPECT_EQ(m.w.owner[m.spear], 0);
  EXPECT_EQ(m.w.players[0].population, 5);
  EXPECT_EQ(m.w.owner[other], 1);  // the first took the last place
  EXPECT_EQ(m.w.order[second], orders::idle);
}

TEST(Conversion, APriestWithoutFreeHousingStandsTheFullTimeThenGivesUp) {
  Mission m(false);  // no house: housing 0, population 1
  m.order();
  m.run(79);
  EXPECT_EQ(m.w.order[m.priest], orders::convert);
  m.run(1);
  EXPECT_EQ(m.w.owner[m.spear], 1);
  EXPECT_EQ(m.w.order[m.priest], orders::idle);
  EXPECT_EQ(m.w.target[m.priest], -1);
}

TEST(Conversion, ATargetLeavingTheRangeResetsTheCountAndThePriestFollows) {
  Mission m;
  m.order();
  m.run(40);
  ASSERT_EQ(m.w.timer[m.priest], 40);
  m.w.x[m.spear] += 9 * kCellUnits;  // now 12 cells off
  m.run(1);
  EXPECT_EQ(m.w.timer[m.priest], 0);
  EXPECT_GE(m.w.group[m.priest], 0);  // on its way
  EXPECT_EQ(m.w.order[m.priest], orders::convert);
  // On the way `timer` counts the ticks it is stuck, for the movement to
  // give up on a blocked path: converting leaves that count alone.
  m.w.timer[m.priest] = 7;
  m.sim.religion.priests();
  EXPECT_EQ(m.w.timer[m.priest], 7);
  m.w.timer[m.priest] = 0;
  // Walking the 7 cells back into range takes a while, and then the whole
  // count again: nothing changes hands within 80 ticks of the move.
  m.run(79);
  EXPECT_EQ(m.w.owner[m.spear], 1);
  int64_t ticks = 80;
  while (m.w.owner[m.spear] == 1 && ticks < 400) m.run(1), ++ticks;
  EXPECT_EQ(m.w.owner[m.spear], 0);
  EXPECT_GT(ticks, 80 + 7 * kCellUnits / unitType(units::priest).speed);
  EXPECT_EQ(m.w.group[m.priest], -1);
}

TEST(Conversion, ATargetNobodyCanWalkToIsGivenUp) {
  std::vector<std::string> rows(32, std::string(32, '.'));
  for (auto& row : rows) row[16] = '~';  // a channel from top to bottom
  Arena a(test::drawnMap(rows));
  a.building(buildings::house, 2, 2, 0);
  const int64_t priest = a.unit(units::priest, 10, 10, 0);
  const int64_t spear = a.unit(units::spearman, 24, 10, 1);
  a.sim.combat.cmdAttack(0, {priest}, spear);
  a.sim.religion.priests();
  EXPECT_EQ(a.w.order[priest], orders::idle);
  EXPECT_EQ(a.w.group[priest], -1);
}

TEST(Conversion, TheOrderOnlyTakesAnotherPlayersUnitThatIsNoRuler) {
  Arena a(blankMap(32), 3);
  const int64_t priest = a.unit(units::priest, 10, 10, 0);
  const int64_t theirPriest = a.unit(units::priest, 11, 11, 1);
  const int64_t ruler = a.unit(units::king, 12, 10, 1);
  const int64_t mine = a.unit(units::spearman, 10, 12, 0);
  const int64_t deer = a.sim.wildlife.spawnAnimal(9 * 32 + 9);
  const int64_t house = a.building(buildings::house, 14, 14, 1);
  const int64_t dead = a.unit(units::spearman, 12, 12, 1);
  a.w.kind[dead] = kinds::dead;
  const int64_t enemy = a.unit(units::spearman, 13, 10, 2);
  struct Case {
    std::string what;
    std::vector<int64_t> units;
    int64_t target;
  };
  const Case cases[] = {
      {"a ruler", {priest}, ruler},
      {"an animal", {priest}, deer},
      {"an own unit", {priest}, mine},
      {"a building", {priest}, house},
      {"a dead unit", {priest}, dead},
      {"no entity (-1)", {priest}, -1},
      {"no entity (past the end)", {priest}, a.w.entityCount()},
      {"no entity (far past)", {priest}, std::numeric_limits<int64_t>::max()},
      {"another player's priest", {theirPriest}, enemy},
      {"a priest id that is no unit", {house}, enemy},
  };
  for (const Case& c : cases) {
    a.sim.combat.cmdAttack(0, c.units, c.target);
    EXPECT_EQ(a.w.order[priest], orders::idle) << c.what;
    EXPECT_EQ(a.w.order[theirPriest], orders::idle) << c.what;
    EXPECT_EQ(a.w.target[priest], -1) << c.what;
  }
  a.sim.combat.cmdAttack(0, {priest, priest}, enemy);
  EXPECT_EQ(a.w.order[priest], orders::convert);
  EXPECT_EQ(a.w.target[priest], enemy);
}

TEST(Conversion, ThePriestStopsWhenItsTargetIsGoneInsideOrAlreadyWon) {
  struct Case {
    std::string what;
    std::function<void(Mission&)> change;
  };
  const Case cases[] = {
      {"died", [](Mission& m) { m.w.kind[m.spear] = kinds::dead; }},
      {"went inside", [](Mission& m) { m.w.container[m.spear] = m.building(buildings::tower, 20, 20, 1); }},
      {"already won over", [](Mission& m) { m.w.owner[m.spear] = 0; }},
      {"target id negative", [](Mission& m) { m.w.target[m.priest] = -7; }},
      {"target id past the end", [](Mission& m) { m.w.target[m.priest] = m.w.entityCount() + 3; }},
      {"target id far off", [](Mission& m) { m.w.target[m.priest] = std::numeric_limits<int64_t>::min(); }},
      {"target a building", [](Mission& m) { m.w.target[m.priest] = 0; }},
  };
  for (const Case& c : cases) {
    Mission m;
    m.order();
    m.run(10);
    c.change(m);
    m.sim.religion.priests();
    EXPECT_EQ(m.w.order[m.priest], orders::idle) << c.what;
    EXPECT_EQ(m.w.target[m.priest], -1) << c.what;
  }
}

TEST(Conversion, RulersCannotBeConvertedEvenWhenTheOrderWasGivenBeforeTheCrown) {
  Mission m;
  m.order();
  m.w.type[m.spear] = units::king;  // what a ruler in its place would be
  m.run(100);
  EXPECT_EQ(m.w.owner[m.spear], 1);
  EXPECT_EQ(m.w.order[m.priest], orders::idle);
}

TEST(Conversion, AConvertedUnitFightsForItsNewSideAtOnce) {
  Mission m;
  const int64_t villager = m.unit(units::villager, 15, 12, 1);
  m.order();
  m.run(80);
  ASSERT_EQ(m.w.owner[m.spear], 0);
  m.run(8);  // idle soldiers look around every 8 ticks
  EXPECT_EQ(m.w.order[m.spear], orders::attack);
  EXPECT_EQ(m.w.target[m.spear], villager);
}

// ------------------------------------------------------------ healing

// The first tick from `from` on which the priest heals.
int64_t healTick(int64_t priest, int64_t from) {
  int64_t t = from;
  while (mod(priest + t, 15) != 0) ++t;
  return t;
}

TEST(Healing, AnIdlePriestHealsTheMostWoundedOfItsSideNearbyEveryFifteenTicks) {
  Arena a(blankMap(32));
  const int64_t priest = a.unit(units::priest, 10, 10, 0);
  const int64_t a1 = a.unit(units::spearman, 12, 10, 0);  // lost 5, lower id
  const int64_t a2 = a.unit(units::spearman, 10, 13, 0);  // lost 5
  const int64_t far = a.unit(units::spearman, 15, 10, 0);  // lost 30, 5 cells off
  const int64_t enemy = a.unit(units::spearman, 11, 10, 1);  // lost 30
  const int64_t inside = a.unit(units::spearman, 10, 11, 0);  // lost 30, sheltered
  a.w.container[inside] = a.building(buildings::tower, 20, 20, 0);
  a.w.hp[a1] = a.w.hp[a2] = 40;
  a.w.hp[far] = a.w.hp[enemy] = a.w.hp[inside] = 15;

  const int64_t t = healTick(priest, 100);
  a.w.tick = t - 1;
  a.sim.religion.priests();
  EXPECT_EQ(a.w.hp[a1], 40);  // not its tick
  a.w.tick = t;
  a.sim.religion.priests();
  EXPECT_EQ(a.w.hp[a1], 41);  // a tie: the lower id
  EXPECT_EQ(a.w.hp[a2], 40);
  a.w.tick = t + 15;
  a.sim.religion.priests();
  EXPECT_EQ(a.w.hp[a2], 41);  // now the most wounded
  for (int64_t u : {far, enemy, inside}) EXPECT_EQ(a.w.hp[u], 15);

  a.w.hp[priest] = 10;  // it may heal itself
  a.w.tick = t + 30;
  a.sim.religion.priests();
  EXPECT_EQ(a.w.hp[priest], 11);

  // Walking or converting, it heals nobody.
  a.w.group[priest] = 0;
  a.w.tick = t + 45;
  a.sim.religion.priests();
  EXPECT_EQ(a.w.hp[priest], 11);
  a.w.group[priest] = -1;
  a.w.order[priest] = orders::convert;
  a.w.target[priest] = enemy;
  a.w.x[enemy] = a.w.x[priest] + 4000;  // in reach: it only counts
  a.w.tick = t + 60;
  a.sim.religion.priests();
  EXPECT_EQ(a.w.hp[priest], 11);
  EXPECT_EQ(a.w.timer[priest], 1);
}

TEST(Healing, AFullyHealedSideIsLeftAsItIs) {
  Arena a(blankMap(32));
  const int64_t priest = a.unit(units::priest, 10, 10, 0);
  const int64_t spear = a.unit(units::spearman, 11, 10, 0);
  a.w.hp[spear] = 44;
  for (int64_t k = 0; k < 60; ++k) {
    a.w.tick = 300 + k;
    a.sim.religion.priests();
  }
  EXPECT_EQ(a.w.hp[spear], 45);  // one point every 15 ticks, never above its hit points
  EXPECT_EQ(a.w.hp[priest], 30);
}

// ------------------------------------------------------------ sieges

TEST(DefectThreshold, PriestsAndTemplesNearTheMineMoveItByTwenty) {
  // Player 0's mine at (10, 10) (centre (11, 11)); player 1 besieges.
  struct Place {
    int64_t what;  // a unit type, or -1 - building type
    int64_t x, y;  // fixed-point position (units) or top-left cell (buildings)
    int64_t owner;
    int64_t progress = -1;
    bool inside = false;
  };
  const auto cell = [](int64_t c) { return cellCentre(c); };
  const int64_t centre = 11 * kCellUnits;
  const Place ownPriest{units::priest, cell(13), cell(11), 0};
  const Place theirPriest{units::priest, cell(9), cell(12), 1};
  const Place ownTemple{-1 - buildings::temple, 18, 10, 0};
  struct Case {
    std::string what;
    std::vector<Place> places;
    int64_t threshold;
  };
  const Case cases[] = {
      {"nobody", {}, 50},
      {"a besieging priest", {theirPriest}, 30},
      {"a defending priest", {ownPriest}, 70},
      {"one of each", {ownPriest, theirPriest}, 50},
      {"two defending priests", {ownPriest, {units::priest, cell(10), cell(13), 0}}, 70},
      {"two besieging priests", {theirPriest, {units::priest, cell(12), cell(9), 1}}, 30},
      {"a finished temple", {ownTemple}, 70},
      {"a temple and a priest", {ownTemple, ownPriest}, 70},
      {"a temple against a priest", {ownTemple, theirPriest}, 50},
      {"a temple at 600 work", {{-1 - buildings::temple, 18, 10, 0, 600}}, 70},
      {"a temple at 599 work", {{-1 - buildings::temple, 18, 10, 0, 599}}, 50},
      {"the besieger's temple", {{-1 - buildings::temple, 18, 10, 1}}, 50},
      {"a temple far off", {{-1 - buildings::temple, 24, 10, 0}}, 50},
      {"a priest at exactly 7 cells", {{units::priest, centre + 7168, centre, 1}}, 30},
      {"a priest just beyond", {{units::priest, centre + 7169, centre, 1}}, 50},
      {"a priest inside a tower", {{units::priest, cell(13), cell(11), 0, -1, true}}, 50},
      {"a third player's priest", {{units::priest, cell(13), cell(11), 2}}, 50},
      {"an own soldier", {{units::spearman, cell(13), cell(11), 0}}, 50},
  };
  for (const Case& c : cases) {
    Arena a(blankMap(40), 3);
    const int64_t mine = a.building(buildings::mine, 10, 10, 0);
    ASSERT_EQ(a.w.x[mine], centre);
    const int64_t tower = a.building(buildings::tower, 30, 30, 0);
    for (const Place& p : c.places) {
      if (p.what < 0) {
        const int64_t b = a.building(-1 - p.what, p.x, p.y, p.owner);
        if (p.progress >= 0) a.w.progress[b] = p.progress;
      } else {
        const int64_t u = a.unit(p.what, 0, 0, p.owner);
        a.w.x[u] = p.x;
        a.w.y[u] = p.y;
        if (p.inside) a.w.container[u] = tower;
      }
    }
    EXPECT_EQ(a.sim.religion.defectThreshold(mine, 1), c.threshold) << c.what;
  }
}

// ------------------------------------------------------------ hostile orders

// Priests in the thick of both sides, and hostile command streams from
// both players: nothing throws and two runs agree tick by tick.
TEST(Conversion, HostileCommandStreamsAmongPriestsReplayIdentically) {
  const auto play = [] {
    auto sim = test::simWithPlayers(blankMap(48), {10 * 48 + 10, 36 * 48 + 36});
    World& w = sim->world;
    for (int64_t k = 0; k < 24; ++k)
      w.spawn(kinds::unit, k % 3 == 0 ? units::spearman : units::priest, k % 2, cellCentre(20 + k % 6),
              cellCentre(20 + k / 6), 20);
    test::CommandStream stream(11);
    std::vector<uint32_t> hashes;
    for (int64_t t = 0; t < 800; ++t) {
      for (int64_t p = 0; p < 2; ++p) {
        Command c = stream.next(*sim, p);
        // Half of what goes in is an attack order: the one priests obey.
        if (stream.rng().below(2) == 0) {
          AttackTarget attack;
          stream.ints("units", attack.units);
          stream.u("target", attack.target);
          c = Command(std::move(attack));
        }
        sim->applyInput("p" + std::to_string(p), c);
      }
      sim->step();
      hashes.push_back(w.liveHash());
    }
    return hashes;
  };
  std::vector<uint32_t> first, second;
  ASSERT_NO_THROW(first = play());
  ASSERT_NO_THROW(second = play());
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace qv
