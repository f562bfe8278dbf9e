#pragma once
// Moves a camera from the mouse and keyboard the way the game screen does:
// the wheel zooms about the pointer, a right or middle drag pans (once it has
// moved more than 6 pixels, so a click stays a click), held arrow keys scroll
// 900 pixels a second, = and - zoom in and out, Home shows the whole map.

#include "app/render/iso_camera.h"
#include "app/ui/input.h"

#include <optional>

namespace qv {

class CameraControl {
 public:
  static constexpr double kWheelBase = 0.9985;   // zoom factor per pixel of scroll
  static constexpr double kPixelsPerNotch = 100.0;  // a wheel notch, in scroll pixels
  static constexpr double kDragThreshold = 6.0;
  static constexpr double kScrollSpeed = 900.0;   // screen pixels a second
  static constexpr double kKeyZoomIn = 1.25;
  static constexpr double kKeyZoomOut = 0.8;

  // True when the event moved (or will move) the camera.
  bool input(const InputEvent& event, IsoCamera& camera);
  // Scrolls by the arrow keys held.
  void update(double seconds, IsoCamera& camera);

  bool dragging() const { return panned_; }

 private:
  bool left_ = false, right_ = false, up_ = false, down_ = false;
  std::optional<Vec2> pressedAt_;  // right or middle button down
  bool panned_ = false;
};

}  // namespace qv
