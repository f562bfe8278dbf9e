/*
 * Measures time and counts gains, losses and kills per player through hooks called during a tick.
 * tickBegins lists new units and starts the clocks, the end of phase 0 copies the stocks, and
 * tickEnds compares them with the final stocks, counts deaths and closes the timing. Each begin
 * hook stores a start time that its end hook reads, so the hooks must come in pairs. summary joins
 * the tallies with the world as it stands.
 */
#include "app/game/match_stats.h"

#include <time.h>

#include <algorithm>

namespace qv {

// Grows the list on demand, which can move it: a reference from an earlier call must not be used
// after a call for a higher player.
PlayerTally& MatchStats::tally(int64_t player) {
  if (static_cast<int64_t>(players_.size()) <= player) players_.resize(static_cast<std::size_t>(player) + 1);
  return players_[static_cast<std::size_t>(player)];
}

void MatchStats::tickBegins(const CivSim& sim) {
  const World& w = sim.world;
  // seen_ carries over between ticks, so each slot is examined once and a unit created during the
  // last tick joins units_ here.
  for (; seen_ < w.entityCount(); ++seen_) {
    const auto i = static_cast<std::size_t>(seen_);
    if (w.kind[i] == kinds::unit && w.isPlayer(w.owner[i])) units_.push_back(seen_);
  }
  tickStart_ = Clock::now();
  tickCpuStart_ = cpuNow();
}

int64_t MatchStats::cpuNow() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

void MatchStats::thinkBegins(int64_t) {
  thinkStart_ = Clock::now();
  thinkCpuStart_ = cpuNow();
}

void MatchStats::thinkEnds(int64_t player, const std::vector<Command>& commands) {
  const int64_t cpu = cpuNow() - thinkCpuStart_;
  PlayerTally& t = tally(player);
  t.thinkNanos += since(thinkStart_);
  // The worst think is measured in CPU time, while the total above is wall time, so the worst of a
  // single think can't be compared directly with it.
  t.worstThinkNanos = std::max(t.worstThinkNanos, cpu);
  t.commands += static_cast<int64_t>(commands.size());
}

void MatchStats::phaseBegins(std::size_t phase) {
  if (phaseNanos_.size() <= phase) phaseNanos_.resize(phase + 1);
  phaseStart_ = Clock::now();
}

void MatchStats::phaseEnds(std::size_t phase, const CivSim& sim) {
  phaseNanos_[phase] += since(phaseStart_);
  if (phase != 0) return;
  // The commands are applied: what the stocks gain from here on was brought in.
  const auto& players = sim.world.players;
  stocks_.resize(players.size());
  for (std::size_t p = 0; p < players.size(); ++p) stocks_[p] = players[p].resources;
}

void MatchStats::tickEnds(const CivSim& sim) {
  const World& w = sim.world;
  for (std::size_t p = 0; p < w.players.size() && p < stocks_.size(); ++p) {
    PlayerTally& t = tally(static_cast<int64_t>(p));
    // Each resource is compared separately: a stock of 100 after the commands and 130 now adds 30,
    // while 90 now adds 0 and does not reduce the total.
    for (std::size_t r = 0; r < t.gathered.size(); ++r)
      t.gathered[r] += std::max<int64_t>(0, w.players[p].resources[r] - stocks_[p][r]);
  }
  countDeaths(w);
  tickNanos_ += since(tickStart_);
  const int64_t cpu = cpuNow() - tickCpuStart_;
  // The strict comparison keeps the earliest of equally slow ticks.
  if (cpu > worstTick_) worstTick_ = cpu, worstTickAt_ = w.tick;
  ++ticks_;
}

void MatchStats::countDeaths(const World& w) {
  attackerOwner_.clear();
  bool attackersKnown = false;
  // Returning true drops the id from units_, so a death is counted once only.
  std::erase_if(units_, [&](int64_t id) {
    const auto i = static_cast<std::size_t>(id);
    if (w.kind[i] == kinds::unit) return false;
    const int64_t owner = w.owner[i];
    // Elimination removes a player's units on the spot, leaving no body.
    if (w.diedAt[i] < 0 && !w.players[static_cast<std::size_t>(owner)].alive) return true;
    tally(owner).lost += 1;
    // The attacker table is built at the first counted death of the tick, so a tick without one
    // skips the scan over the entities.
    if (!attackersKnown) {
      attackersKnown = true;
      for (int64_t a = 0; a < w.entityCount(); ++a) {
        const auto k = static_cast<std::size_t>(a);
        if (w.kind[k] == kinds::unit && w.order[k] == orders::attack && w.isPlayer(w.owner[k]))
          attackerOwner_.emplace(w.target[k], w.owner[k]);  // ascending ids: the first stays
      }
    }
    const auto killer = attackerOwner_.find(id);
    if (killer != attackerOwner_.end() && killer->second != owner) tally(killer->second).killed += 1;
    return true;
  });
}

int64_t MatchStats::thinkNanos() const {
  int64_t total = 0;
  for (const PlayerTally& t : players_) total += t.thinkNanos;
  return total;
}

std::vector<PlayerSummary> MatchStats::summary(const CivSim& sim) const {
  const World& w = sim.world;
  std::vector<PlayerSummary> out;
  for (std::size_t p = 0; p < w.players.size(); ++p) {
    const PlayerState& s = w.players[p];
    // players_ grows only when a tally is touched and may be shorter than the world's list; a
    // player beyond its end gets zeros.
    out.push_back({s.id, s.civ, s.age, s.alive, {}, {}, p < players_.size() ? players_[p] : PlayerTally{}});
  }
  for (std::size_t i = 0; i < static_cast<std::size_t>(w.entityCount()); ++i) {
    if (!w.isPlayer(w.owner[i])) continue;
    PlayerSummary& s = out[static_cast<std::size_t>(w.owner[i])];
    if (w.kind[i] == kinds::unit) s.units[w.type[i]] += 1;
    if (w.kind[i] == kinds::building) s.buildings[w.type[i]] += 1;
  }
  return out;
}

}  // namespace qv
