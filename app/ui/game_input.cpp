/*
 * Decides what presses, keys and pointer positions mean, without touching the window or the
 * camera. The two button trackers live from press to release and tell a click from a drag.
 * InputModes holds the placement, attack-move and trade-route state that gives a click another
 * meaning, and words the matching hint. The free functions keep no state: the caller passes in
 * times, positions and the match result and gets an answer back.
 */
#include "app/ui/game_input.h"

#include "sim/content.h"

#include <cmath>

namespace qv {

namespace {

constexpr double kDoubleClickMs = 349;
constexpr double kDoubleClickDistance = 8;
constexpr double kEdgeWidth = 4;
constexpr int64_t kSnapRadius = 2;

double distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

// ------------------------------------------------------------ buttons

void LeftDrag::press(Vec2 at) {
  start_ = at;
  now_.reset();
}

void LeftDrag::move(Vec2 at, bool placing) {
  // After a press at (100, 100), a move to (106, 100) is exactly 6 away and stays a click, while
  // (107, 100) starts the box. Moving back inside the slop leaves the last far point standing, so
  // a box does not turn back into a click.
  if (start_ && !placing && distance(at, *start_) > kClickSlop) now_ = at;
}

std::optional<LeftDrag::Release> LeftDrag::release(Vec2 at) {
  if (!start_) return std::nullopt;
  Release out;
  // The box ends at the last dragged point, not at the release, and must be read before cancel()
  // clears both points.
  if (now_)
    out.box = box();
  else
    out.click = at;
  cancel();
  return out;
}

void LeftDrag::cancel() {
  start_.reset();
  now_.reset();
}

std::optional<RectD> LeftDrag::box() const {
  if (!start_ || !now_) return std::nullopt;
  return RectD{std::min(start_->x, now_->x), std::min(start_->y, now_->y), std::max(start_->x, now_->x),
               std::max(start_->y, now_->y)};
}

void RightPress::press(Vec2 at) {
  start_ = at;
  panned_ = false;
}

bool RightPress::move(Vec2 at) {
  if (!start_) return false;
  // Once set, panned_ holds until the release, so dragging back to the start does not turn the pan
  // into an order.
  if (!panned_ && distance(at, *start_) > kClickSlop) panned_ = true;
  return panned_;
}

bool RightPress::release() {
  const bool click = start_ && !panned_;
  start_.reset();
  panned_ = false;
  return click;
}

bool isDoubleClick(std::optional<double> lastMs, Vec2 lastAt, double nowMs, Vec2 at) {
  return lastMs && nowMs - *lastMs <= kDoubleClickMs && distance(at, lastAt) < kDoubleClickDistance;
}

bool GroupKeys::press(int64_t digit, double nowMs, bool recalled) {
  // lastDigit_ starts at -1, which no group key gives, so the first press is not a repeat. The
  // press is remembered even when no group was recalled.
  const bool again = digit == lastDigit_ && nowMs - lastMs_ < kDoublePressMs;
  lastDigit_ = digit;
  lastMs_ = nowMs;
  return recalled && again;
}

std::optional<int64_t> groupDigit(std::string_view key) {
  if (key.size() == 1 && key[0] >= '1' && key[0] <= '9') return key[0] - '0';
  return std::nullopt;
}

Vec2 edgeScroll(std::optional<Vec2> pointer, SizeD viewport, bool leftDragging) {
  if (!pointer || leftDragging || viewport.width <= 0 || viewport.height <= 0) return {};
  Vec2 d;
  // A corner sets both axes. In a view 800 wide the left band is x <= 4 and the right one x >=
  // 796.
  if (pointer->x <= kEdgeWidth) d.x -= 1;
  if (pointer->x >= viewport.width - kEdgeWidth) d.x += 1;
  if (pointer->y <= kEdgeWidth) d.y -= 1;
  if (pointer->y >= viewport.height - kEdgeWidth) d.y += 1;
  return d;
}

// ------------------------------------------------------------ modes

void InputModes::cancel() {
  placement.reset();
  attackMove = false;
  tradeRoute = false;
}

void InputModes::startPlacement(int64_t buildingType) {
  attackMove = false;
  placement = Placement{.type = buildingType, .cell = std::nullopt, .start = std::nullopt};
}

void InputModes::startAttackMove() {
  placement.reset();
  attackMove = true;
}

void InputModes::toggleTradeRoute() {
  placement.reset();
  attackMove = false;
  tradeRoute = !tradeRoute;
}

bool InputModes::escape() {
  if (!any()) return false;
  cancel();
  return true;
}

std::optional<std::vector<int64_t>> InputModes::wallClick(int64_t n, bool shift) {
  if (!placement || !placement->cell) return std::nullopt;
  if (!placement->start) {
    placement->start = placement->cell;
    return std::nullopt;
  }
  // The cells are taken first, since cancel() drops the placement they are computed from.
  std::vector<int64_t> cells = placement->cells(n);
  if (shift)
    placement->start.reset();
  else
    cancel();
  return cells;
}

std::string InputModes::hint(bool compact) const {
  const std::string verb = compact ? "tap" : "click";
  if (placement) {
    if (placement->type == buildings::wall)
      return placement->start ? "Wall: " + verb + " where it ends (8 stone a segment; Esc cancels)"
                              : "Wall: " + verb + " where it starts";
    return "Place " + std::string(buildingType(placement->type).name) + ": " +
           (compact ? "drag to aim, tap" : "click") + " to build (Shift: keep placing, Esc/right-click: cancel)";
  }
  // A click serves the trade route first when both are on.
  if (tradeRoute) return "Trade route: " + verb + " one of your markets or docks";
  if (attackMove) return "Attack-move: " + verb + " a destination (Esc to cancel)";
  return {};
}

std::optional<int64_t> placementCell(Vec2 cellPoint, int64_t size, int64_t n, bool mine,
                                     const std::function<bool(int64_t cell)>& exploredAnchor) {
  // For a size of 3 and a centre at 10.4, 10.4 - 1.5 = 8.9 rounds to 9, so the footprint covers 9
  // to 11.
  const double half = static_cast<double>(size) / 2.0;
  const auto cx = static_cast<int64_t>(std::llround(cellPoint.x - half));
  const auto cy = static_cast<int64_t>(std::llround(cellPoint.y - half));
  const auto onMap = [n](int64_t x, int64_t y) { return x >= 0 && y >= 0 && x < n && y < n; };
  if (!onMap(cx, cy)) return std::nullopt;
  if (mine) {
    // Each pass scans the whole square again, but its inner cells have already failed, so the
    // first hit lies on the smallest square that has one. Without a hit the unsnapped cell is
    // returned.
    for (int64_t r = 0; r <= kSnapRadius; ++r)
      for (int64_t y = cy - r; y <= cy + r; ++y)
        for (int64_t x = cx - r; x <= cx + r; ++x)
          if (onMap(x, y) && exploredAnchor(y * n + x)) return y * n + x;
  }
  return cy * n + cx;
}

// ------------------------------------------------------------ the end

std::string_view rulerWord(std::string_view civ) {
  for (std::size_t c = 0; c < civDefs().size(); ++c)
    if (civDefs()[c].id == civ) return unitName(units::king, static_cast<int64_t>(c));
  return unitName(units::king, -1);
}

std::optional<EndView> endView(const std::optional<std::optional<std::string>>& result, bool localAlive,
                               bool regicide, std::string_view civId, std::string_view civName) {
  // A fallen local player gets an end view even while the others play on without a result.
  if (!result && localAlive) return std::nullopt;
  if (result && !*result) return EndView{"Draw", "No civilisation survived."};
  // The winner's id is not compared: being alive when a winner is known counts as the win.
  const bool won = localAlive;
  EndView view{won ? "Victory!" : "Defeat", {}};
  if (regicide)
    view.subtitle = "Your " + std::string(rulerWord(civId)) + (won ? " is the last ruler standing." : " has fallen.");
  else
    view.subtitle = std::string(civName) + (won ? " rules the known world." : " has fallen.");
  return view;
}

}  // namespace qv
