#pragma once
// One button of the command card: what it shows, its key and whether it can
// be pressed. The game screen builds the list (command_actions.h), the card
// draws it (hud.h) and the key handler runs the first enabled action whose
// key was pressed.

#include "app/ui/hud_text.h"

#include <functional>
#include <optional>
#include <string>

namespace qv {

struct CardAction {
  std::string label;            // the tooltip's first words
  std::string sprite;           // atlas key of a picture; empty: `icon` is drawn
  std::optional<HudIcon> icon;
  std::optional<Cost> cost;
  std::string hotkey;           // a key's name ("Q", "Delete"); empty for none
  bool enabled = true;
  bool active = false;          // a mode that is on, a setting in use, a research running
  std::function<void()> onTap;
};

// The tooltip: the label, " (Q)" for a hotkey, and the cost on a line of its own.
std::string cardTooltip(const CardAction& action);

// Runs the first enabled action with the key (compared without case); false
// when none has it.
bool runHotkey(const std::vector<CardAction>& actions, std::string_view key);

}  // namespace qv
