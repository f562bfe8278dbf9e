/*
 * Covers the loading screen in two halves: where the title is placed, and what happens when
 * loading fails. The layout tests load real fonts into an atlas and compare the resulting sizes
 * and positions, without a window. The failure tests push a screen onto a test app, apply the
 * queued change, and then read its message, either after a promise fails on the app's loop or
 * after the start function itself throws.
 */
#include "app/ui/loading_screen.h"

#include "app/ui/app.h"

#include "app/ui/menu_screen.h"
#include "headless_ui.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <imgui.h>

#include <cfloat>
#include <cmath>

namespace qv {
namespace {

class TitleLayoutWithDejaVu : public ::testing::Test {
 protected:
  Fonts fontsAt(float ratio) { return loadFonts(atlas_, systemFontFiles(), ratio); }
  TitleLayout layout(const Fonts& f, float w, float h) { return layoutTitle(f.title, f.titleSize, kGameTitle, w, h); }
  // The width of the word's line at a given size (fonts rasterised at ratio 1).
  float advanceWidth(const Fonts& f, float size) { return f.title->CalcTextSizeA(size, FLT_MAX, 0.0f, kGameTitle).x; }
  // Owns the fonts that the Fonts values point to, so it has to outlive them; the fixture keeps it
  // for the whole test.
  ImFontAtlas atlas_;
};

TEST_F(TitleLayoutWithDejaVu, DrawsAtTheFontsOwnSizeOnWholePixelsWhenItFits) {
  const Fonts f = fontsAt(1.0f);
  ASSERT_FALSE(f.titleIsBuiltIn);
  const TitleLayout l = layout(f, 1280, 720);
  EXPECT_EQ(l.size, f.titleSize);
  EXPECT_EQ(l.x, std::round(l.x));
  EXPECT_EQ(l.y, std::round(l.y));
}

TEST_F(TitleLayoutWithDejaVu, StaysCentredWhenTheWindowGrows) {
  const Fonts f = fontsAt(1.0f);
  const TitleLayout small = layout(f, 1280, 720);
  const TitleLayout large = layout(f, 1480, 1000);
  EXPECT_EQ(large.size, small.size);
  // The window grows by 200 by 280, and a centred title moves by half of that.
  EXPECT_EQ(large.x - small.x, 100.0f);
  EXPECT_EQ(large.y - small.y, 140.0f);
}

TEST_F(TitleLayoutWithDejaVu, ShrinksToFitANarrowOrFlatWindow) {
  const Fonts f = fontsAt(1.0f);
  const TitleLayout narrow = layout(f, 400, 720);
  EXPECT_LT(narrow.size, f.titleSize);
  const float width = advanceWidth(f, narrow.size);
  EXPECT_LE(width, 0.85f * 400);
  EXPECT_GE(width, 0.75f * 400);  // shrunk to fit, not to nothing
  EXPECT_GE(narrow.x, 0.0f);

  // The letters from the top of the 'l' to the tail of the 'Q' are nearly a
  // whole font size tall; 40% of a 100-unit window leaves about 43.
  const TitleLayout flat = layout(f, 1280, 100);
  EXPECT_LT(flat.size, 60.0f);
  EXPECT_GT(flat.size, 30.0f);
}

TEST_F(TitleLayoutWithDejaVu, HighDensityDisplaysGetTheSameLogicalLayout) {
  // The first layout is finished before the second load touches the shared atlas.
  const TitleLayout one = layout(fontsAt(1.0f), 1280, 720);
  const TitleLayout two = layout(fontsAt(2.0f), 1280, 720);
  EXPECT_EQ(two.size, one.size);
  EXPECT_NEAR(two.x, one.x, 1.0f);
  EXPECT_NEAR(two.y, one.y, 1.0f);
}

InputEvent escapeKey() {
  InputEvent escape;
  escape.type = InputType::keyDown;
  escape.key = "Escape";
  return escape;
}

// A loading screen whose loads are the promise's.
LoadingScreen::Start startFrom(const Promise<std::shared_ptr<GameAssets>>& promise) {
  // The lambda holds a copy of the promise, yet failing the test's own one reaches the screen:
  // copies share one result.
  return [promise](App&) { return promise.future(); };
}

TEST(LoadingScreens, SayWhyLoadingFailedAndEscapeLeadsBackToTheMenu) {
  using namespace std::chrono_literals;
  testing::TestApp app;
  Promise<std::shared_ptr<GameAssets>> loading(app.loop());
  app.screens().push(std::make_unique<LoadingScreen>(startFrom(loading), GameViewStart{}));
  app.screens().apply();
  auto* screen = dynamic_cast<LoadingScreen*>(app.screens().top());
  ASSERT_NE(screen, nullptr);
  app.run(50ms);
  EXPECT_EQ(screen->message(), "");
  // Still loading: Escape does not abandon the match.
  EXPECT_FALSE(screen->input(escapeKey()));

  loading.fail(std::make_exception_ptr(std::runtime_error("no map file at /x.qrvw")));
  app.run(50ms);
  ASSERT_EQ(app.screens().top(), screen);
  EXPECT_EQ(screen->message(), "Failed to load: no map file at /x.qrvw");
  testing::HeadlessUi ui;
  // Nothing is asserted about the picture; this runs the drawing code in its failed state.
  ui.frame([&] { screen->draw(ui.context()); });
  EXPECT_TRUE(screen->input(escapeKey()));
  // Escape has only asked for the change. Once it is applied the menu has taken the loading
  // screen's place, so the raw pointer must not be used after this.
  app.screens().apply();
  EXPECT_NE(dynamic_cast<MenuScreen*>(app.screens().top()), nullptr);
  EXPECT_EQ(app.screens().depth(), 1u);
}

TEST(LoadingScreens, ALoadThatCannotStartIsAFailureToo) {
  testing::TestApp app;
  // The body never returns a value, so the return type must be spelled out; it would otherwise be
  // deduced as void.
  LoadingScreen::Start start = [](App&) -> Future<std::shared_ptr<GameAssets>> {
    throw std::runtime_error("--size: 17 is not a map size");
  };
  app.screens().push(std::make_unique<LoadingScreen>(start, GameViewStart{}));
  app.screens().apply();
  auto* screen = dynamic_cast<LoadingScreen*>(app.screens().top());
  ASSERT_NE(screen, nullptr);
  // The message is there without running the loop, since the throw happens while the screen is
  // being started.
  EXPECT_EQ(screen->message(), "Failed to load: --size: 17 is not a map size");
}

}  // namespace
}  // namespace qv
