// Wildlife: the countdown and wandering of animals (only once their home is
// explored), dangerous animals fighting back on a leash, where carcasses
// lie, how carcasses and bodies decay, and hunting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "sim_fixture.h"

namespace qv {
namespace {

using test::Arena;
using test::Bare;
using test::blankMap;

// Tests animals through their whole life: waiting, wandering, fighting back, dying, rotting and
// being hunted. Some tests play whole ticks with run(), others call one pass such as animals(),
// deaths() or decayRemains() on a world they have just arranged. Two columns carry most of the
// state: auxA is the home cell, and auxB is the countdown to the next wander in a living animal
// but the complement of the carcass cell in a dead one, with 0 for no carcass. Cells are numbered
// row times map size plus column, and a body's age is the tick minus diedAt.
void explore(World& w, int64_t player, int64_t cell) {
  w.players[static_cast<std::size_t>(player)].explored.setUV(cell % w.size, cell / w.size, 1);
}

// Fills one row at a time; setRow takes both end columns as included, hence size - 1.
void exploreAll(World& w, int64_t player) {
  for (int64_t v = 0; v < w.size; ++v) w.players[static_cast<std::size_t>(player)].explored.setRow(0, w.size - 1, v, 1);
}

// Turns the unit's position into a cell and takes the larger of the column and row distances, so a
// diagonal step counts as one. A unit on (11, 14) is max(1, 4) = 4 cells from a home on (10, 10).
int64_t chebyshevCells(const World& w, int64_t unit, int64_t cell) {
  return std::max(std::abs(w.x[unit] / kCellUnits - cell % w.size), std::abs(w.y[unit] / kCellUnits - cell / w.size));
}

// ------------------------------------------------------------ wandering

TEST(Wandering, AnimalsOnUnexploredGroundStayPutAndDrawNothingUntilSomeoneExploresTheirHome) {
  Bare b(blankMap(48), 2);
  World& w = b.sim.world;
  std::vector<int64_t> animals;
  // Homes run from (10, 10) to column 30, row 35, so each animal has a cell of its own.
  for (int64_t k = 0; k < 6; ++k) animals.push_back(b.sim.wildlife.spawnAnimal((10 + 5 * k) * 48 + 10 + 4 * k));
  // An unchanged generator state is the proof that nothing was drawn, which a look at positions
  // alone could not give.
  const auto rng = w.rng.state();
  std::vector<int64_t> xs;
  for (int64_t a : animals) xs.push_back(w.x[a]);
  b.run(1000);
  EXPECT_EQ(w.rng.state(), rng);
  for (std::size_t k = 0; k < animals.size(); ++k) {
    EXPECT_EQ(w.x[animals[k]], xs[k]);
    EXPECT_GE(w.auxB[animals[k]], 1);  // looking again every 200 ticks
    EXPECT_LE(w.auxB[animals[k]], 200);
  }
  // Player 1 (not 0) explores the third animal's home: only it wakes up.
  explore(w, 1, w.auxA[animals[2]]);
  // The countdown of a waiting animal is at most 200, so within this many ticks the third one must
  // look again and find its home explored.
  b.run(200);
  EXPECT_NE(w.rng.state(), rng);
  bool moved = false;
  // One wander may pick the home cell itself and move nothing. The next countdown is at most 80 +
  // 219 = 299 ticks, so 600 ticks leave room for further tries.
  for (int64_t k = 0; k < 600 && !moved; ++k) {
    b.run(1);
    // The starting y was not recorded; the centre of the home row, auxA / 48, serves in its place.
    moved = w.x[animals[2]] != xs[2] || w.y[animals[2]] != cellCentre(w.auxA[animals[2]] / 48);
  }
  EXPECT_TRUE(moved);
  for (std::size_t k = 0; k < animals.size(); ++k)
    if (k != 2) {
      EXPECT_EQ(w.x[animals[k]], xs[k]);
    }
}

// Replays the draws by hand on a copy of the generator and compares the outcome, for twelve seeds.
// The order is part of the rule: first the new countdown, then the goal's column, then its row.
// Swapping any two would give other values from the same state.
TEST(Wandering, AWanderDrawsThreeNumbersInOrderAndWalksToACellWithinThreeOfHome) {
  for (int64_t seed = 1; seed <= 12; ++seed) {
    Bare b(blankMap(32));
    World& w = b.sim.world;
    w.rng = Rng(seed);
    const int64_t home = 16 * 32 + 16;
    const int64_t a = b.sim.wildlife.spawnAnimal(home);
    explore(w, 0, home);
    // A countdown of 1 falls due on the very next pass, so a single call to animals() is enough.
    w.auxB[a] = 1;
    // The copy has to be taken before the pass draws, or the replay would start three numbers
    // late.
    Rng expected = w.rng;
    b.sim.wildlife.animals();
    EXPECT_EQ(w.auxB[a], 80 + expected.nextInt(220));
    // Declarators are evaluated from left to right, so the column is drawn before the row. A draw
    // of 0 gives 13, 3 gives the home's own 16 and 6 gives 19.
    const int64_t gx = 16 + expected.nextInt(7) - 3, gy = 16 + expected.nextInt(7) - 3;
    // Equal states mean exactly three draws were made, with none spent on finding the path.
    EXPECT_EQ(w.rng.state(), expected.state());
    const int64_t g = w.group[a];
    ASSERT_GE(g, 0) << seed;
    // The point at the path's full length is its end, which must be the centre of the drawn cell.
    const auto end = w.groupPoint(g, w.groupLength(g));
    EXPECT_EQ(end.x, cellCentre(gx)) << seed;
    EXPECT_EQ(end.y, cellCentre(gy)) << seed;
    EXPECT_EQ(w.order[a], orders::idle);  // wandering is no order
  }
}

TEST(Wandering, OnlyAnIdleAnimalStandingStillCountsDown) {
  struct Case {
    std::string what;
    std::function<void(World&, int64_t)> set;
    // An after of -1 stands for a countdown drawn afresh, whose exact value the test leaves open.
    int64_t before, after;
    bool draws;
  };
  const Case cases[] = {
      {"far from due", [](World&, int64_t) {}, 5, 4, false},
      {"one tick left", [](World&, int64_t) {}, 2, 1, false},
      {"due", [](World&, int64_t) {}, 1, -1, true},
      {"overdue", [](World&, int64_t) {}, 0, -1, true},
      {"fighting", [](World& w, int64_t a) { w.order[a] = orders::attack; }, 1, 1, false},
      {"walking", [](World& w, int64_t a) { w.group[a] = 0; }, 1, 1, false},
      {"dead", [](World& w, int64_t a) { w.kind[a] = kinds::dead; }, 1, 1, false},
  };
  for (const Case& c : cases) {
    Bare b(blankMap(32));
    World& w = b.sim.world;
    const int64_t a = b.sim.wildlife.spawnAnimal(10 * 32 + 10);
    // With everything explored, a countdown that stands still can only be due to the state the
    // case sets.
    exploreAll(w, 0);
    w.auxB[a] = c.before;
    // Applied after the countdown is written and before the pass runs, so the pass meets both
    // together.
    c.set(w, a);
    const auto rng = w.rng.state();
    b.sim.wildlife.animals();
    EXPECT_EQ(w.rng.state() != rng, c.draws) << c.what;
    // A fresh countdown is 80 plus a draw, hence at least 80. A countdown of 0 is treated like 1:
    // it falls due and does not run below zero.
    if (c.after >= 0) EXPECT_EQ(w.auxB[a], c.after) << c.what;
    else EXPECT_GE(w.auxB[a], 80) << c.what;
  }
}

TEST(Wandering, AnimalsRoamForAgesWithoutStrayingMoreThanThreeCellsFromHome) {
  Bare b(blankMap(64));
  World& w = b.sim.world;
  std::vector<int64_t> animals;
  // The nine homes form a grid at 8, 28 and 48 in both directions. Ranges of three cells never
  // meet: one ends at 11 and the next begins at 25.
  for (int64_t k = 0; k < 9; ++k) animals.push_back(b.sim.wildlife.spawnAnimal((8 + 20 * (k / 3)) * 64 + 8 + 20 * (k % 3)));
  exploreAll(w, 0);
  std::vector<int64_t> moves(animals.size(), 0);
  std::vector<int64_t> lastX;
  for (int64_t a : animals) lastX.push_back(w.x[a]);
  for (int64_t t = 0; t < 4000; ++t) {
    b.run(1);
    for (std::size_t k = 0; k < animals.size(); ++k) {
      const int64_t a = animals[k];
      // Checked after each tick, since a look at the end alone would miss an animal that strayed
      // and came back.
      ASSERT_LE(chebyshevCells(w, a, w.auxA[a]), 3) << "animal " << a << " at tick " << w.tick;
      // Only a change of x counts as a move, and each animal must show at least one by the end.
      if (w.x[a] != lastX[k]) moves[k] += 1, lastX[k] = w.x[a];
    }
  }
  for (std::size_t k = 0; k < animals.size(); ++k) EXPECT_GT(moves[k], 0) << animals[k];
}

TEST(Wandering, AnAnimalHemmedInByTreesDrawsButNeverLeavesItsCell) {
  std::vector<std::string> rows(16, std::string(16, 'T'));
  rows[8][8] = '.';
  Bare b(test::drawnMap(rows));
  World& w = b.sim.world;
  const int64_t a = b.sim.wildlife.spawnAnimal(8 * 16 + 8);
  exploreAll(w, 0);
  const auto rng = w.rng.state();
  b.run(2000);
  // The draws are made although no walk can come of them, so the generator moves on even for an
  // animal that is shut in.
  EXPECT_NE(w.rng.state(), rng);
  EXPECT_EQ(b.sim.cellAt(w.x[a], w.y[a]), 8 * 16 + 8);
}

// ------------------------------------------------------------ fighting back

TEST(FightingBack, OnlyALiveDangerousAnimalStruckByAPlayerTurnsAndKeepsALiveFirstFoe) {
  struct Case {
    std::string what;
    bool bear;
    std::function<void(Arena&, int64_t bear, int64_t first)> set;
    int64_t striker;  // 0 the spearman, 1 the second spearman, 2 a wild animal
    int64_t expectedTarget;  // the same codes, -1 for no reaction
  };
  // The target codes follow the strikers array. In the last two cases the set step lets the first
  // spearman strike, and the second strikes afterwards: the bear stays with the first while he
  // lives and turns to the second once he is dead.
  const Case cases[] = {
      {"a bear turns", true, [](Arena&, int64_t, int64_t) {}, 0, 0},
      {"a deer never does", false, [](Arena&, int64_t, int64_t) {}, 0, -1},
      {"a dying bear does not", true, [](Arena& a, int64_t b, int64_t) { a.w.hp[b] = 0; }, 0, -1},
      {"nor for a blow of nature", true, [](Arena&, int64_t, int64_t) {}, 2, -1},
      {"a fighting bear keeps its foe", true,
       [](Arena& a, int64_t b, int64_t first) { a.sim.wildlife.animalHit(b, first); }, 1, 0},
      {"unless that foe is dead", true,
       [](Arena& a, int64_t b, int64_t first) {
         a.sim.wildlife.animalHit(b, first);
         a.w.kind[first] = kinds::dead;
       },
       1, 1},
  };
  for (const Case& c : cases) {
    Arena a(blankMap(32, kHills));  // hills: ids of 3 mod 8 are bears
    while (a.w.entityCount() % 8 != (c.bear ? 3 : 1)) a.unit(units::villager, 1, 1, 0);
    // Ids are handed out in order, so the padding units above decide what this animal becomes: id
    // 3 on the hills is a bear, id 1 is not.
    const int64_t animal = a.sim.wildlife.spawnAnimal(11 * 32 + 11);
    ASSERT_EQ(a.sim.wildlife.isDangerous(animal), c.bear);
    const int64_t strikers[] = {a.unit(units::spearman, 12, 11, 0), a.unit(units::spearman, 10, 11, 1),
                                a.sim.wildlife.spawnAnimal(12 * 32 + 12)};
    c.set(a, animal, strikers[0]);
    // Taken after the set step, so it is the first foe's id if the bear is already fighting and -1
    // if not.
    const int64_t before = a.w.target[animal];
    a.sim.wildlife.animalHit(animal, strikers[c.striker]);
    if (c.expectedTarget < 0) {
      EXPECT_EQ(a.w.target[animal], before) << c.what;
      // Without a reaction the stance must stay as it was too: passive for an animal that had no
      // foe, defensive for one that had.
      EXPECT_EQ(a.w.stance[animal], before < 0 ? stances::passive : stances::defensive) << c.what;
    } else {
      EXPECT_EQ(a.w.order[animal], orders::attack) << c.what;
      EXPECT_EQ(a.w.target[animal], strikers[c.expectedTarget]) << c.what;
      EXPECT_EQ(a.w.stance[animal], stances::defensive) << c.what;
    }
  }
}

TEST(FightingBack, ABearChasesItsAttackerButTurnsHomeEightCellsFromItsDen) {
  Arena a(blankMap(48, kHills));
  while (a.w.entityCount() % 8 != 3) a.unit(units::villager, 1, 1, 0);
  const int64_t home = 10 * 48 + 10;
  const int64_t bear = a.sim.wildlife.spawnAnimal(home);
  ASSERT_EQ(a.sim.wildlife.wildOf(bear), Wildlife::bear);
  const int64_t scout = a.unit(units::scout, 26, 10, 0);  // 16 cells off: out of its reach
  a.w.stance[scout] = stances::passive;
  exploreAll(a.w, 0);
  // The hit is reported directly, so the bear sets out after a scout that never came near it.
  a.sim.wildlife.animalHit(bear, scout);
  int64_t farthest = 0;
  bool turned = false;
  for (int64_t t = 0; t < 600; ++t) {
    a.run(1);
    farthest = std::max(farthest, chebyshevCells(a.w, bear, home));
    // Remembered across ticks, because the move order that takes the bear home has ended by the
    // time the loop is over.
    turned = turned || a.w.order[bear] == orders::move;
  }
  EXPECT_TRUE(turned);
  EXPECT_GE(farthest, 8);
  // The limit is met at eight cells, and the bear may reach the ninth before it turns.
  EXPECT_LE(farthest, 9);
  // Full hit points show that the bear gave up before it could strike.
  EXPECT_EQ(a.w.hp[scout], unitType(units::scout).hp);
  EXPECT_LE(chebyshevCells(a.w, bear, home), 3);  // home, and wandering again
  EXPECT_NE(a.w.order[bear], orders::attack);
}

TEST(FightingBack, ABearStruckByAVillagerKillsIt) {
  Arena a(blankMap(32, kHills));
  while (a.w.entityCount() % 8 != 3) a.unit(units::scout, 1, 1, 0);
  // Runs before the bear and the villager exist, so only the padding scouts are made passive and
  // kept out of the fight.
  for (int64_t u = 0; u < a.w.entityCount(); ++u) a.w.stance[u] = stances::passive;
  const int64_t bear = a.sim.wildlife.spawnAnimal(12 * 32 + 12);
  const int64_t villager = a.unit(units::villager, 14, 12, 0);
  a.sim.combat.cmdAttack(0, {villager}, bear);
  a.run(300);
  EXPECT_EQ(a.w.kind[villager], kinds::dead);
  EXPECT_EQ(a.w.kind[bear], kinds::unit);
  // The bear wins, but the villager must have landed at least one blow.
  EXPECT_LT(a.w.hp[bear], 45);
}

// ------------------------------------------------------------ carcasses

TEST(Carcass, ItLiesOnTheFirstFreeLandCellRingByRowThenColumn) {
  struct Case {
    std::string what;
    std::vector<std::string> rows;  // the animal dies at (3, 3)
    int64_t x, y;                   // where the carcass lies
  };
  // Each map blocks the cells searched earlier. With (2, 2) and (3, 2) taken, the carcass goes to
  // (4, 2); with the whole top row taken, the next row is tried from its left end at (2, 3); with
  // all of ring 1 taken, ring 2 starts at its corner (1, 1).
  const Case cases[] = {
      {"its own cell", {".......", ".......", ".......", ".......", ".......", ".......", "......."}, 3, 3},
      {"the first of ring 1", {".......", ".......", ".......", "...T...", ".......", ".......", "......."}, 2, 2},
      {"along the top row", {".......", ".......", "..TB...", "...T...", ".......", ".......", "......."}, 4, 2},
      {"water is no ground", {".......", ".......", "~~~~...", "~~~T...", ".......", ".......", "......."}, 4, 2},
      {"then the left side", {".......", ".......", "..TTT..", "...T...", ".......", ".......", "......."}, 2, 3},
      {"then ring 2",
       {".......", ".......", "..TTT..", "..TTT..", "..TTT..", ".......", "......."},
       1,
       1},
  };
  for (const Case& c : cases) {
    Arena a(test::drawnMap(c.rows));
    const int64_t deer = a.unit(units::animal, 3, 3, kNature);
    a.w.hp[deer] = 0;
    a.sim.combat.deaths();
    const int64_t cell = c.y * 7 + c.x;
    // Storing the complement keeps a carcass on cell 0 apart from the 0 that means no carcass. For
    // (3, 3) the cell is 3 * 7 + 3 = 24 and the mark is -25.
    EXPECT_EQ(a.w.auxB[deer], ~cell) << c.what;
    EXPECT_EQ(a.w.feature[static_cast<std::size_t>(cell)], features::hunt) << c.what;
  }
  // A building's footprint is no place either.
  Arena a(blankMap(16));
  a.building(buildings::house, 2, 2, 0);  // covers (2..3, 2..3)
  const int64_t deer = a.unit(units::animal, 3, 3, kNature);
  a.w.hp[deer] = 0;
  a.sim.combat.deaths();
  // The house takes (2, 2) and (3, 2), the first two cells of ring 1, so the carcass lies at (4,
  // 2).
  EXPECT_EQ(a.w.auxB[deer], ~(2 * 16 + 4));
}

// A deer that died at tick 100 on (5, 5), its carcass holding `amount`.
struct Remains : Arena {
  explicit Remains(int64_t amount) : Arena(blankMap(16)) {
    deer = sim.wildlife.spawnAnimal(cell);
    w.hp[deer] = 0;
    // Must be set before deaths() runs, which notes the current tick as the time of death.
    w.tick = 100;
    sim.combat.deaths();
    // Written after deaths(), which lays the carcass and would otherwise overwrite the amount the
    // test asks for.
    w.amount[static_cast<std::size_t>(cell)] = static_cast<uint16_t>(amount);
  }
  // Runs the decay pass once per tick up to (and including) age `age`.
  void decayUntil(int64_t age) {
    // Goes on from the current tick, so calls must ask for rising ages; asking for an earlier one
    // does nothing.
    while (w.tick < 100 + age) {
      w.tick += 1;
      sim.wildlife.decayRemains();
    }
  }
  uint16_t food() const { return w.amount[static_cast<std::size_t>(cell)]; }
  uint8_t feature() const { return w.feature[static_cast<std::size_t>(cell)]; }
  // Initialised before the constructor's body runs, although it is declared further down, so the
  // body may use it.
  const int64_t cell = 5 * 16 + 5;
  int64_t deer;
};

TEST(Decay, AnUntouchedCarcassLoses149FoodBy2980TicksAndIsGoneAt3000) {
  Remains r(150);
  r.decayUntil(19);
  EXPECT_EQ(r.food(), 150);
  r.decayUntil(20);
  EXPECT_EQ(r.food(), 149);
  // One food is lost for every 20 ticks of age: 2980 / 20 = 149, which leaves 1 of 150. The last
  // one goes at 3000.
  r.decayUntil(2980);
  EXPECT_EQ(r.food(), 1);
  EXPECT_EQ(r.w.diedAt[r.deer], 100);
  r.decayUntil(2999);
  EXPECT_EQ(r.feature(), features::hunt);
  r.decayUntil(3000);
  EXPECT_EQ(r.feature(), features::none);
  EXPECT_EQ(r.w.auxB[r.deer], 0);
  EXPECT_EQ(r.w.diedAt[r.deer], -1);
}

TEST(Decay, APartlyEatenCarcassRotsAwayEarlierButTheBodyLiesItsFullTime) {
  struct Case {
    int64_t amount, goneAt;
  };
  // A carcass of n food is gone at age 20 * n: 10 at 200, 2 at 40 and 1 at 20.
  for (const Case c : {Case{10, 200}, Case{2, 40}, Case{1, 20}}) {
    Remains r(c.amount);
    r.decayUntil(c.goneAt - 1);
    EXPECT_EQ(r.feature(), features::hunt) << c.amount;
    r.decayUntil(c.goneAt);
    EXPECT_EQ(r.feature(), features::none) << c.amount;
    EXPECT_EQ(r.w.auxB[r.deer], 0) << c.amount;  // no longer a carcass, just a body
    r.decayUntil(2999);
    EXPECT_EQ(r.w.diedAt[r.deer], 100) << c.amount;
    r.decayUntil(3000);
    EXPECT_EQ(r.w.diedAt[r.deer], -1) << c.amount;
  }
}

TEST(Decay, ACarcassEatenUpOrReplacedLeavesTheRestOfTheMapAlone) {
  Remains eaten(150);
  eaten.sim.setup.setFeature(eaten.cell, features::none);  // the last food carried off
  eaten.sim.setup.setFeature(eaten.cell, features::tree);  // and a tree stands there now
  eaten.decayUntil(3000);
  EXPECT_EQ(eaten.feature(), features::tree);
  // The tree keeps its full 100: the old carcass may no longer take anything from this cell.
  EXPECT_EQ(eaten.food(), 100);
  EXPECT_EQ(eaten.w.diedAt[eaten.deer], -1);

  // A mark the feature layer no longer backs is dropped at the next rot tick.
  Remains stale(150);
  // Writes the layer directly and not through setFeature, so the dead deer still carries its mark
  // while the cell holds something else.
  stale.w.feature[static_cast<std::size_t>(stale.cell)] = features::berries;
  stale.decayUntil(20);
  EXPECT_EQ(stale.w.auxB[stale.deer], 0);
  EXPECT_EQ(stale.feature(), features::berries);
  EXPECT_EQ(stale.food(), 150);
}

TEST(Decay, ASoldiersBodyLies1800Ticks) {
  Arena a(blankMap(16));
  const int64_t soldier = a.unit(units::spearman, 4, 4, 0);
  a.w.hp[soldier] = 0;
  a.w.tick = 50;
  a.sim.combat.deaths();
  // The loop's last pass is at tick 1849, age 1799. It leaves the tick at 1850 with no pass made
  // yet, so the call below is the one at age 1800.
  for (a.w.tick = 51; a.w.tick < 50 + 1800; ++a.w.tick) a.sim.wildlife.decayRemains();
  EXPECT_EQ(a.w.diedAt[soldier], 50);
  a.sim.wildlife.decayRemains();  // age 1800
  EXPECT_EQ(a.w.diedAt[soldier], -1);
  EXPECT_EQ(a.w.auxB[soldier], 0);
}

// ------------------------------------------------------------ hunting

TEST(Hunting, AVillagerKillsADeerThenButchersItsCarcassTheSameTick) {
  Arena a(blankMap(32));
  const int64_t hunter = a.unit(units::villager, 10, 12, 0);
  const int64_t deer = a.sim.wildlife.spawnAnimal(12 * 32 + 12);  // id 1: game
  ASSERT_FALSE(a.sim.wildlife.isDangerous(deer));
  a.sim.combat.cmdAttack(0, {hunter}, deer);
  int64_t t = 0;
  while (a.w.kind[deer] != kinds::dead && t < 300) a.run(1), ++t;
  ASSERT_EQ(a.w.kind[deer], kinds::dead);
  // Complementing the mark again gives back the cell.
  const int64_t carcass = ~a.w.auxB[deer];
  EXPECT_EQ(a.w.order[hunter], orders::gather);
  EXPECT_EQ(a.w.targetCell[hunter], carcass);
  EXPECT_EQ(a.w.gatherFeature[hunter], features::hunt);
  a.run(14 * 5 + 20);
  EXPECT_GE(a.w.carryAmount[hunter], 5);
  EXPECT_EQ(a.w.carryType[hunter], kFood);
  // What the hunter carries and what rotted (once every 20 ticks of age, up
  // to the last step's) is all the carcass lost.
  const int64_t rotted = (a.w.tick - 1 - a.w.diedAt[deer]) / 20;
  // Nothing may vanish or appear: what is left, carried and rotted adds up to the starting 150.
  // The tick has already moved past the last step played, hence the - 1 above: a death at tick 50
  // with the tick now 141 gives 90 / 20 = 4 rotted. This holds only while the hunter has not yet
  // delivered a load.
  EXPECT_EQ(a.w.amount[static_cast<std::size_t>(carcass)] + a.w.carryAmount[hunter] + rotted, 150);
}

TEST(Hunting, NearestAnimalSkipsTheDangerousTheDeadAndWhatIsBeyondTenCells) {
  Arena a(blankMap(48, kHills));
  while (a.w.entityCount() % 8 != 3) a.unit(units::scout, 40, 40, 0);
  const int64_t bear = a.sim.wildlife.spawnAnimal(10 * 48 + 11);  // nearest, but dangerous
  const int64_t dead = a.sim.wildlife.spawnAnimal(10 * 48 + 12);
  // Spawned before its rival on the other side, so it has the lower id and wins the tie. Swapping
  // these two lines would swap the expected answers.
  const int64_t deer = a.sim.wildlife.spawnAnimal(10 * 48 + 15);
  const int64_t tie = a.sim.wildlife.spawnAnimal(10 * 48 + 5);
  a.sim.wildlife.spawnAnimal(10 * 48 + 21);
  a.w.kind[dead] = kinds::dead;
  const int64_t hunter = a.unit(units::villager, 10, 10, 0);
  ASSERT_TRUE(a.sim.wildlife.isDangerous(bear));
  EXPECT_EQ(a.sim.wildlife.nearestAnimal(hunter), deer);  // 5 cells either way: the lower id
  a.w.kind[deer] = kinds::dead;
  EXPECT_EQ(a.sim.wildlife.nearestAnimal(hunter), tie);
  a.w.kind[tie] = kinds::dead;
  EXPECT_EQ(a.sim.wildlife.nearestAnimal(hunter), -1);  // 11 cells: too far
}

}  // namespace
}  // namespace qv
