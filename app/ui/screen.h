#pragma once
// A screen is one full-window page of the app (the title, the terrain view,
// later the menu, the loading screen and the game). Screens live on a
// navigation stack; only the top one is updated, gets input and is drawn.
//
// A frame runs: input events, update(elapsed), then the window is cleared,
// drawWorld paints with GL, and draw lays out the ImGui layer on top.

#include "app/render/draw_target.h"
#include "app/ui/fonts.h"
#include "app/ui/input.h"
#include "app/ui/theme.h"

#include <memory>
#include <utility>

namespace qv {

class App;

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

  // It has become the top screen (pushed, or uncovered by a pop).
  virtual void enter() {}
  // It stops being the top screen (covered, or about to be removed).
  virtual void leave() {}
  // Once per frame; `seconds` since the previous frame, at most 0.05 (a
  // stalled window does not make the world jump).
  virtual void update(double /*seconds*/) {}
  // An input event ImGui did not take; true when the screen used it.
  virtual bool input(const InputEvent& /*event*/) { return false; }
  // GL drawing under the UI, after the window has been cleared.
  virtual void drawWorld(const DrawTarget& /*target*/) {}
  // The ImGui layer, between ImGui's NewFrame and Render.
  virtual void draw(const ScreenContext& context) = 0;

  // The app, to navigate, post work or find assets. Valid once pushed.
  App& app() const { return *app_; }

  // Wraps a callback for work that completes later (a loaded asset, a timer,
  // a reply): it runs only while this screen still exists.
  template <class F>
  auto guard(F callback) const {
    return [life = std::weak_ptr<const int>(life_), callback = std::move(callback)](auto&&... args) {
      if (life.lock()) callback(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  friend class ScreenStack;
  App* app_ = nullptr;
  std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

}  // namespace qv
