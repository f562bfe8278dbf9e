#pragma once
// The app shell: the window, GL, ImGui, the theme, the current screen and the
// frame loop. One QuorvaleApp lives for the whole run of the program.

#include "app/render/gl_window.h"
#include "app/ui/frame_pacer.h"
#include "app/ui/imgui_layer.h"
#include "app/ui/screen.h"
#include "app/ui/theme.h"

#include <memory>
#include <string>

namespace qv {

struct AppOptions {
  // Stop after drawing this many frames; 0 runs until the window is closed.
  int frames = 0;
  // When set, the last frame is saved to this PNG file before exiting.
  std::string screenshotPath;
};

class QuorvaleApp {
 public:
  // Opens the window and starts the UI. Throws WindowError when there is no
  // display or no usable OpenGL, std::runtime_error for other start-up failures.
  explicit QuorvaleApp(AppOptions options);

  // Runs the frame loop until the window closes or the frame budget is spent.
  // Throws std::runtime_error when the screenshot cannot be taken or saved.
  void run();

  // Replaces the current screen from the next frame on.
  void showScreen(std::unique_ptr<Screen> screen);

 private:
  // Handles pending window events; false once the person asked to quit.
  bool handleEvents();
  void drawFrame();
  void saveScreenshot();

  AppOptions options_;
  Palette palette_;
  GlWindow window_;
  ImGuiLayer imgui_;
  FramePacer pacer_;
  std::unique_ptr<Screen> screen_;
  std::unique_ptr<Screen> nextScreen_;
};

}  // namespace qv
