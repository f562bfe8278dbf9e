// The controls' drawing read back from ImGui's draw lists: no window needed.

#include "app/ui/widgets.h"

#include "headless_ui.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

using testing::HeadlessUi;

// The colour ImGui was given for the vertex nearest to `at`.
ImU32 colourNear(const ImDrawList* list, ImVec2 at) {
  ImU32 colour = 0;
  float best = 1e30f;
  for (const ImDrawVert& v : list->VtxBuffer) {
    const float d = std::hypot(v.pos.x - at.x, v.pos.y - at.y);
    if (d < best) best = d, colour = v.col;
  }
  return colour;
}

TEST(LinearGradients, CornersTakeTheEndStopsAndTheMiddleLineTheMiddleStop) {
  HeadlessUi ui(800, 400);
  ui.frame([] {
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const GradientStop stops[] = {{0.0f, 0xFFFF0000u}, {0.5f, 0xFF00FF00u}, {1.0f, 0xFF0000FFu}};
    drawLinearGradient(list, ImVec2(0, 0), ImVec2(800, 400), ImVec2(0, 0), ImVec2(800, 400), stops);
    EXPECT_EQ(colourNear(list, ImVec2(0, 0)), toImColour(0xFFFF0000u));
    EXPECT_EQ(colourNear(list, ImVec2(800, 400)), toImColour(0xFF0000FFu));
    // The half-way line crosses the rectangle's centre at right angles to
    // the diagonal; its ends are band vertices of exactly the middle colour.
    const ImVec2 d(800, 400);
    const float along = 0.5f * (d.x * d.x + d.y * d.y) / d.x;  // where it meets the top edge
    EXPECT_EQ(colourNear(list, ImVec2(along, 0)), toImColour(0xFF00FF00u));
    // Every triangle is whole: indices come in threes.
    EXPECT_EQ(list->IdxBuffer.Size % 3, 0);
  });
}

TEST(LinearGradients, AGradientOfNoLengthFillsWithTheLastStop) {
  HeadlessUi ui(100, 100);
  ui.frame([] {
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const GradientStop stops[] = {{0.0f, 0xFFFF0000u}, {1.0f, 0xFF0000FFu}};
    drawLinearGradient(list, ImVec2(0, 0), ImVec2(100, 100), ImVec2(50, 50), ImVec2(50, 50), stops);
    EXPECT_EQ(colourNear(list, ImVec2(0, 0)), toImColour(0xFF0000FFu));
  });
}

TEST(SpacedCapitals, AreUpperCaseAndWiderByTheSpacingBetweenLetters) {
  HeadlessUi ui;
  EXPECT_EQ(upperCase("Victory condition · 2"), "VICTORY CONDITION · 2");
  const FontFace& caption = ui.fonts().caption;
  ui.frame([&] {
    const float tight = spacedWidth(caption, "QUORVALE", 0.0f);
    EXPECT_NEAR(spacedWidth(caption, "QUORVALE", 3.0f), tight + 7 * 3.0f, 0.01f);
    // "·" is one letter, not two bytes' worth.
    EXPECT_NEAR(spacedWidth(caption, "A·B", 2.0f) - spacedWidth(caption, "A·B", 0.0f), 4.0f, 0.01f);
  });
}

TEST(Boxes, AreAsTallAsTheirContentsWithThePadding) {
  HeadlessUi ui;
  ui.frame([] {
    ImGui::Begin("box test");
    const float top = ImGui::GetCursorScreenPos().y;
    beginBox(300.0f, ImVec2(20.0f, 16.0f));
    ImGui::Dummy(ImVec2(10.0f, 50.0f));
    endBox(IM_COL32_WHITE, 0, 8.0f);
    EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().x, 300.0f);
    EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().y, 16.0f + 50.0f + 16.0f);
    EXPECT_FLOAT_EQ(ImGui::GetItemRectMin().y, top);
    ImGui::End();
  });
}

}  // namespace
}  // namespace qv
