#pragma once
// The whole play area at a glance: the terrain overview, the fog of war,
// territory circles, buildings and units as coloured marks and the camera's
// view as a white rectangle. Pressing or dragging on it moves the camera
// there. Its height undoes the 2:1 squash of the isometric view, so a random
// map's diamond shows as a square.
//
// The fog picture (512 pixels wide) is rebuilt at start and once a second,
// so it lags the match by at most about that.

#include "app/render/asset_locator.h"
#include "app/render/draw_target.h"
#include "app/render/event_loop.h"
#include "app/render/image.h"
#include "app/render/iso.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace qv {

class IsoCamera;
class MatchSource;
class PlayerView;
class TerrainLayer;

inline constexpr int kMinimapFogWidth = 512;

// The fog picture over `playArea`: 512 pixels wide, as high as the area's
// shape asks (1 to 512). Black with alpha 255 off the map, 0 in sight (or
// everywhere with `reveal`), 110 explored, 235 unexplored.
RgbaImage minimapFogPicture(const PlayerView& view, int64_t n, const RectD& playArea, bool reveal);

class Minimap {
 public:
  static constexpr double kCompactWidth = 150;
  static constexpr double kWidth = 250;

  // Starts the fog picture's timer on `loop`. The terrain must be prepared.
  Minimap(const TerrainLayer& terrain, IsoCamera& camera, const MatchSource& match, EventLoop& loop,
          AssetLocator assets);
  ~Minimap();
  Minimap(const Minimap&) = delete;
  Minimap& operator=(const Minimap&) = delete;

  // Its place on the screen: bottom-left corner and width (logical units).
  void place(Vec2 bottomLeft, double width);
  RectD bounds() const;
  double width() const { return width_; }
  double height() const;

  // A world point on the minimap, relative to its top-left corner.
  Vec2 toMinimap(Vec2 world) const;
  // The camera's view, cut to the minimap; none when none of it shows.
  std::optional<RectD> viewRectangle() const;

  // Pointer input in screen coordinates: a press inside starts a drag that
  // moves the camera until the release. True when the event was used.
  bool press(Vec2 screen);
  bool drag(Vec2 screen);
  bool release();
  bool dragging() const { return dragging_; }
  // Centres the camera on the world point under a point of the minimap
  // (relative to its top-left corner), keeping the zoom.
  void jump(Vec2 local);

  // Makes the fog picture now (the timer does it every second).
  void rebuildFog();
  const std::optional<RgbaImage>& fogPicture() const { return fogImage_; }
  // Whether the fog picture is drawn: not while the whole map is revealed.
  bool fogShown() const;

  void paint(const DrawTarget& target);

 private:
  struct Gpu;
  void scheduleFog();

  const TerrainLayer& terrain_;
  IsoCamera& camera_;
  const MatchSource& match_;
  EventLoop& loop_;
  AssetLocator assets_;
  Vec2 topLeft_;
  double width_ = kWidth;
  bool dragging_ = false;
  std::optional<RgbaImage> fogImage_;
  bool fogUploaded_ = false;
  Timer fogTimer_;
  std::unique_ptr<Gpu> gpu_;
};

}  // namespace qv
