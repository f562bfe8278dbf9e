#pragma once
// The one desktop window and its OpenGL 3.3 core context.
//
// Opening it is the first thing that can fail on a machine without a display,
// so failures come out as a WindowError with a one-line message the program
// prints as is, instead of a crash or a dialog nobody can see.

#include <stdexcept>
#include <string>

struct SDL_Window;
typedef void* SDL_GLContext;

namespace qv {

class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WindowSettings {
  std::string title;
  int width = 1280;   // in window (logical) units
  int height = 720;
};

struct PixelSize {
  int width = 0;
  int height = 0;
};

class GlWindow {
 public:
  // Initialises SDL's video subsystem, opens a resizable high-DPI window and
  // makes a 3.3 core context current. Throws WindowError.
  explicit GlWindow(const WindowSettings& settings);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  SDL_Window* sdlWindow() const { return window_; }
  SDL_GLContext glContext() const { return context_; }

  PixelSize windowSize() const;     // logical units, what input events use
  PixelSize drawableSize() const;   // framebuffer pixels
  // Framebuffer pixels per logical unit: 2 on a Retina-style display, else 1.
  float pixelRatio() const;

  // True when the driver accepted a swap interval of 1. Some (Xvfb, llvmpipe)
  // refuse it, and some accept it and still return at once; see FramePacer.
  bool vsyncAccepted() const { return vsync_; }
  // Refresh rate of the display the window is on, 60 when SDL does not know.
  int refreshRateHz() const;

  void swap();

 private:
  void close();

  bool videoUp_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool vsync_ = false;
};

}  // namespace qv
