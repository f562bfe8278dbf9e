// What a match summary reports, watched from outside the simulation: the
// world's hash covers none of it. Attached to a controller as its tick probe,
// it times every think, phase and tick and counts, per player:
// - gathered: what came into the stocks in each tick after the commands were
//   applied (drop-offs, and whatever later phases bring in); spending,
//   refunds and debug grants all happen while commands are applied, so they
//   are not counted;
// - lost: units that died (eliminated players' units, removed without a
//   fight, are not counted);
// - killed: enemy units that died while one of its units was attacking
//   them (the lowest id among their attackers decides); deaths to arrows of
//   buildings, attrition or animals are credited to nobody.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <vector>

#include "app/game/game_controller.h"

namespace qv {

struct PlayerTally {
  std::array<int64_t, kResourceCount> gathered{};
  int64_t killed = 0;
  int64_t lost = 0;
  int64_t commands = 0;
  int64_t thinkNanos = 0;  // all of its thinks
  int64_t worstThinkNanos = 0;  // CPU time of its slowest think
};

// One player at the end of a match, as the summary shows it.
struct PlayerSummary {
  std::string id;
  int64_t civ;
  int64_t age;
  bool alive;
  std::map<int64_t, int64_t> units, buildings;  // by type
  PlayerTally tally;
};

class MatchStats : public TickProbe {
 public:
  using Clock = std::chrono::steady_clock;

  void tickBegins(const CivSim& sim) override;
  void thinkBegins(int64_t player) override;
  void thinkEnds(int64_t player, const std::vector<Command>& commands) override;
  void phaseBegins(std::size_t phase) override;
  void phaseEnds(std::size_t phase, const CivSim& sim) override;
  void tickEnds(const CivSim& sim) override;

  const std::vector<PlayerTally>& players() const { return players_; }
  std::vector<PlayerSummary> summary(const CivSim& sim) const;

  int64_t ticks() const { return ticks_; }
  // The slowest tick (thinks and step) in CPU time of this thread: on a busy
  // machine the wall clock also counts the time others had the core.
  int64_t worstTickNanos() const { return worstTick_; }
  int64_t worstTickAt() const { return worstTickAt_; }
  // Time in each of the step's phases (CivSim::stepPhases order), in all thinks and in whole ticks.
  const std::vector<int64_t>& phaseNanos() const { return phaseNanos_; }
  int64_t thinkNanos() const;
  int64_t tickNanos() const { return tickNanos_; }

 private:
  PlayerTally& tally(int64_t player);
  void countDeaths(const World& w);
  static int64_t since(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t).count();
  }

  std::vector<PlayerTally> players_;
  std::vector<Cost> stocks_;     // each player's stock once the commands were applied
  std::vector<int64_t> units_;   // ids of the players' units alive at the end of the last tick
  int64_t seen_ = 0;             // entity slots looked at so far
  std::map<int64_t, int64_t> attackerOwner_;  // target -> owner of its lowest-id attacker
  static int64_t cpuNow();
  Clock::time_point tickStart_, thinkStart_, phaseStart_;
  int64_t tickCpuStart_ = 0, thinkCpuStart_ = 0;
  std::vector<int64_t> phaseNanos_;
  int64_t ticks_ = 0, tickNanos_ = 0, worstTick_ = 0, worstTickAt_ = -1;
};

}  // namespace qv
