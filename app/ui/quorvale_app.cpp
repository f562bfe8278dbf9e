#include "app/ui/quorvale_app.h"

#include "app/render/screenshot.h"
#include "app/ui/title_screen.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <utility>

namespace qv {

QuorvaleApp::QuorvaleApp(AppOptions options)
    : options_(std::move(options)),
      palette_(derivePalette(kThemeSeed)),
      window_(WindowSettings{kGameTitle, 1280, 720}),
      imgui_(window_.sdlWindow(), window_.glContext(), window_.pixelRatio()),
      pacer_(FramePacer::periodFor(window_.refreshRateHz(), window_.vsyncAccepted())),
      screen_(std::make_unique<TitleScreen>()) {
  applyTheme(palette_, ImGui::GetStyle());
}

void QuorvaleApp::showScreen(std::unique_ptr<Screen> screen) {
  // Deferred: a screen may ask for its successor from inside its own draw.
  nextScreen_ = std::move(screen);
}

void QuorvaleApp::run() {
  for (int frame = 1;; ++frame) {
    if (!handleEvents()) return;
    if (nextScreen_) screen_ = std::move(nextScreen_);
    drawFrame();
    if (options_.frames > 0 && frame >= options_.frames) {
      // The back buffer still holds this frame until the swap.
      if (!options_.screenshotPath.empty()) saveScreenshot();
      return;
    }
    window_.swap();
    pacer_.wait();
  }
}

bool QuorvaleApp::handleEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    imgui_.processEvent(event);
    if (event.type == SDL_QUIT) return false;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
        event.window.windowID == SDL_GetWindowID(window_.sdlWindow())) {
      return false;
    }
  }
  return true;
}

void QuorvaleApp::drawFrame() {
  // A move to a display of another density changes the ratio; fonts must be
  // re-rasterised before the frame starts.
  imgui_.ensurePixelRatio(window_.pixelRatio());
  imgui_.beginFrame();
  const PixelSize logical = window_.windowSize();
  const ScreenContext context{palette_, imgui_.fonts(), static_cast<float>(logical.width),
                              static_cast<float>(logical.height)};
  if (screen_) screen_->draw(context);

  const PixelSize pixels = window_.drawableSize();
  glViewport(0, 0, pixels.width, pixels.height);
  const ImVec4 bg = toImVec4(palette_.background);
  glClearColor(bg.x, bg.y, bg.z, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  imgui_.render();
}

void QuorvaleApp::saveScreenshot() {
  const PixelSize pixels = window_.drawableSize();
  writePng(readBackBuffer(pixels.width, pixels.height), options_.screenshotPath);
}

}  // namespace qv
