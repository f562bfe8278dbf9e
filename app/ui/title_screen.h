#pragma once
// The first screen: the game's title in large heavy letters, centred on the
// dark background. The loading screen will reuse drawTitle.

#include "app/ui/screen.h"

struct ImDrawList;
struct ImFont;

namespace qv {

inline constexpr const char* kGameTitle = "Quorvale";

// Where and how big to draw a line of text so that its ink, not its line box,
// is centred in the window: the line box includes room for accents above and
// descenders below, which would push the word visibly off centre.
struct TitleLayout {
  float size = 0.0f;  // font size to draw at, logical units
  float x = 0.0f;     // top-left of the line box, logical units
  float y = 0.0f;
};

// Draws at the font's own size when it fits (sharpest), else shrinks so that
// the word fits in 80% of the width and 40% of the height.
TitleLayout layoutTitle(ImFont* font, float bakedSize, const char* text, float width, float height);

void drawTitle(ImDrawList* drawList, const ScreenContext& context, const char* text);

class TitleScreen : public Screen {
 public:
  void draw(const ScreenContext& context) override;
};

}  // namespace qv
