#pragma once
// The game screen: a running match under the player's hands. It owns the
// camera, the world renderer, the minimap and the input modes, drives the
// match once per frame and turns the mouse and keyboard into the
// controller's orders:
// - left click selects (Shift toggles), a double click takes every unit of
//   that type on screen, a left drag selects inside a box;
// - right click gives the order that fits what is under the pointer, a
//   right or middle drag pans, the wheel zooms about the pointer, the arrow
//   keys and the window's edges scroll;
// - Ctrl+digit stores a control group, a digit recalls it (twice quickly
//   centres on it), "." walks through the idle villagers, Space pauses,
//   Home shows the town centre, Escape ends a mode or empties the selection;
// - building placement (walls from a first to a second click, Shift keeps
//   placing), attack-move and trade-route modes with their hint line;
// - the quit confirmation and the view at the end of the match.
//
// Overlays are laid out in draw(): the box being dragged, the hint line,
// then whatever panels sit over the world (which take their clicks before
// the world does, see overlaysTake), the dialog and the end view last.

#include "app/render/game_assets.h"
#include "app/render/iso_camera.h"
#include "app/render/minimap.h"
#include "app/render/world_renderer.h"
#include "app/ui/camera_control.h"
#include "app/ui/game_input.h"
#include "app/ui/hud.h"
#include "app/ui/screen.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace qv {

// How the view starts: the civilisation whose town to look at (its key, as
// "rome"; the local player's when no player has it) and the zoom.
struct GameViewStart {
  std::string focus;
  std::optional<double> zoom;
};

// The player whose town the view starts on: the first one of the `focus`
// civilisation, else the local player.
int64_t focusPlayer(const MatchSource& match, const std::string& focus);

// The first town centre of the player to show, as a world point; none when
// it has none.
std::optional<Vec2> startPoint(const MatchSource& match, const std::string& focus);

class GameScreen : public Screen {
 public:
  // Screens narrower than this get the compact layout.
  static constexpr double kCompactBelow = 760;

  GameScreen(std::shared_ptr<GameAssets> assets, GameViewStart start);
  // Writes the match state when the run asked for it (--dump-state).
  ~GameScreen() override;

  void enter() override;
  void update(double seconds) override;
  bool input(const InputEvent& event) override;
  void drawWorld(const DrawTarget& target) override;
  void draw(const ScreenContext& context) override;

  // --- what the panels over the world call ---
  GameController& controller() { return *assets_->controller; }
  const InputModes& modes() const { return modes_; }
  bool compact() const { return compact_; }
  void startPlacement(int64_t buildingType);
  void startAttackMove();
  void toggleTradeRoute();
  void cancelModes() { modes_.cancel(); }
  // The close button: nothing selected or inspected, no mode.
  void deselect();
  void nextIdleVillager();
  // Centres the camera on the mean position of the entities.
  void focusOn(std::span<const int64_t> ids);
  // The whole play area, as wide as the view.
  void wholeWorld();
  // "Quit to the menu?" (ignored while a dialog shows).
  void confirmQuit();

 private:
  struct Dialog {
    std::string title, body, action;
    std::function<void()> confirmed;
    int64_t speed = 1;  // restored when the dialog closes
  };

  // The minimap (and later panels) get the pointer before the world.
  bool overlaysTake(const InputEvent& event);
  bool keyDown(const InputEvent& event);
  void pointerMoved(Vec2 at);
  void primaryAt(Vec2 point, bool shift);
  void secondaryAt(Vec2 point);
  void updatePlacement(Vec2 point);
  void home();
  void confirm(std::string title, std::string body, std::string action, std::function<void()> confirmed);
  void closeDialog(bool confirmed);
  void toMenu();
  std::optional<EndView> ending() const;

  // The command card's buttons for the selection and modes of this moment.
  std::vector<CardAction> cardActions();
  // The selection panel's chip: keeps the selected units of that type.
  void selectOnly(int64_t unitType);

  void drawBox() const;
  void drawHint(const ScreenContext& context) const;
  void drawDialog(const ScreenContext& context);
  void drawEndView(const ScreenContext& context, const EndView& end);

  std::shared_ptr<GameAssets> assets_;
  ControllerSource match_;
  GameViewStart start_;
  std::optional<IsoCamera> camera_;
  std::unique_ptr<WorldRenderer> renderer_;
  std::unique_ptr<Minimap> minimap_;
  std::unique_ptr<Hud> hud_;
  CameraControl control_;  // arrow keys, = and -, the wheel

  InputModes modes_;
  LeftDrag left_;
  RightPress right_;
  GroupKeys groupKeys_;
  std::optional<Vec2> hoverPos_;
  std::optional<double> lastClickMs_;
  Vec2 lastClickPos_;
  int64_t idleCursor_ = 0;
  bool compact_ = false;
  std::string dumpPath_;  // where to write the match state on the way out
  std::optional<Dialog> dialog_;
};

}  // namespace qv
