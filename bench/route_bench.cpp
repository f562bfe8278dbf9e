// Land routes through the simulation's own path finder on real maps: the
// Earth (capital to capital and random long routes) and a 384 random
// continents map. Reports the median and worst time per Hpa::find once
// clusters are warm, the cold first pass, and how many queries came back
// without a path although the full-map search found one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/bench_util.h"
#include "map/map_generator.h"
#include "sim/civ_sim.h"
#include "sim/fixed.h"
#include "tools/quorvale_sim/earth_start.h"

namespace qv {
namespace {

using bench::earthMap;

struct Query {
  int64_t from, to;
};

// Random pairs of passable cells on the same landmass whose straight
// distance lies in [minCells, maxCells], from a fixed integer sequence.
std::vector<Query> randomQueries(CivSim& sim, int64_t count, int64_t minCells, int64_t maxCells, uint32_t seed) {
  const int64_t size = sim.world.size;
  const auto& comp = sim.hpa.components();
  std::vector<Query> out;
  uint32_t s = seed;
  const auto next = [&] {
    s ^= s << 13, s ^= s >> 17, s ^= s << 5;
    return s;
  };
  for (int64_t tries = 0; tries < 2000000 && static_cast<int64_t>(out.size()) < count; ++tries) {
    const int64_t a = next() % (size * size), b = next() % (size * size);
    if (!sim.passable(a) || !sim.passable(b)) continue;
    if (comp[static_cast<std::size_t>(a)] != comp[static_cast<std::size_t>(b)]) continue;
    const int64_t dx = a % size - b % size, dy = a / size - b / size;
    const int64_t d = isqrt(dx * dx + dy * dy);
    if (d < minCells || d > maxCells) continue;
    out.push_back({a, b});
  }
  return out;
}

void measure(benchmark::State& state, CivSim& sim, const std::vector<Query>& queries) {
  if (queries.empty()) {
    state.SkipWithError("no queries");
    return;
  }
  // Which queries have a route at all: a full-map search with no limit.
  GridSearch full(sim.world.size);
  const CellTest pass = [&](int64_t c) { return sim.passable(c); };
  std::vector<bool> exists;
  for (const Query& q : queries)
    exists.push_back(full.find(q.from, q.to, pass, 0, sim.world.size - 1, 0, sim.world.size - 1).has_value());

  using Clock = std::chrono::steady_clock;
  const auto timeAll = [&](std::vector<double>& ms, int64_t& missing) {
    ms.clear();
    missing = 0;
    for (std::size_t k = 0; k < queries.size(); ++k) {
      const auto t0 = Clock::now();
      const auto path = sim.hpa.find(queries[k].from, queries[k].to, false);
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      if (!path && exists[k]) ++missing;
    }
  };
  std::vector<double> cold, warm;
  int64_t missingCold = 0, missing = 0;
  timeAll(cold, missingCold);
  for (auto _ : state) timeAll(warm, missing);
  std::sort(warm.begin(), warm.end());
  std::sort(cold.begin(), cold.end());
  state.counters["queries"] = static_cast<double>(queries.size());
  state.counters["warm_median_ms"] = warm[warm.size() / 2];
  state.counters["warm_worst_ms"] = warm.back();
  state.counters["cold_median_ms"] = cold[cold.size() / 2];
  state.counters["cold_worst_ms"] = cold.back();
  state.counters["no_path_though_one_exists"] = static_cast<double>(missing);
  state.counters["routes_that_exist"] = static_cast<double>(std::count(exists.begin(), exists.end(), true));
}

void BM_EarthCapitalRoutes(benchmark::State& state) {
  const auto map = earthMap();
  if (!map) {
    state.SkipWithError("assets/maps/earth.qrvw is missing");
    return;
  }
  CivSim sim(map, false, 1, VictoryCondition::conquest);
  // Every pair of capitals on one landmass: Rome to Han is the long one.
  std::vector<int64_t> capitals;
  for (int64_t civ = 0; civ < static_cast<int64_t>(civDefs().size()); ++civ)
    capitals.push_back(sim.setup.nearestPassable(earthStartCell(*map, civ), 10));
  std::vector<Query> queries;
  const auto& comp = sim.hpa.components();
  for (std::size_t a = 0; a < capitals.size(); ++a)
    for (std::size_t b = 0; b < capitals.size(); ++b)
      if (a != b && capitals[a] >= 0 && capitals[b] >= 0 &&
          comp[static_cast<std::size_t>(capitals[a])] == comp[static_cast<std::size_t>(capitals[b])])
        queries.push_back({capitals[a], capitals[b]});
  measure(state, sim, queries);
}
BENCHMARK(BM_EarthCapitalRoutes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EarthRandomLongRoutes(benchmark::State& state) {
  const auto map = earthMap();
  if (!map) {
    state.SkipWithError("assets/maps/earth.qrvw is missing");
    return;
  }
  CivSim sim(map, false, 1, VictoryCondition::conquest);
  measure(state, sim, randomQueries(sim, 60, 200, 1200, 12345));
}
BENCHMARK(BM_EarthRandomLongRoutes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EarthLocalRoutes(benchmark::State& state) {
  const auto map = earthMap();
  if (!map) {
    state.SkipWithError("assets/maps/earth.qrvw is missing");
    return;
  }
  CivSim sim(map, false, 1, VictoryCondition::conquest);
  measure(state, sim, randomQueries(sim, 200, 5, 30, 777));
}
BENCHMARK(BM_EarthLocalRoutes)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Continents384Routes(benchmark::State& state) {
  auto map = std::make_shared<const WorldMap>(generateMap(MapFlavour::continents, 4, 2024, 384).map);
  CivSim sim(map, false, 1, VictoryCondition::conquest);
  measure(state, sim, randomQueries(sim, 100, 150, 500, 99));
}
BENCHMARK(BM_Continents384Routes)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace qv
