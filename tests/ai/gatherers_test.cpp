// Giving villagers work: shares of the village, miners, farms, the memory of
// resources they could not reach, hunting, and rebalancing.
#include <gtest/gtest.h>

#include "ai/gatherers.h"
#include "ai/places.h"
#include "ai_fixture.h"

namespace qv {
namespace {

using test::commandsOf;
using test::Village;

// Who received a gather order, and where.
std::map<int64_t, int64_t> gatherOrders(const std::vector<Command>& commands) {
  std::map<int64_t, int64_t> out;
  for (const GatherAt& g : commandsOf<GatherAt>(commands))
    for (const int64_t u : g.units) out[u] = g.cell;
  return out;
}

// Sets a worker busy on a resource, as the view shows it.
void working(Village& v, int64_t villager, int64_t resource, int64_t target = -1) {
  v.w.order[villager] = orders::gather;
  v.w.carryType[villager] = resource;
  v.w.target[villager] = target;
}

// With plenty of houses, stocks between the short and the rich marks and too
// little wood for a barracks: the think only hands out work.
void quiet(Village& v) { v.player(0).resources = {300, 170, 300, 300}; }

TEST(AiGatherers, TwoIdleVillagersGetTwoFarmsAndTheSecondBuildsOneWhenThereIsOnlyOne) {
  Village v(2, 4);
  const int64_t a = v.building(buildings::farm, 30, 30), b = v.building(buildings::farm, 34, 30);
  v.player(0).resources = {0, 0, 0, 0};
  auto orders = gatherOrders(v.think());
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[v.people[0]], v.w.occupancy.occupant(orders[v.people[0]]) == a ? v.cell(31, 31) : v.cell(35, 31));
  EXPECT_NE(v.w.occupancy.occupant(orders[v.people[0]]), v.w.occupancy.occupant(orders[v.people[1]]));
  EXPECT_EQ(v.w.occupancy.occupant(orders[v.people[0]]), a);
  EXPECT_EQ(v.w.occupancy.occupant(orders[v.people[1]]), b);

  // One free farm: the second farmer builds its own, if 60 wood are left.
  Village one(2, 4);
  one.building(buildings::farm, 30, 30);
  one.player(0).resources = {0, 60, 0, 0};
  const auto commands = one.think();
  EXPECT_EQ(gatherOrders(commands).size(), 1u);
  const auto placed = commandsOf<PlaceBuilding>(commands);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].buildingType, buildings::farm);
  EXPECT_EQ(placed[0].builders, std::vector<int64_t>{one.people[1]});
  one.player(0).resources = {0, 59, 0, 0};
  EXPECT_TRUE(commandsOf<PlaceBuilding>(one.think()).empty());
}

TEST(AiGatherers, AResourceGivenUpOnWithin300TicksIsAvoidedFor1800) {
  Village v(1, 4);
  const int64_t near = v.cell(18, 26), far = v.cell(10, 26);
  v.sim.setup.setFeature(near, features::berries);
  v.sim.setup.setFeature(far, features::berries);
  v.w.tick = 1000;
  AiState& memory = v.ai.state();
  memory.lastSent[v.people[0]] = {near, 701};  // 299 ticks ago, and now idle again
  memory.avoid[v.cell(40, 40)] = 999;          // expired: forgotten
  EXPECT_EQ(gatherOrders(v.think())[v.people[0]], far);
  EXPECT_EQ(memory.avoid.at(near), 2800);
  EXPECT_FALSE(memory.avoid.contains(v.cell(40, 40)));
  EXPECT_EQ(memory.lastSent.at(v.people[0]).cell, far);
  EXPECT_EQ(memory.lastSent.at(v.people[0]).tick, 1000);

  // Sent 300 ticks ago: it worked there a while, nothing is avoided.
  Village w(1, 4);
  w.sim.setup.setFeature(near, features::berries);
  w.w.tick = 1000;
  w.ai.state().lastSent[w.people[0]] = {near, 700};
  EXPECT_EQ(gatherOrders(w.think())[w.people[0]], near);
  EXPECT_TRUE(w.ai.state().avoid.empty());
}

TEST(AiGatherers, AFarmOrATreeGivenUpOnIsNotHandedOutAgain) {
  // The farmer went idle ten ticks after it was sent to the only farm: it
  // could not get there. The farm is not handed out again, and with no wood
  // for another farm and no tree the farmer stays idle.
  Village v(1, 4);
  v.building(buildings::farm, 30, 30);
  v.player(0).resources = {0, 0, 0, 0};
  v.w.tick = 1000;
  v.ai.state().lastSent[v.people[0]] = {v.cell(31, 31), 990};
  EXPECT_TRUE(gatherOrders(v.think()).empty());
  EXPECT_TRUE(v.ai.state().avoid.contains(v.cell(31, 31)));

  // The last resort, the nearest tree, is remembered like any other sending:
  // given up on at once, it is not chosen again.
  Village w(1, 4);
  w.player(0).resources = {0, 0, 0, 0};
  const int64_t tree = w.cell(12, 30);
  w.sim.setup.setFeature(tree, features::tree);
  w.w.tick = 1000;
  EXPECT_EQ(gatherOrders(w.think()).at(w.people[0]), tree);
  EXPECT_EQ(w.ai.state().lastSent.at(w.people[0]).cell, tree);
  w.w.tick = 1010;
  EXPECT_TRUE(gatherOrders(w.think()).empty());
  EXPECT_TRUE(w.ai.state().avoid.contains(tree));
}

TEST(AiGatherers, HuntersAreNotSentToAnAnimalOnAnAvoidedCell) {
  Village v(1, 4);
  const int64_t stuck = v.unit(units::animal, 16, 28, kNature);
  const int64_t free = v.unit(units::animal, 8, 28, kNature);
  v.ai.state().avoid[v.cell(16, 28)] = 5000;
  const auto attacks = commandsOf<AttackTarget>(v.think());
  ASSERT_EQ(attacks.size(), 1u);
  EXPECT_EQ(attacks[0].target, free);
  EXPECT_NE(attacks[0].target, stuck);
  EXPECT_EQ(v.ai.state().lastSent.at(v.people[0]).cell, v.cell(8, 28));
}

TEST(AiGatherers, HuntersLeaveAnimalsStandingWhereNobodyCanStep) {
  Village v(2, 4);
  const int64_t onBush = v.unit(units::animal, 16, 28, kNature);
  v.sim.setup.setFeature(v.cell(16, 28), features::berries);
  const int64_t underHouse = v.unit(units::animal, 9, 9, kNature);  // the first house covers (8..9, 8..9)
  // The first villager is already running after the one on the bush.
  v.w.order[v.people[0]] = orders::attack;
  v.w.target[v.people[0]] = onBush;
  v.w.group[v.people[0]] = 0;
  const auto commands = v.think();
  for (const AttackTarget& a : commandsOf<AttackTarget>(commands)) {
    EXPECT_NE(a.target, onBush);
    EXPECT_NE(a.target, underHouse);
  }
  // Both villagers are given other work: the bush itself, for instance.
  const auto orders = gatherOrders(commands);
  EXPECT_TRUE(orders.contains(v.people[0]));
  EXPECT_TRUE(orders.contains(v.people[1]));
}

TEST(AiGatherers, MinersAndVillagersBoundForAMineCountForItsResource) {
  // Food and wood workers, villagers walking into the gold mine (still
  // carrying wood), miners digging inside it, and one idle villager, who
  // goes where the village falls shortest of its shares: berries, a tree
  // or the mine.
  struct Case {
    const char* name;
    int64_t food, wood, walkers, miners;
    const char* expected;
  };
  const Case cases[] = {
      // 12 at work with the miners: food 6 wanted, 5 there; wood 4 of 3; gold 1 of 2.
      {"miners count, for gold", 5, 3, 0, 2, "berries"},
      // 10 at work: gold 1 wanted, and the walker is it.
      {"a walker counts for gold", 5, 3, 1, 0, "berries"},
      {"nobody on gold", 6, 3, 0, 0, "mine"},
  };
  for (const Case& c : cases) {
    Village v(c.food + c.wood + c.walkers + 1, 4);
    v.player(0).resources = {300, 99, 300, 300};  // no lumber camp, no barracks
    const int64_t mine = v.building(buildings::mine, 30, 30);
    v.w.carryType[mine] = kGold;
    v.w.amount[v.w.footprintOrigin(mine)] = 500;
    std::size_t k = 0;
    for (int64_t n = 0; n < c.food; ++n) working(v, v.people[k++], kFood);
    for (int64_t n = 0; n < c.wood; ++n) working(v, v.people[k++], kWood);
    for (int64_t n = 0; n < c.walkers; ++n) working(v, v.people[k++], kWood, mine);
    for (int64_t n = 0; n < c.miners; ++n) v.w.container[v.unit(units::villager, 31, 31)] = mine;
    const int64_t berries = v.cell(25, 26), tree = v.cell(12, 30);
    v.sim.setup.setFeature(berries, features::berries);
    v.sim.setup.setFeature(tree, features::tree);
    const int64_t sent = gatherOrders(v.think())[v.people[k]];
    const std::string where = sent == berries ? "berries" : sent == tree ? "tree" : sent == v.cell(31, 31) ? "mine" : "?";
    EXPECT_EQ(where, c.expected) << c.name;
  }
}

TEST(AiGatherers, NobodyIsSentToDigAtADepositWithoutAMine) {
  // Gold is the short share, but a mine needs 150 wood (and a camp 100): the
  // villager goes to food or wood, whichever is further below its share,
  // rather than to the bare deposit.
  struct Case {
    int64_t food, wood;
    bool toBerries;
  };
  for (const Case& c : {Case{6, 3, false}, Case{4, 5, true}}) {
    Village v(10, 4);
    v.player(0).resources = {300, 99, 300, 300};
    int64_t k = 0;
    for (int64_t n = 0; n < c.food; ++n) working(v, v.people[k++], kFood);
    for (int64_t n = 0; n < c.wood; ++n) working(v, v.people[k++], kWood);
    for (const int64_t cell : {v.cell(26, 26), v.cell(27, 26), v.cell(26, 27), v.cell(27, 27)})
      v.w.feature[cell] = features::gold;
    v.w.amount[v.cell(26, 26)] = 1000;
    const int64_t tree = v.cell(12, 30), berries = v.cell(18, 27);
    v.sim.setup.setFeature(tree, features::tree);
    v.sim.setup.setFeature(berries, features::berries);
    // 10 at work: food wants 5, wood 3.
    EXPECT_EQ(gatherOrders(v.think())[v.people[9]], c.toBerries ? berries : tree) << c.food;
  }
}

TEST(AiGatherers, IdleVillagersStaffTheMineOfTheShortResource) {
  Village v(10, 4);
  quiet(v);
  for (int64_t k = 0; k < 5; ++k) working(v, v.people[k], kFood);
  for (int64_t k = 5; k < 9; ++k) working(v, v.people[k], kWood);
  const int64_t mine = v.building(buildings::mine, 30, 30);
  v.w.carryType[mine] = kGold;
  v.w.amount[v.w.footprintOrigin(mine)] = 500;
  EXPECT_EQ(gatherOrders(v.think())[v.people[9]], v.cell(31, 31));
  // An unfinished mine is helped instead.
  v.w.progress[mine] = 10;
  const auto help = commandsOf<HelpBuild>(v.think());
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].building, mine);
}

TEST(AiGatherers, ATakenOffWorkerOnlyMovesToWorkOnAnotherResource) {
  // Wood is rich and food short by stock; by shares the village wants wood,
  // but those taken off wood go to food, the resource running short.
  Village b(8, 4);
  b.player(0).resources = {100, 900, 300, 300};
  for (int64_t k = 0; k < 6; ++k) working(b, b.people[k], kFood);
  for (int64_t k = 6; k < 8; ++k) working(b, b.people[k], kWood);
  const int64_t berries = b.cell(25, 26);
  b.sim.setup.setFeature(berries, features::berries);
  const int64_t tree = b.cell(12, 30);
  b.sim.setup.setFeature(tree, features::tree);
  b.ai.state().lastSent[b.people[6]] = {tree, -50};
  b.w.tick = 0;
  const auto sent = gatherOrders(b.think());
  EXPECT_TRUE(b.ai.state().avoid.empty());  // taken off, it did not give up
  EXPECT_EQ(sent.count(b.people[6]) ? sent.at(b.people[6]) : -1, berries);
  EXPECT_EQ(sent.count(b.people[7]) ? sent.at(b.people[7]) : -1, berries);

  // By shares the village wants food: the first wood gatherer goes to it.
  Village w(4, 4);
  w.player(0).resources = {100, 900, 300, 300};
  working(w, w.people[0], kFood);
  for (int64_t k = 1; k < 4; ++k) working(w, w.people[k], kWood);
  w.sim.setup.setFeature(w.cell(25, 26), features::berries);
  const auto orders = gatherOrders(w.think());
  EXPECT_EQ(orders.at(w.people[1]), w.cell(25, 26));
}

TEST(AiGatherers, AnIdleVillagerLeavesAResourceWithMoreThan800InStockAlone) {
  // One wood worker and one idle villager: by shares the village wants food.
  struct Case {
    Cost stocks;
    bool toBerries;
  };
  const Case cases[] = {
      {{800, 99, 300, 300}, true},   // not above 800
      {{801, 99, 300, 300}, false},  // above: the next shortest share, stone, has no mine: a tree
      {{900, 900, 900, 900}, true},  // all above 800: as if none were
  };
  for (const Case& c : cases) {
    Village v(2, 4);
    v.player(0).resources = c.stocks;
    working(v, v.people[0], kWood);
    const int64_t berries = v.cell(18, 26), tree = v.cell(25, 26);  // within 6 cells of the town centre
    v.sim.setup.setFeature(berries, features::berries);
    v.sim.setup.setFeature(tree, features::tree);
    const auto orders = gatherOrders(v.think());
    ASSERT_TRUE(orders.contains(v.people[1])) << c.stocks[kFood];
    EXPECT_EQ(orders.at(v.people[1]), c.toBerries ? berries : tree) << c.stocks[kFood];
  }
}

TEST(AiGatherers, ARichResourceWhoseWorkersAreAllInsideMinesIsPassedOverForTheNextRichest) {
  // Stone is the richest but its workers dig inside the mine; food, also
  // rich, has farmers in the open: two of them move, to wood.
  Village v(4, 4);
  v.player(0).resources = {900, 50, 2000, 100};
  for (int64_t k = 0; k < 4; ++k) working(v, v.people[k], kFood);
  const int64_t mine = v.building(buildings::mine, 30, 30);
  v.w.carryType[mine] = kStone;
  v.w.amount[v.w.footprintOrigin(mine)] = 500;
  for (int64_t n = 0; n < 2; ++n) v.w.container[v.unit(units::villager, 31, 31)] = mine;
  const int64_t tree = v.cell(25, 26);
  v.sim.setup.setFeature(tree, features::tree);
  const auto orders = gatherOrders(v.think());
  EXPECT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders.count(v.people[0]) ? orders.at(v.people[0]) : -1, tree);
  EXPECT_EQ(orders.count(v.people[1]) ? orders.at(v.people[1]) : -1, tree);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A mine whose resource piles up lets its miners out while some other
// resource is at most 800; never one of a resource at 800 or less, an
// unfinished mine or an empty one.
TEST(AiGatherers, AMineWhoseResourcePilesUpLetsItsMinersOut) {
  struct Case {
    Cost stocks;
    int64_t miners;
    bool released;
  };
  const Case cases[] = {
      {{100, 100, 801, 100}, 2, true},     // stone piles up, the rest is short
      {{100, 100, 800, 100}, 2, false},    // 800 is not too much
      {{900, 900, 900, 900}, 2, false},    // everything piles up: nowhere better to go
      {{100, 100, 801, 100}, 0, false},    // nobody inside
  };
  for (const Case& k : cases) {
    test::Village v(4, 3);
    const int64_t mine = v.building(buildings::mine, 30, 30);
    v.w.carryType[mine] = kStone;
    v.w.amount[v.w.footprintOrigin(mine)] = 500;
    for (int64_t m = 0; m < k.miners; ++m) v.w.container[v.unit(units::villager, 31, 31)] = mine;
    v.player(0).resources = k.stocks;
    const auto released = test::commandsOf<ReleaseWorkers>(v.think());
    EXPECT_EQ(!released.empty(), k.released) << k.stocks[kStone] << " " << k.miners;
    if (!released.empty()) {
      EXPECT_EQ(released[0].mine, mine);
    }
  }
}

// The quick "is there any" search tests the very cells of the ring search
// out to its last ring, corners included, and the same conditions on each.
TEST(AiGatherers, FeatureWithinAgreesWithTheRingSearch) {
  struct Case {
    const char* what;
    int64_t cx, cy;  // the search centre's cell
    int64_t fx, fy;  // the fish
    int64_t amount;
    bool avoided, explored;
    int64_t feature;
    bool found;
  };
  const Case cases[] = {
      {"last ring's corner", 10, 10, 32, 32, 50, false, true, features::fish, true},
      {"last ring's other corner", 30, 30, 8, 8, 50, false, true, features::fish, true},
      {"one ring too far", 10, 10, 33, 10, 50, false, true, features::fish, false},
      {"the centre itself", 10, 10, 10, 10, 50, false, true, features::fish, true},
      {"nothing left", 10, 10, 12, 12, 0, false, true, features::fish, false},
      {"avoided", 10, 10, 12, 12, 50, true, true, features::fish, false},
      {"never explored", 10, 10, 12, 12, 50, false, false, features::fish, false},
      {"another feature", 10, 10, 12, 12, 50, false, true, features::tree, false},
      {"by the map's corner", 1, 2, 0, 0, 50, false, true, features::fish, true},
      {"across the map's edge", 46, 2, 0, 2, 50, false, true, features::fish, false},
  };
  for (const Case& c : cases) {
    test::AiWorld a(test::blankMap(48));
    a.look(0);
    const int64_t cell = a.cell(c.fx, c.fy);
    a.w.feature[static_cast<std::size_t>(cell)] = static_cast<uint8_t>(c.feature);
    a.w.amount[static_cast<std::size_t>(cell)] = static_cast<uint16_t>(c.amount);
    if (!c.explored) a.player(0).explored.setRow(c.fx, c.fx, c.fy, 0);
    SkirmishAi ai{0, "p0", {}, 1};
    if (c.avoided) ai.state().avoid[cell] = 1 << 20;
    const PlayerView view{a.sim, 0};
    const Think t(view, a.w.size, a.sim.hpaWater().components(), ai.state());
    const int64_t x = cellCentre(c.cx), y = cellCentre(c.cy);
    EXPECT_EQ(featureWithin(t, features::fish, x, y, 22), c.found) << c.what;
    EXPECT_EQ(nearestFeature(t, features::fish, x, y, 22) >= 0, c.found) << c.what;
  }
}

// A mine search that found no deposit is not run again in the same think,
// and only a search for the same deposit is answered from memory: a search
// for gold that found none says nothing about stone.
TEST(AiGatherers, AFailedMineSearchIsRememberedOnlyForTheSameSearch) {
  Village v(3);
  v.player(0).resources = {1000, 1000, 1000, 1000};
  // A 2 x 2 stone deposit beside the town, and no gold anywhere.
  for (const int64_t cell : {v.cell(26, 26), v.cell(27, 26), v.cell(26, 27), v.cell(27, 27)})
    v.w.feature[static_cast<std::size_t>(cell)] = features::stone;
  v.w.amount[static_cast<std::size_t>(v.cell(26, 26))] = 1000;
  v.look(0);
  const PlayerView view{v.sim, 0};
  Think t(view, v.w.size, v.sim.hpaWater().components(), v.ai.state());
  t.tc = v.tc;
  t.home = homeCell(t, v.tc);
  EXPECT_FALSE(staffMine(t, v.people[0], kGold));
  EXPECT_FALSE(staffMine(t, v.people[0], kGold));  // remembered: the same answer
  ASSERT_TRUE(staffMine(t, v.people[1], kStone));
  const auto placed = commandsOf<PlaceBuilding>(t.commands);
  ASSERT_EQ(placed.size(), 1U);
  EXPECT_EQ(placed[0].cell, v.cell(26, 26));
  EXPECT_EQ(placed[0].buildingType, buildings::mine);
}

}  // namespace
}  // namespace qv
