#pragma once
// A single-player match stepped on the frame clock: the simulation, the
// players at their start cells, ten ticks a second, and the positions before
// the last tick so that units are drawn between ticks. It stands in for the
// game controller until that arrives, and offers the renderer what the
// controller will.

#include "app/render/match_source.h"
#include "sim/civ_sim.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qv {

class LocalMatch : public MatchSource {
 public:
  // Creates the simulation, joins one player per civilisation (indices into
  // the civilisation table) at its start cell and runs the two ticks that
  // apply the joins. Throws std::invalid_argument for no players, more than
  // eight, an unknown civilisation or a start cell missing.
  static std::unique_ptr<LocalMatch> start(std::shared_ptr<const WorldMap> map, const std::vector<int64_t>& civs,
                                           int64_t seed, const std::vector<int64_t>& startCells,
                                           VictoryCondition victory);

  // Hands `seconds` of frame time to the match: runs the ticks that are due.
  void advance(double seconds);
  void toggleReveal();

  CivSim& simulation() { return *sim_; }

  const WorldMap& map() const override { return *map_; }
  const CivSim& sim() const override { return *sim_; }
  const PlayerView& view() const override { return view_; }
  int64_t human() const override { return 0; }
  const CivDef& civOf(int64_t player) const override;
  double clock() const override { return clock_; }
  bool revealAll() const override { return revealAll_; }
  Vec2 posOf(int64_t id) const override;
  std::optional<Vec2> previousPos(int64_t id) const override;
  const std::vector<int64_t>& selection() const override { return selection_; }
  std::optional<int64_t> inspected() const override { return std::nullopt; }
  std::optional<int64_t> inspectedCell() const override { return std::nullopt; }
  std::vector<MarkerView> markers() const override { return {}; }
  bool canAfford(const Cost& cost) const override;

 private:
  LocalMatch(std::shared_ptr<const WorldMap> map, std::vector<int64_t> civs, int64_t seed, VictoryCondition victory);
  void snapshot();

  std::shared_ptr<const WorldMap> map_;
  std::vector<int64_t> civs_;
  std::unique_ptr<CivSim> sim_;
  PlayerView view_;
  bool revealAll_ = false;
  double clock_ = 0;
  double accumulator_ = 0;
  double alpha_ = 0;
  std::vector<int32_t> prevX_, prevY_;
  int64_t snapshotCount_ = 0;  // entities that existed at the last snapshot
  std::vector<int64_t> selection_;
};

}  // namespace qv
