/*
 * Pins down how pointer and key input becomes game actions, with no window: the limits that part a
 * click from a drag, double presses, scrolling at the edges, the placing of buildings and walls,
 * and the words shown for modes and for the end of a match. The drag, press, group key and mode
 * types keep state between calls, so their tests depend on the order of the calls. The rest are
 * free functions, called with single values or small tables.
 */
#include "app/ui/game_input.h"

#include <gtest/gtest.h>

#include "sim/content.h"

namespace qv {
namespace {

TEST(LeftDrag, FiveMovedPixelsAreAClickAndSevenABox) {
  LeftDrag drag;
  drag.press({100, 100});
  drag.move({105, 100}, false);
  auto released = drag.release({105, 100});
  ASSERT_TRUE(released);
  ASSERT_TRUE(released->click);
  // The click is reported where the button came up, not where it went down.
  EXPECT_EQ(*released->click, (Vec2{105, 100}));
  EXPECT_FALSE(released->box);

  drag.press({100, 100});
  drag.move({107, 100}, false);
  EXPECT_TRUE(drag.boxing());
  released = drag.release({107, 100});
  ASSERT_TRUE(released && released->box);
  EXPECT_EQ(*released->box, (RectD{100, 100, 107, 100}));
  EXPECT_FALSE(drag.pressed());
  EXPECT_FALSE(drag.release({1, 1}));  // no press, nothing to release
}

TEST(LeftDrag, ABoxIsNormalisedAndPlacingNeverDrags) {
  LeftDrag drag;
  drag.press({200, 150});
  drag.move({120, 180}, false);
  drag.move({150, 100}, false);
  // Left and top are the smaller coordinates of press and pointer: going from (200, 150) to (150,
  // 100), the press becomes the bottom right corner.
  EXPECT_EQ(*drag.box(), (RectD{150, 100, 200, 150}));
  // Back within the slop it stays a box: it only follows beyond the slop.
  drag.move({202, 151}, false);
  EXPECT_TRUE(drag.boxing());

  drag.press({10, 10});
  // The true means a building is being placed; without it this long move would open a box.
  drag.move({100, 100}, true);
  const auto released = drag.release({100, 100});
  ASSERT_TRUE(released && released->click);  // a placement click where released
}

TEST(RightPress, ADragOfSevenPixelsPansAndGivesNoOrder) {
  RightPress press;
  press.press({50, 50});
  EXPECT_FALSE(press.move({56, 50}));
  EXPECT_TRUE(press.release());  // 6 pixels: still a click

  press.press({50, 50});
  EXPECT_FALSE(press.move({53, 50}));
  // Distance is measured from the press, 57 - 50 = 7, not from the previous move, which was only 4
  // pixels away.
  EXPECT_TRUE(press.move({57, 50}));
  EXPECT_TRUE(press.move({52, 50}));  // once panning, every move pans
  EXPECT_FALSE(press.release());
  EXPECT_FALSE(press.move({80, 80}));  // released: nothing pans
}

TEST(DoubleClick, NeedsBothTheTimeAndTheDistance) {
  struct Case {
    double ms;
    Vec2 at;
    bool twice;
  };
  // The limits themselves already fail: 349 ms and 7 pixels pass, 350 ms or 8 pixels do not. (5,
  // 5) passes because its straight distance is about 7.07, although the two parts add up to 10.
  for (const Case& k : {Case{349, {7, 0}, true}, Case{350, {0, 0}, false}, Case{100, {8, 0}, false},
                        Case{100, {5, 5}, true}, Case{0, {0, 0}, true}})
    EXPECT_EQ(isDoubleClick(1000.0, {0, 0}, 1000 + k.ms, k.at), k.twice) << k.ms << " ms, " << k.at.x << "," << k.at.y;
  EXPECT_FALSE(isDoubleClick(std::nullopt, {0, 0}, 10, {0, 0}));
}

TEST(GroupKeys, TheSameDigitTwiceWithin400msCentres) {
  GroupKeys keys;
  EXPECT_FALSE(keys.press(3, 1000, true));
  EXPECT_TRUE(keys.press(3, 1399, true));
  EXPECT_FALSE(keys.press(3, 1799, true));  // exactly 400 ms later
  EXPECT_FALSE(keys.press(4, 1850, true));  // another digit
  // Only 101 ms after the last 3, but the 4 between them broke the pair.
  EXPECT_FALSE(keys.press(3, 1900, true));
  // A group that recalled nothing does not centre, but the press counts.
  EXPECT_FALSE(keys.press(5, 3000, false));
  EXPECT_FALSE(keys.press(5, 3100, false));
  EXPECT_TRUE(keys.press(5, 3200, true));
}

TEST(GroupKeys, OnlyTheDigitsOneToNineAreGroups) {
  EXPECT_EQ(groupDigit("1"), 1);
  EXPECT_EQ(groupDigit("9"), 9);
  // The whole key name must match, so "10" is not taken for a 1.
  for (const char* key : {"0", "10", "A", "", "Keypad 1"}) EXPECT_FALSE(groupDigit(key)) << key;
}

TEST(EdgeScroll, WithinFourPixelsOfAnEdge) {
  const SizeD view{800, 600};
  struct Case {
    Vec2 at;
    Vec2 direction;
  };
  // On a view 800 wide, 4 and 800 - 4 = 796 still scroll while 5 does not. A corner scrolls on
  // both axes.
  for (const Case& k : {Case{{4, 300}, {-1, 0}}, Case{{5, 300}, {0, 0}}, Case{{796, 300}, {1, 0}},
                        Case{{400, 4}, {0, -1}}, Case{{400, 596}, {0, 1}}, Case{{0, 0}, {-1, -1}},
                        Case{{799, 599}, {1, 1}}})
    EXPECT_EQ(edgeScroll(k.at, view, false), k.direction) << k.at.x << "," << k.at.y;
  EXPECT_EQ(edgeScroll(Vec2{0, 0}, view, true), (Vec2{}));  // box selection in progress
  EXPECT_EQ(edgeScroll(std::nullopt, view, false), (Vec2{}));
  // With no size the point would lie on every edge at once, so nothing scrolls.
  EXPECT_EQ(edgeScroll(Vec2{0, 0}, SizeD{}, false), (Vec2{}));
}

TEST(InputModes, EscapeEndsTheModesFirst) {
  InputModes modes;
  EXPECT_FALSE(modes.escape());  // nothing to end: the screen empties the selection
  modes.startPlacement(buildings::house);
  modes.toggleTradeRoute();
  EXPECT_FALSE(modes.placement);
  EXPECT_TRUE(modes.tradeRoute);
  // Attack-move leaves the trade route on, whereas the trade route ended the placement. One
  // escape() then ends both modes.
  modes.startAttackMove();
  EXPECT_TRUE(modes.attackMove && modes.tradeRoute);
  EXPECT_TRUE(modes.escape());
  EXPECT_FALSE(modes.any());
  modes.startAttackMove();
  modes.startPlacement(buildings::barracks);
  EXPECT_FALSE(modes.attackMove);
  modes.toggleTradeRoute();
  modes.toggleTradeRoute();
  EXPECT_FALSE(modes.any());
}

TEST(InputModes, WallClicksWithShiftStartANewWall) {
  constexpr int64_t n = 32;
  InputModes modes;
  modes.startPlacement(buildings::wall);
  const auto clickAt = [&](int64_t x, int64_t y, bool shift) {
    modes.placement->cell = y * n + x;
    return modes.wallClick(n, shift);
  };
  EXPECT_FALSE(clickAt(2, 2, false));  // the start
  EXPECT_EQ(modes.placement->start, 2 * n + 2);
  const auto first = clickAt(5, 2, true);
  ASSERT_TRUE(first);
  // Both ends are part of the wall: from (2, 2) to (5, 2) it is cells 66 to 69.
  EXPECT_EQ(*first, (std::vector<int64_t>{2 * n + 2, 2 * n + 3, 2 * n + 4, 2 * n + 5}));
  ASSERT_TRUE(modes.placement);  // Shift: still walling, no start
  EXPECT_FALSE(modes.placement->start);
  EXPECT_FALSE(clickAt(9, 9, false));  // a second wall starts
  const auto second = clickAt(9, 11, false);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, (std::vector<int64_t>{9 * n + 9, 10 * n + 9, 11 * n + 9}));
  EXPECT_FALSE(modes.any());  // built without Shift: done
}

TEST(InputModes, HintLineNamesTheModeInTheLayoutsWords) {
  InputModes modes;
  EXPECT_EQ(modes.hint(false), "");
  modes.startAttackMove();
  EXPECT_EQ(modes.hint(false), "Attack-move: click a destination (Esc to cancel)");
  EXPECT_EQ(modes.hint(true), "Attack-move: tap a destination (Esc to cancel)");
  modes.toggleTradeRoute();
  EXPECT_EQ(modes.hint(false), "Trade route: click one of your markets or docks");
  modes.startPlacement(buildings::house);
  EXPECT_EQ(modes.hint(false), "Place House: click to build (Shift: keep placing, Esc/right-click: cancel)");
  EXPECT_EQ(modes.hint(true), "Place House: drag to aim, tap to build (Shift: keep placing, Esc/right-click: cancel)");
  modes.startPlacement(buildings::wall);
  EXPECT_EQ(modes.hint(false), "Wall: click where it starts");
  modes.placement->start = 5;
  EXPECT_EQ(modes.hint(true), "Wall: tap where it ends (8 stone a segment; Esc cancels)");
}

TEST(PlacementCell, CentresTheFootprintOnThePointerAndSnapsMinesToDeposits) {
  constexpr int64_t n = 20;
  const auto none = [](int64_t) { return false; };
  // A 2-cell house with its centre at (10.4, 6.2): top-left (9, 5).
  EXPECT_EQ(placementCell({10.4, 6.2}, 2, n, false, none), 5 * n + 9);
  // A 3-cell barracks: (10.4 - 1.5, 6.2 - 1.5) rounds to (9, 5).
  EXPECT_EQ(placementCell({10.4, 6.2}, 3, n, false, none), 5 * n + 9);
  // 0.4 - 1 = -0.6 rounds to -1. A footprint that starts outside the map gives no cell at all, not
  // the nearest one inside.
  EXPECT_FALSE(placementCell({0.4, 5}, 2, n, false, none));   // top-left column -1
  EXPECT_FALSE(placementCell({20.6, 5}, 2, n, false, none));  // past the last column
  // A mine takes the first anchor in the growing squares, rows top down.
  const auto anchors = [](std::vector<int64_t> cells) {
    return [cells](int64_t c) { return std::find(cells.begin(), cells.end(), c) != cells.end(); };
  };
  // Unsnapped, the anchor is (10, 5). (11, 6) lies one cell away from it and (12, 7) two, so the
  // nearer square wins over the order of the list.
  EXPECT_EQ(placementCell({11, 6}, 2, n, true, anchors({7 * n + 12, 6 * n + 11})), 6 * n + 11);
  // All three lie two cells away, so the topmost row, 3, decides.
  EXPECT_EQ(placementCell({11, 6}, 2, n, true, anchors({7 * n + 10, 4 * n + 12, 3 * n + 10})), 3 * n + 10);
  // (8, 8) is three rows off, beyond the search.
  EXPECT_EQ(placementCell({11, 6}, 2, n, true, anchors({8 * n + 8})), 5 * n + 10);  // none near: unsnapped
}

TEST(EndView, VictoryDefeatAndDrawWithTheirSubtitles) {
  using Result = std::optional<std::optional<std::string>>;
  // The outer optional says whether the match is over, the inner one who won; an empty inner one
  // means that nobody did.
  EXPECT_FALSE(endView(std::nullopt, true, false, "rome", "Rome"));
  const auto won = endView(Result(std::optional<std::string>("rome")), true, false, "rome", "Rome");
  ASSERT_TRUE(won);
  EXPECT_EQ(won->title, "Victory!");
  EXPECT_EQ(won->subtitle, "Rome rules the known world.");
  const auto fallen = endView(std::nullopt, false, false, "egypt", "Egypt");  // out, the others fight on
  ASSERT_TRUE(fallen);
  EXPECT_EQ(fallen->title, "Defeat");
  EXPECT_EQ(fallen->subtitle, "Egypt has fallen.");
  const auto draw = endView(Result(std::optional<std::string>()), false, true, "rome", "Rome");
  EXPECT_EQ(draw->title, "Draw");
  EXPECT_EQ(draw->subtitle, "No civilisation survived.");
  // The third flag swaps in wording about the ruler, whose title goes with the player's own
  // civilisation and not the winner's.
  EXPECT_EQ(endView(Result(std::optional<std::string>("han")), true, true, "han", "Han")->subtitle,
            "Your Emperor is the last ruler standing.");
  EXPECT_EQ(endView(Result(std::optional<std::string>("han")), false, true, "egypt", "Egypt")->subtitle,
            "Your Pharaoh has fallen.");
}

TEST(RulerWord, ByCivilisation) {
  for (const auto& [civ, word] : std::vector<std::pair<const char*, const char*>>{
           {"rome", "Emperor"}, {"han", "Emperor"}, {"egypt", "Pharaoh"}, {"persia", "Shah"},
           {"ottoman", "Sultan"}, {"mughal", "Padishah"}, {"greece", "King"}, {"", "King"}})
    EXPECT_EQ(rulerWord(civ), word) << civ;
}

}  // namespace
}  // namespace qv
