#pragma once
// A GL 3.3 context for tests of the GL wrappers and painters, without any
// display: SDL's offscreen driver over EGL and Mesa's software renderer. One
// hidden window serves every test of the program.

#include "app/render/gl_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace qv::testing {

inline GlWindow& glTestWindow() {
  static std::unique_ptr<GlWindow> window = [] {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return std::make_unique<GlWindow>(WindowSettings{"gl tests", 64, 64});
  }();
  return *window;
}

class GlTest : public ::testing::Test {
 protected:
  void SetUp() override { glTestWindow(); }
};

}  // namespace qv::testing
