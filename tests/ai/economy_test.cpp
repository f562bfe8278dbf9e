// The town's growth: age advance and its savings, villagers, houses, camps,
// builders, soldiers and research.
#include <gtest/gtest.h>

#include "ai/economy.h"
#include "ai_fixture.h"

namespace qv {
namespace {

using test::AiWorld;
using test::blankMap;
using test::commandsOf;
using test::Village;
using test::countOf;

bool trainsAt(const std::vector<Command>& commands, int64_t building, int64_t unit) {
  for (const TrainUnit& t : commandsOf<TrainUnit>(commands))
    if (t.building == building && t.unitType == unit) return true;
  return false;
}

bool places(const std::vector<Command>& commands, int64_t type) {
  for (const PlaceBuilding& p : commandsOf<PlaceBuilding>(commands))
    if (p.buildingType == type) return true;
  return false;
}

TEST(AiEconomy, TheAgeIsSavedForButVillagersAndWoodPurchasesGoOn) {
  // 16 villagers, housing 20: a house is due, a villager can be trained.
  Village v(16, 3);
  const int64_t barracks = v.building(buildings::barracks, 30, 20);
  v.player(0).resources = {400, 500, 0, 150};
  auto commands = v.think();
  EXPECT_EQ(countOf<AdvanceAge>(commands), 0);             // 500 food not there yet...
  EXPECT_TRUE(trainsAt(commands, v.tc, units::villager));  // ...villagers ignore the savings
  EXPECT_FALSE(trainsAt(commands, barracks, units::spearman));  // soldiers need food: saved for the age
  EXPECT_FALSE(trainsAt(commands, barracks, units::slinger));
  EXPECT_TRUE(places(commands, buildings::house));  // wood only: goes on

  v.player(0).resources = {560, 500, 0, 150};
  commands = v.think();
  EXPECT_EQ(countOf<AdvanceAge>(commands), 1);

  // Already advancing: nothing more to save for, the barracks trains.
  v.player(0).resources = {400, 500, 0, 150};
  v.player(0).ageProgress = 10;
  commands = v.think();
  EXPECT_EQ(countOf<AdvanceAge>(commands), 0);
  EXPECT_EQ(commandsOf<TrainUnit>(commands).size(), 2u);  // a villager and a soldier
}

TEST(AiEconomy, FifteenVillagersDoNotSaveForTheAge) {
  Village v(15, 3);
  const int64_t barracks = v.building(buildings::barracks, 30, 20);
  v.player(0).resources = {400, 500, 0, 150};
  const auto commands = v.think();
  EXPECT_EQ(countOf<AdvanceAge>(commands), 0);
  EXPECT_TRUE(trainsAt(commands, barracks, units::spearman) || trainsAt(commands, barracks, units::slinger));
}

TEST(AiEconomy, VillagersAreTrainedWithinTheirLimits) {
  struct Case {
    const char* name;
    int64_t villagers, houses, queued, food, age;
    bool trains;
  };
  const Case cases[] = {
      {"room and food", 3, 0, 0, 50, 0, true},
      {"one queued", 3, 0, 1, 50, 0, true},
      {"two queued", 3, 0, 2, 50, 0, false},
      {"49 food", 3, 0, 0, 49, 0, false},
      {"housing full", 5, 0, 0, 500, 0, false},
      {"23 and one queued", 23, 5, 1, 500, 0, false},
      {"23 in the first age", 23, 5, 0, 500, 0, true},
      {"33 in the second age", 33, 6, 0, 500, 1, true},
      {"34 in the second age", 34, 7, 0, 500, 1, false},
  };
  for (const Case& c : cases) {
    Village v(c.villagers, c.houses);
    v.player(0).resources = {c.food, 0, 0, 0};
    v.player(0).age = c.age;
    for (int64_t k = 0; k < c.queued; ++k) v.w.queue[static_cast<std::size_t>(v.tc)].push_back(units::villager);
    EXPECT_EQ(trainsAt(v.think(), v.tc, units::villager), c.trains) << c.name;
  }
}

TEST(AiEconomy, OneHouseAtATimeAndNoneAtTwoHundred) {
  Village v(10);
  v.player(0).resources = {0, 500, 0, 0};
  EXPECT_TRUE(places(v.think(), buildings::house));
  const int64_t house = v.building(buildings::house, 30, 30, 0, false);
  EXPECT_FALSE(places(v.think(), buildings::house));  // one is going up
  v.w.progress[house] = buildingType(buildings::house).buildWork;
  EXPECT_TRUE(places(v.think(), buildings::house));
  // Housing at the cap: no more houses, however full.
  Village big(10);
  big.player(0).resources = {0, 500, 0, 0};
  big.look(0);
  big.player(0).housing = 200, big.player(0).population = 200;
  EXPECT_FALSE(places(big.ai.think(big.sim), buildings::house));
}

TEST(AiEconomy, AnUnattendedConstructionGetsOneBuilder) {
  Village v(3);
  const int64_t site = v.building(buildings::barracks, 30, 20, 0, false);
  auto help = commandsOf<HelpBuild>(v.think());
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].building, site);
  EXPECT_EQ(help[0].units, std::vector<int64_t>{v.people[0]});
  // Someone is on it already: nobody else is sent.
  v.w.order[v.people[1]] = orders::build;
  v.w.target[v.people[1]] = site;
  EXPECT_TRUE(commandsOf<HelpBuild>(v.think()).empty());
}

TEST(AiEconomy, ABuilderIsNotSentAgainToTheSameFoundationWithin300Ticks) {
  Village v(3);
  const int64_t site = v.building(buildings::barracks, 30, 20, 0, false);
  v.w.tick = 1000;
  ASSERT_EQ(commandsOf<HelpBuild>(v.think()).size(), 1u);
  // Ten ticks on the builder stands idle again: it could not get there.
  v.w.tick = 1010;
  EXPECT_TRUE(commandsOf<HelpBuild>(v.think()).empty());
  v.w.tick = 1299;
  EXPECT_TRUE(commandsOf<HelpBuild>(v.think()).empty());
  v.w.tick = 1300;
  const auto again = commandsOf<HelpBuild>(v.think());
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].building, site);
  EXPECT_EQ(again[0].units, std::vector<int64_t>{v.people[0]});
}

TEST(AiEconomy, ALumberCampGoesUpByTreesFarFromAnyDropOff) {
  Village v(3);
  for (int64_t y = 5; y < 9; ++y)
    for (int64_t x = 30; x < 34; ++x) v.sim.setup.setFeature(v.cell(x, y), features::tree);
  v.player(0).resources = {0, 300, 0, 0};
  std::vector<PlaceBuilding> camps;
  for (const PlaceBuilding& p : commandsOf<PlaceBuilding>(v.think()))
    if (p.buildingType == buildings::lumberCamp) camps.push_back(p);
  ASSERT_EQ(camps.size(), 1u);
  const int64_t cx = camps[0].cell % 48, cy = camps[0].cell / 48;
  EXPECT_LE(std::max(std::abs(cx - 31), std::abs(cy - 6)), 8);
  // A camp within six cells of the nearest tree: none more.
  v.building(buildings::lumberCamp, 30, 10);
  EXPECT_FALSE(places(v.think(), buildings::lumberCamp));
}

TEST(AiEconomy, AFullBarracksDrawsNoUnitAFreeOneDrawsBeforeItPays) {
  Village v(0, 4);
  const int64_t barracks = v.building(buildings::barracks, 30, 20);
  v.w.queue[static_cast<std::size_t>(barracks)] = {units::spearman, units::spearman};
  const Rng before = v.ai.state().rng;
  EXPECT_FALSE(trainsAt(v.think(), barracks, units::spearman));
  EXPECT_EQ(v.ai.state().rng, before);
  // Room in the queue but no money: the pick is still drawn.
  v.w.queue[static_cast<std::size_t>(barracks)].pop_back();
  EXPECT_TRUE(commandsOf<TrainUnit>(v.think()).empty());
  EXPECT_NE(v.ai.state().rng, before);
}

TEST(AiEconomy, AnUnaffordableDrawFallsBackToTheFirstChoiceTheTownCanPay) {
  // Age 0 barracks: spearman, spearman, slinger. No wood: a spearman cannot
  // be paid, a slinger can, whatever the draw.
  for (int64_t seed = 1; seed <= 6; ++seed) {
    Village v(0, 4);
    v.ai.state().rng = Rng(seed);
    const int64_t barracks = v.building(buildings::barracks, 30, 20);
    v.player(0).resources = {100, 0, 0, 100};
    EXPECT_TRUE(trainsAt(v.think(), barracks, units::slinger)) << seed;
    // Wood but no gold: the first choice, a spearman, whatever the draw.
    v.player(0).resources = {100, 100, 0, 0};
    EXPECT_TRUE(trainsAt(v.think(), barracks, units::spearman)) << seed;
    // Neither: nothing at the barracks (the town centre still trains a villager).
    v.player(0).resources = {100, 0, 0, 0};
    for (const TrainUnit& t : commandsOf<TrainUnit>(v.think())) EXPECT_NE(t.building, barracks) << seed;
  }
}

TEST(AiEconomy, UniqueUnitsReplaceTheirGenericUnitOnceTheAgeAllows) {
  struct Case {
    int64_t civ, age, pick, unit;
  };
  const Case cases[] = {
      {0, 0, units::swordsman, units::swordsman}, {0, 1, units::swordsman, units::legionary},
      {1, 1, units::archer, units::chariotArcher}, {2, 1, units::spearman, units::immortal},
      {3, 1, units::archer, units::crossbowman},   {3, 0, units::archer, units::archer},
      {4, 1, units::spearman, units::spearman},    {1, 1, units::swordsman, units::swordsman},
  };
  for (const Case& c : cases) EXPECT_EQ(unitFor(c.civ, c.age, c.pick), c.unit) << c.civ << " " << c.pick;
}

TEST(AiEconomy, ResearchWaitsForTwiceItsCostOneAtATime) {
  Village v(0, 4);
  v.building(buildings::lumberCamp, 30, 30);
  v.player(0).resources = {0, 149, 0, 0};
  EXPECT_TRUE(commandsOf<Research>(v.think()).empty());  // baskets cost 75 wood
  v.player(0).resources = {1000, 1000, 0, 0};
  const auto research = commandsOf<Research>(v.think());
  ASSERT_EQ(research.size(), 1u);
  EXPECT_EQ(research[0].building, v.tc);
  EXPECT_EQ(research[0].tech, 0);
  // Baskets under way in the town centre: the next is the axes, at the camp.
  v.w.queue[static_cast<std::size_t>(v.tc)] = {Techs::kResearchBase + 0};
  const auto next = commandsOf<Research>(v.think());
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].tech, 1);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// With an enemy overseas and a finished dock, the last three places of the
// population are kept for transports until there are three of them.
TEST(AiEconomy, TheLastPlacesOfThePopulationAreKeptForTransportsWhenTheEnemyIsOverseas) {
  struct Case {
    const char* name;
    int64_t freePlaces;
    int64_t transports;
    bool dock, overseas, soldiers;
  };
  const Case cases[] = {
      {"room kept", 3, 0, true, true, false},
      {"enough room", 4, 0, true, true, true},
      {"three transports already", 3, 3, true, true, true},
      {"no dock", 3, 0, false, true, true},
      {"every enemy on home land", 3, 0, true, false, true},
  };
  for (const Case& k : cases) {
    // 64 x 64: home land west of column 40, a sea, the enemy's land east of 48.
    std::vector<std::string> rows(64, std::string(40, '.') + std::string(8, '~') + std::string(16, '.'));
    test::AiWorld a(test::drawnMap(rows));
    SkirmishAi ai(0, "p0", {k.overseas ? a.cell(56, 30) : a.cell(30, 50)}, 1);
    a.building(buildings::townCenter, 10, 30);
    const int64_t barracks = a.building(buildings::barracks, 20, 30);
    if (k.dock) a.building(buildings::dock, 38, 20);
    for (int64_t n = 0; n < k.transports; ++n) a.unit(units::transport, 42, 10 + 2 * n);
    for (int64_t n = 0; n < 5; ++n) a.building(buildings::house, 2 + 3 * n, 2);  // housing 30
    const int64_t housing = 30;
    // Villagers (train none: 24 of them) make up the population.
    for (int64_t n = 0; n < housing - k.freePlaces - k.transports; ++n) a.unit(units::villager, 2 + n % 20, 40 + n / 20);
    a.player(0).resources = {5000, 5000, 5000, 5000};
    bool soldier = false;
    for (const TrainUnit& u : test::commandsOf<TrainUnit>(a.think(ai))) soldier = soldier || u.building == barracks;
    EXPECT_EQ(soldier, k.soldiers) << k.name;
  }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Villagers settled on another landmass leave room under the limit for
// villagers at home.
TEST(AiEconomy, SettlersOverseasDoNotCountAgainstTheVillagersAtHome) {
  for (const bool overseas : {false, true}) {
    // 64 x 64: home land west of column 40, a sea, another land east of 48.
    std::vector<std::string> rows(64, std::string(40, '.') + std::string(8, '~') + std::string(16, '.'));
    test::AiWorld a(test::drawnMap(rows));
    SkirmishAi ai(0, "p0", {}, 1);
    const int64_t tc = a.building(buildings::townCenter, 10, 30);
    for (int64_t n = 0; n < 8; ++n) a.building(buildings::house, 2 + 3 * n, 2);  // housing to spare
    for (int64_t n = 0; n < 20; ++n) a.unit(units::villager, 2 + n % 20, 40 + n / 20);
    for (int64_t n = 0; n < 4; ++n) a.unit(units::villager, overseas ? 52 + n : 20 + n, 50);  // 24 in all
    a.player(0).resources = {1000, 0, 0, 0};
    bool villager = false;
    for (const TrainUnit& u : test::commandsOf<TrainUnit>(a.think(ai)))
      villager = villager || (u.building == tc && u.unitType == units::villager);
    EXPECT_EQ(villager, overseas);
  }
}

}  // namespace
}  // namespace qv
