// A battle: two armies of 500 fighting in the middle of a 256 map while
// eight players' fog is kept. Each iteration is one tick of the battle;
// the second benchmark times every phase of the tick and reports the share
// of fog and combat.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/phase_shares.h"
#include "sim/civ_sim.h"
#include "sim/fixed.h"

namespace qv {
namespace {

constexpr int64_t kSize = 256;
constexpr int64_t kTicks = 1000;  // long enough for the battle to run its course

// Army composition by row, front to back.
constexpr int64_t kRows[] = {units::swordsman, units::spearman, units::spearman, units::swordsman, units::cavalry,
                             units::scout,     units::archer,   units::archer,   units::slinger,  units::catapult};

std::unique_ptr<CivSim> battle() {
  auto sim = std::make_unique<CivSim>(std::make_shared<const WorldMap>(WorldMap::uniform(kSize, kGrassland)), false,
                                      5, VictoryCondition::conquest);
  World& w = sim->world;
  for (int64_t p = 0; p < 8; ++p) w.players.emplace_back("p" + std::to_string(p), p, Cost{}, kSize);
  // 50 columns of 10 rows each, the two fronts 6 cells apart, facing.
  std::vector<int64_t> armies[2];
  for (int64_t side = 0; side < 2; ++side) {
    for (int64_t k = 0; k < 500; ++k) {
      const int64_t row = k / 50, column = k % 50;
      const int64_t cx = side == 0 ? 122 - row : 128 + row;
      const int64_t cy = 103 + column;
      const int64_t type = kRows[row];
      armies[side].push_back(w.spawn(kinds::unit, type, side, cellCentre(cx), cellCentre(cy), unitType(type).hp));
    }
  }
  // Six other players at home around the edges, with a town and villagers.
  for (int64_t p = 2; p < 8; ++p) {
    const int64_t cx = 20 + (p % 3) * 100, cy = p < 5 ? 20 : 220;
    const int64_t town = sim->setup.placeBuilding(p, buildings::townCenter, cy * kSize + cx);
    w.progress[town] = buildingType(buildings::townCenter).buildWork;
    for (int64_t k = 0; k < 20; ++k)
      w.spawn(kinds::unit, units::villager, p, cellCentre(cx + k % 10), cellCentre(cy + 6 + k / 10), 25);
  }
  sim->step();  // buckets, fog and claims as any tick leaves them
  sim->movement.cmdMove(0, armies[0], cellCentre(160), cellCentre(128), Formation::line, true);
  sim->movement.cmdMove(1, armies[1], cellCentre(90), cellCentre(128), Formation::line, true);
  return sim;
}

int64_t unitsAlive(const World& w, int64_t owner) {
  int64_t n = 0;
  for (int64_t i = 0; i < w.entityCount(); ++i) n += w.kind[i] == kinds::unit && w.owner[i] == owner;
  return n;
}

void BM_Battle500v500Step(benchmark::State& state) {
  auto sim = battle();
  for (auto _ : state) sim->step();
  state.counters["ticks_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["left_0"] = static_cast<double>(unitsAlive(sim->world, 0));
  state.counters["left_1"] = static_cast<double>(unitsAlive(sim->world, 1));
}
BENCHMARK(BM_Battle500v500Step)->Unit(benchmark::kMillisecond)->Iterations(kTicks);

void BM_Battle500v500Phases(benchmark::State& state) {
  auto sim = battle();
  timePhases(state, *sim, {"fog", "combat", "movement", "separation"});
}
BENCHMARK(BM_Battle500v500Phases)->Unit(benchmark::kMillisecond)->Iterations(kTicks)->UseManualTime();

}  // namespace
}  // namespace qv
