// Times every phase of each tick a benchmark runs (the iteration time is the
// sum of the phases) and reports the named phases' shares of the total.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

#include "sim/civ_sim.h"

namespace qv {

// `beforeTick` runs ahead of each tick, outside the timing.
inline void timePhases(benchmark::State& state, CivSim& sim, std::initializer_list<const char*> reported,
                       const std::function<void()>& beforeTick = {}) {
  using Clock = std::chrono::steady_clock;
  std::map<std::string_view, double> seconds;
  double total = 0;
  for (auto _ : state) {
    if (beforeTick) beforeTick();
    double tick = 0;
    for (const CivSim::StepPhase& phase : CivSim::stepPhases()) {
      const auto start = Clock::now();
      phase.run(sim);
      const double spent = std::chrono::duration<double>(Clock::now() - start).count();
      seconds[phase.name] += spent;
      tick += spent;
    }
    state.SetIterationTime(tick);
    total += tick;
  }
  for (const char* name : reported) state.counters[std::string(name) + "_share"] = seconds[name] / total;
}

}  // namespace qv
