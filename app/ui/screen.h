#pragma once
// A screen is one full-window page of the app (the title, later the menu,
// the loading screen, the game). The app shows exactly one at a time and asks
// it to lay out each frame.

#include "app/ui/fonts.h"
#include "app/ui/theme.h"

namespace qv {

// What a screen may use while laying out a frame.
struct ScreenContext {
  const Palette& palette;
  const Fonts& fonts;
  float width;   // the window's size in logical units
  float height;
};

class Screen {
 public:
  virtual ~Screen() = default;
  // Called once per frame between ImGui's NewFrame and Render, after the
  // window has been cleared to the palette's background.
  virtual void draw(const ScreenContext& context) = 0;
};

}  // namespace qv
