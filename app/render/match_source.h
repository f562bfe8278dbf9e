#pragma once
// What the world renderer, the minimap and the game view read of a running
// match: the fog-aware player view, the local player's selection and order
// markers, the clock that drives animations and the positions between two
// ticks. The game controller provides it; the renderer never changes the
// match through it.

#include "app/render/iso.h"
#include "sim/content.h"
#include "sim/player_view.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace qv {

class CivSim;
class WorldMap;

// A ground marker left by an order: where, whether it was an attack, and the
// match clock when it was given.
struct MarkerView {
  double x = 0;  // fixed point, 1024 per cell
  double y = 0;
  bool attack = false;
  double time = 0;
};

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
  virtual std::vector<MarkerView> markers() const = 0;
  virtual bool canAfford(const Cost& cost) const = 0;
};

}  // namespace qv
