// A four-player mid-game on a 256 map in which every rule group works at
// once: garrisons walking in and out, a manned tower and a gate per town,
// mines dug and besieged, fishing boats, transports ferrying troops across
// the sea, caravans trading, priests converting and healing, about 460 wild
// animals wandering and hunted. Each iteration is one tick (the players'
// orders, then step()); reports ticks per second of step() by the wall clock
// and by the CPU time it took, and every phase's share.
//   quorvale-sim bench --benchmark_filter=MidGame
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string_view>
#include <time.h>

#include "bench/bench_util.h"
#include "tests/sim/mid_game.h"

namespace qv {
namespace {

constexpr int64_t kWarmUp = 200;
constexpr int64_t kTicks = 3000;
constexpr int64_t kSampleEvery = 10;  // ticks between two looks at what is going on

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What is going on, looked at every kSampleEvery ticks, to show that every
// rule had work: reported as averages over the looks.
struct Activity {
  double looks = 0, sheltered = 0, digging = 0, besieged = 0, aboard = 0, trading = 0, converting = 0, wandering = 0;
  void count(const World& w) {
    looks += 1;
    for (int64_t i = 0; i < w.entityCount(); ++i) {
      if (w.kind[i] == kinds::building && w.type[i] == buildings::mine) besieged += w.slotBack[i] > 0;
      if (w.kind[i] != kinds::unit) continue;
      const int64_t c = w.container[i];
      if (c >= 0 && w.kind[c] == kinds::building) (w.type[c] == buildings::mine ? digging : sheltered) += 1;
      if (c >= 0 && w.kind[c] == kinds::unit) aboard += 1;
      trading += w.order[i] == orders::trade;
      converting += w.order[i] == orders::convert;
      wandering += w.type[i] == units::animal && w.group[i] >= 0;
    }
  }
  void report(benchmark::State& state) const {
    const double n = std::max(looks, 1.0);
    state.counters["sheltered"] = sheltered / n;
    state.counters["digging"] = digging / n;
    state.counters["besieged_mines"] = besieged / n;
    state.counters["aboard"] = aboard / n;
    state.counters["trading"] = trading / n;
    state.counters["converting"] = converting / n;
    state.counters["wandering"] = wandering / n;
  }
};

void BM_MidGameFourPlayers(benchmark::State& state) {
  test::MidGame game(256, 4);
  CivSim& sim = game.sim();
  for (int64_t k = 0; k < kWarmUp; ++k) {
    game.drive();
    sim.step();
  }
  std::map<std::string_view, double> seconds;
  Activity activity;
  double cpu = 0;  // CPU seconds of the steps: on a shared machine the wall clock also counts others' work
  for (auto _ : state) {
    game.drive();
    const double before = threadCpuSeconds();
    state.SetIterationTime(bench::stepTimingPhases(sim, seconds));
    cpu += threadCpuSeconds() - before;
    if (sim.world.tick % kSampleEvery == 0) activity.count(sim.world);
  }
  state.counters["cpu_ticks_per_second"] = static_cast<double>(state.iterations()) / cpu;
  std::vector<const char*> names;
  for (const CivSim::StepPhase& phase : CivSim::stepPhases()) names.push_back(phase.name.data());
  bench::reportPhases(state, seconds, names);
  activity.report(state);
}
BENCHMARK(BM_MidGameFourPlayers)->Unit(benchmark::kMicrosecond)->Iterations(kTicks)->UseManualTime();

}  // namespace
}  // namespace qv
