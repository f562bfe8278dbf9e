// Whole matches between computer players, as quorvale-sim match plays them:
// the first 18,000 ticks (30 game-minutes) for 2, 4 and 8 players on the
// Earth and on a 384 random map. Reports game-seconds per wall-second and per
// CPU-second, the worst tick and the worst think, the peak resident memory of
// the match, the time its start took, and where the time went: the share of each phase of the step
// and of the computer players. Each match is played twice, bare for its speed
// and memory, then timed in detail for the rest.
//   quorvale-sim bench --benchmark_filter=Match/earth/8/
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/game/game_controller.h"
#include "app/game/match_setup.h"
#include "app/game/match_stats.h"
#include "bench/bench_util.h"
#include "map/map_generator.h"
#include "tools/common/process_stats.h"

namespace qv {
namespace {

constexpr int64_t kTicks = 18000;
constexpr int64_t kSeed = 1;

// Linux keeps the peak resident size in VmHWM; writing 5 to clear_refs
// starts it again from the present size. What the process already holds
// (an earlier match's freed heap, the Earth map) still counts, so a match's
// own figure comes from running it alone: --benchmark_filter=Match/earth/8/
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
int64_t peakMemoryBytes() {
  std::ifstream in("/proc/self/status");
  for (std::string key; in >> key;) {
    if (key == "VmHWM:") {
      int64_t kb = 0;
      in >> kb;
      return kb * 1024;
    }
    in.ignore(1 << 20, '\n');
  }
  return peakResidentBytes();
}

void BM_Match(benchmark::State& state, bool onEarth) {
  const int64_t players = state.range(0);
  const std::vector<int64_t> civs = MatchSetup().copyWith({.opponents = players - 1}).playerCivs();
  std::shared_ptr<const WorldMap> map;
  std::vector<int64_t> starts;
  if (onEarth) {
    map = bench::earthMap();
    starts = earthStarts(*map, civs);
  } else {
    GeneratedMap g = generateMap(MapFlavour::continents, players, kSeed, 384);
    map = std::make_shared<const WorldMap>(std::move(g.map));
    starts = g.starts;
  }
  std::set<int64_t> everyone;
  for (int64_t p = 0; p < players; ++p) everyone.insert(p);
  for (auto _ : state) {
    // The whole match twice. First bare, as a player's machine runs it: the
    // speed and the peak memory. Then again with the statistics attached:
    // they time every think, tick and phase, and reading the thread's CPU
    // clock costs a system call each time, a few percent of the match, which
    // must not count in its speed. The simulation is deterministic: both runs
    // play the very same ticks.
    resetPeakMemory();
    const double cpuBefore = cpuSeconds();
    const auto began = std::chrono::steady_clock::now();
    auto c = GameController::start(map, civs, kSeed, starts, VictoryCondition::conquest, {.computer = everyone});
    const double loadWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const double loadCpu = cpuSeconds() - cpuBefore;
    while (c->sim().world.tick < kTicks && !c->sim().isOver()) c->advance(0.1);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const double cpu = cpuSeconds() - cpuBefore;
    const double gameSeconds = static_cast<double>(c->sim().world.tick) / 10;
    const double peak = static_cast<double>(peakMemoryBytes()) / (1 << 20);
    const int64_t ticks = c->sim().world.tick;
    const uint32_t hash = c->sim().world.liveHash();
    c.reset();

    const double probedCpuBefore = cpuSeconds();
    const auto probed = GameController::start(map, civs, kSeed, starts, VictoryCondition::conquest, {.computer = everyone});
    MatchStats stats;
    probed->setProbe(&stats);
    while (probed->sim().world.tick < kTicks && !probed->sim().isOver()) probed->advance(0.1);
    const double probedCpu = cpuSeconds() - probedCpuBefore;
    if (probed->sim().world.tick != ticks || probed->sim().world.liveHash() != hash)
      state.SkipWithError("the timed match played differently from the bare one");
    int64_t worstThink = 0;
    for (const PlayerTally& t : stats.players()) worstThink = std::max(worstThink, t.worstThinkNanos);
    state.counters["ticks"] = static_cast<double>(ticks);
    state.counters["game_s/wall_s"] = gameSeconds / wall;
    state.counters["game_s/cpu_s"] = gameSeconds / cpu;
    // The same match with every think, tick and phase timed, for comparison.
    state.counters["timed_game_s/cpu_s"] = gameSeconds / probedCpu;
    state.counters["worst_tick_ms"] = static_cast<double>(stats.worstTickNanos()) / 1e6;
    state.counters["worst_tick_at"] = static_cast<double>(stats.worstTickAt());
    state.counters["worst_think_ms"] = static_cast<double>(worstThink) / 1e6;
    // The match's start (setup, the two warm-up steps, the path finders'
    // clusters) is part of the time above; on its own:
    state.counters["load_s"] = loadWall;
    state.counters["load_cpu_s"] = loadCpu;
    state.counters["peak_MB"] = peak;
    // Shares of the measured ticks: the computer players, then each phase of the step.
    const auto total = static_cast<double>(stats.tickNanos());
    state.counters["ai_%"] = 100 * static_cast<double>(stats.thinkNanos()) / total;
    const auto phases = CivSim::stepPhases();
    for (std::size_t i = 0; i < stats.phaseNanos().size(); ++i)
      state.counters[std::string(phases[i].name) + "_%"] = 100 * static_cast<double>(stats.phaseNanos()[i]) / total;
  }
}

BENCHMARK_CAPTURE(BM_Match, earth, true)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Match, random384, false)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace qv
