// The army: the ruler, scouts, defence, attack waves, soldiers away from
// home, and the last stand without a town centre.
#include <gtest/gtest.h>

#include "ai/military.h"
#include "ai_fixture.h"

namespace qv {
namespace {

using test::AiWorld;
using test::commandsOf;
using test::countOf;
using test::drawnMap;
using test::Village;

// Two lands 48 cells high split by a strait: home west of column 20, the
// other east of column 27.
std::shared_ptr<const WorldMap> twoLands() {
  std::vector<std::string> rows(48, std::string(20, '.') + std::string(8, '~') + std::string(20, '.'));
  return drawnMap(rows);
}

std::vector<int64_t> soldiersAt(AiWorld& a, int64_t count, int64_t cx, int64_t cy, int64_t owner = 0) {
  std::vector<int64_t> out;
  for (int64_t k = 0; k < count; ++k) out.push_back(a.unit(units::spearman, cx + k % 4, cy + k / 4, owner));
  return out;
}

std::vector<MoveUnits> attackMoves(const std::vector<Command>& commands) {
  std::vector<MoveUnits> out;
  for (const MoveUnits& m : commandsOf<MoveUnits>(commands))
    if (m.attackMove) out.push_back(m);
  return out;
}

// At the population cap (housing 200, population within 5 of it) waves of
// 8 leave every 300 ticks, however big the next wave was to be.
TEST(AiMilitary, AtThePopulationCapEightSoldiersGoEvery300Ticks) {
  struct Case {
    int64_t housing, population;
    bool capped;
  };
  for (const Case& c : {Case{200, 195, true}, Case{200, 194, false}, Case{195, 195, false}}) {
    Village v(0, 4);
    v.building(buildings::barracks, 40, 40, 1);
    soldiersAt(v, 8, 14, 30);
    v.ai.state().waveSize = 20;
    v.ai.state().lastAttack = 700;
    v.w.tick = 1001;
    v.look(0);
    v.player(0).housing = c.housing, v.player(0).population = c.population;
    EXPECT_EQ(attackMoves(v.ai.think(v.sim)).size(), c.capped ? 1u : 0u) << c.housing << " " << c.population;
    // Not within 300 ticks of the last.
    v.ai.state().lastAttack = 701;
    if (c.capped) {
      EXPECT_TRUE(attackMoves(v.ai.think(v.sim)).empty());
    }
  }
}

TEST(AiMilitary, WavesOfEightThenTwelveAtMostOneEvery600Ticks) {
  Village v(0, 4);
  const int64_t enemy = v.building(buildings::barracks, 40, 40, 1);
  auto army = soldiersAt(v, 7, 14, 30);
  v.w.tick = 1000;
  EXPECT_TRUE(attackMoves(v.think()).empty());  // 7 are not a wave
  army.push_back(v.unit(units::spearman, 18, 32));
  auto waves = attackMoves(v.think());
  ASSERT_EQ(waves.size(), 1u);
  EXPECT_EQ(waves[0].units, army);
  EXPECT_EQ(waves[0].formation, Formation::line);
  EXPECT_EQ(std::pair(waves[0].x, waves[0].y), std::pair(v.w.x[enemy], v.w.y[enemy]));
  EXPECT_EQ(v.ai.state().lastAttack, 1000);
  EXPECT_EQ(v.ai.state().waveSize, 12);

  // The wave left; 11 new soldiers wait for the 12th.
  for (const int64_t s : army) v.w.kind[s] = kinds::dead;
  army = soldiersAt(v, 11, 14, 30);
  v.w.tick = 1700;
  EXPECT_TRUE(attackMoves(v.think()).empty());
  army.push_back(v.unit(units::spearman, 18, 33));
  v.w.tick = 1600;  // within 600 ticks of the last wave
  EXPECT_TRUE(attackMoves(v.think()).empty());
  v.w.tick = 1601;
  EXPECT_EQ(attackMoves(v.think()).size(), 1u);
  EXPECT_EQ(v.ai.state().waveSize, 16);
}

TEST(AiMilitary, WavesGrowByFourUpToThirtyTwo) {
  Village v(0, 4);
  v.building(buildings::barracks, 40, 40, 1);
  std::vector<int64_t> sizes;
  soldiersAt(v, 40, 8, 28);
  for (int64_t k = 0; k < 9; ++k) {
    v.w.tick = 1000 + 601 * k;
    v.think();
    sizes.push_back(v.ai.state().waveSize);
  }
  EXPECT_EQ(sizes, (std::vector<int64_t>{12, 16, 20, 24, 28, 32, 32, 32, 32}));
}

TEST(AiMilitary, TheFirstWaveGoesToARandomEnemyStartWhenNoBuildingIsKnown) {
  Village v(0, 4);
  const std::vector<int64_t> starts{v.cell(40, 5), v.cell(5, 40)};
  v.ai.state().enemyStarts = starts;
  soldiersAt(v, 8, 14, 30);
  Rng copy = v.ai.state().rng;
  const int64_t start = starts[static_cast<std::size_t>(copy.nextInt(2))];
  const auto waves = attackMoves(v.think());
  ASSERT_EQ(waves.size(), 1u);
  EXPECT_EQ(waves[0].x, cellCentre(start % 48));
  EXPECT_EQ(waves[0].y, cellCentre(start / 48));
}

TEST(AiMilitary, ScoutsAreSentOutOnceEvenIfTheyDie) {
  Village v(0, 4);
  v.ai.state().enemyStarts = {v.cell(40, 40)};
  const int64_t scout = v.unit(units::scout, 25, 25);
  auto moves = commandsOf<MoveUnits>(v.think());
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].units, std::vector<int64_t>{scout});
  EXPECT_FALSE(moves[0].attackMove);
  EXPECT_EQ(std::pair(moves[0].x, moves[0].y), std::pair(cellCentre(40), cellCentre(40)));
  EXPECT_TRUE(v.ai.state().scouted);
  v.w.kind[scout] = kinds::dead;
  v.unit(units::scout, 25, 25);
  EXPECT_TRUE(commandsOf<MoveUnits>(v.think()).empty());
}

TEST(AiMilitary, AnEnemyNearTheTownCentrePullsEverySoldierAndHoldsTheWaves) {
  Village v(0, 4);
  v.building(buildings::barracks, 40, 40, 1);
  auto army = soldiersAt(v, 8, 14, 30);
  v.w.order[army[1]] = orders::move;
  v.w.group[army[1]] = 0;  // on its way somewhere
  v.w.order[army[2]] = orders::attack;
  const int64_t raider = v.unit(units::scout, 30, 30, 1);  // 11 cells from the town centre's centre
  const auto attacks = commandsOf<AttackTarget>(v.think());
  ASSERT_EQ(attacks.size(), 1u);
  EXPECT_EQ(attacks[0].target, raider);
  std::vector<int64_t> expected = army;
  expected.erase(expected.begin() + 2);  // already fighting
  EXPECT_EQ(attacks[0].units, expected);
  EXPECT_EQ(v.ai.state().waveSize, 8);  // no wave this think
  // Out of 14 cells: no threat, the wave leaves.
  v.w.x[raider] = cellCentre(40);
  v.w.y[raider] = cellCentre(10);
  v.w.order[army[2]] = orders::idle;
  v.w.order[army[1]] = orders::idle;
  v.w.group[army[1]] = -1;
  EXPECT_TRUE(commandsOf<AttackTarget>(v.think()).empty());
  EXPECT_EQ(v.ai.state().waveSize, 12);
}

TEST(AiMilitary, ARaidCallsBackNoSoldierFarFromTheTownCentre) {
  // The town centre's centre is (22, 22): soldiers 24 cells away are home
  // guards, 25 cells away are out on a wave and walk on.
  Village v(0, 4);
  const int64_t near = v.unit(units::spearman, 46, 22), far = v.unit(units::spearman, 47, 22);
  for (const int64_t s : {near, far}) {
    v.w.order[s] = orders::attackMove;
    v.w.group[s] = 0;
  }
  const int64_t raider = v.unit(units::scout, 30, 30, 1);
  const auto attacks = commandsOf<AttackTarget>(v.think());
  ASSERT_EQ(attacks.size(), 1u);
  EXPECT_EQ(attacks[0].target, raider);
  EXPECT_EQ(attacks[0].units, std::vector<int64_t>{near});
}

TEST(AiMilitary, SoldiersThatCouldNotReachARaiderAreNotSentAgainstItFor300Ticks) {
  Village v(0, 4);
  v.building(buildings::barracks, 40, 40, 1);
  const auto army = soldiersAt(v, 8, 14, 30);
  const int64_t raider = v.unit(units::spearman, 30, 30, 1);
  v.w.tick = 1000;
  ASSERT_EQ(commandsOf<AttackTarget>(v.think()).size(), 1u);
  // Ten ticks on they stand idle again: it could not be reached. They are
  // not sent again; the raider no longer holds the wave back.
  v.w.tick = 1010;
  auto commands = v.think();
  EXPECT_TRUE(commandsOf<AttackTarget>(commands).empty());
  EXPECT_EQ(attackMoves(commands).size(), 1u);
  // A soldier new to the town is sent against it; 300 ticks on, all are.
  for (const int64_t s : army) v.w.kind[s] = kinds::dead;
  const auto fresh = soldiersAt(v, 2, 14, 34);
  v.w.tick = 1020;
  auto attacks = commandsOf<AttackTarget>(v.think());
  ASSERT_EQ(attacks.size(), 1u);
  EXPECT_EQ(attacks[0].units, fresh);
  EXPECT_EQ(attacks[0].target, raider);
  v.w.tick = 1319;
  EXPECT_TRUE(commandsOf<AttackTarget>(v.think()).empty());
  v.w.tick = 1320;
  EXPECT_EQ(commandsOf<AttackTarget>(v.think()).size(), 1u);
}

TEST(AiMilitary, ShipsAndEnemiesAcrossTheWaterAreNoThreatToSoldiers) {
  AiWorld a(twoLands());
  SkirmishAi ai(0, "p0", {}, 1);
  a.building(buildings::townCenter, 12, 20);
  a.building(buildings::barracks, 40, 20, 1);
  soldiersAt(a, 8, 6, 28);
  a.unit(units::warGalley, 22, 22, 1);   // in the strait, 8 cells off
  a.unit(units::spearman, 29, 22, 1);    // across it, 15 cells off
  a.unit(units::archer, 28, 14, 1);      // across it, 14 cells off
  const auto commands = a.think(ai);
  EXPECT_TRUE(commandsOf<AttackTarget>(commands).empty());
}

TEST(AiMilitary, SoldiersAwayFromHomeOnlyPressOnToTargetsOnTheirOwnLand) {
  AiWorld a(twoLands());
  SkirmishAi ai(0, "p0", {}, 1);
  a.building(buildings::townCenter, 2, 2);
  const int64_t target = a.building(buildings::house, 40, 40, 1);
  const auto east = soldiersAt(a, 3, 32, 10);  // across the strait, away from home
  const auto west = soldiersAt(a, 2, 14, 40);  // at home's far end, away from home, on the wrong land
  // The building is attacked outright, not walked to.
  auto commands = a.think(ai);
  EXPECT_TRUE(attackMoves(commands).empty());
  auto attacks = commandsOf<AttackTarget>(commands);
  ASSERT_EQ(attacks.size(), 1u);
  EXPECT_EQ(attacks[0].units, east);
  EXPECT_EQ(attacks[0].target, target);
  // Still idle there (the way was blocked): not sent again within 300 ticks.
  a.w.tick = 299;
  EXPECT_TRUE(commandsOf<AttackTarget>(a.think(ai)).empty());
  a.w.tick = 300;
  EXPECT_EQ(commandsOf<AttackTarget>(a.think(ai)).size(), 1u);
  // The target across the water falls and the nearest is on home land: the
  // eastern soldiers are not ordered, the western ones are.
  a.w.kind[target] = kinds::dead;
  const int64_t homeTarget = a.building(buildings::house, 16, 44, 1);
  attacks = commandsOf<AttackTarget>(a.think(ai));
  ASSERT_EQ(attacks.size(), 1u);
  EXPECT_EQ(attacks[0].units, west);
  EXPECT_EQ(attacks[0].target, homeTarget);
}

// With no enemy building known anywhere, idle soldiers away from home look
// for the last enemy units where nobody sees now; while one is known, they
// do not roam.
TEST(AiMilitary, WhenNoEnemyBuildingIsKnownSoldiersAwayHuntWhereNobodySeesNow) {
  for (const bool buildingKnown : {false, true}) {
    AiWorld a(twoLands());
    SkirmishAi ai(0, "p0", {}, 1);
    a.building(buildings::townCenter, 2, 2);
    if (buildingKnown) a.building(buildings::house, 16, 44, 1);  // on home land
    const auto east = soldiersAt(a, 3, 32, 10);
    a.w.tick = 400;
    a.look(0);
    // Everything explored; the east land's rows 24 and below are out of sight.
    for (int64_t y = 24; y < 48; ++y) a.player(0).visible.setRow(28, 47, y, 0);
    const auto all = ai.think(a.sim);
    const auto moves = attackMoves(all);
    std::vector<MoveUnits> eastMoves;
    for (const MoveUnits& m : moves)
      if (m.units == east) eastMoves.push_back(m);
    if (buildingKnown) {
      EXPECT_TRUE(eastMoves.empty());
      continue;
    }
    ASSERT_EQ(eastMoves.size(), 1u);
    EXPECT_GE(eastMoves[0].x / kCellUnits, 28);
    EXPECT_GE(eastMoves[0].y / kCellUnits, 24);
  }
}

TEST(AiMilitary, AWaveForATargetOverseasWaitsAtHomeWithoutATransport) {
  AiWorld a(twoLands());
  SkirmishAi ai(0, "p0", {}, 1);
  a.building(buildings::townCenter, 8, 20);
  a.building(buildings::house, 40, 20, 1);
  soldiersAt(a, 8, 4, 28);
  a.w.tick = 1000;
  EXPECT_TRUE(attackMoves(a.think(ai)).empty());
  EXPECT_TRUE(commandsOf<Board>(a.think(ai)).empty());
  EXPECT_EQ(ai.state().waveSize, 8);
  EXPECT_EQ(ai.state().lastAttack, -100000);
}

TEST(AiMilitary, AWaveWalksToTheWeakestEnemyOnItsOwnLandBeforeANearerOneOverseas) {
  AiWorld a(twoLands(), 3);
  SkirmishAi ai(0, "p0", {}, 1);
  a.building(buildings::townCenter, 8, 20);
  a.building(buildings::house, 28, 21, 1);                    // across the strait, the nearest
  const int64_t house = a.building(buildings::house, 10, 44, 1);  // on home land, farther
  const auto army = soldiersAt(a, 8, 4, 28);
  a.w.tick = 1000;
  auto waves = attackMoves(a.think(ai));
  ASSERT_EQ(waves.size(), 1u);
  EXPECT_EQ(waves[0].units, army);
  EXPECT_EQ(std::pair(waves[0].x, waves[0].y), std::pair(a.w.x[house], a.w.y[house]));
  EXPECT_EQ(ai.state().waveSize, 12);

  // Player 1 now has two buildings on home land, player 2 one, farther
  // away: the wave goes for player 2, the weakest there.
  a.building(buildings::townCenter, 2, 44, 1);
  const int64_t weakest = a.building(buildings::barracks, 14, 44, 2);
  soldiersAt(a, 4, 4, 31);
  a.w.tick = 1601;
  waves = attackMoves(a.think(ai));
  ASSERT_EQ(waves.size(), 1u);
  EXPECT_EQ(std::pair(waves[0].x, waves[0].y), std::pair(a.w.x[weakest], a.w.y[weakest]));
}

// An unexplored enemy start on home land nearer than every known building
// there may hide the nearest town: the wave goes there; a farther one does not
// draw it.
TEST(AiMilitary, AWaveGoesToAnUnexploredStartNearerThanTheKnownBuildings) {
  for (const bool startNearer : {true, false}) {
    AiWorld a(twoLands());
    SkirmishAi ai(0, "p0", {}, 1);
    a.building(buildings::townCenter, 8, 20);
    const int64_t house = a.building(buildings::house, 10, 40, 1);  // 19 cells from the town centre
    const int64_t start = startNearer ? a.cell(10, 32) : a.cell(10, 46);
    ai.state().enemyStarts = {start};
    soldiersAt(a, 8, 4, 28);
    a.w.tick = 1000;
    a.look(0);
    a.player(0).explored.setRow(10, 10, start / 48, 0);
    const auto waves = attackMoves(ai.think(a.sim));
    ASSERT_EQ(waves.size(), 1u);
    const auto expected = startNearer ? std::pair(cellCentre(10), cellCentre(32)) : std::pair(a.w.x[house], a.w.y[house]);
    EXPECT_EQ(std::pair(waves[0].x, waves[0].y), expected);
  }
}

// Soldiers idle again 300 ticks after they were sent to an unexplored enemy
// start could not get there: it is given up, and they are not sent there again.
TEST(AiMilitary, AnEnemyStartSoldiersCouldNotReachIsGivenUp) {
  AiWorld a(twoLands());
  SkirmishAi ai(0, "p0", {}, 1);
  a.building(buildings::townCenter, 2, 2);
  const int64_t start = a.cell(10, 44);
  ai.state().enemyStarts = {start};
  const auto group = soldiersAt(a, 3, 14, 40);  // away from home
  const auto unexplore = [&] { a.player(0).explored.setRow(10, 10, 44, 0); };
  a.w.tick = 1000;
  a.look(0), unexplore();
  auto moves = attackMoves(ai.think(a.sim));
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(std::pair(moves[0].x, moves[0].y), std::pair(cellCentre(10), cellCentre(44)));
  // 299 ticks later, idle: not yet given up (and not sent again yet).
  a.w.tick = 1299;
  a.look(0), unexplore();
  EXPECT_TRUE(attackMoves(ai.think(a.sim)).empty());
  EXPECT_TRUE(ai.state().unreachedStarts.empty());
  // 300 ticks: given up; with the home land explored they come home.
  a.w.tick = 1300;
  a.look(0), unexplore();
  const auto commands = ai.think(a.sim);
  EXPECT_EQ(ai.state().unreachedStarts, std::vector<int64_t>{start});
  EXPECT_TRUE(attackMoves(commands).empty());
  const auto walks = commandsOf<MoveUnits>(commands);
  ASSERT_EQ(walks.size(), 1u);
  EXPECT_EQ(walks[0].units, group);
  EXPECT_FALSE(walks[0].attackMove);
}

TEST(AiMilitary, WithNothingKnownAtHomeAWaveGoesToAnUnexploredEnemyStartOnHomeLand) {
  AiWorld a(twoLands());
  SkirmishAi ai(0, "p0", {}, 1);
  a.building(buildings::townCenter, 8, 20);
  a.building(buildings::house, 28, 21, 1);  // overseas: no transport to get there
  const int64_t far = a.cell(3, 45), near = a.cell(12, 40), overseas = a.cell(40, 20);
  ai.state().enemyStarts = {overseas, far, near};
  soldiersAt(a, 8, 4, 28);
  a.w.tick = 1000;
  const auto unexplore = [&](int64_t cell) { a.player(0).explored.setRow(cell % 48, cell % 48, cell / 48, 0); };
  // Everything explored: the wave waits for a crossing.
  EXPECT_TRUE(attackMoves(a.think(ai)).empty());
  // The nearest start on home land nobody has looked at.
  a.look(0);
  unexplore(far), unexplore(near), unexplore(overseas);
  auto waves = attackMoves(ai.think(a.sim));
  ASSERT_EQ(waves.size(), 1u);
  EXPECT_EQ(std::pair(waves[0].x, waves[0].y), std::pair(cellCentre(12), cellCentre(40)));
  soldiersAt(a, 4, 4, 31);  // the next wave is 12
  a.look(0);
  unexplore(far);
  a.w.tick = 1601;
  waves = attackMoves(ai.think(a.sim));
  ASSERT_EQ(waves.size(), 1u);
  EXPECT_EQ(std::pair(waves[0].x, waves[0].y), std::pair(cellCentre(3), cellCentre(45)));
}

TEST(AiMilitary, SoldiersAwayGoForTheEnemyNearestToThemOnTheirLandElseExploreElseComeHome) {
  AiWorld a(twoLands());
  SkirmishAi ai(0, "p0", {}, 1);
  const int64_t tc = a.building(buildings::townCenter, 2, 2);
  const int64_t nearThem = a.building(buildings::house, 12, 44, 1);
  const int64_t other = a.building(buildings::house, 8, 30, 1);  // nearer the town centre, farther from them
  const int64_t east = a.building(buildings::barracks, 40, 40, 1);
  const auto west = soldiersAt(a, 2, 14, 40);
  const auto across = soldiersAt(a, 3, 32, 10);
  const auto attacks = commandsOf<AttackTarget>(a.think(ai));
  ASSERT_EQ(attacks.size(), 2u);
  EXPECT_EQ(attacks[0].units, west);
  EXPECT_EQ(attacks[0].target, nearThem);
  EXPECT_EQ(attacks[1].units, across);
  EXPECT_EQ(attacks[1].target, east);

  // Nothing known on either land: the eastern soldiers look where nobody
  // has looked yet; the western ones, on home land, come home once it is all
  // explored.
  for (int64_t b : {nearThem, east, other}) a.w.kind[b] = kinds::dead;
  a.w.tick = 400;
  a.look(0);
  for (int64_t y = 0; y < 48; ++y) a.player(0).explored.setRow(28, 47, y, 0);
  auto commands = ai.think(a.sim);
  auto moves = attackMoves(commands);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].units, across);
  EXPECT_GE(moves[0].x / kCellUnits, 28);
  const auto walks = commandsOf<MoveUnits>(commands);
  ASSERT_EQ(walks.size(), 2u);
  EXPECT_EQ(walks[0].units, west);
  EXPECT_FALSE(walks[0].attackMove);
  EXPECT_EQ(std::pair(walks[0].x, walks[0].y), std::pair(a.w.x[tc], a.w.y[tc]));
}

TEST(AiMilitary, UnderRegicideTheRulerGoesIntoTheNearestShelterOnItsLand) {
  Village v(0, 4);
  v.w.victory = VictoryCondition::regicide;
  const int64_t far = v.building(buildings::tower, 40, 40);
  const int64_t ruler = v.unit(units::king, 26, 27);
  auto garrison = commandsOf<Garrison>(v.think());
  ASSERT_EQ(garrison.size(), 1u);
  EXPECT_EQ(garrison[0].units, std::vector<int64_t>{ruler});
  EXPECT_EQ(garrison[0].building, v.tc);
  EXPECT_NE(garrison[0].building, far);
  v.w.order[ruler] = orders::garrison;  // on its way
  EXPECT_TRUE(commandsOf<Garrison>(v.think()).empty());
  v.w.order[ruler] = orders::idle;
  v.w.container[ruler] = v.tc;  // inside
  EXPECT_TRUE(commandsOf<Garrison>(v.think()).empty());
  // Not under conquest.
  v.w.container[ruler] = -1;
  v.w.victory = VictoryCondition::conquest;
  EXPECT_TRUE(commandsOf<Garrison>(v.think()).empty());
}

TEST(AiMilitary, WithoutATownCentreEverythingAttacksEvery300Ticks) {
  AiWorld a(twoLands());
  SkirmishAi ai(0, "p0", {}, 1);
  const int64_t target = a.building(buildings::house, 40, 40, 1);
  const int64_t villager = a.unit(units::villager, 5, 5);
  const int64_t spear = a.unit(units::spearman, 6, 5);
  a.unit(units::fishingBoat, 22, 5);
  a.w.tick = 500;
  auto moves = attackMoves(a.think(ai));
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].units, (std::vector<int64_t>{villager, spear}));
  EXPECT_EQ(moves[0].x, a.w.x[target]);
  EXPECT_EQ(ai.state().lastAttack, 500);
  a.w.tick = 799;
  EXPECT_TRUE(a.think(ai).empty());
  a.w.tick = 800;
  EXPECT_EQ(attackMoves(a.think(ai)).size(), 1u);
}

}  // namespace
}  // namespace qv
