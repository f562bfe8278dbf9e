// A GL 3.3 context for the app's benchmarks without any display: SDL's
// offscreen driver over Mesa's software renderer, which is also what a
// player without a GPU gets. None when the machine has no usable GL.
#pragma once

#include "app/render/gl_window.h"

#include <cstdlib>
#include <memory>

namespace qv::bench {

inline GlWindow* glWindow() {
  static std::unique_ptr<GlWindow> window = []() -> std::unique_ptr<GlWindow> {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    try {
      return std::make_unique<GlWindow>(WindowSettings{"bench", 64, 64});
    } catch (const WindowError&) {
      return nullptr;
    }
  }();
  return window.get();
}

}  // namespace qv::bench
