// Path finding on a large synthetic map: 2048 x 2048 cells of land with a few
// lakes (terrain the Hpa sorts into landmasses) and thousands of forest blobs
// (cells that fail the path test), all drawn from a fixed integer hash.
//
// Targets: a long route across the map under 2 ms (median) once the clusters
// on its way are built; a local route under 0.1 ms. Times that matter are the
// CPU column: the machine may be shared.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "sim/grid_search.h"
#include "sim/hpa.h"

namespace qv {
namespace {

uint32_t mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

uint32_t hashOf(uint32_t a, uint32_t b) { return mix(a * 0x9e3779b1u ^ mix(b + 0x632be5abu)); }

struct BenchWorld {
  static constexpr int64_t kSize = 2048;
  std::vector<uint8_t> land;  // terrain: false in lakes
  std::vector<uint8_t> open;  // path test: land without forest
  int64_t west = 0, east = 0, nearCorner = 0, diagonal = 0, farCorner = 0, localA = 0, localB = 0;

  int64_t cell(int64_t x, int64_t y) const { return y * kSize + x; }

  void disc(std::vector<uint8_t>& layer, int64_t cx, int64_t cy, int64_t r, uint32_t seed) {
    for (int64_t y = cy - r - 2; y <= cy + r + 2; ++y) {
      for (int64_t x = cx - r - 2; x <= cx + r + 2; ++x) {
        if (x < 0 || y < 0 || x >= kSize || y >= kSize) continue;
        // A ragged rim: each cell's radius varies by up to two cells.
        const int64_t rr = r + static_cast<int64_t>(hashOf(static_cast<uint32_t>(cell(x, y)), seed) % 5) - 2;
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= rr * rr) layer[cell(x, y)] = 0;
      }
    }
  }

  // The passing cell nearest to (x, y) on the main landmass, searched ring by ring.
  int64_t openNear(int64_t x, int64_t y, const std::vector<uint16_t>& comp) const {
    for (int64_t r = 0; r < 200; ++r) {
      for (int64_t dy = -r; dy <= r; ++dy) {
        for (int64_t dx = -r; dx <= r; ++dx) {
          const int64_t nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= kSize || ny >= kSize) continue;
          const int64_t c = cell(nx, ny);
          if (open[c] && comp[c] == 0) return c;
        }
      }
    }
    return cell(x, y);
  }

  BenchWorld() : land(kSize * kSize, 1), open(kSize * kSize, 1) {
    for (uint32_t i = 0; i < 7; ++i) {  // lakes
      const int64_t cx = 200 + hashOf(i, 1) % (kSize - 400), cy = 200 + hashOf(i, 2) % (kSize - 400);
      disc(land, cx, cy, 50 + hashOf(i, 3) % 110, i);
    }
    open = land;
    for (uint32_t i = 0; i < 4500; ++i) {  // forests
      const int64_t cx = hashOf(i, 11) % kSize, cy = hashOf(i, 12) % kSize;
      disc(open, cx, cy, 2 + hashOf(i, 13) % 10, i + 1000);
    }
    const std::vector<uint16_t> comp =
        components(kSize, [this](int64_t c) { return land[c] != 0; });
    west = openNear(20, 1000, comp);
    east = openNear(2030, 1040, comp);
    farCorner = openNear(2025, 2030, comp);
    nearCorner = openNear(20, 20, comp);
    diagonal = openNear(1520, 1520, comp);
    localA = openNear(1000, 1500, comp);
    localB = openNear(1024, 1512, comp);
  }

  CellTest pass() const {
    return [this](int64_t c) { return open[c] != 0; };
  }
  CellTest terrain() const {
    return [this](int64_t c) { return land[c] != 0; };
  }
};

const BenchWorld& world() {
  static const BenchWorld w;
  return w;
}

// One Hpa shared by the warm benchmarks, as the simulation keeps one per match.
Hpa& warmHpa() {
  static Hpa hpa(BenchWorld::kSize, world().pass(), world().terrain());
  return hpa;
}

void runWarm(benchmark::State& state, int64_t start, int64_t goal) {
  Hpa& hpa = warmHpa();
  std::vector<int64_t> path;
  if (!hpa.findInto(start, goal, false, path)) {  // builds the clusters on the way
    state.SkipWithError("no route on the benchmark map");
    return;
  }
  for (auto _ : state) {
    path.clear();
    benchmark::DoNotOptimize(hpa.findInto(start, goal, false, path));
  }
  state.counters["path_cells"] = static_cast<double>(path.size());
}

void BM_HpaAcrossMapWarm(benchmark::State& state) {
  const BenchWorld& w = world();
  runWarm(state, w.west, w.east);
}
BENCHMARK(BM_HpaAcrossMapWarm)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Diagonal routes close the most abstract nodes: every staircase between the
// two ends costs the same, and ties go by cell index, not by progress.
void BM_HpaDiagonalWarm(benchmark::State& state) {
  const BenchWorld& w = world();
  runWarm(state, w.nearCorner, w.diagonal);
}
BENCHMARK(BM_HpaDiagonalWarm)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Corner to corner on this map needs more than the 12000 closed nodes an
// abstract search may spend: the cost of being refused.
void BM_HpaRefusedAtNodeLimit(benchmark::State& state) {
  const BenchWorld& w = world();
  Hpa& hpa = warmHpa();
  std::vector<int64_t> path;
  hpa.findInto(w.nearCorner, w.farCorner, false, path);
  for (auto _ : state) {
    path.clear();
    benchmark::DoNotOptimize(hpa.findInto(w.nearCorner, w.farCorner, false, path));
  }
  state.counters["path_cells"] = static_cast<double>(path.size());
}
BENCHMARK(BM_HpaRefusedAtNodeLimit)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_HpaLocalRoute(benchmark::State& state) {
  const BenchWorld& w = world();
  runWarm(state, w.localA, w.localB);
}
BENCHMARK(BM_HpaLocalRoute)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The first long query on a fresh Hpa: every cluster on the way is scanned and
// its in-cluster costs computed. Building the Hpa (the landmass flood over all
// 4 million cells) is measured separately below.
void BM_HpaAcrossMapCold(benchmark::State& state) {
  const BenchWorld& w = world();
  std::vector<int64_t> path;
  for (auto _ : state) {
    state.PauseTiming();
    auto hpa = std::make_unique<Hpa>(BenchWorld::kSize, w.pass(), w.terrain());
    path.clear();
    state.ResumeTiming();
    benchmark::DoNotOptimize(hpa->findInto(w.west, w.east, false, path));
    state.PauseTiming();
    hpa.reset();
    state.ResumeTiming();
  }
  state.counters["path_cells"] = static_cast<double>(path.size());
}
BENCHMARK(BM_HpaAcrossMapCold)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HpaConstruct(benchmark::State& state) {
  const BenchWorld& w = world();
  for (auto _ : state) {
    Hpa hpa(BenchWorld::kSize, w.pass(), w.terrain());
    benchmark::DoNotOptimize(hpa.components().data());
  }
}
BENCHMARK(BM_HpaConstruct)->Unit(benchmark::kMillisecond)->Iterations(5);

// A building placed and removed on the route between queries: only the
// clusters it touches are rebuilt.
void BM_HpaAcrossMapAfterBuilding(benchmark::State& state) {
  const BenchWorld& w = world();
  std::vector<uint8_t> building(BenchWorld::kSize * BenchWorld::kSize, 0);
  CellTest pass = [&w, &building](int64_t c) { return w.open[c] != 0 && !building[c]; };
  Hpa dynamic(BenchWorld::kSize, pass, w.terrain());
  std::vector<int64_t> path;
  if (!dynamic.findInto(w.west, w.east, false, path)) {
    state.SkipWithError("no route on the benchmark map");
    return;
  }
  // A 3 x 3 foundation on the first cluster edge the route crosses after its middle.
  size_t k = path.size() / 2;
  while (k + 1 < path.size() && path[k] % 16 != 15) ++k;
  const int64_t site = path[k];
  bool placed = false;
  for (auto _ : state) {
    placed = !placed;
    for (int64_t dy = -1; dy <= 1; ++dy) {
      for (int64_t dx = -1; dx <= 1; ++dx) {
        const int64_t c = site + dy * BenchWorld::kSize + dx;
        building[c] = placed ? 1 : 0;
        dynamic.markDirty(c);
      }
    }
    path.clear();
    benchmark::DoNotOptimize(dynamic.findInto(w.west, w.east, false, path));
  }
}
BENCHMARK(BM_HpaAcrossMapAfterBuilding)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One refinement-sized search: corner to corner of a 16 x 16 box.
void BM_GridSearchClusterBox(benchmark::State& state) {
  const int64_t size = 64;
  std::vector<uint8_t> open(size * size, 1);
  for (int64_t y = 2; y < 14; y += 4) {
    for (int64_t x = 0; x < 12; ++x) open[y * size + x + (y % 8 == 2 ? 4 : 0)] = 0;
  }
  CellTest pass = [&open](int64_t c) { return open[c] != 0; };
  GridSearch search(size);
  std::vector<int64_t> path;
  for (auto _ : state) {
    path.clear();
    benchmark::DoNotOptimize(search.findInto(0, 15 * size + 15, pass, 0, 15, 0, 15, GridSearch::kUnlimited, path));
  }
  state.counters["path_cells"] = static_cast<double>(path.size());
}
BENCHMARK(BM_GridSearchClusterBox)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qv
