// The player's view: fog, ownership, the derived questions, and safety for
// any id or cell.
#include <gtest/gtest.h>

#include "sim/fog.h"
#include "sim/player_view.h"
#include "sim_fixture.h"

namespace qv {
namespace {

using test::Arena;
using test::blankMap;

// Writes the explored grid directly, row by row, so a test can lift the exploration limit without
// units or a fog pass. It leaves what is currently in view untouched.
void exploreAll(World& w, int64_t player) {
  for (int64_t v = 0; v < w.size; ++v) w.players[static_cast<std::size_t>(player)].explored.setRow(0, w.size - 1, v, 1);
}

TEST(PlayerView, UnitsInsideAreSeenByNobodyButCountedByTheirOwner) {
  Arena a(blankMap(32));
  const int64_t tower = a.building(buildings::tower, 10, 10, 0);
  const int64_t ship = a.unit(units::transport, 20, 20, 0);
  // Being inside is recorded on the occupant: container holds the id of the building or ship. The
  // counts below follow from these entries, with no garrison command involved.
  for (int k = 0; k < 3; ++k) a.w.container[a.unit(units::archer, 10, 10, 0)] = tower;
  const int64_t aboard = a.unit(units::spearman, 20, 20, 0);
  a.w.container[aboard] = ship;
  a.sim.fog.fog();
  // The third argument reveals everything, yet canSee(aboard) stays false for that view as well: a
  // unit inside something is not on the map for anyone.
  const PlayerView mine(a.sim, 0), theirs(a.sim, 1), all(a.sim, 1, true);
  EXPECT_FALSE(mine.canSee(aboard));
  EXPECT_FALSE(all.canSee(aboard));
  EXPECT_TRUE(mine.aboard(aboard));
  EXPECT_EQ(mine.garrisoned(tower), 3);
  EXPECT_EQ(mine.passengers(ship), 1);
  EXPECT_EQ(mine.mineWorkers(tower), 3);
  // Another player gets -1 for a garrison or for mine workers, meaning no answer, but 0 for
  // passengers. A caller must not read the -1 as a count.
  EXPECT_EQ(theirs.garrisoned(tower), -1);
  EXPECT_EQ(theirs.passengers(ship), 0);
  EXPECT_EQ(theirs.mineWorkers(tower), -1);
  EXPECT_EQ(mine.entities(), (std::vector<int64_t>{tower, ship}));
}

TEST(PlayerView, EnemyBuildingsStayOnceSeenEnemyUnitsOnlyWhileInView) {
  Arena a(blankMap(40));
  const int64_t scout = a.unit(units::scout, 10, 10, 0);
  const int64_t house = a.building(buildings::house, 14, 10, 1);
  const int64_t spear = a.unit(units::spearman, 12, 12, 1);
  const int64_t far = a.unit(units::spearman, 35, 35, 1);
  a.w.tick = 1;
  a.sim.fog.fog();
  // This view is built once and asked again after the second fog pass, so it has to read the live
  // simulation and not a copy taken here.
  const PlayerView view(a.sim, 0);
  EXPECT_EQ(view.entities(), (std::vector<int64_t>{scout, house, spear}));
  EXPECT_EQ(view.occupant(10 * 40 + 14), house);
  EXPECT_EQ(view.occupant(35 * 40 + 35), -1);
  // Moving the scout by hand to (30, 2) takes the old surroundings out of view at the next fog
  // pass. The spearman then drops out of the list, the house stays, and cell (10, 10) is explored
  // but no longer visible.
  a.w.x[scout] = cellCentre(30);
  a.w.y[scout] = cellCentre(2);
  a.w.tick = 2;
  a.sim.fog.fog();
  EXPECT_EQ(view.entities(), (std::vector<int64_t>{scout, house}));  // the house as last seen
  EXPECT_FALSE(view.canSee(far));
  EXPECT_TRUE(PlayerView(a.sim, 0, true).canSee(far));
  EXPECT_FALSE(view.visible(10 * 40 + 10));
  EXPECT_TRUE(view.explored(10 * 40 + 10));
}

TEST(PlayerView, PrivateStateIsTheOwnersUnlessEverythingIsRevealed) {
  Arena a(blankMap(32));
  const int64_t barracks = a.building(buildings::barracks, 5, 5, 1);
  // Every value written from here on differs from the neutral answer expected without reveal, so a
  // leak of private state would show. The stance is defensive for that reason: the neutral answer
  // is aggressive.
  a.w.queue[static_cast<std::size_t>(barracks)] = {1, 1, 12};
  a.w.timer[barracks] = 40;
  a.w.rallyX[barracks] = 9000;
  a.w.rallyY[barracks] = 7000;
  const int64_t villager = a.unit(units::villager, 12, 12, 1);
  a.w.order[villager] = orders::gather;
  a.w.target[villager] = 3;
  a.w.carryType[villager] = kWood;
  a.w.carryAmount[villager] = 7;
  a.w.stance[villager] = stances::defensive;
  const int64_t mine = a.unit(units::spearman, 2, 2, 0);
  // The same questions run twice for player 0, who owns neither the barracks nor the villager.
  // Without reveal each private field gives its neutral value: an empty queue, timer 0, no rally
  // point, an idle order, target and resource -1, and amount 0.
  for (const bool reveal : {false, true}) {
    const PlayerView v(a.sim, 0, reveal);
    EXPECT_EQ(v.queue(barracks), reveal ? std::vector<int64_t>({1, 1, 12}) : std::vector<int64_t>{});
    EXPECT_EQ(v.queueTimer(barracks), reveal ? 40 : 0);
    EXPECT_EQ(v.rally(barracks), reveal ? std::optional(std::pair<int64_t, int64_t>{9000, 7000}) : std::nullopt);
    EXPECT_EQ(v.order(villager), reveal ? orders::gather : orders::idle);
    EXPECT_EQ(v.target(villager), reveal ? 3 : -1);
    EXPECT_EQ(v.carryRes(villager), reveal ? int64_t{kWood} : -1);
    EXPECT_EQ(v.carryAmt(villager), reveal ? 7 : 0);
    EXPECT_EQ(v.stance(villager), reveal ? stances::defensive : stances::aggressive);
    EXPECT_EQ(v.own(kinds::unit), std::vector<int64_t>{mine});  // reveal never widens own()
    EXPECT_EQ(v.own(kinds::building), std::vector<int64_t>{});
    // The raw facts are everyone's.
    EXPECT_EQ(v.hp(villager), 25);
    EXPECT_EQ(v.maxHp(barracks), 1200);
    EXPECT_TRUE(v.busy(villager));
  }
  EXPECT_EQ(PlayerView(a.sim, 1).own(kinds::unit, units::villager), std::vector<int64_t>{villager});
  EXPECT_EQ(PlayerView(a.sim, 1).own(kinds::unit, units::scout), std::vector<int64_t>{});
  // Both lists in one pass: the lists given are emptied first, the dead and
  // other players' entities are left out, reveal or not.
  const int64_t fallen = a.unit(units::spearman, 20, 20, 1);
  // Only the kind is changed; the owner is still player 1, so it is the kind that must keep this
  // entity out of the lists.
  a.w.kind[fallen] = kinds::dead;
  for (const bool reveal : {false, true}) {
    // Both lists start with an id of player 0, which would remain in the result if the call
    // appended without clearing.
    std::vector<int64_t> units{mine}, buildings{mine};
    PlayerView(a.sim, 1, reveal).ownUnitsAndBuildings(units, buildings);
    EXPECT_EQ(units, std::vector<int64_t>{villager});
    EXPECT_EQ(buildings, std::vector<int64_t>{barracks});
  }
}

TEST(PlayerView, AFightShowsItsTargetOnlyWhenTheTargetIsInView) {
  Arena a(blankMap(40));
  const int64_t archer = a.unit(units::archer, 30, 30, 1);
  const int64_t mine = a.unit(units::spearman, 5, 5, 0);
  a.w.order[archer] = orders::attack;
  a.w.target[archer] = mine;
  a.w.timer[archer] = 12;
  a.sim.fog.fog();
  // The answer is the target's id and the attacker's timer. The archer stands 25 cells away on
  // both axes, but player 0 owns the target and so has it in view.
  EXPECT_EQ(PlayerView(a.sim, 0).fight(archer), (std::pair<int64_t, int64_t>{mine, 12}));
  // Owning the attacker does not help: the rule looks at the target, even for the archer's own
  // player.
  EXPECT_EQ(PlayerView(a.sim, 1).fight(archer), std::nullopt);  // player 1 cannot see my spearman
  // Zero is a valid movement group, so the check for a walking unit must not treat 0 as none.
  a.w.group[archer] = 0;
  EXPECT_EQ(PlayerView(a.sim, 0).fight(archer), std::nullopt);  // still on its way
}

TEST(PlayerView, CorpsesLieTheirTimeWhereTheyCanBeSeen) {
  Arena a(blankMap(40));
  a.unit(units::scout, 10, 10, 0);
  const int64_t soldier = a.unit(units::spearman, 12, 10, 1);
  const int64_t deer = a.sim.wildlife.spawnAnimal(10 * 40 + 8);
  const int64_t hidden = a.unit(units::spearman, 35, 35, 1);
  for (int64_t u : {soldier, deer, hidden}) a.w.hp[u] = 0;
  // Shifts the deer off its cell's centre while keeping it in the same cell, so that the position
  // of the carcass can be told apart from the place of death. The buckets are rebuilt next because
  // this write bypasses the movement code.
  a.w.x[deer] += 300;
  a.sim.movement.rebuildBuckets();
  a.w.tick = 100;
  a.sim.combat.deaths();
  // A dead animal's auxB stores its cell as the bitwise complement: cell 408 is stored as -409,
  // and applying ~ again gives 408. Cell 0 becomes -1, so a stored cell is negative in every case.
  const int64_t carcassCell = ~a.w.auxB[deer];
  ASSERT_EQ(carcassCell, 10 * 40 + 8);
  // Moves the clock and refreshes the fog without running deaths again, so between calls the
  // bodies differ just by age. They died at tick 100, which makes the age at tick 101 equal to 1.
  const auto at = [&](int64_t tick) {
    a.w.tick = tick;
    a.sim.fog.fog();
    return PlayerView(a.sim, 0).corpses();
  };
  auto bodies = at(101);
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0].id, soldier);
  EXPECT_EQ(bodies[0].x, cellCentre(12));
  EXPECT_EQ(bodies[0].age, 1);
  EXPECT_FALSE(bodies[0].carcass);
  EXPECT_EQ(bodies[1].id, deer);
  EXPECT_TRUE(bodies[1].carcass);
  EXPECT_EQ(bodies[1].x, cellCentre(8));  // on its cell's centre, not where it fell
  // For this animal, species equals the cell number passed to spawnAnimal, 408.
  EXPECT_EQ(bodies[1].species, 10 * 40 + 8);
  EXPECT_EQ(bodies[1].lifetime(), 3000);
  // A soldier's body is still listed at age 1799 and gone at 1800, while the carcass lasts until
  // its age reaches 3000. The end of the lifetime is exclusive in both cases.
  EXPECT_EQ(at(100 + 1799).size(), 2u);
  bodies = at(100 + 1800);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0].id, deer);
  EXPECT_TRUE(at(100 + 3000).empty());
  // The clock still stands at 3100 from the last call of at, so even the revealing view finds
  // nothing. Setting it back to 200 makes all three bodies 100 ticks old.
  EXPECT_EQ(PlayerView(a.sim, 0, true).corpses().size(), 0u);
  a.w.tick = 200;
  EXPECT_EQ(PlayerView(a.sim, 0, true).corpses().size(), 3u);  // the hidden one too
}

TEST(PlayerView, HuntSourceNamesTheAnimalLyingOnAnExploredCell) {
  Arena a(blankMap(32));
  const int64_t deer = a.sim.wildlife.spawnAnimal(6 * 32 + 6);
  a.w.hp[deer] = 0;
  // The deaths pass turns the animal into a hunt feature on its cell, holding 150 to gather.
  // huntSource then links that cell back to the animal's id.
  a.sim.combat.deaths();
  const int64_t cell = 6 * 32 + 6;
  EXPECT_EQ(PlayerView(a.sim, 0).huntSource(cell), std::nullopt);  // unexplored
  // Exploring is enough here: no fog pass runs, so the answer does not depend on the cell being in
  // view now.
  exploreAll(a.w, 0);
  const PlayerView view(a.sim, 0);
  EXPECT_EQ(view.huntSource(cell), (std::pair<int64_t, int64_t>{cell, deer}));
  EXPECT_EQ(view.feature(cell), features::hunt);
  EXPECT_EQ(view.amount(cell), 150);
  EXPECT_EQ(view.huntSource(cell + 1), std::nullopt);
}

TEST(PlayerView, RoyalLocationFollowsTheRulerIntoItsShelter) {
  Arena a(blankMap(32));
  const PlayerView view(a.sim, 0);
  EXPECT_EQ(view.royalLocation(), -1);
  const int64_t ruler = a.unit(units::king, 5, 5, 0);
  a.w.players[0].royal = ruler;
  EXPECT_EQ(view.royalLocation(), ruler);
  const int64_t centre = a.building(buildings::townCenter, 10, 10, 0);
  // The shelter's id replaces the ruler's, since a unit inside cannot be seen or pointed at on the
  // map.
  a.w.container[ruler] = centre;
  EXPECT_EQ(view.royalLocation(), centre);
  // The container entry is still set, so death has to be checked before the shelter is looked up.
  a.w.kind[ruler] = kinds::dead;
  EXPECT_EQ(view.royalLocation(), -1);
  // The table holds two entities, so 999 lies past its end and must be refused before it is used
  // as an index.
  a.w.players[0].royal = 999;
  EXPECT_EQ(view.royalLocation(), -1);
}

TEST(PlayerView, CanGarrisonOnlyOwnUnitsIntoOwnFinishedShelterWithRoom) {
  Arena a(blankMap(40));
  const int64_t tower = a.building(buildings::tower, 10, 10, 0);  // room for 5
  const int64_t archer = a.unit(units::archer, 12, 12, 0);
  const int64_t scout = a.unit(units::scout, 12, 13, 0);
  const int64_t enemy = a.unit(units::archer, 12, 14, 1);
  const int64_t fort = a.building(buildings::fort, 20, 20, 0);
  const int64_t unfinished = a.building(buildings::tower, 30, 30, 0, false);
  const PlayerView view(a.sim, 0);
  EXPECT_TRUE(view.canGarrison(archer, tower));
  EXPECT_FALSE(view.canGarrison(scout, tower));  // cavalry only into forts
  // The fort at (20, 20) is several cells away from the scout: the question is whether the unit
  // may enter, not whether it is already at the door.
  EXPECT_TRUE(view.canGarrison(scout, fort));
  EXPECT_FALSE(view.canGarrison(enemy, tower));
  EXPECT_FALSE(view.canGarrison(archer, unfinished));
  EXPECT_FALSE(view.canGarrison(tower, fort));
  EXPECT_FALSE(view.canGarrison(-1, tower));
  EXPECT_FALSE(view.canGarrison(archer, 1 << 20));
  // Five occupants fill the tower, and the archer allowed in above is now refused.
  for (int k = 0; k < 5; ++k) a.w.container[a.unit(units::villager, 1, 1, 0)] = tower;
  EXPECT_FALSE(view.canGarrison(archer, tower));
}

TEST(PlayerView, TradersAndMinesTellTheirOwnerOnly) {
  Arena a(blankMap(32));
  const int64_t caravan = a.unit(units::caravan, 5, 5, 0);
  a.w.order[caravan] = orders::trade;
  // A caravan's trip lives in general-purpose fields: auxA is home, auxB the destination,
  // targetCell 1 means heading home, and rallyY holds the cargo. Code that changes these fields
  // for units also changes trade.
  a.w.auxA[caravan] = 11;
  a.w.auxB[caravan] = 12;
  a.w.targetCell[caravan] = 1;
  a.w.rallyY[caravan] = 90;
  // Ratios are packed four bits each, lowest first. 0x4321 reads as 1, 2, 3, 4, and 0x0A0B as 11,
  // 0, 10, 0; progress holds the ratio that is set and rallyX the one in use.
  a.w.progress[caravan] = 0x4321;
  a.w.rallyX[caravan] = 0x0A0B;
  const PlayerView mine(a.sim, 0), theirs(a.sim, 1);
  const auto trip = mine.trade(caravan);
  ASSERT_TRUE(trip.has_value());
  EXPECT_EQ(trip->home, 11);
  EXPECT_EQ(trip->destination, 12);
  EXPECT_TRUE(trip->headingHome);
  EXPECT_EQ(trip->cargo, 90);
  const auto ratio = mine.tradeRatio(caravan);
  ASSERT_TRUE(ratio.has_value());
  EXPECT_EQ(ratio->set, (std::array<int64_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(ratio->inUse, (std::array<int64_t, 4>{11, 0, 10, 0}));
  EXPECT_FALSE(theirs.trade(caravan).has_value());
  EXPECT_FALSE(theirs.tradeRatio(caravan).has_value());
  EXPECT_FALSE(mine.tradeRatio(a.unit(units::spearman, 6, 6, 0)).has_value());

  const int64_t oreMine = a.building(buildings::mine, 20, 20, 0);
  // What is left in the ground belongs to the map cell under the mine's anchor, while the resource
  // and the siege pair are read from the building's own carryType, slotBack and slotSide.
  a.w.amount[20 * 32 + 20] = 1234;
  a.w.carryType[oreMine] = kGold;
  a.w.slotBack[oreMine] = 3;
  a.w.slotSide[oreMine] = 9;
  EXPECT_EQ(mine.mineRemaining(oreMine), 1234);
  EXPECT_EQ(mine.mineRichness(oreMine), a.sim.deposits.depositRichness(20 * 32 + 20));
  EXPECT_EQ(theirs.mineRemaining(oreMine), std::nullopt);
  EXPECT_EQ(theirs.mineRichness(oreMine), std::nullopt);
  // The resource and the siege state are open to the other player; the remaining amount and the
  // richness are not.
  EXPECT_EQ(theirs.mineResource(oreMine), kGold);
  EXPECT_EQ(theirs.mineSiege(oreMine), (std::pair<int64_t, int64_t>{3, 9}));
}

// A town centre of player 0 at (14, 10) claims 16 cells around (16, 12);
// deep water east of column 27; a gold deposit at (22, 6); a tree at (18, 18).
struct Site : Arena {
  // Static because it runs while the Arena base is being constructed, before any member of Site
  // exists.
  static std::shared_ptr<const WorldMap> map() {
    std::vector<std::string> rows(32, std::string(32, '.'));
    for (auto& row : rows)
      for (int x = 27; x < 32; ++x) row[x] = '~';
    rows[6][22] = rows[6][23] = rows[7][22] = rows[7][23] = 'G';
    rows[18][18] = 'T';
    return test::drawnMap(rows);
  }
  Site() : Arena(map()) {
    // The order matters: claims are rebuilt once the town centre stands, since it is the source of
    // the territory. Exploring everything afterwards leaves terrain, territory and obstacles as
    // the grounds for refusal in the first round of cases.
    centre = building(buildings::townCenter, 14, 10, 0);
    sim.territory.rebuildClaims();
    exploreAll(w, 0);
  }
  int64_t cell(int64_t x, int64_t y) const { return y * 32 + x; }
  int64_t centre;
};

TEST(PlayerView, CanPlaceWhereTheTerritoryAndWhatThePlayerKnowsAllowIt) {
  Site s;
  const PlayerView view(s.sim, 0);
  struct Case {
    const char* why;
    int64_t type, cell;
    bool ok;
  };
  // The cell given is the building's top-left one. A house at (17, 17) therefore reaches the tree
  // at (18, 18), and a dock at (25, 14) reaches the water that starts at column 27. The deposit
  // covers (22..23, 6..7), and a mine fits at (22, 6) alone among its two cells tried here.
  const Case cases[] = {
      {"free, explored, own land", buildings::house, s.cell(20, 20), true},
      {"over a tree", buildings::house, s.cell(17, 17), false},
      {"over the town centre", buildings::house, s.cell(16, 12), false},
      {"outside the territory", buildings::house, s.cell(2, 28), false},
      {"in the water", buildings::house, s.cell(27, 14), false},
      {"a town centre inside a territory", buildings::townCenter, s.cell(20, 20), false},
      {"off the map's edge", buildings::house, s.cell(31, 0), false},
      {"a mine on a deposit's anchor", buildings::mine, s.cell(22, 6), true},
      {"a mine on a deposit's other cell", buildings::mine, s.cell(23, 6), false},
      {"a mine on bare ground", buildings::mine, s.cell(20, 6), false},
      {"a dock on the shore", buildings::dock, s.cell(25, 14), true},
      {"a dock inland", buildings::dock, s.cell(18, 12), false},
      {"no such building", 17, s.cell(20, 20), false},
      {"a negative building", -1, s.cell(20, 20), false},
      {"a cell past the map", buildings::house, 32 * 32, false},
      {"a negative cell", buildings::house, -5, false},
  };
  for (const auto& c : cases) EXPECT_EQ(view.canPlace(c.type, c.cell), c.ok) << c.why;

  // What the player has not explored, it cannot build on.
  s.w.players[0].explored.setUV(21, 21, 0);
  // None of the three cells hidden again is the one canPlace is asked about, so checking the
  // anchor cell alone would not be enough.
  s.w.players[0].explored.setUV(23, 7, 0);
  s.w.players[0].explored.setUV(27, 15, 0);
  EXPECT_FALSE(view.canPlace(buildings::house, s.cell(20, 20)));
  EXPECT_FALSE(view.canPlace(buildings::mine, s.cell(22, 6)));
  EXPECT_FALSE(view.canPlace(buildings::dock, s.cell(25, 14)));
  // Revealing lifts the exploration rule without changing the explored grid, so the same house and
  // mine are allowed again.
  const PlayerView all(s.sim, 0, true);
  EXPECT_TRUE(all.canPlace(buildings::house, s.cell(20, 20)));
  EXPECT_TRUE(all.canPlace(buildings::mine, s.cell(22, 6)));
}

TEST(PlayerView, LandmassesAreThePathFindersComponents) {
  std::vector<std::string> rows(16, std::string(16, '.'));
  // A column of water at x = 8 splits the map in two. Cell 247 is (7, 15), on the same side as
  // cell 0; cell 9 is (9, 0), across the water.
  for (auto& row : rows) row[8] = '~';
  Arena a(test::drawnMap(rows));
  const PlayerView view(a.sim, 0);
  EXPECT_TRUE(view.sameLandmass(0, 15 * 16 + 7));
  EXPECT_FALSE(view.sameLandmass(0, 9));
  EXPECT_EQ(view.landmassOf(8), kNoComponent);
  EXPECT_FALSE(view.sameLandmass(8, 8 + 16));  // water is nobody's landmass
  EXPECT_EQ(view.landmassOf(-1), kNoComponent);
  EXPECT_EQ(view.landmassOf(16 * 16), kNoComponent);
}

TEST(PlayerView, AnyIdOrCellOutsideTheMatchGivesTheNeutralAnswer) {
  Arena a(blankMap(16));
  a.unit(units::spearman, 2, 2, 0);
  const PlayerView view(a.sim, 0, true);
  // One unit exists, with id 0, so 1 is the first id past the end. 1 << 40 would become 0 if cut
  // to 32 bits and would then name that real unit, so it catches a narrowing before the range
  // check.
  for (const int64_t i : {int64_t{-1}, int64_t{1}, int64_t{1} << 40, INT64_MIN}) {
    EXPECT_EQ(view.kind(i), kinds::dead);
    EXPECT_FALSE(view.isUnit(i) || view.isBuilding(i) || view.isGaia(i));
    EXPECT_EQ(view.type(i), -1);
    EXPECT_EQ(view.owner(i), -1);
    EXPECT_EQ(view.x(i) + view.y(i) + view.hp(i) + view.maxHp(i) + view.attack(i) + view.buildProgress(i), 0);
    EXPECT_FALSE(view.moving(i) || view.busy(i) || view.isComplete(i) || view.gateOpen(i) || view.aboard(i));
    EXPECT_EQ(view.order(i), orders::idle);
    EXPECT_EQ(view.target(i), -1);
    EXPECT_EQ(view.carryRes(i), -1);
    EXPECT_TRUE(view.queue(i).empty());
    EXPECT_EQ(view.rally(i), std::nullopt);
    EXPECT_EQ(view.passengers(i), 0);
    EXPECT_EQ(view.mineWorkers(i), -1);
    EXPECT_EQ(view.garrisoned(i), -1);
    EXPECT_EQ(view.mineResource(i), -1);
    EXPECT_EQ(view.mineRemaining(i), std::nullopt);
    EXPECT_EQ(view.mineRichness(i), std::nullopt);
    EXPECT_EQ(view.mineSiege(i), (std::pair<int64_t, int64_t>{0, 0}));
    EXPECT_EQ(view.fight(i), std::nullopt);
    EXPECT_FALSE(view.trade(i).has_value() || view.tradeRatio(i).has_value());
    EXPECT_FALSE(view.canSee(i));
    EXPECT_FALSE(view.canGarrison(i, i));
  }
  // The map has 16 * 16 = 256 cells, which makes 256 the first invalid one; 1 << 50 again has 32
  // zero low bits. Since the view reveals everything, these answers come from the range check and
  // not from fog.
  for (const int64_t cell : {int64_t{-1}, int64_t{256}, int64_t{1} << 50}) {
    EXPECT_FALSE(view.visible(cell) || view.explored(cell) || view.depositAnchor(cell));
    EXPECT_EQ(view.feature(cell) + view.amount(cell), 0);
    EXPECT_EQ(view.occupant(cell), -1);
    EXPECT_EQ(view.huntSource(cell), std::nullopt);
  }
}

}  // namespace
}  // namespace qv
