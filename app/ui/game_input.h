#pragma once
// The rules of the game screen's input that need no window: when a press is
// a click and when a drag, double clicks, control-group double presses,
// edge scrolling, the input modes (building and wall placement, attack-move,
// trade route) with their hint line, where a placement sits under the
// pointer, and the texts of the end of a match. The game screen wires them
// to the mouse, the keyboard, the camera and the controller.

#include "app/render/iso.h"
#include "app/render/world_renderer.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A press that moves at most this far stays a click.
inline constexpr double kClickSlop = 6.0;

// The left button: a click, or a box selection once the pointer has moved
// more than the slop from the press (never while placing a building).
class LeftDrag {
 public:
  void press(Vec2 at);
  void move(Vec2 at, bool placing);
  // What the release was: a click at the pointer, or the box from the press
  // to the last dragged point. None without a press.
  struct Release {
    std::optional<Vec2> click;
    std::optional<RectD> box;
  };
  std::optional<Release> release(Vec2 at);
  void cancel();

  bool pressed() const { return start_.has_value(); }
  bool boxing() const { return now_.has_value(); }
  // The box being dragged, corners in any order made into a rectangle.
  std::optional<RectD> box() const;

 private:
  std::optional<Vec2> start_, now_;
};

// The right (or middle) button: a click gives an order; once moved more than
// the slop it drags the camera instead until released.
class RightPress {
 public:
  void press(Vec2 at);
  // True when this move pans the camera.
  bool move(Vec2 at);
  // True when the release is a click (the press never panned).
  bool release();
  void cancel() { start_.reset(); }
  bool panning() const { return start_ && panned_; }

 private:
  std::optional<Vec2> start_;
  bool panned_ = false;
};

// Two left clicks make a double click when the second comes at most 349 ms
// after the first and less than 8 pixels from it.
bool isDoubleClick(std::optional<double> lastMs, Vec2 lastAt, double nowMs, Vec2 at);

// The digit keys: pressing a group's digit again within 400 ms centres the
// camera on the group.
class GroupKeys {
 public:
  static constexpr double kDoublePressMs = 400;
  // A digit pressed at `nowMs` (after recalling its group, or not): true
  // when the camera should centre on the group. Remembers the press.
  bool press(int64_t digit, double nowMs, bool recalled);

 private:
  int64_t lastDigit_ = -1;
  double lastMs_ = 0;
};

// The digit of a control-group key ("1" to "9"), if it is one.
std::optional<int64_t> groupDigit(std::string_view key);

// Edge scrolling: the unit direction for a pointer within 4 pixels of the
// view's edges (zero elsewhere, without a pointer or during a left drag).
Vec2 edgeScroll(std::optional<Vec2> pointer, SizeD viewport, bool leftDragging);

// The modes a click can be in besides selecting and ordering.
class InputModes {
 public:
  std::optional<Placement> placement;
  bool attackMove = false;
  bool tradeRoute = false;

  bool any() const { return placement || attackMove || tradeRoute; }
  void cancel();
  // A building's placement starts (attack-move ends).
  void startPlacement(int64_t buildingType);
  // The attack-move button: no placement, attack-move on.
  void startAttackMove();
  // The trade-route button: no placement, no attack-move, trade route toggled.
  void toggleTradeRoute();
  // Escape: true when it ended a mode (else the selection is to be emptied).
  bool escape();

  // A click during a wall placement whose cell is on the map: the first
  // click sets the start, the next one returns the wall's cells (from the
  // start, on an n x n map) and then, with Shift, clears the start for a new
  // wall, or without it ends every mode.
  std::optional<std::vector<int64_t>> wallClick(int64_t n, bool shift);

  // The hint line for the current mode, empty when none.
  std::string hint(bool compact) const;
};

// The footprint's top-left cell for a building of side `size` whose centre
// is at the fractional cell point, or none off the n x n map. A mine snaps to
// the first deposit anchor the player has explored within 2 cells.
std::optional<int64_t> placementCell(Vec2 cellPoint, int64_t size, int64_t n, bool mine,
                                     const std::function<bool(int64_t cell)>& exploredAnchor);

// What a civilisation calls its ruler ("Emperor" for rome, "King" by default).
std::string_view rulerWord(std::string_view civ);

// The end of the match as the local player sees it.
struct EndView {
  std::string title;     // "Victory!", "Defeat" or "Draw"
  std::string subtitle;
};
// None while the match goes on for the local player. `result` is the
// simulation's: none while running, else the winner's id or none for nobody.
std::optional<EndView> endView(const std::optional<std::optional<std::string>>& result, bool localAlive,
                               bool regicide, std::string_view civId, std::string_view civName);

}  // namespace qv
