#pragma once
// Maps world space onto the screen with a centre point and a zoom factor,
// keeps the centre inside the play area and tells its listeners when the
// view changes. screen = (world - centre) * zoom + viewport / 2.

#include "app/render/iso.h"

#include <functional>
#include <map>
#include <optional>

namespace qv {

class IsoCamera {
 public:
  static constexpr double kMinZoom = 0.02;
  static constexpr double kMaxZoom = 2.5;
  static constexpr double kStartZoom = 0.9;

  using Listener = std::function<void()>;
  using ListenerId = int;

  IsoCamera(const RectD& playArea, Vec2 centre);

  Vec2 center() const { return center_; }
  double zoom() const { return zoom_; }
  SizeD viewport() const { return viewport_; }
  const RectD& playArea() const { return playArea_; }
  // Bumped by every change of centre, zoom or viewport; caches compare it.
  int revision() const { return revision_; }

  // Records the drawing area's size. Called while painting, so listeners are
  // not told; only the revision moves, and only when the size changes.
  void setViewport(SizeD size);

  Vec2 toWorld(Vec2 screen) const;
  Vec2 toScreen(Vec2 world) const;

  // Multiplies the zoom, keeping the world point under `focal` (the middle of
  // the viewport when none) where it is on screen, unless the play area then
  // pulls the centre back.
  void zoomBy(double factor, std::optional<Vec2> focal = std::nullopt);
  // Moves the view by a screen-space drag: the content follows the pointer.
  void panBy(Vec2 delta);
  // Centres on a world point; keeps the zoom unless one is given.
  void lookAt(Vec2 point, std::optional<double> zoom = std::nullopt);
  // The zoom at which `worldWidth` fills the viewport's width, never below
  // the minimum zoom.
  double fitZoom(double worldWidth) const;
  // The world rectangle on screen.
  RectD visibleWorld() const;

  // Listeners run synchronously, once per zoomBy, panBy or lookAt.
  ListenerId addListener(Listener listener);
  void removeListener(ListenerId id);

 private:
  void clampCenter();
  void changed();

  Vec2 center_;
  double zoom_ = kStartZoom;
  SizeD viewport_;
  RectD playArea_;
  int revision_ = 0;
  std::map<ListenerId, Listener> listeners_;
  ListenerId nextListener_ = 0;
};

}  // namespace qv
