#pragma once
// The command card's buttons for whatever is selected: unload, trade route,
// the seventeen buildings, attack-move, formations and stances, garrison,
// stop, and for one kind of building its units, technologies, reseeds, gate,
// garrison, workers and the age advance, then demolish. Made afresh from the
// controller each time they are needed (a frame, a key press): nothing is
// cached, so a button is never stale.

#include "app/game/game_controller.h"
#include "app/ui/card_action.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// The game screen's input modes, as the card shows them.
struct CardModes {
  std::optional<int64_t> placing;  // the building type being placed
  bool attackMove = false;
  bool tradeRoute = false;
};

// What some buttons ask of the game screen rather than the controller.
struct CardHooks {
  std::function<void(int64_t buildingType)> startPlacement;
  std::function<void()> startAttackMove;   // clears the placement, attack-move on
  std::function<void()> toggleTradeRoute;  // clears placement and attack-move, toggles
  // Asks the person; `confirmed` runs only if they press the action's button.
  std::function<void(std::string title, std::string body, std::string action, std::function<void()> confirmed)> confirm;
};

// The buttons, in the card's order. `hasSprite` tells which styled pictures
// the atlas holds.
std::vector<CardAction> commandActions(GameController& controller, const CardModes& modes, const CardHooks& hooks,
                                       const HasSprite& hasSprite);

}  // namespace qv
