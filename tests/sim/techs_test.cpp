// Research and the arithmetic of the bonus counters.
#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace qv {
namespace {

using test::blankMap;
using test::simWithPlayers;

// Checks how research is ordered, paid for and finished, and how known technologies change
// gathering, carrying, farms and combat. The fixture starts a two-player match and gives player 0
// ample resources. The research tests send commands as p0 through the simulation's input and its
// steps, then read the building's queue, the timer and the resources. The tests of the bonus
// arithmetic skip that path: they grant technologies straight to the player state and ask the
// techs object at once, without a step.
class TechsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = simWithPlayers(blankMap(64), {12 * 64 + 12, 50 * 64 + 50});
    World& w = sim->world;
    // The last match wins, so this has to run before a test adds another building for player 0.
    for (int64_t i = 0; i < w.entityCount(); ++i)
      if (w.kind[i] == kinds::building && w.owner[i] == 0) town = i;
    w.players[0].resources = {5000, 5000, 5000, 5000};
  }

  // Spawns the building straight into the world at one fixed point, with no cost and no call to
  // setup.placeBuilding, so several can share the spot.
  int64_t building(int64_t type, int64_t owner = 0, bool finished = true) {
    World& w = sim->world;
    const int64_t id = w.spawn(kinds::building, type, owner, 40 * 1024, 40 * 1024, buildingType(type).hp);
    if (finished) w.progress[id] = buildingType(type).buildWork;
    return id;
  }

  // The sender is p0 whoever owns the building. On return the command has been applied, but an
  // accepted technology has only just entered the queue.
  void research(int64_t b, int64_t t) {
    sim->applyInput("p0", Research{b, t});
    sim->step();  // commands apply in the step after the next
    sim->step();
  }

  const std::vector<int64_t>& queueOf(int64_t b) const { return sim->world.queue[static_cast<std::size_t>(b)]; }

  std::unique_ptr<CivSim> sim;
  int64_t town = -1;
};

// A queue holds unit types as they are and technologies as 1000 plus their number, so technology 0
// appears as 1000. Its price of 75 wood leaves 5000 - 75 = 4925.
TEST_F(TechsTest, ResearchPaysAndQueuesTheTechnology) {
  research(town, 0);
  EXPECT_EQ(queueOf(town), (std::vector<int64_t>{1000}));
  EXPECT_EQ(sim->world.players[0].resources, (Cost{5000, 4925, 5000, 5000}));
  EXPECT_TRUE(sim->techs.researching(0, 0));
  EXPECT_FALSE(sim->techs.researching(1, 0));
}

TEST_F(TechsTest, EachCheckRefusesItsCase) {
  World& w = sim->world;
  const int64_t barracks = building(buildings::barracks);
  const int64_t unfinished = building(buildings::barracks, 0, false);
  const int64_t enemyTown = building(buildings::townCenter, 1);
  struct Case {
    const char* why;
    int64_t building, tech;
  };
  const Case refused[] = {
      {"technology below range", town, -1},
      {"technology above range", town, 16},
      {"not a building", sim->ownUnits(0, {1, 2, 3, 4, 5, 6, 7})[0], 0},
      {"not an entity", 1 << 20, 0},
      {"someone else's building", enemyTown, 0},
      {"the wrong building", barracks, 0},
      {"an unfinished building", unfinished, 4},
      {"a later age", town, 6},
  };
  for (const auto& c : refused) {
    const auto before = w.players[0].resources;
    research(c.building, c.tech);
    EXPECT_EQ(w.players[0].resources, before) << c.why;
  }
  // The id 1 << 20 is left out because queueOf indexes without a bounds check.
  for (int64_t b : {town, barracks, unfinished, enemyTown}) EXPECT_TRUE(queueOf(b).empty());
}

TEST_F(TechsTest, OwnedTechnologiesPrerequisitesAndDuplicatesAreRefused) {
  World& w = sim->world;
  // Raised so that technology 9 is turned down for its missing prerequisite, not for the player's
  // age.
  w.players[0].age = 1;
  w.players[0].grantTech(0);
  research(town, 0);  // already known
  EXPECT_TRUE(queueOf(town).empty());
  research(town, 9);  // shaft mining needs mining picks
  EXPECT_TRUE(queueOf(town).empty());
  research(town, 3);  // mining picks
  research(town, 9);  // still being researched: not yet known
  EXPECT_EQ(queueOf(town), (std::vector<int64_t>{1003}));
  // This queue is empty, so the refusal shows that the check covers the player as a whole, not
  // just the queue of the building asked.
  const int64_t second = building(buildings::townCenter);
  research(second, 3);  // the same technology in another building
  EXPECT_TRUE(queueOf(second).empty());
}

TEST_F(TechsTest, ResearchNeedsRoomInTheQueueAndTheFullCost) {
  World& w = sim->world;
  // Leaves one place of the 30: technology 0 takes it, and technology 3 then finds none.
  w.queue[static_cast<std::size_t>(town)].assign(29, units::villager);
  research(town, 0);
  EXPECT_EQ(queueOf(town).size(), 30u);
  research(town, 3);  // the queue is full now
  EXPECT_EQ(queueOf(town).size(), 30u);
  w.queue[static_cast<std::size_t>(town)].clear();
  // One food short. The wood would be enough, yet none may be taken: the whole price is checked
  // before any part is paid.
  w.players[0].resources = {99, 50, 0, 0};  // mining picks cost 100 food, 50 wood
  research(town, 3);
  EXPECT_TRUE(queueOf(town).empty());
  EXPECT_EQ(w.players[0].resources, (Cost{99, 50, 0, 0}));
  w.players[0].resources = {100, 50, 0, 0};
  research(town, 3);
  EXPECT_EQ(w.players[0].resources, (Cost{0, 0, 0, 0}));
}

TEST_F(TechsTest, ResearchCompletesAtTheHeadOfTheQueueEvenAtThePopulationCap) {
  World& w = sim->world;
  const int64_t barracks = building(buildings::barracks);
  w.spawn(kinds::unit, units::villager, 0, 5 * 1024, 30 * 1024, 25);  // the fifth of five
  sim->applyInput("p0", TrainUnit{barracks, units::spearman});
  research(town, 0);  // woven baskets: 250 ticks
  ASSERT_EQ(w.players[0].population, w.players[0].housing);
  // The steps inside research() may already have advanced the timer. Counting from its present
  // value up to 249 puts completion on the very next step, at 250.
  const int64_t started = w.timer[town];
  for (int64_t k = started; k < 249; ++k) sim->step();
  EXPECT_FALSE(w.players[0].hasTech(0));
  sim->step();
  EXPECT_TRUE(w.players[0].hasTech(0));
  EXPECT_EQ(w.players[0].bonusOf(TechEffect::carry), 3);
  EXPECT_TRUE(queueOf(town).empty());
  EXPECT_EQ(w.timer[town], 0);
  EXPECT_FALSE(sim->techs.researching(0, 0));
  // The spearman still waits for room.
  EXPECT_EQ(queueOf(barracks), (std::vector<int64_t>{units::spearman}));
  // A unit held back by the population cap gathers no training time while it waits.
  EXPECT_EQ(w.timer[barracks], 0);
}

TEST_F(TechsTest, PloughThenIrrigationStackOnFarmsAndFoodGathering) {
  PlayerState& me = sim->world.players[0];
  me.grantTech(2);
  me.grantTech(8);
  EXPECT_EQ(me.bonusOf(TechEffect::farmFood), 50);
  EXPECT_EQ(me.bonusOf(TechEffect::gatherFood), 20);
  // The base of 300 food plus 50 percent gives 450, and the gathering bonus of 20 cuts the base 20
  // ticks to 16.
  EXPECT_EQ(sim->techs.farmFood(0), 450);
  EXPECT_EQ(sim->techs.gatherTicks(0, kFood), 16);
}

TEST_F(TechsTest, GatherTicksCarryAndFarmsForPlayersAndOthers) {
  PlayerState& me = sim->world.players[0];
  me.grantTech(1);
  EXPECT_EQ(sim->techs.gatherTicks(0, kWood), 18);
  me.grantTech(7);
  EXPECT_EQ(sim->techs.gatherTicks(0, kWood), 15);
  // Base ticks by resource index. Nature and player 1 keep them, as bonuses count only for the
  // player who knows the technology.
  const int64_t bases[] = {20, 22, 26, 24};
  for (int64_t r = 0; r < 4; ++r) {
    EXPECT_EQ(sim->techs.gatherTicks(kNature, r), bases[r]);
    EXPECT_EQ(sim->techs.gatherTicks(1, r), bases[r]);
  }
  me.grantTech(0);
  me.grantTech(6);
  EXPECT_EQ(sim->techs.carryCapacity(0), 16);
  EXPECT_EQ(sim->techs.carryCapacity(-1), 10);
  EXPECT_EQ(sim->techs.farmFood(kNature), 300);
}

TEST_F(TechsTest, AttackArmourAndRangeFollowTheArmourClass) {
  World& w = sim->world;
  PlayerState& me = w.players[0];
  me.grantTech(4);   // +1 infantry and cavalry attack
  me.grantTech(5);   // +1 infantry and cavalry armour
  me.grantTech(12);  // composite bows
  const auto make = [&](int64_t type, int64_t owner) {
    return w.spawn(kinds::unit, type, owner, 30000, 30000, unitType(type).hp);
  };
  struct Case {
    int64_t type, owner, attack, armor, range;
  };
  // The two archer rows show the gain side by side: attack 4 to 5, armour 0 to 1 and range 4096 to
  // 5120, which is one cell of 1024.
  const Case cases[] = {
      {units::scout, 0, 4, 1, 0},        {units::caravan, 0, 0, 2, 0},      {units::spearman, 0, 5, 2, 0},
      {units::archer, 0, 5, 1, 5120},    {units::archer, 1, 4, 0, 4096},    {units::warGalley, 0, 6, 1, 6144},
      {units::chariotArcher, 0, 5, 2, 5120}, {units::villager, 0, 3, 0, 0}, {units::catapult, 0, 8, 1, 9216},
  };
  for (const auto& c : cases) {
    const int64_t id = make(c.type, c.owner);
    EXPECT_EQ(sim->techs.attackOf(id), c.attack) << c.type;
    EXPECT_EQ(sim->techs.armorOf(id), c.armor) << c.type;
    EXPECT_EQ(sim->techs.rangeOf(id), c.range) << c.type;
  }
}

TEST_F(TechsTest, DangerousAnimalsHitByTheirSpecies) {
  // Without a projection a cell's habitat follows the terrain of its 32 x 32
  // region: grassland lets an elephant (id divisible by 4) live there.
  World& w = sim->world;
  int64_t elephant = -1, deer = -1;
  // The id decides the species, so animals are spawned until one id is divisible by 4 and another
  // leaves 1 when divided by 8, such as 16 and 17.
  while (elephant < 0 || deer < 0) {
    const int64_t id = sim->wildlife.spawnAnimal(20 * 64 + 20);
    if (id % 4 == 0) elephant = id;
    if (id % 8 == 1) deer = id;
  }
  EXPECT_EQ(sim->techs.attackOf(elephant), 8);
  EXPECT_EQ(w.hp[elephant], 80);
  EXPECT_EQ(sim->techs.attackOf(deer), 0);
  EXPECT_EQ(w.hp[deer], 7);
}

}  // namespace
}  // namespace qv
