/*
 * Shows the title while a match's assets load, then swaps itself for the game screen or explains
 * the failure. enter() starts the load and hooks a callback to its future. A failure's text goes
 * into failure_, which is also the state flag: draw() and input() take an empty string as still
 * loading. The title is placed by measuring the ink of its glyphs, then scaling and centring that
 * rectangle.
 */
#include "app/ui/loading_screen.h"

#include "app/ui/app.h"
#include "app/ui/menu_screen.h"
#include "app/ui/screen_stack.h"
#include "app/ui/widgets.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv {

namespace {

// The ink rectangle of `text` at the font's rasterised size, relative to the
// top-left of its line box.
struct Ink {
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

// Moves a pen along the text by AdvanceX and grows the rectangle by the box of each visible glyph.
// The limits start inverted, so the first visible glyph sets all four.
Ink inkOf(ImFont* font, const char* text) {
  Ink ink{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
          std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
  float pen = 0.0f;
  bool any = false;
  for (const char* c = text; *c; ++c) {
    const ImFontGlyph* glyph = font->FindGlyph(static_cast<ImWchar>(static_cast<unsigned char>(*c)));
    if (!glyph) continue;
    if (glyph->Visible) {
      ink.left = std::min(ink.left, pen + glyph->X0);
      ink.right = std::max(ink.right, pen + glyph->X1);
      ink.top = std::min(ink.top, glyph->Y0);
      ink.bottom = std::max(ink.bottom, glyph->Y1);
      any = true;
    }
    pen += glyph->AdvanceX;
  }
  // Without a visible glyph the limits are still inverted, so the summed advances and the line
  // height stand in for the ink.
  if (!any) return Ink{0.0f, 0.0f, pen, font->FontSize};
  return ink;
}

}  // namespace

TitleLayout layoutTitle(ImFont* font, float bakedSize, const char* text, float width, float height) {
  const Ink ink = inkOf(font, text);
  // Glyph metrics are in rasterised pixels; convert to logical units at the
  // baked size first.
  const float toLogical = bakedSize / font->FontSize;
  const float inkW = (ink.right - ink.left) * toLogical;
  const float inkH = (ink.bottom - ink.top) * toLogical;

  float scale = 1.0f;
  // Starting from 1, the scale can only shrink: a width of 1000 and ink 1600 wide give 0.8 * 1000
  // / 1600 = 0.5. Ink without extent is skipped, as it would divide by zero.
  if (inkW > 0.0f) scale = std::min(scale, 0.8f * width / inkW);
  if (inkH > 0.0f) scale = std::min(scale, 0.4f * height / inkH);
  scale = std::max(scale, 0.05f);

  TitleLayout layout;
  layout.size = bakedSize * scale;
  // Takes rasterised pixels straight to drawn units. The ink's offset times k is subtracted below
  // because AddText wants the corner of the line box, not of the ink.
  const float k = toLogical * scale;
  // Whole pixels keep the glyphs exactly on the texel grid when unscaled.
  layout.x = std::round((width - inkW * scale) / 2.0f - ink.left * k);
  layout.y = std::round((height - inkH * scale) / 2.0f - ink.top * k);
  layout.inkBottom = (height + inkH * scale) / 2.0f;
  return layout;
}

TitleLayout drawTitle(ImDrawList* drawList, const ScreenContext& context, const char* text) {
  ImFont* font = context.fonts.title;
  if (!font) return {};
  const TitleLayout layout = layoutTitle(font, context.fonts.titleSize, text, context.width, context.height);
  drawList->AddText(font, layout.size, ImVec2(layout.x, layout.y), toImColour(context.palette.text), text);
  return layout;
}

void LoadingScreen::enter() {
  // One load per screen, however often enter() runs.
  if (started_) return;
  started_ = true;
  try {
    loading_ = start_(app());
  } catch (const std::exception& e) {
    // start_ can throw before there is a future to watch; its message is then shown like that of a
    // failed load.
    failure_ = e.what();
    return;
  }
  loading_.then(guard([this](const Future<std::shared_ptr<GameAssets>>& done) {
    if (done.failed()) {
      failure_ = done.errorText();
      return;
    }
    app().screens().replace(std::make_unique<GameScreen>(done.get(), view_));
  }));
}

bool LoadingScreen::input(const InputEvent& event) {
  // Escape is taken only after a failure; during loading it is reported as unhandled.
  if (failure_.empty() || event.type != InputType::keyDown || event.key != "Escape") return false;
  backToMenu();
  return true;
}

void LoadingScreen::backToMenu() { app().screens().replaceAll(std::make_unique<MenuScreen>()); }

void LoadingScreen::draw(const ScreenContext& context) {
  // The background draw list sits under every ImGui window, which is where a
  // full-window backdrop belongs.
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  const Palette& p = context.palette;
  if (failure_.empty()) {
    const TitleLayout title = drawTitle(list, context, kGameTitle);
    const float width = std::min(260.0f, context.width * 0.5f);
    const ImVec2 min(std::round((context.width - width) / 2.0f), std::round(title.inkBottom + 40.0f));
    drawIndeterminateBar(list, min, ImVec2(min.x + width, min.y + 4.0f), toImColour(p.outline),
                         toImColour(p.primary), seconds_);
    return;
  }
  // The reason, centred, and the way back.
  const std::string text = message();
  const float wrap = std::min(760.0f, context.width - 48.0f);
  const ImVec2 size = ImGui::CalcTextSize(text.c_str(), nullptr, false, wrap);
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(context.width, context.height));
  ImGui::Begin("##loading-failed", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings);
  // Raised by 30 to make room for the button: at height 600, text 20 high starts at 260 and the
  // button at 260 + 20 + 28 = 308.
  const float top = std::round((context.height - size.y) / 2.0f - 30.0f);
  ImGui::SetCursorPos(ImVec2(std::round((context.width - size.x) / 2.0f), top));
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopTextWrapPos();
  const ImVec2 button(180.0f, 40.0f);
  ImGui::SetCursorPos(ImVec2(std::round((context.width - button.x) / 2.0f), top + size.y + 28.0f));
  if (bigButton("Back to menu", button, ButtonKind::outlined, true, p, context.fonts.strong)) backToMenu();
  ImGui::End();
}

}  // namespace qv
