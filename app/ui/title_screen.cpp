#include "app/ui/title_screen.h"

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
  if (inkW > 0.0f) scale = std::min(scale, 0.8f * width / inkW);
  if (inkH > 0.0f) scale = std::min(scale, 0.4f * height / inkH);
  scale = std::max(scale, 0.05f);

  TitleLayout layout;
  layout.size = bakedSize * scale;
  const float k = toLogical * scale;
  // Whole pixels keep the glyphs exactly on the texel grid when unscaled.
  layout.x = std::round((width - inkW * scale) / 2.0f - ink.left * k);
  layout.y = std::round((height - inkH * scale) / 2.0f - ink.top * k);
  return layout;
}

void drawTitle(ImDrawList* drawList, const ScreenContext& context, const char* text) {
  ImFont* font = context.fonts.title;
  if (!font) return;
  const TitleLayout layout = layoutTitle(font, context.fonts.titleSize, text, context.width, context.height);
  drawList->AddText(font, layout.size, ImVec2(layout.x, layout.y), ImGui::ColorConvertFloat4ToU32(toImVec4(context.palette.text)),
                    text);
}

void TitleScreen::draw(const ScreenContext& context) {
  // The background draw list sits under every ImGui window, which is where a
  // full-window backdrop belongs once menus are drawn over it.
  drawTitle(ImGui::GetBackgroundDrawList(), context, kGameTitle);
}

}  // namespace qv
