/*
 * Builds the tooltip text of a command card button and finds the button a pressed key belongs to,
 * upper-casing both key names so that "q" matches "Q".
 */
#include "app/ui/card_action.h"

#include <algorithm>
#include <cctype>

namespace qv {

namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string cardTooltip(const CardAction& action) {
  std::string text = action.label;
  if (!action.hotkey.empty()) text += " (" + upper(action.hotkey) + ")";
  if (action.cost) text += "\n" + hud::costText(*action.cost);
  return text;
}

bool runHotkey(const std::vector<CardAction>& actions, std::string_view key) {
  const std::string wanted = upper(key);
  const auto it = std::find_if(actions.begin(), actions.end(), [&](const CardAction& a) {
    return a.enabled && !a.hotkey.empty() && upper(a.hotkey) == wanted;
  });
  if (it == actions.end()) return false;
  // A matching action without a callback still returns true, so the key counts as used.
  if (it->onTap) it->onTap();
  return true;
}

}  // namespace qv
