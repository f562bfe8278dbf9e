#pragma once
// Dear ImGui on top of the window: owns the ImGui context, its SDL2 and
// OpenGL3 backends and the fonts, and re-rasterises the fonts when the
// window's pixel ratio changes (dragged onto a display of another density).

#include "app/ui/fonts.h"

struct SDL_Window;
union SDL_Event;
typedef void* SDL_GLContext;

namespace qv {

class ImGuiLayer {
 public:
  // Needs the window's context current. Throws std::runtime_error.
  ImGuiLayer(SDL_Window* window, SDL_GLContext context, float pixelRatio);
  ~ImGuiLayer();
  ImGuiLayer(const ImGuiLayer&) = delete;
  ImGuiLayer& operator=(const ImGuiLayer&) = delete;

  // Feeds input to ImGui. Returns true when ImGui wants the event for itself
  // (typing in a field, clicking a window), so the game should ignore it.
  bool processEvent(const SDL_Event& event);

  // Call before beginFrame, never between beginFrame and render.
  void ensurePixelRatio(float pixelRatio);

  void beginFrame();
  // Draws the frame's UI into the current framebuffer.
  void render();

  const Fonts& fonts() const { return fonts_; }

 private:
  void rebuildFonts(float pixelRatio);

  Fonts fonts_;
  bool sdlBackend_ = false;
  bool glBackend_ = false;
  bool deviceObjectsReady_ = false;
};

}  // namespace qv
