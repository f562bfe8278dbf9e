/*
 * Feeds hand-built SDL events to translateInput and checks the optional input it gives back. Each
 * event starts zeroed and gets just the fields its type needs, so no window is involved. The
 * second argument is the pointer's position, which the wheel case relies on; buttons and motion
 * bring their own coordinates.
 */
#include "app/ui/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(TranslateInput, KeysCarryTheirLogicalNameAndModifiers) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_LEFT;
  e.key.keysym.mod = KMOD_LSHIFT;
  auto in = translateInput(e, {});
  ASSERT_TRUE(in);
  EXPECT_EQ(in->type, InputType::keyDown);
  EXPECT_EQ(in->key, "Left");
  EXPECT_TRUE(in->modifiers.shift);
  EXPECT_FALSE(in->modifiers.ctrl);

  e.type = SDL_KEYUP;
  e.key.keysym.sym = SDLK_EQUALS;
  e.key.keysym.mod = KMOD_NONE;
  in = translateInput(e, {});
  ASSERT_TRUE(in);
  EXPECT_EQ(in->type, InputType::keyUp);
  EXPECT_EQ(in->key, "=");
}

TEST(TranslateInput, WheelTakesThePointerAndFollowsFlippedDevices) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.preciseY = 1.0f;
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  // The wheel's position comes from the second argument. A flipped device reports the opposite
  // sign, so preciseY 1 turns into a delta of -1.
  const auto in = translateInput(e, {320, 200});
  ASSERT_TRUE(in);
  EXPECT_EQ(in->type, InputType::wheel);
  EXPECT_EQ(in->position, (Vec2{320, 200}));
  EXPECT_EQ(in->delta, (Vec2{0, -1}));
}

TEST(TranslateInput, MouseButtonsAndMotion) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_MIDDLE;
  e.button.x = 10;
  e.button.y = 20;
  auto in = translateInput(e, {});
  ASSERT_TRUE(in);
  EXPECT_EQ(in->button, MouseButton::middle);
  EXPECT_EQ(in->position, (Vec2{10, 20}));

  // SDL_Event is a union, so without this reset bytes of the button press would remain in the
  // motion fields.
  e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 15;
  e.motion.y = 18;
  e.motion.xrel = 5;
  e.motion.yrel = -2;
  in = translateInput(e, {});
  ASSERT_TRUE(in);
  EXPECT_EQ(in->type, InputType::motion);
  EXPECT_EQ(in->delta, (Vec2{5, -2}));
}

TEST(TranslateInput, WindowManagementIsNotInput) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_MOVED;
  // A moved window yields an empty result, while losing focus or the pointer does produce input.
  EXPECT_FALSE(translateInput(e, {}));
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  const auto lost = translateInput(e, {});
  ASSERT_TRUE(lost);
  EXPECT_EQ(lost->type, InputType::focusLost);
  e.window.event = SDL_WINDOWEVENT_LEAVE;
  const auto left = translateInput(e, {});
  ASSERT_TRUE(left);
  EXPECT_EQ(left->type, InputType::pointerLeft);
}

}  // namespace
}  // namespace qv
