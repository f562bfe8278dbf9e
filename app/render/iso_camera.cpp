#include "app/render/iso_camera.h"

#include <algorithm>
#include <vector>

namespace qv {

IsoCamera::IsoCamera(const RectD& playArea, Vec2 centre) : center_(centre), playArea_(playArea) {}

void IsoCamera::setViewport(SizeD size) {
  if (size == viewport_) return;
  viewport_ = size;
  ++revision_;
}

Vec2 IsoCamera::toWorld(Vec2 screen) const {
  return (screen - Vec2{viewport_.width / 2.0, viewport_.height / 2.0}) / zoom_ + center_;
}

Vec2 IsoCamera::toScreen(Vec2 world) const {
  return (world - center_) * zoom_ + Vec2{viewport_.width / 2.0, viewport_.height / 2.0};
}

void IsoCamera::zoomBy(double factor, std::optional<Vec2> focal) {
  const Vec2 at = focal.value_or(Vec2{viewport_.width / 2.0, viewport_.height / 2.0});
  const Vec2 before = toWorld(at);
  zoom_ = std::clamp(zoom_ * factor, kMinZoom, kMaxZoom);
  center_ = center_ + (before - toWorld(at));
  clampCenter();
}

void IsoCamera::panBy(Vec2 delta) {
  center_ = center_ - delta / zoom_;
  clampCenter();
}

void IsoCamera::lookAt(Vec2 point, std::optional<double> zoom) {
  center_ = point;
  if (zoom) zoom_ = std::clamp(*zoom, kMinZoom, kMaxZoom);
  clampCenter();
}

double IsoCamera::fitZoom(double worldWidth) const { return std::max(kMinZoom, viewport_.width / worldWidth); }

RectD IsoCamera::visibleWorld() const {
  const double halfW = viewport_.width / zoom_ / 2.0;
  const double halfH = viewport_.height / zoom_ / 2.0;
  return {center_.x - halfW, center_.y - halfH, center_.x + halfW, center_.y + halfH};
}

IsoCamera::ListenerId IsoCamera::addListener(Listener listener) {
  const ListenerId id = nextListener_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void IsoCamera::removeListener(ListenerId id) { listeners_.erase(id); }

// Not std::clamp: a play area narrower than nothing (left > right) must not
// be undefined behaviour; the left and top edges win then.
void IsoCamera::clampCenter() {
  center_.x = std::max(playArea_.left, std::min(center_.x, playArea_.right));
  center_.y = std::max(playArea_.top, std::min(center_.y, playArea_.bottom));
  changed();
}

void IsoCamera::changed() {
  ++revision_;
  // A listener may remove itself or another while being told; one removed
  // during the round is not called any more.
  std::vector<ListenerId> ids;
  ids.reserve(listeners_.size());
  for (const auto& entry : listeners_) ids.push_back(entry.first);
  for (ListenerId id : ids) {
    const auto it = listeners_.find(id);
    if (it == listeners_.end()) continue;
    const Listener listener = it->second;  // survives its own removal
    listener();
  }
}

}  // namespace qv
