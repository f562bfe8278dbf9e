/*
 * Turns SDL events into the InputEvent that screens read, one at a time and without keeping state.
 * translateInput fills in the modifiers held now, then switches on the SDL type and sets the
 * fields that type carries; whatever screens have no use for ends as nullopt.
 */
#include "app/ui/input.h"

#include <SDL.h>

namespace qv {

namespace {

// Each KMOD mask holds the bits of the left and the right key, so either one sets the flag.
Modifiers modifiersOf(Uint16 mod) {
  return {(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_GUI) != 0};
}

// SDL button numbers outside these five become none, which translateInput drops.
MouseButton buttonOf(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return MouseButton::left;
    case SDL_BUTTON_MIDDLE: return MouseButton::middle;
    case SDL_BUTTON_RIGHT: return MouseButton::right;
    case SDL_BUTTON_X1: return MouseButton::back;
    case SDL_BUTTON_X2: return MouseButton::forward;
    default: return MouseButton::none;
  }
}

}  // namespace

std::optional<InputEvent> translateInput(const SDL_Event& event, Vec2 pointer) {
  InputEvent out;
  out.modifiers = modifiersOf(static_cast<Uint16>(SDL_GetModState()));
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out.type = event.type == SDL_KEYDOWN ? InputType::keyDown : InputType::keyUp;
      out.key = SDL_GetKeyName(event.key.keysym.sym);
      out.repeat = event.key.repeat != 0;
      // A key event carries the modifiers of its own moment, which replace the current state read
      // above.
      out.modifiers = modifiersOf(event.key.keysym.mod);
      if (out.key.empty()) return std::nullopt;  // a key with no name on this layout
      return out;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out.type = event.type == SDL_MOUSEBUTTONDOWN ? InputType::mouseDown : InputType::mouseUp;
      out.button = buttonOf(event.button.button);
      out.position = {static_cast<double>(event.button.x), static_cast<double>(event.button.y)};
      if (out.button == MouseButton::none) return std::nullopt;
      return out;
    case SDL_MOUSEMOTION:
      out.type = InputType::motion;
      out.position = {static_cast<double>(event.motion.x), static_cast<double>(event.motion.y)};
      out.delta = {static_cast<double>(event.motion.xrel), static_cast<double>(event.motion.yrel)};
      return out;
    case SDL_MOUSEWHEEL: {
      out.type = InputType::wheel;
      out.position = pointer;
      // A flipped wheel reports negated values; multiplying by -1 restores them, so a preciseY of
      // -1.5 becomes 1.5 and y > 0 keeps its meaning.
      const double flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0 : 1.0;
      out.delta = Vec2{event.wheel.preciseX, event.wheel.preciseY} * flip;
      return out;
    }
    case SDL_TEXTINPUT:
      out.type = InputType::text;
      out.text = event.text.text;
      return out;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        out.type = InputType::focusLost;
        return out;
      }
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
        out.type = InputType::pointerLeft;
        return out;
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace qv
