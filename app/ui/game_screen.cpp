/*
 * Runs a match on screen: it advances the simulation, turns input events into controller commands,
 * and draws the world, the HUD, the confirm dialog and the end view. Events pass through a fixed
 * chain: key releases go to the camera, the end view or an open dialog swallows the rest, then the
 * minimap may claim the pointer, and what remains becomes a click, a box, a pan or a key command.
 * Clicks are read against modes_, which the command card also sets. enter() must run before
 * updates, input and drawing, because it builds the camera, renderer, minimap and HUD they use.
 */
#include "app/ui/game_screen.h"

#include "app/ui/command_actions.h"

#include "app/game/state_dump.h"
#include "app/ui/app.h"
#include "app/ui/menu_screen.h"
#include "app/ui/screen_stack.h"
#include "app/ui/widgets.h"

#include <SDL.h>
#include <imgui.h>

#include <chrono>
#include <cstdio>
#include <exception>

namespace qv {

namespace {

constexpr double kMinimapMargin = 12;
constexpr double kHintTop = 56, kHintTopCompact = 96;
constexpr ImU32 kBoxFill = IM_COL32(0x40, 0xFF, 0x40, 0x22);
constexpr ImU32 kBoxLine = IM_COL32(0x80, 0xFF, 0x80, 0xCC);
constexpr float kBoxLineWidth = 1.2f;

// A steady clock does not jump when the system time is changed, so differences between two
// readings are true intervals; a single value means nothing by itself.
double nowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool contains(const RectD& r, Vec2 p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The crosshair shown in attack-move mode, made once.
SDL_Cursor* crosshair() {
  static SDL_Cursor* cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
  return cursor;
}

}  // namespace

// The first player whose civilisation id equals the focus is taken; with no match the human player
// is used.
int64_t focusPlayer(const MatchSource& match, const std::string& focus) {
  const auto players = static_cast<int64_t>(match.view().players().size());
  for (int64_t p = 0; p < players; ++p)
    if (match.civOf(p).id == focus) return p;
  return match.human();
}

std::optional<Vec2> startPoint(const MatchSource& match, const std::string& focus) {
  const PlayerView theirs(match.sim(), focusPlayer(match, focus));
  const std::vector<int64_t> towns = theirs.own(kinds::building, buildings::townCenter);
  if (towns.empty()) return std::nullopt;
  // Positions come in 1024ths of a cell, while Iso::toWorld is given fractional cells: 2560
  // becomes 2.5.
  return Iso::toWorld(static_cast<double>(theirs.x(towns.front())) / 1024,
                      static_cast<double>(theirs.y(towns.front())) / 1024);
}

// match_ is built from the controller inside assets_, so assets_ must be declared, and thus
// initialised, before it.
GameScreen::GameScreen(std::shared_ptr<GameAssets> assets, GameViewStart start)
    : assets_(std::move(assets)), match_(*assets_->controller), start_(std::move(start)) {}

// Takes back the ImGui flags draw() sets, since they belong to the context and would outlast the
// screen. A failed state dump is only printed, because an exception leaving a destructor ends the
// program.
GameScreen::~GameScreen() {
  if (ImGui::GetCurrentContext())
    ImGui::GetIO().ConfigFlags &= ~(ImGuiConfigFlags_NoMouseCursorChange | ImGuiConfigFlags_NavNoCaptureKeyboard);
  if (dumpPath_.empty()) return;
  try {
    writeMatchState(*assets_->controller, dumpPath_);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvale: %s\n", e.what());
  }
}

// camera_ doubles as the mark of a first entry. The order of construction matters: the renderer
// and the minimap take the camera, and the HUD takes the renderer.
void GameScreen::enter() {
  if (camera_) return;  // uncovered again
  dumpPath_ = app().dumpStatePath();
  const TerrainLayer& terrain = *assets_->terrain;
  const RectD& area = terrain.playArea();
  camera_.emplace(area, startPoint(match_, start_.focus).value_or(area.centre()));
  if (start_.zoom) camera_->lookAt(camera_->center(), start_.zoom);
  renderer_ = std::make_unique<WorldRenderer>(match_, *assets_->terrain, *assets_->atlas, *camera_, app().assets());
  minimap_ = std::make_unique<Minimap>(terrain, *camera_, match_, app().loop(), app().assets());
  hud_ = std::make_unique<Hud>(controller(), *assets_->atlas, *renderer_);
}

void GameScreen::update(double seconds) {
  controller().advance(seconds);
  control_.update(seconds, *camera_);
  // A dialog or the end view holds the pointer: no scrolling under it.
  const bool held = dialog_ || ending();
  const Vec2 edges = edgeScroll(held ? std::nullopt : hoverPos_, camera_->viewport(), left_.boxing());
  // panBy also serves the drag, where the picture follows the pointer, so the sign is turned here:
  // a pointer at the right edge gives x = 1 and pushes the world left. Scaling by seconds keeps
  // the speed independent of the frame rate.
  if (edges.x != 0 || edges.y != 0) camera_->panBy(edges * (-seconds * CameraControl::kScrollSpeed));
}

// ------------------------------------------------------------ input

bool GameScreen::input(const InputEvent& event) {
  // A key let go always reaches the camera, so that no arrow stays held.
  if (event.type == InputType::keyUp) return control_.input(event, *camera_);
  if (ending()) return true;  // only the end view's button is left
  if (dialog_) {
    if (event.type == InputType::keyDown && event.key == "Escape") closeDialog(false);
    return true;
  }
  switch (event.type) {
    case InputType::keyDown:
      return keyDown(event);
    case InputType::keyUp:
    case InputType::wheel:
      return control_.input(event, *camera_);
    case InputType::mouseDown:
      // The minimap is asked first, so a press it takes starts no click, box or pan in the world.
      if (overlaysTake(event)) return true;
      if (event.button == MouseButton::left) left_.press(event.position);
      else if (event.button == MouseButton::right || event.button == MouseButton::middle) right_.press(event.position);
      else if (event.button == MouseButton::back) confirmQuit();  // the system's back action
      return true;
    case InputType::motion:
      if (overlaysTake(event)) return true;
      pointerMoved(event.position);
      left_.move(event.position, modes_.placement.has_value());
      if (right_.move(event.position)) camera_->panBy(event.delta);
      return true;
    case InputType::mouseUp:
      if (overlaysTake(event)) return true;
      if (event.button == MouseButton::left) {
        // There is nothing to release when the press was dropped in between, as a lost focus or an
        // opening dialog does.
        if (const auto released = left_.release(event.position)) {
          if (released->click) {
            primaryAt(*released->click, event.modifiers.shift);
          } else {
            controller().inspect(std::nullopt);
            controller().select(renderer_->unitsInRect(*released->box), event.modifiers.shift);
          }
        }
      } else if ((event.button == MouseButton::right || event.button == MouseButton::middle) && right_.release()) {
        secondaryAt(event.position);
      }
      return true;
    case InputType::focusLost:
      // The matching button release may not arrive once focus is gone, so presses are dropped
      // instead of lasting into the next motion.
      left_.cancel();
      right_.cancel();
      minimap_->release();
      return control_.input(event, *camera_);
    case InputType::pointerLeft:
      hoverPos_.reset();
      renderer_->hoverCell.reset();
      return false;
    case InputType::text:
      return false;
  }
  return false;
}

bool GameScreen::overlaysTake(const InputEvent& event) {
  // A press that began on the world stays with the world until released.
  const bool worldGesture = left_.pressed() || right_.panning();
  switch (event.type) {
    case InputType::mouseDown:
      return event.button == MouseButton::left && minimap_->press(event.position);
    case InputType::motion:
      // Asked before the bounds test, so a drag the minimap claims stays with it wherever the
      // pointer is.
      if (minimap_->drag(event.position)) return true;
      // Plain hovering over the minimap stops here and clears the hover state, so it causes no
      // edge scrolling and leaves no hovered cell on the renderer.
      if (!worldGesture && contains(minimap_->bounds(), event.position)) {
        hoverPos_.reset();
        renderer_->hoverCell.reset();
        return true;
      }
      return false;
    case InputType::mouseUp:
      return event.button == MouseButton::left && minimap_->release();
    default:
      return false;
  }
}

bool GameScreen::keyDown(const InputEvent& event) {
  const std::string& key = event.key;
  const bool held = event.repeat;
  GameController& c = controller();
  if (key == "Escape") {
    // Escape works in two steps: one press ends the mode, and only a press with no mode on empties
    // the selection.
    if (!held && !modes_.escape()) deselect();
    return true;
  }
  if (const std::optional<int64_t> digit = groupDigit(key)) {
    if (held) return true;
    if (event.modifiers.ctrl || event.modifiers.meta) {
      c.assignGroup(*digit);
    } else {
      const bool recalled = c.recallGroup(*digit);
      // press() runs even when the recall failed, as it has to remember the digit and the time for
      // the next press.
      if (groupKeys_.press(*digit, nowMs(), recalled)) focusOn(c.groups[*digit]);
    }
    return true;
  }
  if (key == ".") {
    if (!held) nextIdleVillager();
    return true;
  }
  if (key == "Space" || key == "Pause") {
    // Any speed other than 0 pauses, and leaving the pause gives speed 1: a match at 2 goes to 0
    // and then to 1.
    if (!held) c.setSpeed(c.speed() == 0 ? 1 : 0);
    return true;
  }
  if (key == "Home") {
    if (!held) home();
    return true;
  }
  if (key == "AC Back") {
    confirmQuit();
    return true;
  }
  // Arrows, = and - (after zooming, = and - may still be a card's hotkey).
  const bool camera = control_.input(event, *camera_);
  if (!held && runHotkey(cardActions(), key)) return true;
  return camera;
}

void GameScreen::pointerMoved(Vec2 at) {
  hoverPos_ = at;
  renderer_->hoverCell = renderer_->cellAt(at);
  updatePlacement(at);
}

void GameScreen::updatePlacement(Vec2 point) {
  if (!modes_.placement) return;
  const int64_t type = modes_.placement->type;
  const PlayerView& view = controller().view();
  // The cell becomes none off the map, which keeps primaryAt from building there. For a mine, a
  // deposit anchor counts only on explored ground, so snapping does not give away a hidden one.
  modes_.placement->cell =
      placementCell(Iso::toCell(camera_->toWorld(point)), buildingType(type).size, controller().sim().map.size,
                    type == buildings::mine, [&](int64_t cell) { return view.explored(cell) && view.depositAnchor(cell); });
}

// Modes are tried in the order placement, trade route, attack-move, and each returns before the
// selection code, so a click in a mode neither selects nor counts towards a double click.
void GameScreen::primaryAt(Vec2 point, bool shift) {
  GameController& c = controller();
  const PlayerView& view = c.view();
  if (modes_.placement) {
    // The click point may differ from the last motion, as with a tap, so the cell is worked out
    // again.
    updatePlacement(point);
    const std::optional<int64_t> cell = modes_.placement->cell;
    if (!cell) return;
    if (modes_.placement->type == buildings::wall) {
      // The first click only sets the start and yields no cells. wallClick also ends or renews the
      // placement itself, so nothing is cancelled here.
      if (const auto cells = modes_.wallClick(c.sim().map.size, shift)) c.placeWall(*cells);
    } else if (c.placeBuilding(modes_.placement->type, *cell) && !shift) {
      modes_.cancel();
    }
    return;
  }
  const std::optional<int64_t> e = renderer_->entityAt(point);
  if (modes_.tradeRoute) {
    if (e && view.owner(*e) == c.human() && view.kind(*e) == kinds::building) {
      const int64_t type = view.type(*e);
      std::vector<int64_t> traders;
      for (int64_t t : c.selectedTraders())
        if ((view.type(t) == units::caravan && type == buildings::market) ||
            (view.type(t) == units::tradeShip && type == buildings::dock))
          traders.push_back(t);
      if (!traders.empty()) c.tradeRoute(traders, *e);
    }
    modes_.tradeRoute = false;
    return;
  }
  if (modes_.attackMove) {
    const auto [x, y] = renderer_->subunitsAt(point);
    c.attackMove(x, y);
    if (!shift) modes_.attackMove = false;
    return;
  }
  const double now = nowMs();
  // Compared before the stored click is overwritten, or each click would be measured against
  // itself.
  const bool twice = isDoubleClick(lastClickMs_, lastClickPos_, now, point);
  lastClickMs_ = now;
  lastClickPos_ = point;
  if (e && view.owner(*e) == c.human()) {
    c.inspect(std::nullopt);
    // A double click on an own unit takes that type across the screen and ignores Shift; on a
    // building it selects like a single click.
    if (twice && view.kind(*e) == kinds::unit) {
      c.select(renderer_->unitsOfTypeOnScreen(view.type(*e)));
    } else {
      const int64_t one[] = {*e};
      c.select(one, shift);
    }
    return;
  }
  if (e) {
    c.inspect(*e);
  } else if (const std::optional<int64_t> feature = renderer_->featureAt(point)) {
    c.inspectCell(*feature);
  } else {
    deselect();
  }
}

void GameScreen::secondaryAt(Vec2 point) {
  if (modes_.any()) {
    modes_.cancel();
    return;
  }
  const std::optional<int64_t> target = renderer_->entityAt(point);
  auto [x, y] = renderer_->subunitsAt(point);
  // A tree or a deposit is picked by its picture, which stands above the
  // ground it grows on: order at its own cell, not at the grass behind it.
  if (!target) {
    if (const std::optional<int64_t> feature = renderer_->featureAt(point)) {
      const int64_t n = controller().sim().map.size;
      // Cell indexes run row by row, and 512 is half a cell: on a map 100 wide, cell 205 is column
      // 5, row 2, so x = 5632 and y = 2560.
      x = (*feature % n) * 1024 + 512;
      y = (*feature / n) * 1024 + 512;
    }
  }
  controller().smartCommand(x, y, target);
}

// ------------------------------------------------------------ operations

void GameScreen::startPlacement(int64_t buildingType) {
  modes_.startPlacement(buildingType);
  // Gives the placement a cell at once when the pointer is already over the world, for instance
  // after a hotkey, instead of waiting for a motion.
  if (hoverPos_) updatePlacement(*hoverPos_);
}

void GameScreen::startAttackMove() { modes_.startAttackMove(); }

void GameScreen::toggleTradeRoute() { modes_.toggleTradeRoute(); }

void GameScreen::deselect() {
  GameController& c = controller();
  c.select(std::span<const int64_t>{});
  c.inspect(std::nullopt);
  c.inspectCell(std::nullopt);
  modes_.cancel();
}

void GameScreen::nextIdleVillager() {
  const std::vector<int64_t> idle = controller().idleVillagers();
  if (idle.empty()) return;
  // The cursor only grows and the remainder wraps it, so the index stays in range when the list
  // changes length: with 3 idle villagers, cursor 4 picks index 1.
  const int64_t v = idle[static_cast<std::size_t>(idleCursor_ % static_cast<int64_t>(idle.size()))];
  ++idleCursor_;
  const int64_t one[] = {v};
  controller().inspect(std::nullopt);
  controller().select(one);
  focusOn(one);
}

void GameScreen::focusOn(std::span<const int64_t> ids) {
  if (ids.empty()) return;
  double x = 0, y = 0;
  for (int64_t id : ids) {
    const auto [px, py] = controller().posOf(id);
    x += px;
    y += py;
  }
  // The camera goes to the mean position: x values of 1024 and 3072 add up to 4096, and 4096 / 2 /
  // 1024 is cell 2.
  const auto count = static_cast<double>(ids.size());
  camera_->lookAt(Iso::toWorld(x / count / 1024, y / count / 1024));
}

void GameScreen::home() {
  const PlayerView theirs(controller().sim(), focusPlayer(match_, start_.focus));
  const std::vector<int64_t> towns = theirs.own(kinds::building, buildings::townCenter);
  if (towns.empty()) return;
  controller().select(std::span<const int64_t>(towns).first(1));
  focusOn(towns);
}

void GameScreen::wholeWorld() {
  const RectD& area = camera_->playArea();
  camera_->lookAt(area.centre(), camera_->fitZoom(area.width()));
}

void GameScreen::confirmQuit() {
  // A second request would replace the open dialog and store its pause, speed 0, as the speed to
  // restore.
  if (dialog_) return;
  confirm("Quit to the menu?", "The match is not saved.", "Quit", [this] { toMenu(); });
}

void GameScreen::confirm(std::string title, std::string body, std::string action, std::function<void()> confirmed) {
  // The speed is read before the pause below so that closeDialog can restore it. Presses are
  // dropped because the open dialog swallows their releases.
  dialog_ = Dialog{std::move(title), std::move(body), std::move(action), std::move(confirmed), controller().speed()};
  left_.cancel();
  right_.cancel();
  controller().setSpeed(0);
}

void GameScreen::closeDialog(bool confirmed) {
  // The dialog is moved out and cleared before its action runs, so the action may open another
  // one. The speed is restored first too, so that an action that pauses, as toMenu does, has the
  // last word.
  Dialog dialog = std::move(*dialog_);
  dialog_.reset();
  controller().setSpeed(dialog.speed);
  if (confirmed) dialog.confirmed();
}

void GameScreen::toMenu() {
  controller().setSpeed(0);
  app().screens().replaceAll(std::make_unique<MenuScreen>());
}

// Worked out anew from the simulation at each call, so input, updates and drawing agree without a
// stored flag.
std::optional<EndView> GameScreen::ending() const {
  const GameController& c = *assets_->controller;
  const PlayerState& me = c.view().me();
  const CivDef& civ = c.civs()[static_cast<std::size_t>(c.human())];
  return endView(c.sim().result(), me.alive, c.view().victory() == VictoryCondition::regicide, civ.id, civ.name);
}

// ------------------------------------------------------------ drawing

void GameScreen::drawWorld(const DrawTarget& target) {
  compact_ = target.logical.width < kCompactBelow;
  renderer_->placement = modes_.placement;
  renderer_->paint(target);
  // The minimap gets its place before it is painted, and its bounds later serve the HUD layout and
  // the pointer tests.
  minimap_->place({kMinimapMargin, target.logical.height - kMinimapMargin},
                  compact_ ? Minimap::kCompactWidth : Minimap::kWidth);
  minimap_->paint(target);
}

void GameScreen::draw(const ScreenContext& context) {
  ImGuiIO& io = ImGui::GetIO();
  // The keys belong to the game (hotkeys, groups, scrolling), not to the
  // keyboard navigation of whatever panel was clicked last.
  io.ConfigFlags |= ImGuiConfigFlags_NavNoCaptureKeyboard;
  // The crosshair in attack-move mode; ImGui keeps the arrow otherwise.
  if (modes_.attackMove && !io.WantCaptureMouse) {
    // This flag keeps the ImGui backend from putting its own cursor over the crosshair; it is
    // cleared once the mode ends or a panel has the mouse.
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    if (SDL_Cursor* cursor = crosshair()) SDL_SetCursor(cursor);
  } else {
    io.ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
  }
  drawBox();
  drawHint(context);
  if (!ending()) {
    hud_->draw(context, HudFrame{
                            .compact = compact_,
                            .minimap = minimap_->bounds(),
                            .actions = cardActions(),
                            .onIdle = [this] { nextIdleVillager(); },
                            .onSelectType = [this](int64_t type) { selectOnly(type); },
                            .onDeselect = [this] { deselect(); },
                            .focusOn = [this](std::span<const int64_t> ids) { focusOn(ids); },
                            .zoomBy = [this](double factor) { camera_->zoomBy(factor); },
                            .wholeWorld = [this] { wholeWorld(); },
                            .mainMenu = [this] { confirmQuit(); },
                        });
  }
  if (dialog_) drawDialog(context);
  if (const std::optional<EndView> end = ending()) drawEndView(context, *end);
}

void GameScreen::selectOnly(int64_t unitType) {
  GameController& c = controller();
  std::vector<int64_t> keep;
  for (const int64_t id : c.selectedUnits()) {
    if (c.view().type(id) == unitType) keep.push_back(id);
  }
  c.select(keep);
}

// Built anew for each use from the current state, so the HUD's buttons and the hotkeys offer the
// same commands. The hooks lead back into this screen, which owns the modes and the dialog.
std::vector<CardAction> GameScreen::cardActions() {
  CardModes modes;
  if (modes_.placement) modes.placing = modes_.placement->type;
  modes.attackMove = modes_.attackMove;
  modes.tradeRoute = modes_.tradeRoute;
  CardHooks hooks{[this](int64_t type) { startPlacement(type); }, [this] { startAttackMove(); },
                  [this] { toggleTradeRoute(); },
                  [this](std::string title, std::string body, std::string action, std::function<void()> confirmed) {
                    confirm(std::move(title), std::move(body), std::move(action), std::move(confirmed));
                  }};
  const SpriteAtlas& atlas = *assets_->atlas;
  return commandActions(controller(), modes, hooks, [&atlas](std::string_view key) { return atlas.maybe(key) != nullptr; });
}

void GameScreen::drawBox() const {
  const std::optional<RectD> box = left_.box();
  if (!box) return;
  // The background list is drawn behind the ImGui windows, so panels cover the box.
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  const ImVec2 a(static_cast<float>(box->left), static_cast<float>(box->top));
  const ImVec2 b(static_cast<float>(box->right), static_cast<float>(box->bottom));
  list->AddRectFilled(a, b, kBoxFill);
  list->AddRect(a, b, kBoxLine, 0.0f, 0, kBoxLineWidth);
}

void GameScreen::drawHint(const ScreenContext& context) const {
  const std::string hint = modes_.hint(compact_);
  if (hint.empty()) return;
  const FontFace& face = context.fonts.strong;
  const ImVec2 size = face.font->CalcTextSizeA(face.size, context.width, 0.0f, hint.c_str());
  const float x = (context.width - size.x) / 2.0f;
  const float y = static_cast<float>(compact_ ? kHintTopCompact : kHintTop);
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  list->AddRectFilled(ImVec2(x - 12, y - 6), ImVec2(x + size.x + 12, y + size.y + 6),
                      toImColour(context.palette.surface, 0.85f), 8.0f);
  list->AddText(face.font, face.size, ImVec2(x, y), toImColour(context.palette.text), hint.c_str());
}

void GameScreen::drawDialog(const ScreenContext& context) {
  const Palette& p = context.palette;
  // A narrow screen keeps 16 units free on each side: at 360 wide the dialog is 328.
  const float width = std::min(420.0f, context.width - 32.0f);
  ImGui::SetNextWindowPos(ImVec2(context.width / 2, context.height / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(width, 0));
  ImGui::Begin("##confirm", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_AlwaysAutoResize);
  ImGui::PushFont(context.fonts.heading.font);
  ImGui::TextUnformatted(dialog_->title.c_str());
  ImGui::PopFont();
  ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - 24);
  bool close = ImGui::SmallButton("x");
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Cancel");
  gap(8);
  wrappedText(context.fonts.bodyFace(), p.text, dialog_->body);
  gap(16);
  const ImVec2 button(width - 2 * ImGui::GetStyle().WindowPadding.x, 44);
  const bool yes = bigButton(dialog_->action, button, ButtonKind::filled, true, p, context.fonts.strong);
  ImGui::End();
  // Acted on after End(), because closing clears dialog_, which the drawing above still reads.
  if (yes) closeDialog(true);
  else if (close) closeDialog(false);
}

void GameScreen::drawEndView(const ScreenContext& context, const EndView& end) {
  const Palette& p = context.palette;
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(context.width, context.height));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0.6f));
  ImGui::Begin("##end", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  ImGui::PopStyleColor();
  const FontFace& big = context.fonts.display;
  // Binding the returned copy to a const reference keeps it alive to the end of the function.
  const FontFace& body = context.fonts.bodyFace();
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 titleSize = big.font->CalcTextSizeA(big.size, context.width, 0.0f, end.title.c_str());
  const ImVec2 subSize = body.font->CalcTextSizeA(body.size, context.width, 0.0f, end.subtitle.c_str());
  const float top = context.height / 2 - 90;
  list->AddText(big.font, big.size, ImVec2((context.width - titleSize.x) / 2, top), toImColour(p.text),
                end.title.c_str());
  list->AddText(body.font, body.size, ImVec2((context.width - subSize.x) / 2, top + titleSize.y + 12),
                toImColour(p.textMuted), end.subtitle.c_str());
  const ImVec2 button(220, 48);
  // The cursor position is relative to the window, which starts at (0, 0), so it matches the
  // coordinates used for the text. At 720 high, with a title 46 and a subtitle 18 high, the title
  // starts at 270, the subtitle at 328 and the button at 382.
  ImGui::SetCursorPos(ImVec2((context.width - button.x) / 2, top + titleSize.y + subSize.y + 48));
  if (bigButton("Main menu", button, ButtonKind::filled, true, p, context.fonts.strong)) toMenu();
  ImGui::End();
}

}  // namespace qv
