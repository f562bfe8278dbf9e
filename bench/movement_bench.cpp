// Movement costs: a large group crossing a map, and separation in a crowd.
#include <benchmark/benchmark.h>

#include <memory>

#include "map/map_generator.h"
#include "sim/civ_sim.h"
#include "sim/fixed.h"

namespace qv {
namespace {

std::shared_ptr<const WorldMap> grass(int64_t size) {
  return std::make_shared<const WorldMap>(WorldMap::uniform(size, kGrassland));
}

// 200 soldiers and villagers march from one corner of a 256 pangaea to the
// other and back, in a box; each benchmark iteration is one tick.
void BM_Group200Across256(benchmark::State& state) {
  auto map = std::make_shared<const WorldMap>(generateMap(MapFlavour::pangaea, 2, 11, 256).map);
  CivSim sim(map, false, 11, VictoryCondition::conquest);
  sim.world.players.emplace_back("p0", 0, Cost{}, 256);
  // Two open points far apart on the same landmass.
  const auto& comp = sim.hpa.components();
  const auto open = [&](int64_t x, int64_t y) {
    return sim.setup.nearestPassable(y * 256 + x, 20);
  };
  const int64_t a = open(70, 70), b = open(190, 190);
  if (a < 0 || b < 0 || comp[static_cast<std::size_t>(a)] != comp[static_cast<std::size_t>(b)]) {
    state.SkipWithError("no route on this map");
    return;
  }
  std::vector<int64_t> group;
  for (int64_t k = 0; k < 200; ++k) {
    const int64_t cell = sim.setup.nearestPassable(a, 12);
    const int64_t type = k % 4 == 3 ? units::villager : units::spearman;
    group.push_back(sim.world.spawn(kinds::unit, type, 0, cellCentre(cell % 256) + (k % 14) * 60,
                                    cellCentre(cell / 256) + (k / 14) * 60, unitType(type).hp));
  }
  bool toB = true;
  int64_t ticks = 0;
  for (auto _ : state) {
    if (ticks % 1500 == 0) {
      const int64_t target = toB ? b : a;
      sim.movement.cmdMove(0, group, cellCentre(target % 256), cellCentre(target / 256), Formation::box, false);
      toB = !toB;
    }
    sim.step();
    ++ticks;
  }
  state.counters["ticks_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Group200Across256)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// n spearmen (radius 220) packed 300 units apart, so that every one overlaps
// its neighbours: a crowd at a choke point. The crowd's area grows with n,
// and the time per separation pass must grow linearly with it, not with n^2.
void BM_SeparationPacked(benchmark::State& state) {
  const int64_t n = state.range(0);
  CivSim sim(grass(128), false, 3, VictoryCondition::conquest);
  const int64_t side = isqrt(n - 1) + 1;
  for (int64_t k = 0; k < n; ++k)
    sim.world.spawn(kinds::unit, units::spearman, 0, 20 * 1024 + (k % side) * 300, 20 * 1024 + (k / side) * 300, 45);
  const auto x = sim.world.x, y = sim.world.y;
  for (auto _ : state) {
    // Every pass starts from the same packed crowd, not one spread by the last.
    state.PauseTiming();
    sim.world.x = x, sim.world.y = y;
    state.ResumeTiming();
    sim.movement.separation();
  }
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SeparationPacked)->RangeMultiplier(2)->Range(500, 8000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qv
