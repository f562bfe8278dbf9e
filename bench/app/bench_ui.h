// What the app's benchmarks share besides a GL context: the sprite atlas,
// built once per run, and a Dear ImGui context with the game's fonts that
// lays frames out at 1280 x 720 without rendering them.
#pragma once

#include "app/render/sprite_atlas.h"
#include "app/ui/fonts.h"
#include "app/ui/screen.h"
#include "app/ui/theme.h"

#include <imgui.h>

namespace qv::bench {

inline const SpriteAtlas& sharedAtlas() {
  static const SpriteAtlas built = [] {
    SpriteAtlas a;
    a.build();
    return a;
  }();
  return built;
}

class HeadlessImGui {
 public:
  HeadlessImGui() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1280, 720);
    io.DeltaTime = 1.0f / 60.0f;
    fonts_ = loadFonts(*io.Fonts, systemFontFiles(), 1.0f);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~HeadlessImGui() { ImGui::DestroyContext(); }
  HeadlessImGui(const HeadlessImGui&) = delete;
  HeadlessImGui& operator=(const HeadlessImGui&) = delete;

  ScreenContext context() const { return ScreenContext{palette_, fonts_, 1280.0f, 720.0f}; }

 private:
  Fonts fonts_;
  Palette palette_ = derivePalette(kThemeSeed);
};

}  // namespace qv::bench
