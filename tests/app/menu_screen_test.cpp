// The menu without a window: its choices, its preview timing and its start,
// on an event loop whose clock the tests move.

#include "app/ui/menu_screen.h"

#include "app/ui/multiplayer_unavailable_screen.h"
#include "headless_ui.h"
#include "sim/content.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {
namespace {

using namespace std::chrono_literals;
using testing::HeadlessUi;
using testing::TestApp;

// A screen that stands for the match's loading screen.
class Started : public Screen {
 public:
  void draw(const ScreenContext&) override {}
};

class MenuTest : public ::testing::Test {
 protected:
  // The last setup outlives any one menu or app, so it is reset on both sides of each test;
  // otherwise one test's choices would open the next test's menu.
  void SetUp() override { setLastMatchSetup(MatchSetup{}); }
  void TearDown() override { setLastMatchSetup(MatchSetup{}); }

  // Opens a menu whose Start records the match instead of loading it.
  MenuScreen& open(TestApp& app) {
    MatchStarter starter;
    starter.start = [this](App&, const SinglePlayerMatch& match) {
      started = match;
      return std::make_unique<Started>();
    };
    auto menu = std::make_unique<MenuScreen>(starter);
    // The screen stack takes ownership, so the returned reference holds only while the menu stays
    // on the stack. A start that is accepted replaces the menu at the next apply().
    MenuScreen* raw = menu.get();
    app.screens().push(std::move(menu));
    app.screens().apply();
    return *raw;
  }

  // Stays empty until the menu really starts a match, which is how the tests see that a start was
  // refused.
  std::optional<SinglePlayerMatch> started;
};

TEST(MenuTexts, RulersAreNamedAsEachCivilisationNamedThem) {
  const char* words[] = {"Emperor", "Pharaoh", "Shah", "Emperor", "King", "King", "Sultan", "King", "Padishah"};
  for (std::int64_t civ = 0; civ < 9; ++civ) EXPECT_EQ(rulerWord(civ), words[civ]) << civDefs()[civ].id;
}

TEST(MenuTexts, OpponentsAreCountedInTheSingularAndPlural) {
  EXPECT_EQ(opponentsLabel(1), "1 opponent");
  EXPECT_EQ(opponentsLabel(2), "2 opponents");
  EXPECT_EQ(opponentsLabel(7), "7 opponents");
}

TEST(MenuTexts, AgainstNamesTheComputerPlayersCivilisations) {
  // Opponents take the lowest civilisation numbers, skipping the person's own. The default person
  // is 0, so three opponents are 1, 2 and 3; a person playing 4 leaves 0, Rome, for a single
  // opponent.
  EXPECT_EQ(againstText(MatchSetup{}), "Against Egypt, Persia, Han.");
  EXPECT_EQ(againstText(MatchSetup{}.copyWith({.civ = 4, .opponents = 1})), "Against Rome.");
  EXPECT_EQ(againstText(MatchSetup{}.copyWith({.civ = 8, .opponents = 7})),
            "Against Rome, Egypt, Persia, Han, Saba, Akkad, Ottomans.");
}

TEST(MenuTexts, TheSeedFieldTakesOneToNineDigits) {
  EXPECT_EQ(parseSeed("1"), 1);
  EXPECT_EQ(parseSeed("0"), 0);
  EXPECT_EQ(parseSeed("007"), 7);
  EXPECT_EQ(parseSeed("999999999"), 999'999'999);
  // Empty text and anything but one to nine plain digits give no value. Nothing is trimmed, and
  // ten digits are refused for their length, not for overflow.
  EXPECT_EQ(parseSeed(""), std::nullopt);
  EXPECT_EQ(parseSeed("1234567890"), std::nullopt);
  EXPECT_EQ(parseSeed("12a"), std::nullopt);
  EXPECT_EQ(parseSeed("-5"), std::nullopt);
  EXPECT_EQ(parseSeed(" 5"), std::nullopt);
  for (const unsigned int c : {'0', '5', '9'}) EXPECT_TRUE(isSeedCharacter(c));
  for (const unsigned int c : {0x61u /* a */, 0x2Du /* - */, 0x2Eu /* . */, 0x20u, 0x0660u /* Arabic-Indic zero */}) {
    EXPECT_FALSE(isSeedCharacter(c));
  }
}

TEST(MenuTexts, NewMapSeedsLieBetweenOneAndTheLargestNineDigitNumber) {
  // The fixed generator seed makes the draws repeatable. With 20,000 draws over about a billion
  // values the average gap is some 50,000, so the extremes should fall well inside the limits
  // below.
  std::mt19937_64 rng(12345);
  std::int64_t lowest = kMaxRandomSeed, highest = 0;
  for (int i = 0; i < 20'000; ++i) {
    const std::int64_t seed = randomSeed(rng);
    lowest = std::min(lowest, seed);
    highest = std::max(highest, seed);
  }
  EXPECT_GE(lowest, 1);
  EXPECT_LE(highest, 999'999'999);
  // Spread over the whole range, not stuck in a corner of it.
  EXPECT_LT(lowest, 1'000'000);
  EXPECT_GT(highest, 998'000'000);
}

TEST_F(MenuTest, OpensWithTheLastSetupAndItsSeedInTheField) {
  setLastMatchSetup(MatchSetup{}.copyWith({.civ = 3, .mapKind = MapKind::random, .seed = 4242}));
  TestApp app;
  MenuScreen& menu = open(app);
  EXPECT_EQ(menu.setup(), lastMatchSetup());
  EXPECT_EQ(menu.seedText(), "4242");
}

TEST_F(MenuTest, TheEarthPreviewAppearsAfterTheDelayAndEnablesStart) {
  TestApp app;
  MenuScreen& menu = open(app);
  EXPECT_TRUE(menu.busy());
  // The preview waits 180 ms: at 150 ms it is still pending, and the further 100 ms takes the
  // clock to 250 ms, past the delay.
  app.run(150ms);
  EXPECT_FALSE(menu.preview());
  menu.start();  // disabled: nothing to start yet
  EXPECT_FALSE(started);
  app.run(100ms);
  ASSERT_TRUE(menu.preview());
  EXPECT_FALSE(menu.busy());
  EXPECT_EQ(menu.previewError(), "");
  // The Earth is loaded as an asset, so it does not count as a generated map.
  EXPECT_EQ(menu.mapsGenerated(), 0);
  // Rome's start sits at its capital, and every player has one.
  const std::vector<std::int64_t> starts = menu.previewStarts();
  EXPECT_EQ(starts, earthStarts(*menu.preview()->map, menu.setup().playerCivs()));
  EXPECT_EQ(starts.size(), 4u);
}

TEST_F(MenuTest, MoreOpponentsOnEarthAddAMarkerWithoutANewMap) {
  TestApp app;
  MenuScreen& menu = open(app);
  app.run(250ms);
  ASSERT_TRUE(menu.preview());
  const std::uint64_t generation = menu.generation();
  // Earth starts are worked out from the map on show and the chosen civilisations, so a fourth
  // opponent adds a fifth start while the generation stays the same.
  menu.set(menu.setup().copyWith({.opponents = 4}));
  EXPECT_EQ(menu.generation(), generation);
  EXPECT_FALSE(menu.busy());
  EXPECT_EQ(menu.previewStarts().size(), 5u);
}

TEST_F(MenuTest, MoreOpponentsOnARandomMapMakeANewMap) {
  TestApp app;
  MenuScreen& menu = open(app);
  menu.set(menu.setup().copyWith({.mapKind = MapKind::random, .mapSize = 192}));
  app.run(300ms);
  ASSERT_TRUE(menu.preview());
  EXPECT_EQ(menu.mapsGenerated(), 1);
  EXPECT_EQ(menu.previewStarts().size(), 4u);

  // A random map is made together with its starts, so the number of players is part of what it is
  // made from and a change needs a new map.
  menu.set(menu.setup().copyWith({.opponents = 4}));
  EXPECT_TRUE(menu.busy());
  app.run(300ms);
  EXPECT_EQ(menu.mapsGenerated(), 2);
  EXPECT_FALSE(menu.busy());
  EXPECT_EQ(menu.previewStarts().size(), 5u);
}

TEST_F(MenuTest, WhileTheNextMapIsMadeTheMarkersStayOnTheMapOnShow) {
  TestApp app;
  MenuScreen& menu = open(app);
  menu.set(menu.setup().copyWith({.mapKind = MapKind::random, .mapSize = 192}));
  app.run(300ms);
  ASSERT_TRUE(menu.preview());
  // A copy, because the preview it comes from is replaced further down.
  const std::vector<std::int64_t> randomStarts = menu.preview()->starts;
  // Back to the Earth: the random map stays under the spinner with its own
  // starts, not the capitals projected onto a map that has no Earth on it.
  menu.set(menu.setup().copyWith({.mapKind = MapKind::earth}));
  ASSERT_TRUE(menu.busy());
  // The setup already says Earth at this point; the starts must go by the map on show, not by the
  // setup.
  EXPECT_EQ(menu.previewStarts(), randomStarts);
  app.run(300ms);
  ASSERT_FALSE(menu.busy());
  EXPECT_EQ(menu.previewStarts(), earthStarts(*menu.preview()->map, menu.setup().playerCivs()));
  // And the other way: the Earth keeps its capitals until the random map is made.
  menu.set(menu.setup().copyWith({.mapKind = MapKind::random}));
  ASSERT_TRUE(menu.busy());
  EXPECT_EQ(menu.previewStarts(), earthStarts(*menu.preview()->map, menu.setup().playerCivs()));
}

TEST_F(MenuTest, ChangesThatKeepTheMapMakeNoNewOne) {
  TestApp app;
  MenuScreen& menu = open(app);
  menu.set(menu.setup().copyWith({.mapKind = MapKind::random, .mapSize = 192}));
  app.run(300ms);
  const std::uint64_t generation = menu.generation();
  // The civilisation and the victory condition leave the number of players alone, and neither goes
  // into making a random map.
  menu.set(menu.setup().copyWith({.civ = 5}));
  menu.set(menu.setup().copyWith({.victory = VictoryCondition::regicide}));
  EXPECT_EQ(menu.generation(), generation);
  EXPECT_FALSE(menu.busy());
}

TEST_F(MenuTest, TypingASeedDigitByDigitMakesOneMap180MsAfterTheLastKey) {
  TestApp app;
  MenuScreen& menu = open(app);
  menu.set(menu.setup().copyWith({.mapKind = MapKind::random, .mapSize = 192}));
  app.run(300ms);
  ASSERT_EQ(menu.mapsGenerated(), 1);

  // Each pause of 100 ms is shorter than the 180 ms delay, so every key restarts the wait and 400
  // ms of typing makes no map.
  for (const char* text : {"5", "58", "581", "5812"}) {
    menu.editSeed(text);
    app.run(100ms);
    EXPECT_EQ(menu.mapsGenerated(), 1) << text;
    EXPECT_TRUE(menu.busy());
  }
  // The setup follows each key at once; only the map lags behind.
  EXPECT_EQ(menu.setup().seed(), 5812);
  app.run(150ms);  // 250 ms after the last key: made by now
  EXPECT_EQ(menu.mapsGenerated(), 2);
  EXPECT_FALSE(menu.busy());
  // A long further wait shows that the three earlier keys left no work behind that would make
  // another map.
  app.run(1000ms);
  EXPECT_EQ(menu.mapsGenerated(), 2);
}

TEST_F(MenuTest, TheSeedFieldTakesDigitsOnlyAndNoMoreThanNine) {
  TestApp app;
  HeadlessUi ui;
  MenuScreen& menu = open(app);
  menu.set(menu.setup().copyWith({.mapKind = MapKind::random, .seed = 5}));
  const auto frame = [&] { ui.frame([&] { menu.draw(ui.context()); }); };
  // ImGui creates its windows while drawing, so one frame has to run before the options panel can
  // be found.
  frame();
  ImGuiWindow* options = nullptr;
  for (ImGuiWindow* window : GImGui->Windows) {
    // ImGui builds a child window's name from its parent's name and its own label, so the label is
    // searched for inside the full name.
    if (std::string(window->Name).find("##options") != std::string::npos) options = window;
  }
  ASSERT_NE(options, nullptr);
  const ImGuiID seedField = options->GetID("##seed");
  // Find the field by hovering down the panel, then click into it.
  std::optional<ImVec2> at;
  // Hovering is worked out during a frame, so each step of 4 units needs a frame of its own before
  // HoveredId is read.
  for (float y = options->Pos.y; y < options->Pos.y + options->Size.y && !at; y += 4.0f) {
    ui.mouse(ImVec2(options->Pos.x + options->Size.x / 2.0f, y), false);
    frame();
    if (GImGui->HoveredId == seedField) at = ImVec2(options->Pos.x + options->Size.x / 2.0f, y);
  }
  ASSERT_TRUE(at) << "no seed field in the options panel";
  // Press and release go in separate frames, so that ImGui sees a full click. The text field then
  // stays active after the button is up.
  ui.mouse(*at, true);
  frame();
  ui.mouse(*at, false);
  frame();
  ASSERT_EQ(GImGui->ActiveId, seedField);
  // Select the "5" already there, then type over it.
  ImGui::GetIO().KeyCtrl = true;
  ImGui::GetIO().KeysDown[ImGuiKey_A] = true;
  frame();
  // Ctrl must be up before typing, since ImGui's text fields ignore characters while it is held.
  ImGui::GetIO().KeyCtrl = false;
  ImGui::GetIO().KeysDown[ImGuiKey_A] = false;
  // One character per frame. The minus, point, space and x are dropped, leaving 1 to 9; the field
  // is then full, so the final 0123 is dropped too.
  for (const char c : std::string("12-3.45 6789x0123")) {
    ImGui::GetIO().AddInputCharacter(static_cast<unsigned int>(c));
    frame();
  }
  EXPECT_EQ(menu.seedText(), "123456789");
  EXPECT_EQ(menu.setup().seed(), 123'456'789);
  EXPECT_TRUE(menu.busy());
}

TEST_F(MenuTest, AnEmptySeedChangesNothing) {
  TestApp app;
  MenuScreen& menu = open(app);
  menu.set(menu.setup().copyWith({.mapKind = MapKind::random, .seed = 77}));
  app.run(300ms);
  const std::uint64_t generation = menu.generation();
  // An empty field stands for no seed, so the setup keeps 77 and the finished preview stays valid.
  EXPECT_EQ(menu.editSeed(""), "");
  EXPECT_EQ(menu.setup().seed(), 77);
  EXPECT_EQ(menu.generation(), generation);
  EXPECT_FALSE(menu.busy());
}

TEST_F(MenuTest, TheSeedFieldShowsTheSeedItStandsFor) {
  TestApp app;
  MenuScreen& menu = open(app);
  // editSeed returns the text the field should now show: "007" is read as 7 and written back
  // without its zeros.
  EXPECT_EQ(menu.editSeed("007"), "7");
  EXPECT_EQ(menu.setup().seed(), 7);
  EXPECT_EQ(menu.seedText(), "7");
  // Another control's change puts the seed back into a field left empty.
  menu.editSeed("");
  menu.set(menu.setup().copyWith({.opponents = 2}));
  EXPECT_EQ(menu.seedText(), "7");
}

TEST_F(MenuTest, NewMapRollsASeedAndMakesItsMap) {
  TestApp app;
  MenuScreen& menu = open(app);
  // Seed 0 lies outside what a roll can give, as rolls begin at 1. A seed of at least 1 afterwards
  // therefore proves that newMap() rolled one.
  menu.set(menu.setup().copyWith({.mapKind = MapKind::random, .mapSize = 192, .seed = 0}));
  app.run(300ms);
  menu.newMap();
  EXPECT_GE(menu.setup().seed(), 1);
  EXPECT_LE(menu.setup().seed(), kMaxRandomSeed);
  EXPECT_EQ(menu.seedText(), std::to_string(menu.setup().seed()));
  EXPECT_TRUE(menu.busy());
  app.run(300ms);
  EXPECT_EQ(menu.mapsGenerated(), 2);
}

TEST_F(MenuTest, StartIsRefusedWhileTheSpinnerShows) {
  TestApp app;
  MenuScreen& menu = open(app);
  app.run(250ms);
  ASSERT_TRUE(menu.preview());
  // The Earth preview is still on show here, so having a preview is not enough to start: being
  // busy is what refuses it.
  menu.set(menu.setup().copyWith({.mapKind = MapKind::random, .mapSize = 192}));
  ASSERT_TRUE(menu.busy());
  menu.start();
  EXPECT_FALSE(started);
  // A refused start must not overwrite the remembered setup either.
  EXPECT_EQ(lastMatchSetup(), MatchSetup{});
}

TEST_F(MenuTest, StartOnEarthHandsOverTheCapitalsAndRemembersTheSetup) {
  TestApp app;
  MenuScreen& menu = open(app);
  menu.set(menu.setup().copyWith({.civ = 2, .opponents = 2, .seed = 99, .victory = VictoryCondition::regicide}));
  app.run(250ms);
  menu.start();
  ASSERT_TRUE(started);
  // The person's civilisation comes first, then the opponents in ascending order without it: 2,
  // then 0 and 1. The starts follow the same order.
  EXPECT_EQ(started->civs, (std::vector<std::int64_t>{2, 0, 1}));
  EXPECT_EQ(started->starts, earthStarts(*started->map, started->civs));
  EXPECT_EQ(started->seed, 99);
  EXPECT_EQ(started->victory, VictoryCondition::regicide);
  // Compared before apply(), because the Started screen then takes the menu's place and the menu
  // reference is no longer valid.
  EXPECT_EQ(lastMatchSetup(), menu.setup());
  app.screens().apply();
  EXPECT_NE(dynamic_cast<Started*>(app.screens().top()), nullptr);
  EXPECT_EQ(app.screens().depth(), 1u);
}

TEST_F(MenuTest, StartOnARandomMapHandsOverThePreviewsMapAndStarts) {
  TestApp app;
  MenuScreen& menu = open(app);
  menu.set(menu.setup().copyWith({.mapKind = MapKind::random, .flavour = MapFlavour::islands, .mapSize = 192}));
  app.run(300ms);
  ASSERT_TRUE(menu.preview());
  // Map and starts are kept before starting. Comparing the shared pointers shows that the match
  // gets the very map that was previewed, not an equal one made again from the seed.
  const std::shared_ptr<const WorldMap> map = menu.preview()->map;
  const std::vector<std::int64_t> starts = menu.preview()->starts;
  menu.start();
  ASSERT_TRUE(started);
  EXPECT_EQ(started->map, map);
  EXPECT_EQ(started->starts, starts);
  EXPECT_EQ(started->starts.size(), 4u);
  EXPECT_EQ(map->size(), 192);
}

TEST_F(MenuTest, ReturningToTheMenuShowsThePreviousChoices) {
  const MatchSetup chosen =
      MatchSetup{}.copyWith({.civ = 7, .opponents = 5, .mapKind = MapKind::random, .flavour = MapFlavour::highlands,
                             .mapSize = 192, .seed = 31337, .victory = VictoryCondition::regicide});
  {
    // The inner scope destroys the first app before the second one opens, so the choices can
    // survive only through the setup that start() remembered.
    TestApp app;
    MenuScreen& menu = open(app);
    menu.set(chosen);
    app.run(300ms);
    menu.start();
  }
  TestApp again;
  EXPECT_EQ(open(again).setup(), chosen);
}

TEST_F(MenuTest, AMissingEarthMapKeepsTheSpinnerAndSaysWhy) {
  TestApp app({std::filesystem::path(QV_SOURCE_DIR) / "no-such-assets"});
  MenuScreen& menu = open(app);
  app.run(300ms);
  // A failed load leaves the menu busy, which also keeps start() refused; the error text names the
  // asset.
  EXPECT_TRUE(menu.busy());
  EXPECT_FALSE(menu.preview());
  EXPECT_NE(menu.previewError().find("maps/earth.qrvw"), std::string::npos) << menu.previewError();
  menu.start();
  EXPECT_FALSE(started);
  // Another change tries again, and a random map needs no asset.
  menu.set(menu.setup().copyWith({.mapKind = MapKind::random, .mapSize = 192}));
  app.run(300ms);
  EXPECT_FALSE(menu.busy());
  // A preview that succeeds clears the earlier error.
  EXPECT_EQ(menu.previewError(), "");
}

TEST_F(MenuTest, AMenuClosedWhileAPreviewIsPendingIsLeftAlone) {
  TestApp app;
  open(app);
  // 100 ms is within the 180 ms delay, so the preview's timer is still pending when the menu is
  // replaced. A callback that used the menu without checking that it still exists would touch a
  // destroyed object.
  app.run(100ms);
  app.screens().replace(std::make_unique<Started>());
  app.screens().apply();
  app.run(500ms);  // the timer and the Earth's late result find no menu
  EXPECT_NE(dynamic_cast<Started*>(app.screens().top()), nullptr);
}

TEST_F(MenuTest, MultiplayerOpensAPageSayingItIsNotAvailableAndEscapeCloses) {
  TestApp app;
  MenuScreen& menu = open(app);
  menu.openMultiplayer();
  app.screens().apply();
  ASSERT_NE(dynamic_cast<MultiplayerUnavailableScreen*>(app.screens().top()), nullptr);
  EXPECT_EQ(std::string(kMultiplayerUnavailable), "Networked play is not available yet.");
  InputEvent escape;
  escape.type = InputType::keyDown;
  escape.key = "Escape";
  EXPECT_TRUE(app.screens().top()->input(escape));
  app.screens().apply();
  // The page was pushed on top of the menu, so closing it uncovers the same menu object, not a new
  // one.
  EXPECT_EQ(app.screens().top(), &menu);
}

TEST_F(MenuTest, ArrowKeysOnTheFocusedListChangeTheCivilisation) {
  TestApp app;
  HeadlessUi ui;
  MenuScreen& menu = open(app);
  // The list takes the keyboard when the page first shows.
  ui.frame([&] { menu.draw(ui.context()); });
  const auto press = [&](const char* key) {
    InputEvent event;
    event.type = InputType::keyDown;
    event.key = key;
    return menu.input(event);
  };
  EXPECT_TRUE(press("Down"));
  EXPECT_EQ(menu.setup().civ(), 1);
  EXPECT_TRUE(press("End"));
  EXPECT_EQ(menu.setup().civ(), 8);
  // The selection stops at the ends of the list, with no wrapping: Down at 8 stays at 8, and Up at
  // 0 stays at 0. The key still counts as handled when nothing moves.
  EXPECT_TRUE(press("Down"));
  EXPECT_EQ(menu.setup().civ(), 8);
  EXPECT_TRUE(press("Home"));
  EXPECT_TRUE(press("Up"));
  EXPECT_EQ(menu.setup().civ(), 0);
  // A key the list has no use for is reported as not handled.
  EXPECT_FALSE(press("A"));
}

}  // namespace
}  // namespace qv
