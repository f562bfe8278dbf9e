#pragma once
// The heads-up display over the game view: the top bar (stocks, population,
// civilisation, age, clock, idle villagers and the screen's own controls),
// the selection panel beside the minimap, the close button and the command
// card. Everything is read afresh from the controller every frame (the
// contents come from top_bar_model.h, selection_panel_model.h and the
// game screen's card actions); this file only lays them out with Dear ImGui
// and turns clicks into the controller's orders or the screen's callbacks.

#include "app/game/game_controller.h"
#include "app/render/iso.h"
#include "app/ui/card_action.h"
#include "app/ui/hud_icons.h"
#include "app/ui/screen.h"
#include "app/ui/top_bar_model.h"

#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace qv {

class WorldRenderer;

// What the game screen hands the HUD for one frame.
struct HudFrame {
  bool compact = false;
  RectD minimap{};                  // where the minimap lies, on screen
  std::vector<CardAction> actions{};  // the command card's buttons
  std::function<void()> onIdle{};              // the idle-villager button
  std::function<void(int64_t)> onSelectType{}; // a unit chip: keep only that type
  std::function<void()> onDeselect{};          // the close button
  std::function<void(std::span<const int64_t>)> focusOn{};
  std::function<void(double)> zoomBy{};
  std::function<void()> wholeWorld{};
  std::function<void()> mainMenu{};
};

// Button sides of the command card.
inline constexpr float kCardButton = 48.0f;
inline constexpr float kCardButtonCompact = 42.0f;

class Hud {
 public:
  Hud(GameController& controller, const SpriteAtlas& atlas, const WorldRenderer& renderer);

  void draw(const ScreenContext& context, const HudFrame& frame);

 private:
  void topBar(const ScreenContext& context, const HudFrame& frame);
  void stocks(const ScreenContext& context, const TopBarModel& m, bool compact);
  void civilisation(const ScreenContext& context, const TopBarModel& m);
  void idle(const ScreenContext& context, const TopBarModel& m, const HudFrame& frame);
  void extras(const ScreenContext& context, const HudFrame& frame);
  void selectionPanel(const ScreenContext& context, const HudFrame& frame, float maxWidth);
  void commandCard(const ScreenContext& context, const HudFrame& frame, ImVec2 corner);
  bool closeButton(const ScreenContext& context, ImVec2 at);

  GameController& controller_;
  const WorldRenderer& renderer_;
  HudIcons icons_;
  std::array<ImVec2, 4> topSizes_{};  // each top bar panel's size in the last frame
  ImVec2 panelSize_{};
  ImVec2 cardSize_{};
};

}  // namespace qv
