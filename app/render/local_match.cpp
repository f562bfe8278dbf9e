/*
 * Runs a CivSim at a fixed tick rate from uneven frame times. advance() collects time and, before
 * each tick, has snapshot() copy every entity's position; posOf() then blends from that copy
 * towards the current position by the fraction of a tick left over. That order matters: a snapshot
 * taken after the step would leave nothing to blend.
 */
#include "app/render/local_match.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace qv {

namespace {
constexpr double kMaxAdvance = 0.25;  // seconds a frame may hand over
constexpr double kTicksPerSecond = 10;
}  // namespace

LocalMatch::LocalMatch(std::shared_ptr<const WorldMap> map, std::vector<int64_t> civs, int64_t seed,
                       VictoryCondition victory)
    : map_(map), civs_(std::move(civs)), sim_(std::make_unique<CivSim>(map, true, seed, victory)), view_(*sim_, 0) {}

std::unique_ptr<LocalMatch> LocalMatch::start(std::shared_ptr<const WorldMap> map, const std::vector<int64_t>& civs,
                                              int64_t seed, const std::vector<int64_t>& startCells,
                                              VictoryCondition victory) {
  if (civs.empty() || civs.size() > 8) throw std::invalid_argument("civs: Exceeds match capacity");
  if (startCells.size() != civs.size()) throw std::invalid_argument("one start cell per player is needed");
  for (const int64_t civ : civs) {
    if (civ < 0 || civ >= static_cast<int64_t>(civDefs().size())) {
      throw std::invalid_argument("no civilisation " + std::to_string(civ));
    }
  }
  std::unique_ptr<LocalMatch> match(new LocalMatch(std::move(map), civs, seed, victory));
  for (std::size_t j = 0; j < civs.size(); ++j) {
    const CivDef& def = civDefs()[static_cast<std::size_t>(civs[j])];
    match->sim_->addPlayer(std::string(def.id), PlayerInfo{std::string(def.name), civs[j], startCells[j]});
  }
  match->sim_->step();
  match->sim_->step();
  // Makes the previous positions equal the current ones, so units stand still until the first tick
  // of advance().
  match->snapshot();
  return match;
}

const CivDef& LocalMatch::civOf(int64_t player) const {
  // start() rejects an empty list, so the upper bound is at least 0. With two players, -1 gives
  // the first civilisation and 7 the second.
  const std::size_t p = static_cast<std::size_t>(std::clamp<int64_t>(player, 0, static_cast<int64_t>(civs_.size()) - 1));
  return civDefs()[static_cast<std::size_t>(civs_[p])];
}

void LocalMatch::advance(double seconds) {
  clock_ += seconds;
  // A long frame is cut here but counts in full on the clock: one second adds 1 to clock_ but only
  // 2.5 ticks. With less than one tick carried over, at most three run per call.
  accumulator_ += std::min(seconds, kMaxAdvance) * kTicksPerSecond;
  bool stepped = false;
  while (accumulator_ >= 1) {
    accumulator_ -= 1;
    // Once the match is over, due ticks are still used up, which ends the loop and keeps alpha_
    // below 1.
    if (sim_->isOver()) continue;
    snapshot();
    sim_->step();
    stepped = true;
  }
  alpha_ = accumulator_;
  if (stepped) {
    std::erase_if(selection_, [this](int64_t id) { return !view_.canSee(id); });
  }
}

void LocalMatch::toggleReveal() {
  revealAll_ = !revealAll_;
  view_ = PlayerView(*sim_, 0, revealAll_);
}

void LocalMatch::snapshot() {
  const World& w = sim_->world;
  const std::size_t n = static_cast<std::size_t>(w.entityCount());
  // Grows to twice the need, so 300 entities get 600 slots. The vectors are therefore longer than
  // the valid data, and snapshotCount_ marks where that ends.
  if (prevX_.size() < n) {
    prevX_.resize(std::max<std::size_t>(256, 2 * n));
    prevY_.resize(prevX_.size());
  }
  for (std::size_t i = 0; i < n; ++i) {
    prevX_[i] = static_cast<int32_t>(w.x[i]);
    prevY_[i] = static_cast<int32_t>(w.y[i]);
  }
  snapshotCount_ = static_cast<int64_t>(n);
}

Vec2 LocalMatch::posOf(int64_t id) const {
  const World& w = sim_->world;
  if (id < 0 || id >= w.entityCount()) return {};
  const Vec2 now{static_cast<double>(w.x[id]), static_cast<double>(w.y[id])};
  if (w.kind[id] != kinds::unit || id >= snapshotCount_) return now;
  const Vec2 before{static_cast<double>(prevX_[id]), static_cast<double>(prevY_[id])};
  // With before 1000, now 1100 and alpha_ 0.25 the unit is drawn at 1025.
  return before + (now - before) * alpha_;
}

std::optional<Vec2> LocalMatch::previousPos(int64_t id) const {
  // An entity born in the last tick has no earlier position.
  if (id < 0 || id >= snapshotCount_) return std::nullopt;
  return Vec2{static_cast<double>(prevX_[id]), static_cast<double>(prevY_[id])};
}

bool LocalMatch::canAfford(const Cost& cost) const {
  const Cost& have = view_.me().resources;
  for (std::size_t r = 0; r < have.size(); ++r) {
    if (have[r] < cost[r]) return false;
  }
  return true;
}

}  // namespace qv
