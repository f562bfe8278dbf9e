#pragma once
// The UI's fonts: a regular face for ordinary text and a bold face, baked
// large, for the title. Both are rasterised at the window's pixel ratio so
// text stays sharp on high-DPI displays.

#include <string>

struct ImFont;
struct ImFontAtlas;

namespace qv {

// Sizes in logical units (what the layout uses).
inline constexpr float kBodyFontSize = 18.0f;
inline constexpr float kTitleFontSize = 144.0f;

struct FontFiles {
  std::string body;
  std::string title;
};

// Debian's fonts-dejavu-core.
FontFiles systemFontFiles();

struct Fonts {
  ImFont* body = nullptr;
  ImFont* title = nullptr;
  float bodySize = 0.0f;   // logical size to draw each font at
  float titleSize = 0.0f;
  float pixelRatio = 1.0f;  // what they were rasterised for
  bool bodyIsBuiltIn = false;   // the file was missing or unreadable
  bool titleIsBuiltIn = false;
};

// Clears the atlas and loads both fonts, rasterised at size * pixelRatio.
// A font file that is missing or is not a usable TrueType font is replaced by
// ImGui's built-in font scaled up; this never throws and prints nothing, since
// the game stays fully usable. The caller uploads the atlas afterwards.
Fonts loadFonts(ImFontAtlas& atlas, const FontFiles& files, float pixelRatio);

}  // namespace qv
