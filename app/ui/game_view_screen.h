#pragma once
// The game view: the world drawn through a camera the person moves with the
// mouse and keys. Today it shows a map's terrain (`quorvale --terrain MAP`);
// the match view puts the world renderer in the painter's place.

#include "app/render/event_loop.h"
#include "app/render/iso_camera.h"
#include "app/render/terrain_layer.h"
#include "app/render/world_painter.h"
#include "app/ui/camera_control.h"
#include "app/ui/screen.h"

#include <memory>
#include <optional>
#include <string>

namespace qv {

// Where the camera starts: a world point (the play area's centre when none)
// and a zoom (the camera's default when none).
struct ViewStart {
  std::optional<Vec2> centre;
  std::optional<double> zoom;
};

class GameViewScreen : public Screen {
 public:
  GameViewScreen(std::shared_ptr<const WorldMap> map, std::string mapName, ViewStart start);

  void enter() override;
  void update(double seconds) override;
  bool input(const InputEvent& event) override;
  void drawWorld(const DrawTarget& target) override;
  void draw(const ScreenContext& context) override;

 private:
  std::string mapName_;
  ViewStart start_;
  TerrainLayer terrain_;
  std::optional<IsoCamera> camera_;
  std::unique_ptr<WorldPainter> painter_;
  Future<Done> loading_;
  std::string failure_;
  CameraControl control_;
  std::optional<Vec2> pointer_;  // none until the mouse moves over the view
  double clock_ = 0.0;  // seconds shown, for animations
};

}  // namespace qv
