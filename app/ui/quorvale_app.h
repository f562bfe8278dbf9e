#pragma once
// The app shell: the window, GL, ImGui, the theme, the screen stack, the
// event loop and the frame loop. One QuorvaleApp lives for the whole run of
// the program.

#include "app/render/asset_locator.h"
#include "app/render/event_loop.h"
#include "app/render/game_assets.h"
#include "app/render/gl_window.h"
#include "app/ui/app.h"
#include "app/ui/frame_pacer.h"
#include "app/ui/imgui_layer.h"
#include "app/ui/screen_stack.h"
#include "app/ui/theme.h"

#include <chrono>
#include <string>

namespace qv {

struct AppOptions {
  // Stop after drawing this many frames; 0 runs until the window is closed.
  // A run with a frame count is a scripted one (tests, screenshots): its
  // clock advances exactly 1/60 s a frame and it does not wait for the
  // display, so the same command draws the same pictures.
  int frames = 0;
  // When set, the last frame is saved to this PNG file before exiting.
  std::string screenshotPath;
  // When set, each match writes the local player's state to this JSON file
  // as it leaves the screen (to the menu, or when the program ends).
  std::string dumpStatePath;
};

// The step a frame hands to the screens: the time since the previous frame,
// but never more than 0.05 s, so that a stalled window (dragged, or stopped
// in a debugger) does not make the world jump.
inline constexpr double kMaxFrameSeconds = 0.05;
double frameSeconds(std::chrono::steady_clock::duration sinceLastFrame);

class QuorvaleApp : public App {
 public:
  // Opens the window and starts the UI. Throws WindowError when there is no
  // display or no usable OpenGL, std::runtime_error for other start-up failures.
  QuorvaleApp(AppOptions options, AssetLocator assets);

  // Runs the frame loop until the window closes, the last screen is popped
  // or the frame budget is spent. Throws std::runtime_error when the
  // screenshot cannot be taken or saved.
  void run();

  ScreenStack& screens() override { return screens_; }
  EventLoop& loop() override { return loop_; }
  const AssetLocator& assets() const override { return assets_; }
  SharedLoads& shared() override { return shared_; }
  std::string dumpStatePath() const override { return options_.dumpStatePath; }

 private:
  // Handles pending window events; false once the person asked to quit.
  bool handleEvents();
  void drawFrame();
  void saveScreenshot();

  AppOptions options_;
  AssetLocator assets_;
  Palette palette_;
  GlWindow window_;
  ImGuiLayer imgui_;
  FramePacer pacer_;
  EventLoop loop_;
  SharedLoads shared_{loop_, assets_};
  // Last, so destroyed first: screens hold GL objects and timers, released
  // while the context and the loop still exist.
  ScreenStack screens_{*this};
};

}  // namespace qv
