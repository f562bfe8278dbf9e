#pragma once
// What the world renderer, the minimap and the game view read of a running
// match: the fog-aware player view, the local player's selection and order
// markers, the clock that drives animations and the positions between two
// ticks. ControllerSource reads them from the game controller; tests give
// worlds of their own. The renderer never changes the match through it.

#include "app/game/game_controller.h"
#include "app/render/iso.h"
#include "sim/content.h"
#include "sim/player_view.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace qv {

class MatchSource {
 public:
  virtual ~MatchSource() = default;

  virtual const WorldMap& map() const = 0;
  virtual const CivSim& sim() const = 0;
  virtual const PlayerView& view() const = 0;
  // The local player's index.
  virtual int64_t human() const = 0;
  // The civilisation of a player (its colour and sprite style).
  virtual const CivDef& civOf(int64_t player) const = 0;
  // Seconds of frame time handed to the match so far.
  virtual double clock() const = 0;
  virtual bool revealAll() const = 0;

  // A unit's position between the last two ticks (fixed point, as doubles);
  // anything else's current position.
  virtual Vec2 posOf(int64_t id) const = 0;
  // The entity's position before the last tick, when one was recorded.
  virtual std::optional<Vec2> previousPos(int64_t id) const = 0;

  virtual const std::vector<int64_t>& selection() const = 0;
  virtual std::optional<int64_t> inspected() const = 0;
  virtual std::optional<int64_t> inspectedCell() const = 0;
  virtual const std::vector<OrderMarker>& markers() const = 0;
  virtual bool canAfford(const Cost& cost) const = 0;
};

// The game controller as the renderer reads it.
class ControllerSource : public MatchSource {
 public:
  explicit ControllerSource(const GameController& controller) : c_(controller) {}

  const WorldMap& map() const override { return c_.map(); }
  const CivSim& sim() const override { return c_.sim(); }
  const PlayerView& view() const override { return c_.view(); }
  int64_t human() const override { return c_.human(); }
  const CivDef& civOf(int64_t player) const override;
  double clock() const override { return c_.clock(); }
  bool revealAll() const override { return c_.revealAll(); }
  Vec2 posOf(int64_t id) const override;
  std::optional<Vec2> previousPos(int64_t id) const override;
  const std::vector<int64_t>& selection() const override { return c_.selection; }
  std::optional<int64_t> inspected() const override { return c_.inspected; }
  std::optional<int64_t> inspectedCell() const override { return c_.inspectedCell; }
  const std::vector<OrderMarker>& markers() const override { return c_.markers; }
  bool canAfford(const Cost& cost) const override;

 private:
  const GameController& c_;
};

}  // namespace qv
