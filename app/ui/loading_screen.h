#pragma once
// The loading screen: the game's title in large heavy letters, centred on the
// dark background, with a small progress bar beneath while a match's assets
// are made ready. Then it gives way to the game screen, or says
// "Failed to load: " and why, with the way back to the menu.

#include "app/render/event_loop.h"
#include "app/render/game_assets.h"
#include "app/ui/game_screen.h"
#include "app/ui/screen.h"

#include <functional>
#include <memory>
#include <string>

struct ImDrawList;
struct ImFont;

namespace qv {

// Where and how big to draw a line of text so that its ink, not its line box,
// is centred in the window: the line box includes room for accents above and
// descenders below, which would push the word visibly off centre.
struct TitleLayout {
  float size = 0.0f;  // font size to draw at, logical units
  float x = 0.0f;     // top-left of the line box, logical units
  float y = 0.0f;
  float inkBottom = 0.0f;  // where the letters end, tails included
};

// Draws at the font's own size when it fits (sharpest), else shrinks so that
// the word fits in 80% of the width and 40% of the height.
TitleLayout layoutTitle(ImFont* font, float bakedSize, const char* text, float width, float height);

TitleLayout drawTitle(ImDrawList* drawList, const ScreenContext& context, const char* text);

class LoadingScreen : public Screen {
 public:
  using Start = std::function<Future<std::shared_ptr<GameAssets>>(App&)>;

  // `start` begins the loads once the screen is on the stack; `view` is how
  // the game screen starts looking at the match.
  LoadingScreen(Start start, GameViewStart view) : start_(std::move(start)), view_(std::move(view)) {}

  void enter() override;
  void update(double seconds) override { seconds_ += seconds; }
  bool input(const InputEvent& event) override;
  void draw(const ScreenContext& context) override;

  // What the screen says once loading has failed ("Failed to load: " and
  // the error's text), else empty.
  std::string message() const { return failure_.empty() ? std::string() : "Failed to load: " + failure_; }

 private:
  void backToMenu();

  Start start_;
  GameViewStart view_;
  Future<std::shared_ptr<GameAssets>> loading_;
  bool started_ = false;
  std::string failure_;
  double seconds_ = 0.0;
};

}  // namespace qv
