/*
 * Runs the program as a loop of frames: window events, due timers, the top screen's update, then
 * drawing and the buffer swap. Navigation requests queued by screens are applied between these
 * steps, so the top screen can change several times within a frame. A scripted run replaces the
 * real clock with a fixed step, skips the pacer and stops at its frame count, while an interactive
 * run ends on quit or when no screen is left.
 */
#include "app/ui/quorvale_app.h"

#include "app/render/screenshot.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <utility>

namespace qv {

namespace {

// Whole microseconds make this slightly longer than 1/60 s: frame 60 falls 1.00002 s after the
// start.
constexpr auto kScriptedFrame = std::chrono::microseconds(16'667);

}  // namespace

// A stall of 0.2 s comes back as 0.05, and a negative interval as 0.
double frameSeconds(std::chrono::steady_clock::duration sinceLastFrame) {
  return std::clamp(std::chrono::duration<double>(sinceLastFrame).count(), 0.0, kMaxFrameSeconds);
}

QuorvaleApp::QuorvaleApp(AppOptions options, AssetLocator assets)
    : options_(std::move(options)),
      assets_(std::move(assets)),
      palette_(derivePalette(kThemeSeed)),
      window_(WindowSettings{kGameTitle, 1280, 720}),
      imgui_(window_.sdlWindow(), window_.glContext(), window_.pixelRatio()),
      pacer_(FramePacer::periodFor(window_.refreshRateHz(), window_.vsyncAccepted())) {
  // GetStyle() needs a current ImGui context, so the theme is applied in the body, once the
  // members have been built.
  applyTheme(palette_, ImGui::GetStyle());
}

void QuorvaleApp::run() {
  const bool scripted = options_.frames > 0;
  const EventLoop::Clock::time_point start = EventLoop::Clock::now();
  EventLoop::Clock::time_point last = start;
  for (int frame = 1;; ++frame) {
    if (!handleEvents()) return;
    // Scripted time is counted from the start, so frame 1 already gets a step of 0.016667 s and
    // slow drawing does not change the steps.
    const EventLoop::Clock::time_point now = scripted ? start + kScriptedFrame * frame : EventLoop::Clock::now();
    const double elapsed = frameSeconds(now - last);
    last = now;
    loop_.runDue(now);
    // A timer or finished load may just have asked for another screen; applying it here lets that
    // screen receive this frame's update.
    screens_.apply();
    if (Screen* screen = screens_.top()) screen->update(elapsed);
    screens_.apply();
    // The update may have popped the last screen, and drawFrame() uses the top one without a null
    // check.
    if (!screens_.top()) return;
    drawFrame();
    if (scripted && frame >= options_.frames) {
      // The back buffer still holds this frame until the swap.
      if (!options_.screenshotPath.empty()) saveScreenshot();
      return;
    }
    window_.swap();
    if (!scripted) pacer_.wait();
  }
}

bool QuorvaleApp::handleEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    const bool taken = imgui_.processEvent(event);
    if (event.type == SDL_QUIT) return false;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
        event.window.windowID == SDL_GetWindowID(window_.sdlWindow())) {
      return false;
    }
    // Applied before each event is passed on: when Escape pops a screen, the next event in the
    // same batch goes to the screen beneath it.
    screens_.apply();
    Screen* screen = screens_.top();
    if (!screen) continue;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    const std::optional<InputEvent> input = translateInput(event, Vec2{static_cast<double>(x), static_cast<double>(y)});
    // A release or a lost focus always reaches the screen, even over a UI
    // window, so that nothing stays held down.
    const bool always = input && (input->type == InputType::keyUp || input->type == InputType::mouseUp ||
                                  input->type == InputType::focusLost);
    if (input && (!taken || always)) screen->input(*input);
  }
  return true;
}

void QuorvaleApp::drawFrame() {
  // A move to a display of another density changes the ratio; fonts must be
  // re-rasterised before the frame starts.
  imgui_.ensurePixelRatio(window_.pixelRatio());
  imgui_.beginFrame();
  const PixelSize logical = window_.windowSize();
  const PixelSize pixels = window_.drawableSize();
  Screen* screen = screens_.top();

  // Clear, the world in GL, then the UI over it.
  glViewport(0, 0, pixels.width, pixels.height);
  const ImVec4 bg = toImVec4(palette_.background);
  glClearColor(bg.x, bg.y, bg.z, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  const DrawTarget target{{static_cast<double>(logical.width), static_cast<double>(logical.height)}, pixels.width,
                          pixels.height};
  screen->drawWorld(target);
  // drawWorld() may have changed the viewport, so the full drawable is set again for the UI.
  glViewport(0, 0, pixels.width, pixels.height);

  const ScreenContext context{palette_, imgui_.fonts(), static_cast<float>(logical.width),
                              static_cast<float>(logical.height)};
  screen->draw(context);
  imgui_.render();
}

void QuorvaleApp::saveScreenshot() {
  const PixelSize pixels = window_.drawableSize();
  writePng(readBackBuffer(pixels.width, pixels.height), options_.screenshotPath);
}

}  // namespace qv
