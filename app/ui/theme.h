#pragma once
// The app's dark theme. Every colour comes from one seed colour, so changing
// the game's accent is a one-number change and the surfaces, text and button
// states stay in step with it.

#include "app/ui/colour.h"

#include <cstdint>

struct ImGuiStyle;
struct ImVec4;

namespace qv {

// The game's accent: a strong red.
inline constexpr Argb kThemeSeed = 0xFFC62828u;

struct Palette {
  Argb background;      // behind everything
  Argb surface;         // panels and child windows
  Argb surfaceHigh;     // fields, popups, title bars: one step above a surface
  Argb outline;         // borders and separators
  Argb primary;         // buttons and accents: the seed itself, made opaque
  Argb primaryHovered;  // a button under the pointer
  Argb primaryActive;   // a button being pressed
  Argb onPrimary;       // text drawn on a primary fill
  Argb text;            // ordinary text, light on the dark surfaces
  Argb textMuted;       // captions, disabled items
};

// Derives the dark palette from the seed in HSL: surfaces are very dark with a
// faint tint of the seed's hue, text is near white, the seed is the primary
// colour and its hovered/pressed states move its lightness.
Palette derivePalette(Argb seed);

// Writes the palette into ImGui's colour table, plus the rounding and spacing
// that go with it.
void applyTheme(const Palette& palette, ImGuiStyle& style);

ImVec4 toImVec4(Argb colour);
// ImGui's packed colour (ABGR in memory) for an 0xAARRGGBB colour, its alpha
// multiplied by `opacity`.
std::uint32_t toImColour(Argb colour, float opacity = 1.0f);

// The colours of a civilisation's page: a dark surface and a light accent.
struct CivTheme {
  Argb surface;
  Argb accent;
};

// The theme of a civilisation, by its row in the civilisation table; rows
// outside the table get the first civilisation's.
CivTheme civTheme(std::int64_t civ);

// A civilisation page's palette: the dark scheme seeded from the accent, with
// the accent itself as primary colour, dark text on it, and the surface
// colour as both surface and background.
Palette civPalette(const CivTheme& theme);

// Every colour of the palette moved from `from` (t = 0) to `to` (t = 1).
Palette mixPalettes(const Palette& from, const Palette& to, double t);

}  // namespace qv
