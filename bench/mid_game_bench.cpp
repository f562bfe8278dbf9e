// A four-player mid-game on a 256 map in which every rule group works at
// once: garrisons walking in and out, a manned tower and a gate per town,
// mines dug and besieged, fishing boats, transports ferrying troops across
// the sea, caravans trading, priests converting and healing, about 300 wild
// animals wandering and hunted. Each iteration is one tick (the players'
// orders, then step()); reports ticks per second and every phase's share.
//   quorvale-sim bench --benchmark_filter=MidGame
#include <benchmark/benchmark.h>

#include <map>
#include <string_view>

#include "bench/bench_util.h"
#include "tests/sim/mid_game.h"

namespace qv {
namespace {

constexpr int64_t kWarmUp = 200;
constexpr int64_t kTicks = 3000;

// What is going on, summed over the ticks of the run, to show that every
// rule had work: reported as averages per tick.
struct Activity {
  double sheltered = 0, digging = 0, besieged = 0, aboard = 0, trading = 0, converting = 0, wandering = 0;
  void count(const World& w) {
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
    const auto ticks = static_cast<double>(state.iterations());
    state.counters["sheltered"] = sheltered / ticks;
    state.counters["digging"] = digging / ticks;
    state.counters["besieged_mines"] = besieged / ticks;
    state.counters["aboard"] = aboard / ticks;
    state.counters["trading"] = trading / ticks;
    state.counters["converting"] = converting / ticks;
    state.counters["wandering"] = wandering / ticks;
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
  for (auto _ : state) {
    game.drive();
    state.SetIterationTime(bench::stepTimingPhases(sim, seconds));
    activity.count(sim.world);
  }
  std::vector<const char*> names;
  for (const CivSim::StepPhase& phase : CivSim::stepPhases()) names.push_back(phase.name.data());
  bench::reportPhases(state, seconds, names);
  activity.report(state);
}
BENCHMARK(BM_MidGameFourPlayers)->Unit(benchmark::kMicrosecond)->Iterations(kTicks)->UseManualTime();

}  // namespace
}  // namespace qv
