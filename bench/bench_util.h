// Helpers shared by the simulation benchmarks: the Earth map, read once, and
// the timing of a step phase by phase.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "map/world_map.h"
#include "sim/civ_sim.h"

namespace qv::bench {

// The Earth map of the source tree, decoded once; null when the file is missing.
inline std::shared_ptr<const WorldMap> earthMap() {
  static std::shared_ptr<const WorldMap> map = [] {
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/assets/maps/earth.qrvw", std::ios::binary);
    if (!in) return std::shared_ptr<const WorldMap>();
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return std::make_shared<const WorldMap>(WorldMap::decode(bytes));
  }();
  return map;
}

// Runs one tick phase by phase, adding each phase's seconds to `seconds`;
// returns the tick's seconds.
inline double stepTimingPhases(CivSim& sim, std::map<std::string_view, double>& seconds) {
  using Clock = std::chrono::steady_clock;
  double tick = 0;
  for (const CivSim::StepPhase& phase : CivSim::stepPhases()) {
    const auto start = Clock::now();
    phase.run(sim);
    const double spent = std::chrono::duration<double>(Clock::now() - start).count();
    seconds[phase.name] += spent;
    tick += spent;
  }
  return tick;
}

// Runs one step per iteration, timing each phase (the iteration's time is
// the sum: use with UseManualTime). Returns the seconds spent per phase.
inline std::map<std::string_view, double> timePhases(benchmark::State& state, CivSim& sim) {
  std::map<std::string_view, double> seconds;
  for (auto _ : state) state.SetIterationTime(stepTimingPhases(sim, seconds));
  return seconds;
}

// Counters: "ticks_per_second" of the whole step and "<phase>_share", each
// named phase's share of it.
inline void reportPhases(benchmark::State& state, const std::map<std::string_view, double>& seconds,
                         const std::vector<const char*>& names) {
  double total = 0;
  for (const auto& [name, spent] : seconds) total += spent;
  state.counters["ticks_per_second"] = static_cast<double>(state.iterations()) / total;
  for (const char* name : names) {
    const auto it = seconds.find(name);
    state.counters[std::string(name) + "_share"] = it == seconds.end() ? 0.0 : it->second / total;
  }
}

}  // namespace qv::bench
