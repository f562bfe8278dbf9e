// The civilisation page laid out without a window: its layouts, its list's
// keys, scrolling and clicks, and its change of colours.

#include "app/ui/civilisation_menu.h"

#include "headless_ui.h"
#include "sim/content.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

namespace qv {
namespace {

using testing::HeadlessUi;

// Most neighbouring cases lie one pixel either side of a limit. Three columns need both 1180 of
// width and 620 of height, two columns need 760 of width, and the wide margin needs 700. The
// caption is dropped somewhere between 699 and 599, and the banner shrinks between 599 and 499.
TEST(PageLayouts, FollowTheWindowsSize) {
  struct Case {
    float width, height;
    PageLayoutKind kind;
    float margin, banner;
    bool caption;
  };
  const Case cases[] = {
      {1280, 720, PageLayoutKind::threeColumns, 28, 32, true},
      {1180, 620, PageLayoutKind::threeColumns, 28, 32, true},
      {1179, 720, PageLayoutKind::twoColumns, 28, 32, true},
      {1280, 619, PageLayoutKind::twoColumns, 28, 32, true},
      {760, 500, PageLayoutKind::twoColumns, 28, 32, true},
      {759, 900, PageLayoutKind::stacked, 28, 32, true},
      {700, 900, PageLayoutKind::stacked, 28, 32, true},
      {699, 900, PageLayoutKind::stacked, 16, 32, true},
      {599, 900, PageLayoutKind::stacked, 16, 32, false},
      {499, 900, PageLayoutKind::stacked, 16, 26, false},
  };
  for (const Case& c : cases) {
    const PageLayout layout = pageLayout(c.width, c.height);
    EXPECT_EQ(layout.kind, c.kind) << c.width << "x" << c.height;
    EXPECT_EQ(layout.margin, c.margin) << c.width << "x" << c.height;
    EXPECT_EQ(layout.bannerSize, c.banner) << c.width << "x" << c.height;
    EXPECT_EQ(layout.caption, c.caption) << c.width << "x" << c.height;
  }
}

// The last argument is the number of rows. Moves stop at either end and never wrap round, so the
// result is always a valid row.
TEST(CivilisationList, KeysMoveTheSelectionWithinTheNine) {
  EXPECT_EQ(civAfterKey(3, ListKey::down, 9), 4);
  EXPECT_EQ(civAfterKey(3, ListKey::up, 9), 2);
  EXPECT_EQ(civAfterKey(3, ListKey::home, 9), 0);
  EXPECT_EQ(civAfterKey(3, ListKey::end, 9), 8);
  // End then Down keeps the last; Home then Up keeps the first.
  EXPECT_EQ(civAfterKey(civAfterKey(5, ListKey::end, 9), ListKey::down, 9), 8);
  EXPECT_EQ(civAfterKey(civAfterKey(5, ListKey::home, 9), ListKey::up, 9), 0);
  EXPECT_EQ(listKeyFor("Down"), ListKey::down);
  EXPECT_EQ(listKeyFor("Up"), ListKey::up);
  EXPECT_EQ(listKeyFor("Home"), ListKey::home);
  EXPECT_EQ(listKeyFor("End"), ListKey::end);
  // Keys the list has no use for give nullopt rather than a default move.
  EXPECT_EQ(listKeyFor("Left"), std::nullopt);
  EXPECT_EQ(listKeyFor("Page Down"), std::nullopt);
}

TEST(CivilisationList, ScrollsJustEnoughToShowTheSelectedRow) {
  // A view 200 high scrolled to 100 shows 100..300: rows 2 (112..168) and 4 (224..280).
  EXPECT_EQ(listScrollTarget(100, 200, 2), std::nullopt);
  // nullopt means the row is already fully visible. That differs from a target of 0, which would
  // scroll to the top.
  EXPECT_EQ(listScrollTarget(100, 200, 4), std::nullopt);
  // Row 1 (56..112) is partly above: up to its top.
  EXPECT_EQ(listScrollTarget(100, 200, 1), 56.0f);
  // Row 5 (280..336) is partly below: down until its bottom edge shows.
  EXPECT_EQ(listScrollTarget(100, 200, 5), 136.0f);
  // Row 8 spans 448..504, so its bottom edge shows at 504 - 200 = 304.
  EXPECT_EQ(listScrollTarget(100, 200, 8), 304.0f);
}

TEST(CivFades, RunFromTheShownCivilisationToTheNewOne) {
  // A new fade counts as finished, so nothing moves until start() is called.
  CivFade fade(0, 0.32);
  EXPECT_EQ(fade.progress(), 1.0);
  fade.start(4);
  EXPECT_EQ(fade.from, 0);
  EXPECT_EQ(fade.to, 4);
  EXPECT_EQ(fade.progress(), 0.0);
  fade.advance(0.16);
  EXPECT_DOUBLE_EQ(fade.progress(), 0.5);
  // Running past the end is held at 1, so a long frame cannot overshoot the new colours.
  fade.advance(1.0);
  EXPECT_EQ(fade.progress(), 1.0);
  fade.start(6);
  // The next fade sets off from the previous target, 4, without being told.
  EXPECT_EQ(fade.from, 4);
}

// The page drawn headless, with empty option and start panels.
class PageTest : public ::testing::Test {
 protected:
  // The default size gives the three-column layout; NarrowPageTest passes a size that gives the
  // stacked one.
  explicit PageTest(float width = 1280.0f, float height = 720.0f) : ui_(width, height) {}

  // Draws one frame. A picked row is only recorded in selected and not fed back, so the page keeps
  // showing the civ passed in until a test passes another.
  void draw(CivilisationMenu& page, std::int64_t civ) {
    ui_.frame([&] {
      page.draw(
          ui_.context(), civ, [this](std::int64_t picked) { selected.push_back(picked); },
          [](const PageContext&) { ImGui::TextUnformatted("options"); },
          [](const PageContext&) { ImGui::TextUnformatted("start"); });
    });
  }

  // The list's child window, found by its label.
  static ImGuiWindow* listWindow() {
    // Searches by part of the name, because ImGui builds a child window's name from its parent's
    // name as well as its label. The result is null until the page has been drawn once.
    for (ImGuiWindow* window : GImGui->Windows) {
      if (std::string(window->Name).find("Civilisation selection") != std::string::npos) return window;
    }
    return nullptr;
  }

  HeadlessUi ui_;
  std::vector<std::int64_t> selected;
};

TEST_F(PageTest, TheThemeMovesToTheNewCivilisationOver320Ms) {
  CivilisationMenu page(0);
  draw(page, 0);
  EXPECT_EQ(page.palette().primary, civTheme(0).accent);
  // Drawing with another civ is what starts the fade; only update() moves it on, so this frame
  // still has the old colours.
  draw(page, 4);
  EXPECT_EQ(page.palette().primary, civTheme(0).accent);
  page.update(0.16);
  const Argb half = page.palette().primary;
  EXPECT_NE(half, civTheme(0).accent);
  EXPECT_NE(half, civTheme(4).accent);
  // 0.16 + 0.17 = 0.33 s, just past the 0.32 s the fade lasts.
  page.update(0.17);
  EXPECT_EQ(page.palette().primary, civTheme(4).accent);
  EXPECT_EQ(page.palette().surface, civTheme(4).surface);
}

TEST_F(PageTest, AChangeMidWaySetsOffFromTheColoursOnScreen) {
  CivilisationMenu page(0);
  draw(page, 0);
  draw(page, 4);
  page.update(0.16);
  const Palette between = page.palette();
  draw(page, 6);
  // The colours must not jump to either civilisation's theme when the target changes half way; the
  // blend on screen becomes the new starting point and gets a full 0.32 s again.
  EXPECT_EQ(page.palette().primary, between.primary);
  page.update(0.32);
  EXPECT_EQ(page.palette().primary, civTheme(6).accent);
}

TEST_F(PageTest, AClickOnARowSelectsItsCivilisation) {
  CivilisationMenu page(0);
  draw(page, 0);
  ImGuiWindow* list = listWindow();
  ASSERT_NE(list, nullptr);
  // Row 3 (Han), half way down, below the list's top padding.
  const ImVec2 row(list->Pos.x + 60.0f, list->Pos.y + list->WindowPadding.y + 3.5f * kCivRowHeight);
  // A click needs three frames: one to hover, one with the button down and one with it released,
  // since ImGui compares the mouse state from frame to frame.
  ui_.mouse(row, false);
  draw(page, 0);
  ui_.mouse(row, true);
  draw(page, 0);
  ui_.mouse(row, false);
  draw(page, 0);
  // Comparing the whole vector also shows that the click was reported once, not on both press and
  // release.
  EXPECT_EQ(selected, std::vector<std::int64_t>{3});
  EXPECT_TRUE(page.listFocused());
}

TEST_F(PageTest, TheListSitsInsideTheOuterMarginUnderItsHeading) {
  CivilisationMenu page(0);
  draw(page, 0);
  ImGuiWindow* list = listWindow();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Pos.x, pageLayout(1280.0f, 720.0f).margin);
  EXPECT_EQ(list->Size.x, kCivListWidth);
}

class NarrowPageTest : public PageTest {
 protected:
  NarrowPageTest() : PageTest(600.0f, 900.0f) {}
};

TEST_F(NarrowPageTest, TheListOpensScrolledToTheSelectedRow) {
  CivilisationMenu page(2);
  draw(page, 2);
  // A scroll requested inside an ImGui window takes effect when that window next begins, so a
  // second frame is drawn before reading it.
  draw(page, 2);
  ImGuiWindow* list = listWindow();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Scroll.y, 2 * kCivRowHeight);
}

TEST_F(NarrowPageTest, TheListScrollsToANewRowWithinItsAnimation) {
  CivilisationMenu page(0);
  draw(page, 0);
  draw(page, 0);
  ImGuiWindow* list = listWindow();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Scroll.y, 0.0f);
  draw(page, 8);  // the last row lies below the 268-high list
  // Time moves only through update(), so 0.05 s lands part way through the scroll, and the further
  // 0.2 s carries it to the end.
  page.update(0.05);
  draw(page, 8);
  draw(page, 8);
  const float during = list->Scroll.y;
  page.update(0.2);
  draw(page, 8);
  draw(page, 8);
  const float after = list->Scroll.y;
  // Being strictly between the start and the end shows that the list glides rather than jumps.
  EXPECT_GT(during, 0.0f);
  EXPECT_LT(during, after);
  // The last row's bottom edge is in view.
  EXPECT_GE(after + list->Size.y, 9 * kCivRowHeight);
  EXPECT_EQ(after, list->ScrollMax.y);
}

}  // namespace
}  // namespace qv
