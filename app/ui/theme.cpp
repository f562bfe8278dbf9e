#include "app/ui/theme.h"

#include "app/render/art_paint.h"

#include <imgui.h>

#include <algorithm>
#include <array>

namespace qv {

namespace {

// Lightness of the surfaces. Low enough that the red primary and the light
// text both stand out; far enough apart that panels read as layers.
constexpr double kBackgroundL = 0.065;
constexpr double kSurfaceL = 0.10;
constexpr double kSurfaceHighL = 0.145;
constexpr double kOutlineL = 0.26;
constexpr double kTextL = 0.93;
constexpr double kTextMutedL = 0.68;
// How far hovered and pressed buttons move from the primary's lightness.
constexpr double kStateStep = 0.08;

Argb tinted(const Hsl& seed, double saturation, double lightness) {
  return fromHsl(Hsl{seed.h, saturation, lightness});
}

// Lighter when there is room above, else darker by two steps, so that the
// state stays visible even for a near-white seed.
double hoveredLightness(double l) { return l + kStateStep <= 0.97 ? l + kStateStep : l - 2 * kStateStep; }
// Darker when there is room below, else lighter by two steps (near-black seed).
double activeLightness(double l) { return l - kStateStep >= 0.03 ? l - kStateStep : l + 2 * kStateStep; }

}  // namespace

Palette derivePalette(Argb seed) {
  const Hsl hsl = toHsl(seed);
  // A faint tint: a quarter of the seed's saturation, never more than 0.16, so
  // the surfaces read as dark grey with a warmth (or coolness) of the accent.
  // A grey seed gives neutral greys.
  const double surfaceSat = std::min(0.16, hsl.s * 0.25);
  const double textSat = std::min(0.20, hsl.s * 0.25);

  Palette p{};
  p.background = tinted(hsl, surfaceSat, kBackgroundL);
  p.surface = tinted(hsl, surfaceSat, kSurfaceL);
  p.surfaceHigh = tinted(hsl, surfaceSat, kSurfaceHighL);
  p.outline = tinted(hsl, surfaceSat, kOutlineL);
  p.primary = withAlpha(seed, 0xFF);
  p.primaryHovered = fromHsl(Hsl{hsl.h, hsl.s, hoveredLightness(hsl.l)});
  p.primaryActive = fromHsl(Hsl{hsl.h, hsl.s, activeLightness(hsl.l)});
  // White on the accent looks best when it is readable; a light accent (a
  // yellow, say) needs black instead.
  constexpr Argb white = 0xFFFFFFFFu;
  constexpr Argb black = 0xFF000000u;
  const double onWhite = contrastRatio(white, p.primary);
  p.onPrimary = (onWhite >= 4.5 || onWhite >= contrastRatio(black, p.primary)) ? white : black;
  p.text = tinted(hsl, textSat, kTextL);
  p.textMuted = tinted(hsl, textSat, kTextMutedL);
  return p;
}

ImVec4 toImVec4(Argb c) {
  return ImVec4(redOf(c) / 255.0f, greenOf(c) / 255.0f, blueOf(c) / 255.0f, alphaOf(c) / 255.0f);
}

std::uint32_t toImColour(Argb c, float opacity) {
  const float alpha = std::clamp(static_cast<float>(alphaOf(c)) * opacity, 0.0f, 255.0f);
  return IM_COL32(redOf(c), greenOf(c), blueOf(c), static_cast<unsigned>(alpha + 0.5f));
}

CivTheme civTheme(std::int64_t civ) {
  // In the order of the civilisation table: rome, egypt, persia, han, saba,
  // akkad, ottoman, nabataea, mughal.
  static constexpr std::array<CivTheme, 9> kThemes{{
      {0xFF301C20u, 0xFFE5AD93u},
      {0xFF102E2Fu, 0xFF91CEC6u},
      {0xFF291D38u, 0xFFC5ADDFu},
      {0xFF302615u, 0xFFE3C57Au},
      {0xFF1B2937u, 0xFFA8C8E5u},
      {0xFF25301Du, 0xFFC0CD95u},
      {0xFF142F32u, 0xFFA3CBC7u},
      {0xFF38251Du, 0xFFE8B28Au},
      {0xFF1C2D26u, 0xFFB5D3B6u},
  }};
  const bool inTable = civ >= 0 && civ < static_cast<std::int64_t>(kThemes.size());
  return kThemes[inTable ? static_cast<std::size_t>(civ) : 0];
}

Palette civPalette(const CivTheme& theme) {
  // Light accents read best with a near-black green on them.
  constexpr Argb kOnAccent = 0xFF17201Cu;
  Palette p = derivePalette(theme.accent);
  p.onPrimary = kOnAccent;
  p.surface = theme.surface;
  p.background = theme.surface;
  return p;
}

Palette mixPalettes(const Palette& from, const Palette& to, double t) {
  auto m = [t](Argb a, Argb b) { return art::mix(a, b, std::clamp(t, 0.0, 1.0)); };
  return Palette{m(from.background, to.background), m(from.surface, to.surface),
                 m(from.surfaceHigh, to.surfaceHigh), m(from.outline, to.outline),
                 m(from.primary, to.primary),         m(from.primaryHovered, to.primaryHovered),
                 m(from.primaryActive, to.primaryActive), m(from.onPrimary, to.onPrimary),
                 m(from.text, to.text),               m(from.textMuted, to.textMuted)};
}

void applyTheme(const Palette& p, ImGuiStyle& style) {
  auto set = [&style](ImGuiCol slot, Argb colour) { style.Colors[slot] = toImVec4(colour); };
  auto setAlpha = [&style](ImGuiCol slot, Argb colour, std::uint8_t alpha) {
    style.Colors[slot] = toImVec4(withAlpha(colour, alpha));
  };
  constexpr Argb clear = 0x00000000u;

  set(ImGuiCol_Text, p.text);
  set(ImGuiCol_TextDisabled, p.textMuted);
  set(ImGuiCol_WindowBg, p.background);
  set(ImGuiCol_ChildBg, p.surface);
  set(ImGuiCol_PopupBg, p.surfaceHigh);
  set(ImGuiCol_Border, p.outline);
  set(ImGuiCol_BorderShadow, clear);
  set(ImGuiCol_FrameBg, p.surfaceHigh);
  set(ImGuiCol_FrameBgHovered, p.outline);
  setAlpha(ImGuiCol_FrameBgActive, p.primary, 0x90);
  set(ImGuiCol_TitleBg, p.surface);
  set(ImGuiCol_TitleBgActive, p.surfaceHigh);
  set(ImGuiCol_TitleBgCollapsed, p.surface);
  set(ImGuiCol_MenuBarBg, p.surface);
  set(ImGuiCol_ScrollbarBg, p.surface);
  set(ImGuiCol_ScrollbarGrab, p.outline);
  set(ImGuiCol_ScrollbarGrabHovered, p.textMuted);
  set(ImGuiCol_ScrollbarGrabActive, p.primary);
  set(ImGuiCol_CheckMark, p.primaryHovered);
  set(ImGuiCol_SliderGrab, p.primary);
  set(ImGuiCol_SliderGrabActive, p.primaryActive);
  set(ImGuiCol_Button, p.primary);
  set(ImGuiCol_ButtonHovered, p.primaryHovered);
  set(ImGuiCol_ButtonActive, p.primaryActive);
  setAlpha(ImGuiCol_Header, p.primary, 0x70);
  setAlpha(ImGuiCol_HeaderHovered, p.primaryHovered, 0xA0);
  set(ImGuiCol_HeaderActive, p.primary);
  set(ImGuiCol_Separator, p.outline);
  set(ImGuiCol_SeparatorHovered, p.primaryHovered);
  set(ImGuiCol_SeparatorActive, p.primary);
  setAlpha(ImGuiCol_ResizeGrip, p.primary, 0x40);
  setAlpha(ImGuiCol_ResizeGripHovered, p.primaryHovered, 0xA0);
  set(ImGuiCol_ResizeGripActive, p.primary);
  set(ImGuiCol_Tab, p.surfaceHigh);
  set(ImGuiCol_TabHovered, p.primaryHovered);
  set(ImGuiCol_TabActive, p.primary);
  set(ImGuiCol_TabUnfocused, p.surface);
  set(ImGuiCol_TabUnfocusedActive, p.surfaceHigh);
  set(ImGuiCol_PlotLines, p.primaryHovered);
  set(ImGuiCol_PlotLinesHovered, p.primary);
  set(ImGuiCol_PlotHistogram, p.primary);
  set(ImGuiCol_PlotHistogramHovered, p.primaryHovered);
  set(ImGuiCol_TableHeaderBg, p.surfaceHigh);
  set(ImGuiCol_TableBorderStrong, p.outline);
  setAlpha(ImGuiCol_TableBorderLight, p.outline, 0x80);
  set(ImGuiCol_TableRowBg, clear);
  setAlpha(ImGuiCol_TableRowBgAlt, p.text, 0x08);
  setAlpha(ImGuiCol_TextSelectedBg, p.primary, 0x60);
  set(ImGuiCol_DragDropTarget, p.primaryHovered);
  set(ImGuiCol_NavHighlight, p.primaryHovered);
  setAlpha(ImGuiCol_NavWindowingHighlight, p.text, 0xB0);
  setAlpha(ImGuiCol_NavWindowingDimBg, 0xFF000000u, 0x80);
  setAlpha(ImGuiCol_ModalWindowDimBg, 0xFF000000u, 0x90);

  // Soft corners and roomier padding suit a game menu better than ImGui's
  // tool-like defaults. Sizes are in logical units; fonts carry the pixel ratio.
  style.WindowRounding = 8.0f;
  style.ChildRounding = 8.0f;
  style.FrameRounding = 6.0f;
  style.PopupRounding = 6.0f;
  style.GrabRounding = 6.0f;
  style.TabRounding = 6.0f;
  style.ScrollbarRounding = 8.0f;
  style.WindowBorderSize = 0.0f;
  style.FrameBorderSize = 0.0f;
  style.WindowPadding = ImVec2(16.0f, 16.0f);
  style.FramePadding = ImVec2(12.0f, 7.0f);
  style.ItemSpacing = ImVec2(10.0f, 8.0f);
}

}  // namespace qv
