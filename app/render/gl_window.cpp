#include "app/render/gl_window.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace qv {

namespace {

std::string sdlReason() {
  const char* text = SDL_GetError();
  return (text && *text) ? text : "unknown error";
}

// Left to itself, SDL falls back to its headless "offscreen" driver when no
// display is reachable, and the game would then run invisibly. Limit it to
// drivers that show a window, unless the person chose a driver themselves
// (SDL_VIDEODRIVER=offscreen is a legitimate way to render headless). Wayland
// is only tried when a compositor is announced: libwayland otherwise prints
// its own complaint about XDG_RUNTIME_DIR before failing.
void limitToVisibleDrivers() {
  if (SDL_getenv("SDL_VIDEODRIVER")) return;
  const bool waylandAnnounced = SDL_getenv("WAYLAND_DISPLAY") || SDL_getenv("WAYLAND_SOCKET");
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    if (name == "wayland" && !waylandAnnounced) continue;
    if (!drivers.empty()) drivers += ',';
    drivers += name;
  }
  // An empty hint would mean "any driver", offscreen included.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.empty() ? "none" : drivers.c_str());
}

}  // namespace

GlWindow::GlWindow(const WindowSettings& settings) {
  limitToVisibleDrivers();
  // Without an X or Wayland display SDL has no video driver to start: that is
  // the normal situation on a server or in CI, not a crash.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw WindowError("no display available (SDL: " + sdlReason() + ")");
  }
  videoUp_ = true;

  // The attributes must be set before the window exists. Forward-compatible is
  // what macOS requires for a core profile; elsewhere it is harmless.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             settings.width, settings.height, flags);
  if (!window_) {
    const std::string reason = sdlReason();
    close();
    throw WindowError("could not open the window (SDL: " + reason + ")");
  }

  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    const std::string reason = sdlReason();
    close();
    throw WindowError("could not create an OpenGL 3.3 core context (SDL: " + reason + ")");
  }
  SDL_GL_MakeCurrent(window_, context_);

  // SDL may hand out an older context than asked for on odd drivers; the
  // renderer relies on 3.3 (vertex arrays, GLSL 330), so say so plainly.
  if (epoxy_gl_version() < 33) {
    const int version = epoxy_gl_version();
    close();
    throw WindowError("OpenGL 3.3 is required, the driver offers " + std::to_string(version / 10) +
                      "." + std::to_string(version % 10));
  }

  vsync_ = SDL_GL_SetSwapInterval(1) == 0;
}

GlWindow::~GlWindow() { close(); }

// Safe on a half-built window: the constructor calls it before throwing.
void GlWindow::close() {
  if (context_) SDL_GL_DeleteContext(context_);
  context_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (videoUp_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }
  videoUp_ = false;
}

PixelSize GlWindow::windowSize() const {
  PixelSize size;
  SDL_GetWindowSize(window_, &size.width, &size.height);
  return size;
}

PixelSize GlWindow::drawableSize() const {
  PixelSize size;
  SDL_GL_GetDrawableSize(window_, &size.width, &size.height);
  return size;
}

float GlWindow::pixelRatio() const {
  const PixelSize logical = windowSize();
  const PixelSize pixels = drawableSize();
  if (logical.width <= 0 || pixels.width <= 0) return 1.0f;
  return static_cast<float>(pixels.width) / static_cast<float>(logical.width);
}

int GlWindow::refreshRateHz() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    return mode.refresh_rate;
  }
  return 60;
}

void GlWindow::swap() { SDL_GL_SwapWindow(window_); }

}  // namespace qv
