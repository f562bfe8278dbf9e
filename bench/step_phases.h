// Times each phase of one tick, for benchmarks that report where a tick's
// time goes.
#pragma once

#include <chrono>
#include <map>
#include <string_view>

#include "sim/civ_sim.h"

namespace qv {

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

}  // namespace qv
