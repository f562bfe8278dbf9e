// The local player's orders, against a real match with no computer player:
// every test looks at the commands the controller sends and the markers it
// leaves.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/game/game_controller.h"
#include "tests/sim/sim_fixture.h"

namespace qv {
namespace {

constexpr int64_t kSize = 64;

// Land above row 50 with a grove at (40..41, 30..31), deep water below.
std::shared_ptr<const WorldMap> orderMap() {
  std::vector<std::string> rows;
  for (int64_t y = 0; y < kSize; ++y) {
    // Row 50 is the first water row: tests put ships at row 52 or so and click at row 45 for land.
    std::string row(kSize, y >= 50 ? '~' : '.');
    if (y == 30 || y == 31) row[40] = row[41] = 'T';
    rows.push_back(row);
  }
  return test::drawnMap(rows);
}

// Starts a match for two players and records the local player's commands in sent. While the
// recorder is installed, the commands do not reach the simulation, so queues, positions and stocks
// change only through the tests' own writes and the ticks they run.
class Orders : public ::testing::Test {
 protected:
  void SetUp() override {
    // The start cells are column 6, row 6 for the local player and column 56, row 6 for the other,
    // which leaves the middle of the map free for what the tests place.
    const std::vector<int64_t> civs{0, 1}, starts{6 * kSize + 6, 6 * kSize + 56};
    c = GameController::start(orderMap(), civs, 7, starts, VictoryCondition::conquest,
                              {.computer = std::set<int64_t>{}});
    // Tests that need an order to take effect remove this sink with setCommandSink(nullptr).
    c->setCommandSink([this](const Command& command) { sent.push_back(command); });
  }

  World& world() { return c->sim().world; }
  int64_t unit(int64_t type, int64_t cx, int64_t cy, int64_t owner = 0) {
    return world().spawn(kinds::unit, type, owner, cellCentre(cx), cellCentre(cy), unitType(type).hp);
  }
  // The cell is given as column and row and numbered cy * kSize + cx. Setting progress to the full
  // buildWork is what makes the building finished; with finished false it stays a building site.
  int64_t building(int64_t type, int64_t cx, int64_t cy, int64_t owner = 0, bool finished = true) {
    const int64_t id = c->sim().setup.placeBuilding(owner, type, cy * kSize + cx);
    if (finished) world().progress[static_cast<std::size_t>(id)] = buildingType(type).buildWork;
    return id;
  }
  // One tick, so that the fog knows the newly placed entities.
  void look() { c->stepOnce({}); }
  // Clears the recorded commands so that the next one is sent[0]. Markers are left alone, so a
  // test that selects twice still sees the earlier ones.
  void select(std::vector<int64_t> ids) {
    c->select(ids);
    sent.clear();
  }
  // Checks both that command i exists and that it has the type T. An index past the end also makes
  // at() throw, which ends the test.
  template <class T> const T& sentAs(std::size_t i) {
    EXPECT_LT(i, sent.size());
    const T* command = sent.at(i).as<T>();
    EXPECT_NE(command, nullptr) << "command " << i << " is a " << sent.at(i).className();
    return *command;
  }
  std::vector<int64_t> startVillagers() { return PlayerView(c->sim(), 0).own(kinds::unit, units::villager); }

  std::unique_ptr<GameController> c;
  std::vector<Command> sent;
};

using Ids = std::vector<int64_t>;

int64_t centre(int64_t cell) { return cellCentre(cell); }

// ------------------------------------------------------------ selection

TEST_F(Orders, SelectKeepsOnlyOwnVisibleEntitiesAndAddToggles) {
  const int64_t a = unit(units::spearman, 30, 30), b = unit(units::archer, 31, 30);
  const int64_t enemy = unit(units::spearman, 32, 30, 1);
  look();
  ASSERT_TRUE(c->view().canSee(enemy));
  // The list mixes an enemy that is in sight, a negative id, an id beyond the entities and a
  // duplicate. What remains is a, once: without the add flag a repeated id is not toggled off
  // again.
  c->select(Ids{a, enemy, -1, 99999, a});
  EXPECT_EQ(c->selection, Ids{a});
  c->select(Ids{b, a}, true);  // b is added, a toggled off
  EXPECT_EQ(c->selection, Ids{b});
  c->select(Ids{}, false);
  EXPECT_TRUE(c->selection.empty());
}

TEST_F(Orders, SelectionAndTheTwoInspectionsExcludeEachOther) {
  // Three things compete here: the selection, an inspected entity and an inspected cell.
  // Inspecting an entity empties the selection and the cell, and inspecting a cell drops the
  // entity.
  const int64_t own = unit(units::spearman, 30, 30), enemy = unit(units::spearman, 32, 30, 1);
  look();
  c->select(Ids{own});
  c->inspect(enemy);
  EXPECT_TRUE(c->selection.empty());
  EXPECT_EQ(c->inspected, enemy);
  c->inspectCell(30 * kSize + 40);
  EXPECT_FALSE(c->inspected);
  EXPECT_EQ(c->inspectedCell, 30 * kSize + 40);
  c->inspect(enemy);
  EXPECT_FALSE(c->inspectedCell);
  // Selecting clears the inspected cell but keeps the inspected entity (the
  // screen clears that itself).
  c->inspectCell(5);
  c->inspect(enemy);
  c->select(Ids{own});
  EXPECT_EQ(c->inspected, enemy);
  c->inspectCell(5);
  c->select(Ids{own});
  EXPECT_FALSE(c->inspectedCell);
  // Nothing given clears only its own field.
  c->inspect(std::nullopt);
  EXPECT_EQ(c->selection, Ids{own});
}

TEST_F(Orders, FilteredViewsFollowSelectionOrder) {
  const int64_t caravan = unit(units::caravan, 30, 30), villager = unit(units::villager, 31, 30);
  const int64_t house = building(buildings::house, 34, 34), spear = unit(units::spearman, 32, 30);
  const int64_t ship = unit(units::tradeShip, 30, 52);
  look();
  // This order differs from the order in which the entities were created, so a view that sorted by
  // id would fail. Ships, villagers and caravans count as units too, and the caravan and the trade
  // ship both count as traders.
  c->select(Ids{spear, house, ship, villager, caravan});
  EXPECT_EQ(c->selectedUnits(), (Ids{spear, ship, villager, caravan}));
  EXPECT_EQ(c->selectedBuildings(), Ids{house});
  EXPECT_EQ(c->selectedVillagers(), Ids{villager});
  EXPECT_EQ(c->selectedTraders(), (Ids{ship, caravan}));
}

TEST_F(Orders, IdleVillagersAreThoseWithoutOrderOrWalk) {
  const Ids start = startVillagers();
  ASSERT_EQ(start.size(), 3u);
  EXPECT_EQ(c->idleVillagers(), start);
  c->setCommandSink(nullptr);  // into the simulation this time
  c->select(Ids{start[1]});
  c->smartCommand(centre(20), centre(20), std::nullopt);
  // Two ticks pass before the check, so the test does not demand that the order shows in the very
  // first one. The villager then has somewhere to walk and drops out of the idle list, while the
  // other two keep their order.
  look();
  look();
  EXPECT_EQ(c->idleVillagers(), (Ids{start[0], start[2]}));
}

// A cost equal to the stock is affordable. The failing cases each exceed one resource by a single
// unit, so leaving any of the four out of the comparison would show.
TEST_F(Orders, CanAffordComparesEveryResource) {
  world().players[0].resources = {100, 50, 0, 10};
  struct Case {
    Cost cost;
    bool affordable;
  };
  for (const Case& k : {Case{{100, 50, 0, 10}, true}, Case{{0, 0, 0, 0}, true}, Case{{101, 0, 0, 0}, false},
                        Case{{0, 51, 0, 0}, false}, Case{{0, 0, 1, 0}, false}, Case{{0, 0, 0, 11}, false}})
    EXPECT_EQ(c->canAfford(k.cost), k.affordable) << k.cost[0] << " " << k.cost[1] << " " << k.cost[2] << " " << k.cost[3];
}

TEST_F(Orders, ControlGroupsStoreCopiesAndAnUnknownGroupChangesNothing) {
  const int64_t a = unit(units::spearman, 30, 30), b = unit(units::spearman, 31, 30);
  look();
  c->select(Ids{a, b});
  c->assignGroup(3);
  // Shrinking the selection after assigning must not touch the group, which still recalls both
  // units below. Group 4 was never assigned: recalling it returns false and leaves the selection
  // as it was.
  c->select(Ids{a});
  EXPECT_FALSE(c->recallGroup(4));
  EXPECT_EQ(c->selection, Ids{a});
  EXPECT_TRUE(c->recallGroup(3));
  EXPECT_EQ(c->selection, (Ids{a, b}));
  c->select(Ids{});
  c->assignGroup(3);  // an empty selection stores an empty group...
  c->select(Ids{b});
  EXPECT_FALSE(c->recallGroup(3));  // ...which recalls nothing
  EXPECT_EQ(c->selection, Ids{b});
  c->setFormation(Formation::column);
  EXPECT_EQ(c->formation, Formation::column);
}

TEST_F(Orders, SelectionAndOperationsNotifyButOrdersDoNot) {
  int notified = 0;
  c->addListener([&] { ++notified; });
  const int64_t a = unit(units::spearman, 30, 30);
  look();
  c->select(Ids{a});
  c->assignGroup(1);
  c->recallGroup(1);
  c->setFormation(Formation::line);
  c->inspect(std::nullopt);
  c->inspectCell(std::nullopt);
  // One notice for each of the six calls, including the two inspections that had nothing to clear.
  // The tick run by look() adds none.
  EXPECT_EQ(notified, 6);
  c->select(Ids{a});
  notified = 0;
  c->stop();
  c->smartCommand(centre(20), centre(20), std::nullopt);
  EXPECT_EQ(notified, 0);
  // Counts everything since the test began: the stop and the walk. The selection and group calls
  // therefore sent no commands.
  EXPECT_EQ(sent.size(), 2u);
}

// ------------------------------------------------------------ buttons

TEST_F(Orders, UnitButtonsNeedSelectedUnits) {
  const int64_t house = building(buildings::house, 34, 34);
  look();
  // With just a house selected the three unit buttons send nothing and leave no marker. Once a
  // spearman joins it, the commands carry the spearman alone.
  select({house});
  c->stop();
  c->setStance(stances::defensive);
  c->attackMove(centre(20), centre(20));
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(c->markers.empty());
  const int64_t spear = unit(units::spearman, 30, 30);
  look();
  select({house, spear});
  c->stop();
  c->setStance(stances::standGround);
  c->attackMove(centre(20), centre(21));
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sentAs<StopUnits>(0).units, Ids{spear});
  EXPECT_EQ(sentAs<SetStance>(1), (SetStance{.units = {spear}, .stance = 2}));
  EXPECT_EQ(sentAs<MoveUnits>(2), (MoveUnits{.units = {spear}, .x = centre(20), .y = centre(21),
                                            .formation = Formation::box, .attackMove = true}));
  // Of the three commands only the attack move has a place on the map, so it leaves the single
  // marker.
  ASSERT_EQ(c->markers.size(), 1u);
  EXPECT_TRUE(c->markers[0].attack);
}

TEST_F(Orders, TrainPicksTheShortestQueueAndTheFirstAmongEquals) {
  const int64_t first = building(buildings::barracks, 30, 30), second = building(buildings::barracks, 34, 30);
  const int64_t unfinished = building(buildings::barracks, 38, 30, 0, false);
  const int64_t range = building(buildings::archeryRange, 30, 34);
  look();
  // The unfinished barracks comes first and its queue is empty, so it would win on both counts if
  // it were not skipped. The archery range is passed over because it does not train spearmen.
  select({unfinished, range, first, second});
  c->train(units::spearman);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sentAs<TrainUnit>(0).building, first);  // 0 and 0
  // The queues are written by hand; the recorded train commands never fill them. That keeps the
  // lengths at exactly 2 and 1 here, and at 1 and 1 for the tie further down.
  world().queue[static_cast<std::size_t>(first)] = {units::spearman, units::spearman};
  world().queue[static_cast<std::size_t>(second)] = {units::spearman};
  sent.clear();
  c->train(units::spearman);
  EXPECT_EQ(sentAs<TrainUnit>(0).building, second);  // 2 and 1
  world().queue[static_cast<std::size_t>(first)] = {units::spearman};
  sent.clear();
  c->train(units::spearman);
  EXPECT_EQ(sentAs<TrainUnit>(0).building, first);  // 1 and 1
  sent.clear();
  c->train(units::cavalry);  // nobody here trains it
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(c->trainingBuilding(units::archer), range);
}

TEST_F(Orders, ResearchGoesToTheFirstFinishedBuildingOfTheTechnologysType) {
  const int64_t tech = 1;  // bronze axes, at the lumber camp
  // Guards the test's own premise: if the technology moved to another building, the expectations
  // below would mean nothing.
  ASSERT_EQ(techDefs()[tech].building, buildings::lumberCamp);
  const int64_t unfinished = building(buildings::lumberCamp, 30, 30, 0, false);
  const int64_t house = building(buildings::house, 30, 34), camp = building(buildings::lumberCamp, 34, 30);
  look();
  select({unfinished, house, camp});
  c->research(tech);
  // -1 and the table's size are the first ids outside it on either side. Both must be ignored
  // without reading the table, which leaves the single command sent for the valid technology.
  c->research(-1);
  c->research(static_cast<int64_t>(techDefs().size()));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sentAs<Research>(0), (Research{.building = camp, .tech = tech}));
}

TEST_F(Orders, ListOrdersSendOneCommandPerBuildingOrShip) {
  // These ids are passed straight through: nothing is selected and the test placed nothing under
  // them. Two buildings, one ship and one ratio make four commands.
  c->ungarrison(Ids{4, 9});
  c->unloadHere(Ids{12});
  c->tradeRatio(Ids{3}, {12, -1, 3, 9});
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sentAs<Ungarrison>(0).building, 4);
  EXPECT_EQ(sentAs<Ungarrison>(1).building, 9);
  // Unloading on the spot is expressed by -1 for both coordinates.
  EXPECT_EQ(sentAs<Unload>(2), (Unload{.ship = 12, .x = -1, .y = -1}));
  // Each share is limited to 0 to 9 and takes four bits, the first resource lowest. From {12, -1,
  // 3, 9} come 9, 0, 3 and 9, which read from the top down as 0x9309.
  EXPECT_EQ(sentAs<TradeRatio>(3), (TradeRatio{.units = {3}, .ratio = 0x9309}));
}

TEST_F(Orders, WithoutASinkCommandsReachTheSimulationUnderTheLocalPlayer) {
  c->setCommandSink(nullptr);
  // The log may already hold entries, so the test counts from here and expects exactly one more.
  const std::size_t before = c->sim().log.size();
  c->advanceAge();
  look();
  look();
  ASSERT_EQ(c->sim().log.size(), before + 1);
  EXPECT_EQ(c->sim().log.back().player, "rome");
  EXPECT_NE(c->sim().log.back().command.as<AdvanceAge>(), nullptr);
}

TEST_F(Orders, GarrisonNearestFillsTheClosestSheltersThatAcceptEachUnit) {
  const int64_t near = building(buildings::tower, 30, 30), far = building(buildings::tower, 40, 40);
  // Stands close to the spearmen, yet must receive nobody because it is not finished.
  const int64_t unfinished = building(buildings::tower, 29, 33, 0, false);
  Ids spears;
  for (int k = 0; k < 6; ++k) spears.push_back(unit(units::spearman, 31, 32 + k % 2));
  const int64_t scout = unit(units::scout, 30, 32);  // cavalry: only a fort takes it
  look();
  Ids chosen = spears;
  // Puts the scout in the middle of the spearmen, so that skipping it must neither stop the search
  // nor disturb the order of the others.
  chosen.insert(chosen.begin() + 2, scout);
  select(chosen);
  EXPECT_TRUE(c->canGarrisonSelection());
  c->garrisonNearest();
  ASSERT_EQ(sent.size(), 2u);
  // The near tower takes five and the sixth spearman goes on to the far one. Units are handed out
  // in selection order, and one command is sent for each tower used.
  EXPECT_EQ(sentAs<Garrison>(0), (Garrison{.units = {spears[0], spears[1], spears[2], spears[3], spears[4]},
                                          .building = near}));
  EXPECT_EQ(sentAs<Garrison>(1), (Garrison{.units = {spears[5]}, .building = far}));
  ASSERT_EQ(c->markers.size(), 2u);
  EXPECT_EQ(c->markers[0].x, world().x[static_cast<std::size_t>(near)]);
  EXPECT_FALSE(c->markers[0].attack);
  (void)unfinished;

  select({scout});
  // With no unit in the selection that any own finished shelter accepts, the button's check is
  // false and pressing it sends nothing.
  EXPECT_FALSE(c->canGarrisonSelection());
  c->garrisonNearest();
  EXPECT_TRUE(sent.empty());
}

TEST_F(Orders, PlaceBuildingChecksVillagersSiteAndCostThenMarksTheFootprintCentre) {
  const Ids villagers = startVillagers();
  const int64_t spear = unit(units::spearman, 10, 20);
  look();
  // Food alone is missing. The house can be placed without any, whereas the temple fails on its
  // cost at the very cell where the house succeeds.
  world().players[0].resources = {0, 1000, 1000, 1000};
  select({spear});
  EXPECT_FALSE(c->placeBuilding(buildings::house, 20 * kSize + 10));  // no villager
  select({villagers[0], spear});
  EXPECT_FALSE(c->placeBuilding(buildings::house, 60 * kSize + 10));   // in the sea
  EXPECT_FALSE(c->placeBuilding(buildings::temple, 20 * kSize + 10));  // 150 food missing
  // Types outside the table are refused with false, even though a villager is selected and the
  // site is free.
  EXPECT_FALSE(c->placeBuilding(-1, 20 * kSize + 10));
  EXPECT_FALSE(c->placeBuilding(99, 20 * kSize + 10));
  EXPECT_TRUE(sent.empty());
  ASSERT_TRUE(c->placeBuilding(buildings::house, 20 * kSize + 10));
  ASSERT_EQ(sent.size(), 1u);
  // The spearman was selected too but is left out of the builders.
  EXPECT_EQ(sentAs<PlaceBuilding>(0), (PlaceBuilding{.builders = {villagers[0]}, .buildingType = buildings::house,
                                                    .cell = 20 * kSize + 10}));
  ASSERT_EQ(c->markers.size(), 1u);
  // The marker sits at the middle of the footprint, not of the clicked cell. At 1024 units to a
  // cell, the house from cell (10, 20) has its middle one cell further each way: 11 * 1024 = 11264
  // and 21 * 1024 = 21504.
  EXPECT_EQ(c->markers[0].x, 11264);
  EXPECT_EQ(c->markers[0].y, 21504);
}

// ------------------------------------------------------------ the right click

TEST_F(Orders, RightClickWithBuildingsAloneSetsTheirRallyPoints) {
  const int64_t a = building(buildings::barracks, 30, 30), b = building(buildings::house, 34, 34);
  look();
  c->smartCommand(centre(20), centre(20), std::nullopt);  // nothing selected
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(c->markers.empty());
  select({a, b});
  // The click names one of the selected buildings, and still both get a rally point at the clicked
  // position. One click leaves one marker, however many commands it sends.
  c->smartCommand(centre(20), centre(22), a);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sentAs<SetRally>(0), (SetRally{.building = a, .x = centre(20), .y = centre(22)}));
  EXPECT_EQ(sentAs<SetRally>(1).building, b);
  EXPECT_EQ(c->markers.size(), 1u);
}

TEST_F(Orders, RightClickOutsideTheMapDoesNothing) {
  const int64_t spear = unit(units::spearman, 30, 30);
  look();
  select({spear});
  // A side measures 64 * 1024 = 65536 units, so coordinates run from 0 to 65535. The upper cases
  // use the first value past the end and the lower ones lie a whole cell before 0.
  for (const auto& [x, y] : {std::pair<int64_t, int64_t>{-1024, 100}, {100, -1024}, {kSize * 1024, 100}, {100, kSize * 1024}})
    c->smartCommand(x, y, std::nullopt);
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(c->markers.empty());
}

TEST_F(Orders, RightClickOnSomethingVisibleAndForeignAttacksIt) {
  const int64_t spear = unit(units::spearman, 30, 30), enemy = unit(units::spearman, 32, 30, 1);
  const int64_t hidden = building(buildings::house, 56, 40, 1);  // under fog
  look();
  ASSERT_FALSE(c->view().canSee(hidden));
  select({spear});
  c->smartCommand(centre(32), centre(30), enemy);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sentAs<AttackTarget>(0), (AttackTarget{.units = {spear}, .target = enemy}));
  ASSERT_EQ(c->markers.size(), 1u);
  EXPECT_TRUE(c->markers[0].attack);
  EXPECT_EQ(c->markers[0].x, world().x[static_cast<std::size_t>(enemy)]);
  // Under fog: walk there instead.
  sent.clear();
  // The id of the hidden house is passed in, but since the player cannot see it the click counts
  // as plain ground. Attacking it would give away what the fog conceals.
  c->smartCommand(centre(56), centre(40), hidden);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(sentAs<MoveUnits>(0).attackMove);
  EXPECT_FALSE(c->markers.back().attack);
}

TEST_F(Orders, RightClickOnAnOwnShelterGarrisonsTheSoldiersWhoFit) {
  const int64_t tower = building(buildings::tower, 34, 30);
  const int64_t villager = unit(units::villager, 30, 30), spear = unit(units::spearman, 31, 30);
  const int64_t scout = unit(units::scout, 32, 30);
  look();
  select({villager, spear, scout});
  c->smartCommand(centre(34), centre(30), tower);
  // The villager and the scout do not go in, and they are not sent walking either: the garrison
  // command is the whole answer to the click.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sentAs<Garrison>(0), (Garrison{.units = {spear}, .building = tower}));
}

TEST_F(Orders, RightClickOnAnUnfinishedHouseHelpsBuildAndTheSoldierWalks) {
  const int64_t house = building(buildings::house, 34, 30, 0, false);
  const int64_t villager = unit(units::villager, 30, 30), spear = unit(units::spearman, 31, 30);
  look();
  select({villager, spear});
  c->smartCommand(centre(34), centre(30), house);
  // The builders' command comes first and those left over walk to the same spot. Both belong to
  // one click, hence the single marker.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sentAs<HelpBuild>(0), (HelpBuild{.units = {villager}, .building = house}));
  EXPECT_EQ(sentAs<MoveUnits>(1).units, Ids{spear});
  EXPECT_EQ(c->markers.size(), 1u);
}

TEST_F(Orders, RightClickOnAFinishedFarmOrMineGathersThere) {
  const int64_t farm = building(buildings::farm, 34, 30), villager = unit(units::villager, 30, 30);
  look();
  select({villager});
  c->smartCommand(centre(35), centre(31), farm);
  ASSERT_EQ(sent.size(), 1u);
  // The command carries the clicked cell, 31 * 64 + 35 = 2019, not the cell the farm was placed
  // at, 30 * 64 + 34 = 1954.
  EXPECT_EQ(sentAs<GatherAt>(0), (GatherAt{.units = {villager}, .cell = 31 * kSize + 35}));
}

TEST_F(Orders, ShipsBoardAndUnload) {
  const int64_t transport = unit(units::transport, 30, 52), sword = unit(units::swordsman, 30, 48);
  const int64_t boat = unit(units::fishingBoat, 31, 52), villager = unit(units::villager, 31, 48);
  look();
  // Everyone but ships boards an own transport.
  select({sword, boat, villager});
  c->smartCommand(centre(30), centre(52), transport);
  // The fishing boat is selected as well but gets no order at all, neither to board nor to sail
  // there.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sentAs<Board>(0), (Board{.units = {sword, villager}, .ship = transport}));
  // A transport and a swordsman, a click on land: unload there, walk there.
  select({transport, sword});
  c->smartCommand(centre(30), centre(45), std::nullopt);
  ASSERT_EQ(sent.size(), 2u);
  // Row 45 is land, so the transport is told to unload at that point while the swordsman walks to
  // it. Row 55 further down is water, where the same ship gets an ordinary move.
  EXPECT_EQ(sentAs<Unload>(0), (Unload{.ship = transport, .x = centre(30), .y = centre(45)}));
  EXPECT_EQ(sentAs<MoveUnits>(1).units, Ids{sword});
  // On water the transport just sails.
  select({transport});
  c->smartCommand(centre(35), centre(55), std::nullopt);
  EXPECT_EQ(sentAs<MoveUnits>(0).units, Ids{transport});
}

TEST_F(Orders, FishingBoatsFishAndOthersWalk) {
  const int64_t boat = unit(units::fishingBoat, 31, 52), galley = unit(units::warGalley, 32, 52);
  const int64_t fish = 53 * kSize + 31;
  // The drawn map has no fish, so both the feature and its amount are written into the world. The
  // tick after that lets the player's view learn of it, which the ASSERT below confirms.
  world().feature[static_cast<std::size_t>(fish)] = features::fish;
  world().amount[static_cast<std::size_t>(fish)] = kFeatureAmount[features::fish];
  look();
  ASSERT_EQ(c->view().feature(fish), features::fish);
  select({boat, galley});
  c->smartCommand(centre(31), centre(53), std::nullopt);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sentAs<GatherAt>(0), (GatherAt{.units = {boat}, .cell = fish}));
  EXPECT_EQ(sentAs<MoveUnits>(1).units, Ids{galley});
  // A villager never gathers fish: everyone walks.
  const int64_t villager = unit(units::villager, 31, 48);
  look();
  select({villager, galley});
  c->smartCommand(centre(31), centre(53), std::nullopt);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sentAs<MoveUnits>(0).units, (Ids{villager, galley}));
}

TEST_F(Orders, RightClickOnATreeSendsTheVillagersAndWalksTheRest) {
  const int64_t v1 = unit(units::villager, 37, 30), v2 = unit(units::villager, 37, 31);
  const int64_t spear = unit(units::spearman, 36, 30);
  look();
  // The spearman stands between the two villagers in the selection, so the split has to collect
  // both of them and keep their order.
  select({v1, spear, v2});
  c->setFormation(Formation::line);
  c->smartCommand(centre(40), centre(30), std::nullopt);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sentAs<GatherAt>(0), (GatherAt{.units = {v1, v2}, .cell = 30 * kSize + 40}));
  // The chosen formation travels with the walk. Setting it sent no command of its own, which is
  // why the count above is two.
  EXPECT_EQ(sentAs<MoveUnits>(1), (MoveUnits{.units = {spear}, .x = centre(40), .y = centre(30),
                                            .formation = Formation::line, .attackMove = false}));
  ASSERT_EQ(c->markers.size(), 1u);
  EXPECT_EQ(c->markers[0].x, centre(40));
  // Soldiers alone walk to the tree.
  select({spear});
  c->smartCommand(centre(40), centre(30), std::nullopt);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].as<MoveUnits>(), nullptr);
}

TEST_F(Orders, TradersTakeTheRouteAndTheRestGoOnToTheLaterRules) {
  const int64_t market = building(buildings::market, 34, 30);
  const int64_t caravan = unit(units::caravan, 30, 30), villager = unit(units::villager, 31, 30);
  look();
  select({caravan});
  c->smartCommand(centre(35), centre(31), market);
  // A caravan alone is fully served by the route, so no walk follows.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sentAs<TradeRoute>(0), (TradeRoute{.units = {caravan}, .market = market}));
  // With a villager: the route, then a finished market is no work for the
  // villager, so the whole selection walks there.
  select({caravan, villager});
  c->smartCommand(centre(35), centre(31), market);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sentAs<TradeRoute>(0).units, Ids{caravan});
  // The caravan appears in both commands: being given the route does not take it out of the group
  // that walks. The route is sent before the move.
  EXPECT_EQ(sentAs<MoveUnits>(1).units, (Ids{caravan, villager}));
}

}  // namespace
}  // namespace qv
