#pragma once
// The game view of a running match: the world renderer through a camera the
// person moves (wheel zooms about the pointer, a middle or right drag pans,
// arrow keys scroll, = and - zoom, Home shows the whole map) and the minimap
// in the lower left corner (press or drag on it to look there). Each frame
// hands the elapsed time to the match. The HUD and the orders come later.

#include "app/render/game_assets.h"
#include "app/render/iso_camera.h"
#include "app/render/minimap.h"
#include "app/render/world_renderer.h"
#include "app/ui/camera_control.h"
#include "app/ui/screen.h"

#include <memory>
#include <optional>
#include <string>

namespace qv {

// How the view starts: the civilisation whose town to look at (its key, as
// "rome"; the local player's when no player has it) and the zoom.
struct GameViewStart {
  std::string focus;
  std::optional<double> zoom;
};

// The first town centre of the player to show, as a world point; none when
// it has none.
std::optional<Vec2> startPoint(const MatchSource& match, const std::string& focus);

class GameScreen : public Screen {
 public:
  GameScreen(std::shared_ptr<GameAssets> assets, GameViewStart start);
  ~GameScreen() override;

  void enter() override;
  void update(double seconds) override;
  bool input(const InputEvent& event) override;
  void drawWorld(const DrawTarget& target) override;
  void draw(const ScreenContext& context) override;

 private:
  std::shared_ptr<GameAssets> assets_;
  ControllerSource match_;
  GameViewStart start_;
  std::optional<IsoCamera> camera_;
  std::unique_ptr<WorldRenderer> renderer_;
  std::unique_ptr<Minimap> minimap_;
  CameraControl control_;
};

}  // namespace qv
