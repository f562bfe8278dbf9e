#pragma once
// What the game view draws under its UI each frame. Today the ground alone;
// the world renderer (buildings, units, fog) draws through the same call.

#include "app/render/draw_target.h"

namespace qv {

class IsoCamera;
class TerrainLayer;

class WorldPainter {
 public:
  virtual ~WorldPainter() = default;
  // Draws one frame over the whole target through the camera, whose viewport
  // it sets first; `time` in seconds drives animations.
  virtual void paint(const DrawTarget& target, IsoCamera& camera, double time) = 0;
};

// The renderer's background where no ground is drawn.
inline constexpr unsigned kWorldBackground = 0xFF0B1220u;

// The background, then the ground.
class TerrainPainter : public WorldPainter {
 public:
  explicit TerrainPainter(TerrainLayer& terrain) : terrain_(terrain) {}
  void paint(const DrawTarget& target, IsoCamera& camera, double time) override;

 private:
  TerrainLayer& terrain_;
};

}  // namespace qv
