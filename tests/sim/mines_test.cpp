// Mines: digging by richness and technology, exhaustion, the mines pass's
// clean-up, and sieges (defence, the besieger, the damage pool, defection,
// empty mines).
#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace qv {
namespace {

using test::Bare;
using test::drawnMap;

// A finished mine of `owner` on a 2 x 2 deposit with its anchor at (x, y) of
// a 32 map (seed 1), and `workers` villagers of the owner inside it.
struct MineSite : Bare {
  // Ore 'G' makes a gold mine and any other character a stone one. The members w, mine, anchor and
  // inside, though declared at the end, are initialised before this body runs, so it can use them.
  // Workers start in rows of eight from cell (2, 28), so at most 32 fit on the map: the last, k =
  // 31, starts at (9, 31).
  MineSite(int64_t x, int64_t y, char ore = 'G', int64_t players = 2, int64_t owner = 1, int64_t workers = 0)
      : Bare(drawnMap(rows(x, y, ore)), players) {
    mine = building(buildings::mine, x, y, owner);
    w.carryType[mine] = ore == 'G' ? kGold : kStone;
    anchor = y * 32 + x;
    for (int64_t k = 0; k < workers; ++k) {
      const int64_t v = unit(units::villager, 2 + k % 8, 28 + k / 8, owner);
      sim.mines.enterMine(v, mine);
      // Kept in spawn order: the siege test takes the last entry for the worker with the highest
      // id.
      inside.push_back(v);
    }
    sim.movement.rebuildBuckets();
  }
  // Both x and y must be at most 30, since the deposit also covers the next column and row. For
  // (13, 3) it fills columns 13 and 14 of rows 3 and 4.
  static std::vector<std::string> rows(int64_t x, int64_t y, char ore) {
    std::vector<std::string> r(32, std::string(32, '.'));
    r[y][x] = r[y][x + 1] = r[y + 1][x] = r[y + 1][x + 1] = ore;
    return r;
  }
  // An armed unit at an exact point, passive so that it stands where it is put.
  int64_t soldier(int64_t type, int64_t px, int64_t py, int64_t owner) {
    // The cell is a placeholder, overwritten at once: the range tests need points finer than a
    // cell, such as 7 * 1024 + 1, one unit past a limit.
    const int64_t u = unit(type, 0, 0, owner);
    w.x[u] = px;
    w.y[u] = py;
    w.stance[u] = stances::passive;
    // The position was written straight into the world, so the movement buckets must be brought up
    // to date with it.
    sim.movement.rebuildBuckets();
    return u;
  }
  // The x of a point `units` (1024 a cell) to the right of the mine's centre.
  int64_t right(int64_t units) const { return w.x[mine] + units; }
  // The owner is not looked at, so workers who defected to the besieger still count; the defection
  // test relies on this to work out how many fell.
  int64_t alive() const {
    int64_t n = 0;
    for (int64_t v : inside) n += w.kind[v] == kinds::unit;
    return n;
  }
  World& w = sim.world;
  int64_t mine = -1, anchor = -1;
  std::vector<int64_t> inside;
};

TEST(MineWork, WorkerTicksPerOreFollowRichnessUpToThree) {
  struct Case {
    int64_t x, y, richness, workTicks;
  };
  // Anchors whose richness (seed 1) falls in each band.
  const Case cases[] = {
      {6, 4, 540, 68},    // poor
      {13, 3, 1065, 34},  // normal
      {11, 20, 3064, 12},
      {7, 3, 3858, 12},   // 3.8: no faster than 3.0
      {13, 4, 9560, 12},  // very rich
  };
  for (const Case& c : cases) {
    MineSite m(c.x, c.y);
    // Stops the test if the map's richness ever changes, because the anchor would then no longer
    // stand for its band and the tick count below would mean nothing.
    ASSERT_EQ(m.sim.deposits.depositRichness(m.anchor), c.richness);
    EXPECT_EQ(m.sim.mines.workTicks(m.anchor), c.workTicks) << c.richness;
  }
}

// Ten workers add ten worker-ticks a tick, so ten periods yield exactly 100 ore. At 34 per ore,
// 340 ticks give 3400 worker-ticks; one tick earlier there are 3390, enough for 99.
TEST(MineWork, TenWorkersDigAHundredOreInTenPeriods) {
  // Normal gold or stone at richness 1065: 34 worker-ticks per ore, shortened by the mining technologies.
  struct Case {
    const char* what;
    char ore;
    std::vector<int64_t> techs;
    // Worker-ticks per ore, with the fraction dropped: 3400 / 115 is 29.6 and gives 29.
    int64_t period;
  };
  const Case cases[] = {
      {"gold", 'G', {}, 34},
      {"gold, mining picks", 'G', {3}, 29},             // 3400 / 115
      {"gold, picks and shaft mining", 'G', {3, 9}, 25},  // 3400 / 135
      {"stone, mining picks", 'S', {3}, 29},
  };
  for (const Case& c : cases) {
    MineSite m(13, 3, c.ore, 2, 1, 10);
    for (int64_t t : c.techs) m.w.players[1].grantTech(t);
    const int64_t resource = c.ore == 'G' ? kGold : kStone;
    const int64_t ore = m.w.amount[static_cast<std::size_t>(m.anchor)];
    m.run(10 * c.period - 1);
    EXPECT_EQ(m.w.players[1].resources[resource], 99) << c.what;
    m.run(1);
    EXPECT_EQ(m.w.players[1].resources[resource], 100) << c.what;
    EXPECT_EQ(m.w.amount[static_cast<std::size_t>(m.anchor)], ore - 100) << c.what;
    // The other resource stays at zero, which would catch a stone mine that pays out gold.
    EXPECT_EQ(m.w.players[1].resources[resource == kGold ? kStone : kGold], 0) << c.what;
  }
}

TEST(MineWork, AnUnfinishedMineDigsNothing) {
  MineSite m(13, 3, 'G', 2, 1, 10);
  // One unit of work short of finished. A working mine would have dug 2000 / 34, so 58 ore, in the
  // 200 ticks below.
  m.w.progress[m.mine] = buildingType(buildings::mine).buildWork - 1;
  m.run(200);
  EXPECT_EQ(m.w.players[1].resources[kGold], 0);
  EXPECT_EQ(m.alive(), 10);
}

TEST(MineWork, AnExhaustedDepositSendsItsWorkersOut) {
  MineSite m(7, 3, 'G', 2, 1, 10);
  // At 12 worker-ticks per ore, three ore take ten workers 4 ticks. The 40 ticks below would yield
  // 33 from a fuller deposit, so a total of 3 shows that digging stopped.
  m.w.amount[static_cast<std::size_t>(m.anchor)] = 3;
  m.run(40);
  EXPECT_EQ(m.w.players[1].resources[kGold], 3);
  EXPECT_EQ(m.w.amount[static_cast<std::size_t>(m.anchor)], 0);
  for (int64_t v : m.inside) {
    EXPECT_EQ(m.w.container[v], -1);
    EXPECT_EQ(m.w.order[v], orders::idle);
    EXPECT_EQ(m.w.kind[v], kinds::unit);
  }
}

TEST(MinesPass, UnitsInsideABuildingThatHoldsNobodyAreLetOut) {
  MineSite m(13, 3, 'G', 2, 1, 1);
  const int64_t house = m.building(buildings::house, 20, 20, 1);
  const int64_t tower = m.building(buildings::tower, 24, 20, 1);
  const int64_t lodger = m.unit(units::spearman, 2, 2, 1);
  const int64_t guard = m.unit(units::spearman, 3, 2, 1);
  // Set directly, not by an order, to get a unit into a house at all. The guard in the tower and
  // the worker in the mine are the controls that must stay inside.
  m.w.container[lodger] = house;
  m.w.container[guard] = tower;
  m.run(1);
  EXPECT_EQ(m.w.container[lodger], -1);
  EXPECT_EQ(m.w.container[guard], tower);
  EXPECT_EQ(m.w.container[m.inside[0]], m.mine);
}

// ------------------------------------------------------------ sieges

TEST(Siege, AnEmptyMineWithAnArmedEnemyNextToItFallsOnTheThirtiethTick) {
  MineSite m(14, 14);
  m.soldier(units::spearman, m.right(2 * 1024), m.w.y[m.mine], 0);
  m.run(29);
  EXPECT_EQ(m.w.owner[m.mine], 1);
  // For an empty mine slotSide counts the ticks of the siege; the capture on tick 30 sets it back
  // to zero.
  EXPECT_EQ(m.w.slotSide[m.mine], 29);
  m.run(1);
  EXPECT_EQ(m.w.owner[m.mine], 0);
  EXPECT_EQ(m.w.slotSide[m.mine], 0);
}

TEST(Siege, OnlyArmedUnitsOutsideCountAsDefendersAndWithinSevenCells) {
  struct Case {
    const char* what;
    int64_t type;
    int64_t distance;
    bool defended;
  };
  const Case cases[] = {
      {"archer at 7 cells", units::archer, 7 * 1024, true},
      {"archer just beyond 7 cells", units::archer, 7 * 1024 + 1, false},
      {"villager next to it", units::villager, 1024, false},
      {"priest next to it", units::priest, 1024, false},
      {"ruler next to it", units::king, 1024, false},
  };
  for (const Case& c : cases) {
    MineSite m(14, 14);
    m.soldier(units::spearman, m.right(3 * 1024), m.w.y[m.mine], 0);  // a besieger at exactly 3 cells
    m.soldier(c.type, m.w.x[m.mine], m.w.y[m.mine] + c.distance, 1);
    // Ten ticks more than an undefended empty mine needs to fall, so an owner still in place means
    // the defender counted.
    m.run(40);
    EXPECT_EQ(m.w.owner[m.mine], c.defended ? 1 : 0) << c.what;
  }
  // An armed enemy beyond 3 cells besieges nothing.
  MineSite far(14, 14);
  far.soldier(units::spearman, far.right(3 * 1024 + 1), far.w.y[far.mine], 0);
  far.run(40);
  EXPECT_EQ(far.w.owner[far.mine], 1);
  EXPECT_EQ(far.w.slotSide[far.mine], 0);
}

TEST(Siege, TheBesiegerIsThePlayerWithMostUnitsWithinThreeCellsTheLowerOnATie) {
  struct Case {
    int64_t one, two, twoFar;
    int64_t taker;
  };
  // In the tie of two against two, player 1 wins by the lower number. In the last case player 2
  // has three units, but at 4 cells they are out of range and player 1's single one decides.
  const Case cases[] = {{2, 1, 0, 1}, {1, 2, 0, 2}, {2, 2, 0, 1}, {1, 0, 3, 1}};
  for (const Case& c : cases) {
    MineSite m(14, 14, 'G', 3, 0);
    for (int64_t k = 0; k < c.one; ++k) m.soldier(units::spearman, m.right(2048), m.w.y[m.mine] + 256 * k, 1);
    for (int64_t k = 0; k < c.two; ++k) m.soldier(units::spearman, m.right(-2048), m.w.y[m.mine] + 256 * k, 2);
    for (int64_t k = 0; k < c.twoFar; ++k) m.soldier(units::spearman, m.right(4096), m.w.y[m.mine] + 256 * k, 2);
    m.run(30);
    EXPECT_EQ(m.w.owner[m.mine], c.taker) << c.one << " against " << c.two << " (+" << c.twoFar << " far)";
  }
}

TEST(Siege, WorkersFallOneByOneFromTheHighestIdAndTheSiegeEndsWhenTheBesiegersLeave) {
  MineSite m(14, 14, 'G', 2, 1, 10);
  std::vector<int64_t> swords;
  for (int k = 0; k < 5; ++k) swords.push_back(m.soldier(units::swordsman, m.right(2048), m.w.y[m.mine] + 200 * k, 0));
  // Five swordsmen: 6 * 100 / 20 = 30 hundredths a tick each.
  m.run(1);
  // targetCell holds the damage pool: 5 * 30 = 150 after one tick. slotBack holds the number of
  // workers at the start of the siege and stays at 10 when one falls.
  EXPECT_EQ(m.w.targetCell[m.mine], 150);
  EXPECT_EQ(m.w.slotBack[m.mine], 10);
  m.run(15);
  EXPECT_EQ(m.alive(), 10);
  // A worker costs 2500 from the pool. After 16 ticks it holds 2400, which is too little; the 17th
  // makes it 2550, one worker falls and 50 carries over.
  m.run(1);  // 17 * 150 = 2550
  EXPECT_EQ(m.alive(), 9);
  EXPECT_EQ(m.w.kind[m.inside.back()], kinds::dead);
  EXPECT_EQ(m.w.container[m.inside.back()], -1);
  EXPECT_EQ(m.w.diedAt[m.inside.back()], -1);  // no body
  EXPECT_EQ(m.w.targetCell[m.mine], 50);
  EXPECT_EQ(m.w.slotBack[m.mine], 10);

  // This puts them 12 cells from the mine's centre, well outside the 3 cells of a siege. The pool
  // and the starting count are then cleared, but the fallen worker does not come back.
  for (int64_t s : swords) m.w.x[s] += 10 * 1024;
  m.run(1);
  EXPECT_EQ(m.w.targetCell[m.mine], 0);
  EXPECT_EQ(m.w.slotBack[m.mine], 0);
  EXPECT_EQ(m.alive(), 9);
  EXPECT_EQ(m.w.owner[m.mine], 1);
}

TEST(Siege, SurvivorsDefectWithTheMineOnceTheThresholdHasFallenAndTheBesiegerCanHouseThem) {
  struct Case {
    const char* what;
    int64_t houses;        // the besieger's (5 housing each; it has 5 swordsmen)
    int64_t idlers;        // more of its units, far away
    bool besiegerPriest;   // lowers the threshold to 30
    bool ownerPriest;      // raises it to 70
    int64_t fallenAtCapture;  // -1: nobody defects, all fall and the empty mine is taken
  };
  // Room is five per house less the besieger's population. With two houses and one idler it is 10
  // - 6 = 4, so at the threshold of five fallen the five survivors do not fit, and a sixth must
  // fall first.
  const Case cases[] = {
      {"default, room for 5", 2, 0, false, false, 5},
      {"default, room for 4: one more falls", 2, 1, false, false, 6},
      {"default, no room", 1, 0, false, false, -1},
      {"besieger's priest, room for 9", 3, 0, true, false, 3},
      {"owner's priest, room for 10", 3, 0, false, true, 7},
  };
  for (const Case& c : cases) {
    MineSite m(14, 14, 'G', 2, 1, 10);
    for (int k = 0; k < 5; ++k) m.soldier(units::swordsman, m.right(2048), m.w.y[m.mine] + 200 * k, 0);
    for (int64_t k = 0; k < c.houses; ++k) m.building(buildings::house, 2 + 3 * k, 2, 0);
    // Both priests stand beyond 3 cells but near enough to move the threshold, and being unarmed
    // they neither besiege nor defend.
    if (c.besiegerPriest) m.soldier(units::priest, m.right(-4096), m.w.y[m.mine], 0);
    if (c.ownerPriest) m.soldier(units::priest, m.right(-5120), m.w.y[m.mine], 1);
    for (int64_t k = 0; k < c.idlers; ++k) m.unit(units::villager, 28, 2 + k, 0);
    const int64_t besiegerPopulation = 5 + c.idlers + (c.besiegerPriest ? 1 : 0);

    // The limit turns a siege that never ends into a failed assertion instead of a hang. Killing
    // all ten takes about 25000 / 150 = 167 ticks, far below it.
    int64_t ticks = 0;
    while (m.w.owner[m.mine] == 1 && ticks < 2000) m.run(1), ++ticks;
    ASSERT_EQ(m.w.owner[m.mine], 0) << c.what;
    const int64_t fallen = 10 - m.alive();
    if (c.fallenAtCapture < 0) {
      EXPECT_EQ(fallen, 10) << c.what;
      continue;
    }
    EXPECT_EQ(fallen, c.fallenAtCapture) << c.what;
    for (int64_t v : m.inside) {
      if (m.w.kind[v] != kinds::unit) continue;
      EXPECT_EQ(m.w.owner[v], 0) << c.what;
      EXPECT_EQ(m.w.container[v], m.mine) << c.what;  // they dig on, for the besieger
    }
    // Checked before another tick runs, so the capture itself must have moved the survivors into
    // the besieger's population.
    EXPECT_EQ(m.w.players[0].population, besiegerPopulation + 10 - fallen) << c.what;
    EXPECT_EQ(m.w.slotBack[m.mine], 0);
    EXPECT_EQ(m.w.targetCell[m.mine], 0);
    m.run(1);  // the recount agrees
    EXPECT_EQ(m.w.players[0].population, besiegerPopulation + 10 - fallen) << c.what;
    EXPECT_EQ(m.w.players[1].population, c.ownerPriest ? 1 : 0) << c.what;
  }
}

TEST(DefectThreshold, PriestsAndTemplesNearTheMineMoveIt) {
  struct Case {
    const char* what;
    std::vector<std::pair<int64_t, int64_t>> priests;  // (owner, distance)
    int64_t templeDistance;  // the owner's; -1 none
    bool templeFinished;
    int64_t threshold;
  };
  // The threshold starts at 50; the owner's side adds 20 once, however many priests or temples it
  // has, and a besieger's priest takes 20 off, so both together cancel out. Distances are
  // inclusive.
  const Case cases[] = {
      {"nobody", {}, -1, true, 50},
      {"owner's priest at 7 cells", {{1, 7 * 1024}}, -1, true, 70},
      {"owner's priest beyond 7 cells", {{1, 7 * 1024 + 1}}, -1, true, 50},
      {"two priests of the owner", {{1, 1024}, {1, 2048}}, -1, true, 70},
      {"owner's temple at 12 cells", {}, 12 * 1024, true, 70},
      {"owner's temple beyond 12 cells", {}, 12 * 1024 + 1, true, 50},
      {"owner's temple unfinished", {}, 4096, false, 50},
      {"owner's priest and temple", {{1, 1024}}, 4096, true, 70},
      {"besieger's priest", {{0, 3072}}, -1, true, 30},
      {"both sides' priests", {{0, 3072}, {1, 3072}}, -1, true, 50},
      {"besieger's priest against a temple", {{0, 3072}}, 4096, true, 50},
      {"a third player's priest", {{2, 1024}}, -1, true, 50},
  };
  for (const Case& c : cases) {
    MineSite m(14, 14, 'G', 3);
    for (const auto& [owner, distance] : c.priests) m.soldier(units::priest, m.w.x[m.mine], m.w.y[m.mine] + distance, owner);
    if (c.templeDistance >= 0) {
      const int64_t temple = m.building(buildings::temple, 2, 2, 1, c.templeFinished);
      // Built on a free site, then shifted by its coordinates alone, so that its distance from the
      // mine's centre is exact.
      m.w.x[temple] = m.right(c.templeDistance);
      m.w.y[temple] = m.w.y[m.mine];
    }
    EXPECT_EQ(m.sim.religion.defectThreshold(m.mine, 0), c.threshold) << c.what;
  }
  // A priest inside a shelter is not at the mine.
  MineSite m(14, 14, 'G', 3);
  // By its coordinates the priest is one cell away and would raise the threshold to 70; being in
  // the tower is what rules it out.
  m.w.container[m.soldier(units::priest, m.right(1024), m.w.y[m.mine], 1)] = m.building(buildings::tower, 2, 2, 1);
  EXPECT_EQ(m.sim.religion.defectThreshold(m.mine, 0), 50);
}

}  // namespace
}  // namespace qv
