#pragma once
// The game's own controls and drawing helpers over Dear ImGui: spaced
// capitals, segmented choices, chips, large buttons, a spinner, an
// indeterminate progress bar and linear gradients. They take their colours
// from a Palette, so a page can retint them all at once.

#include "app/ui/fonts.h"
#include "app/ui/theme.h"

#include <imgui.h>

#include <span>
#include <string>
#include <string_view>

namespace qv {

// ImGui's packed colour for `colour` with its alpha multiplied by `opacity`
// and by the style's current alpha, so that it fades with the items around it.
ImU32 ink(Argb colour, float opacity = 1.0f);

// Applies a palette to ImGui's style until destroyed; the style in place
// before comes back afterwards.
class ScopedTheme {
 public:
  explicit ScopedTheme(const Palette& palette);
  ~ScopedTheme();
  ScopedTheme(const ScopedTheme&) = delete;
  ScopedTheme& operator=(const ScopedTheme&) = delete;

 private:
  ImGuiStyle saved_;
};

// "Victory condition" -> "VICTORY CONDITION" (ASCII letters only).
std::string upperCase(std::string_view text);

// Text with extra space after every letter, as spaced capitals are set.
float spacedWidth(const FontFace& face, std::string_view text, float spacing);
void drawSpaced(ImDrawList* list, const FontFace& face, ImVec2 at, ImU32 colour, std::string_view text,
                float spacing);
// The same as one layout item at the cursor.
void spacedText(const FontFace& face, std::string_view text, Argb colour, float spacing);

// Text in a face and colour, wrapped at the right edge of the content region.
void wrappedText(const FontFace& face, Argb colour, std::string_view text);

// A rounded box behind the items laid out between beginBox and endBox,
// `width` wide and as tall as they are, with `padding` inside. Boxes nest.
void beginBox(float width, ImVec2 padding);
void endBox(ImU32 fill, ImU32 border, float rounding);

// A vertical gap of `height` in the layout.
void gap(float height);

// A row of equal segments filling the available width, one of them selected.
// Returns true when a click chose another one (stored in `selected`).
bool segmented(const char* id, std::span<const std::string_view> labels, int& selected, const Palette& palette,
               const FontFace& face);

// A rounded chip; true when clicked.
float chipWidth(const FontFace& face, std::string_view label);
bool chip(std::string_view label, bool selected, const Palette& palette, const FontFace& face);

enum class ButtonKind { filled, outlined };
// A large button of the given size; a disabled one is drawn faded and never
// returns true.
bool bigButton(std::string_view label, ImVec2 size, ButtonKind kind, bool enabled, const Palette& palette,
               const FontFace& face);

// A ring spinning once every second or so; `seconds` is the screen's clock.
void drawSpinner(ImDrawList* list, ImVec2 centre, float radius, ImU32 colour, double seconds);
// A bar whose lit part sweeps from left to right while work of unknown
// length goes on.
void drawIndeterminateBar(ImDrawList* list, ImVec2 min, ImVec2 max, ImU32 track, ImU32 bar, double seconds);

struct GradientStop {
  float at;     // 0 at `from`, 1 at `to`
  Argb colour;
};
// Fills the rectangle with a linear gradient running from point `from` to
// point `to` (stops in increasing order); beyond the ends the end colours
// continue. Exact: every band between two stops is its own polygon.
void drawLinearGradient(ImDrawList* list, ImVec2 min, ImVec2 max, ImVec2 from, ImVec2 to,
                        std::span<const GradientStop> stops);

}  // namespace qv
