#pragma once
// The UI's fonts: a regular face for ordinary text, a bold face baked large
// for the title, and the few other sizes the menus use (captions, headings,
// the big names). All are rasterised at the window's pixel ratio so text
// stays sharp on high-DPI displays, each at the size it is drawn at.

#include <string>

struct ImFont;
struct ImFontAtlas;

namespace qv {

// Sizes in logical units (what the layout uses).
inline constexpr float kBodyFontSize = 18.0f;
inline constexpr float kTitleFontSize = 144.0f;
inline constexpr float kSmallFontSize = 15.0f;
inline constexpr float kCaptionFontSize = 13.0f;
inline constexpr float kHeadingFontSize = 26.0f;
inline constexpr float kBannerFontSize = 32.0f;
inline constexpr float kDisplayFontSize = 46.0f;
inline constexpr float kHudFontSize = 13.0f;
inline constexpr float kHudSmallFontSize = 12.0f;
inline constexpr float kHudTitleFontSize = 14.0f;
inline constexpr float kHudIconFontSize = 24.0f;

struct FontFiles {
  std::string body;
  std::string title;
};

// Debian's fonts-dejavu-core.
FontFiles systemFontFiles();

// A font with the logical size to draw it at.
struct FontFace {
  ImFont* font = nullptr;
  float size = 0.0f;
};

struct Fonts {
  ImFont* body = nullptr;
  ImFont* title = nullptr;
  float bodySize = 0.0f;   // logical size to draw each font at
  float titleSize = 0.0f;
  float pixelRatio = 1.0f;  // what they were rasterised for
  bool bodyIsBuiltIn = false;   // the file was missing or unreadable
  bool titleIsBuiltIn = false;
  // From the same two files (regular: the body's, bold: the title's), and
  // built-in like them when a file is unusable.
  FontFace small;    // regular: secondary lines, tooltips
  FontFace strong;   // bold at the body's size
  FontFace caption;  // bold: the small spaced capitals of labels
  FontFace heading;  // bold: unit names, section titles
  FontFace banner;   // bold: the game's name in a page header
  FontFace display;  // bold: a civilisation's name
  FontFace hud;        // regular: the HUD's text
  FontFace hudStrong;  // bold: stocks, counts
  FontFace hudSmall;   // regular: the selection panel's detail lines
  FontFace hudTitle;   // bold: the selection panel's title
  FontFace icons;      // the HUD's symbols (regular face, only those glyphs)

  FontFace bodyFace() const { return FontFace{body, bodySize}; }
};

// Clears the atlas and loads both fonts, rasterised at size * pixelRatio.
// A font file that is missing or is not a usable TrueType font is replaced by
// ImGui's built-in font scaled up; this never throws and prints nothing, since
// the game stays fully usable. The caller uploads the atlas afterwards.
Fonts loadFonts(ImFontAtlas& atlas, const FontFiles& files, float pixelRatio);

}  // namespace qv
