#include "app/ui/imgui_layer.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <cmath>
#include <stdexcept>

namespace qv {

ImGuiLayer::ImGuiLayer(SDL_Window* window, SDL_GLContext context, float pixelRatio) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // No imgui.ini in whatever directory the game was started from: window
  // positions are the screens' business, not a file's.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;

  sdlBackend_ = ImGui_ImplSDL2_InitForOpenGL(window, context);
  glBackend_ = sdlBackend_ && ImGui_ImplOpenGL3_Init("#version 330 core");
  if (!glBackend_) {
    // The destructor does not run for a throwing constructor.
    if (sdlBackend_) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    throw std::runtime_error("could not start the UI renderer on this OpenGL context");
  }
  rebuildFonts(pixelRatio);
}

ImGuiLayer::~ImGuiLayer() {
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

namespace {

// Whether the point lies on a window ImGui drew in the last frame (a popup
// or tooltip included). ImGui's own answer, WantCaptureMouse, is where its
// mouse was when the last frame began, and the SDL backend only learns the
// pointer's position from SDL's mouse focus: where that is missing (a
// window that has not seen the pointer enter it, as under a bare X server)
// it keeps the position of the last click, and a press on the world right
// after a click on a panel would go to the panel.
bool onWindow(ImVec2 point) {
  for (const ImGuiWindow* window : GImGui->Windows) {
    if (!window->WasActive || window->Hidden || (window->Flags & ImGuiWindowFlags_NoMouseInputs) != 0) continue;
    if (window->OuterRectClipped.Contains(point)) return true;
  }
  return false;
}

}  // namespace

bool ImGuiLayer::processEvent(const SDL_Event& event) {
  ImGui_ImplSDL2_ProcessEvent(&event);
  const ImGuiIO& io = ImGui::GetIO();
  switch (event.type) {
    case SDL_MOUSEMOTION:
      // A drag that began on a window stays with it.
      return onWindow(ImVec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y))) ||
             (io.WantCaptureMouse && ImGui::IsAnyMouseDown());
    case SDL_MOUSEBUTTONDOWN:
      return onWindow(ImVec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
    case SDL_MOUSEWHEEL: {
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      return onWindow(ImVec2(static_cast<float>(x), static_cast<float>(y)));
    }
    case SDL_MOUSEBUTTONUP:
      return io.WantCaptureMouse;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      return io.WantCaptureKeyboard;
    default:
      return false;
  }
}

void ImGuiLayer::ensurePixelRatio(float pixelRatio) {
  if (std::fabs(pixelRatio - fonts_.pixelRatio) > 0.01f) rebuildFonts(pixelRatio);
}

void ImGuiLayer::rebuildFonts(float pixelRatio) {
  ImGuiIO& io = ImGui::GetIO();
  // Before the first frame the backend has no GL objects yet and uploads the
  // atlas itself when it creates them; afterwards swap the texture here.
  if (deviceObjectsReady_) ImGui_ImplOpenGL3_DestroyFontsTexture();
  fonts_ = loadFonts(*io.Fonts, systemFontFiles(), pixelRatio);
  // Layout is in logical units; glyphs are rasterised in framebuffer pixels,
  // so draw them at 1/ratio of their rasterised size.
  io.FontGlobalScale = 1.0f / fonts_.pixelRatio;
  if (deviceObjectsReady_) ImGui_ImplOpenGL3_CreateFontsTexture();
}

void ImGuiLayer::beginFrame() {
  ImGui_ImplOpenGL3_NewFrame();
  deviceObjectsReady_ = true;
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
}

void ImGuiLayer::render() {
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace qv
