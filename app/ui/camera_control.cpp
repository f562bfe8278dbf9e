/*
 * Turns input events into camera moves at once for wheel, drag and zoom keys, and remembers held
 * arrow keys for update to apply over time. A press, its motions and its release form one drag,
 * tracked by pressedAt_ and panned_. Calling update with the elapsed seconds keeps the scroll
 * speed independent of the frame rate.
 */
#include "app/ui/camera_control.h"

#include <cmath>

namespace qv {

bool CameraControl::input(const InputEvent& event, IsoCamera& camera) {
  switch (event.type) {
    case InputType::wheel: {
      // A notch away from the person zooms in; scroll pixels follow the
      // usual sign (positive scrolls the content up, i.e. towards them).
      const double scrollPixels = -event.delta.y * kPixelsPerNotch;
      if (scrollPixels == 0.0) return false;
      // One notch with delta.y = 1 gives -100 pixels and a factor of about 1.16.
      camera.zoomBy(std::pow(kWheelBase, scrollPixels), event.position);
      return true;
    }
    case InputType::mouseDown:
      if (event.button != MouseButton::middle && event.button != MouseButton::right) return false;
      pressedAt_ = event.position;
      panned_ = false;
      return true;
    case InputType::motion: {
      if (!pressedAt_) return false;
      if (!panned_) {
        const Vec2 moved = event.position - *pressedAt_;
        // Measured from the press point, not between events, so a slow drag gets past the
        // threshold too.
        if (std::hypot(moved.x, moved.y) <= kDragThreshold) return false;
        panned_ = true;
      }
      camera.panBy(event.delta);
      return true;
    }
    case InputType::mouseUp:
      if (event.button != MouseButton::middle && event.button != MouseButton::right) return false;
      pressedAt_.reset();
      panned_ = false;
      return true;
    case InputType::keyDown:
    case InputType::keyUp: {
      const bool down = event.type == InputType::keyDown;
      if (event.key == "Left") left_ = down;
      else if (event.key == "Right") right_ = down;
      else if (event.key == "Up") up_ = down;
      else if (event.key == "Down") down_ = down;
      else if (down && event.key == "=") camera.zoomBy(kKeyZoomIn);
      else if (down && event.key == "-") camera.zoomBy(kKeyZoomOut);
      else if (down && event.key == "Home") {
        camera.lookAt(camera.playArea().centre(), camera.fitZoom(camera.playArea().width()));
      } else {
        return false;
      }
      return true;
    }
    // The key and button releases may go to another window, so all held state is dropped;
    // otherwise the map would keep scrolling.
    case InputType::focusLost:
      *this = CameraControl{};
      return false;
    case InputType::text:
    case InputType::pointerLeft:
      return false;
  }
  return false;
}

void CameraControl::update(double seconds, IsoCamera& camera) {
  const Vec2 direction{(right_ ? 1.0 : 0.0) - (left_ ? 1.0 : 0.0), (down_ ? 1.0 : 0.0) - (up_ ? 1.0 : 0.0)};
  if (direction.x == 0.0 && direction.y == 0.0) return;
  // The sign is negative because the map moves against the view: Right held for 0.1 seconds pans
  // by -90.
  camera.panBy(direction * (-seconds * kScrollSpeed));
}

}  // namespace qv
