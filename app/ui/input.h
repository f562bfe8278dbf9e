#pragma once
// Input as screens see it: keys by logical name (what the key types on the
// person's layout, "A", "Left", "Escape", "="), mouse buttons, wheel, motion
// and text, in the window's logical units.

#include "app/render/iso.h"

#include <optional>
#include <string>

union SDL_Event;

namespace qv {

// pointerLeft: the mouse left the window.
enum class InputType { keyDown, keyUp, mouseDown, mouseUp, wheel, motion, text, focusLost, pointerLeft };

enum class MouseButton { none, left, middle, right, back, forward };

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

struct InputEvent {
  InputType type = InputType::motion;
  std::string key;      // key events: the key's name
  bool repeat = false;  // key events: sent again while the key is held
  MouseButton button = MouseButton::none;
  Vec2 position;        // mouse events: the pointer
  // motion: movement since the last motion event; wheel: scroll in notches
  // (fractions on touchpads), y > 0 away from the person, x > 0 to the right.
  Vec2 delta;
  std::string text;     // text events: UTF-8
  Modifiers modifiers;
};

// Our event for an SDL one, or none for events screens do not see (window
// management, joysticks...). `pointer` is where the mouse is, for wheel
// events, which SDL sends without a position.
std::optional<InputEvent> translateInput(const SDL_Event& event, Vec2 pointer);

}  // namespace qv
