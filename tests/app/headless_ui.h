#pragma once
// Dear ImGui without a window, for tests of screens and controls: frames are
// laid out and their draw lists can be read, nothing is rendered. Also an App
// whose event loop runs on a clock the test moves.

#include "app/render/asset_locator.h"
#include "app/render/event_loop.h"
#include "app/render/game_assets.h"
#include "app/ui/app.h"
#include "app/ui/fonts.h"
#include "app/ui/screen.h"
#include "app/ui/screen_stack.h"
#include "app/ui/theme.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qv::testing {

class HeadlessUi {
 public:
  explicit HeadlessUi(float width = 1280.0f, float height = 720.0f) : width_(width), height_(height) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // write no imgui.ini into the working directory
    io.DisplaySize = ImVec2(width, height);
    io.DeltaTime = 1.0f / 60.0f;
    // Keyboard navigation on, as in the game; it wants every key mapped.
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    for (int key = 0; key < ImGuiKey_COUNT; ++key) io.KeyMap[key] = key;
    fonts_ = loadFonts(*io.Fonts, systemFontFiles(), 1.0f);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~HeadlessUi() { ImGui::DestroyContext(); }
  HeadlessUi(const HeadlessUi&) = delete;
  HeadlessUi& operator=(const HeadlessUi&) = delete;

  ScreenContext context() const { return ScreenContext{palette_, fonts_, width_, height_}; }
  const Fonts& fonts() const { return fonts_; }

  // One frame: `layout` runs between NewFrame and Render.
  void frame(const std::function<void()>& layout) {
    ImGui::NewFrame();
    layout();
    ImGui::Render();
  }

  // The mouse, as the next frame will see it.
  void mouse(ImVec2 at, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = at;
    io.MouseDown[0] = down;
  }

 private:
  float width_;
  float height_;
  Palette palette_ = derivePalette(kThemeSeed);
  Fonts fonts_;
};

// An app with no window: the real screen stack, an event loop whose clock
// the test sets, and the source tree's assets (or other folders). Its shared
// loads are the game's own (asking for the sprite atlas builds it: slow).
class TestApp : public App {
 public:
  using Clock = EventLoop::Clock;

  explicit TestApp(std::vector<std::filesystem::path> assetRoots = {std::filesystem::path(QV_SOURCE_DIR) / "assets"})
      : assets_(std::move(assetRoots)), loop_(start_) {}

  ScreenStack& screens() override { return stack_; }
  EventLoop& loop() override { return loop_; }
  const AssetLocator& assets() const override { return assets_; }
  SharedLoads& shared() override { return shared_; }

  // Moves the clock on by `ms` in steps of one 60 Hz frame, running what
  // falls due and the screen stack's requests at each, as the frame loop does.
  void run(std::chrono::milliseconds ms) {
    const Clock::time_point end = now_ + ms;
    while (now_ < end) {
      now_ = std::min(end, now_ + std::chrono::microseconds(16'667));
      loop_.runDue(now_);
      stack_.apply();
    }
  }

 private:
  AssetLocator assets_;
  Clock::time_point start_ = Clock::time_point{} + std::chrono::hours(1);
  Clock::time_point now_ = start_;
  EventLoop loop_;
  SharedLoads shared_{loop_, assets_};
  // Last, so the screens go first, while the loop their timers sit on lives.
  ScreenStack stack_{*this};
};

}  // namespace qv::testing
