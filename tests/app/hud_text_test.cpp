/*
 * Checks the functions that turn game numbers and keys into what the player reads or sees: stocks,
 * clock, costs, ages, richness, technology lines, names, icons and sprite keys. They are free
 * functions, many of them checked through tables whose values sit just beside the points where the
 * wording changes.
 */
#include "app/ui/hud_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <utility>

namespace qv {
namespace {

TEST(HudText, StocksReadInThousandsFromTenThousandCutNotRounded) {
  // 10999 gives 10.9k and not 11.0k, so the text does not promise more than the stock holds. From
  // 100000 on the decimal goes.
  const std::vector<std::pair<int64_t, std::string>> cases = {
      {0, "0"},        {9999, "9999"},    {10000, "10.0k"}, {12345, "12.3k"},
      {10999, "10.9k"}, {99999, "99.9k"}, {100000, "100k"}, {123456, "123k"}, {1999999, "1999k"}};
  for (const auto& [amount, text] : cases) EXPECT_EQ(stockText(amount), text) << amount;
}

TEST(HudText, TheClockShowsMinutesAndTwoDigitSeconds) {
  // Ten ticks make a second: 1850 ticks are 185 seconds, which read 3:05. Minutes run on past 60
  // with no hours.
  const std::vector<std::pair<int64_t, std::string>> cases = {
      {0, "0:00"}, {9, "0:00"}, {10, "0:01"}, {599, "0:59"}, {600, "1:00"}, {1850, "3:05"}, {36050, "60:05"}};
  for (const auto& [tick, text] : cases) EXPECT_EQ(clockText(tick), text) << tick;
}

TEST(HudText, CostsNameOnlyTheResourcesThatArePaid) {
  EXPECT_EQ(hud::costText({0, 100, 0, 50}), "100 Wood, 50 Gold");
  EXPECT_EQ(hud::costText({50, 0, 0, 0}), "50 Food");
  EXPECT_EQ(hud::costText({0, 0, 0, 0}), "");
}

TEST(HudText, PercentagesRoundHalvesUp) {
  EXPECT_EQ(percentOf(1, 3), 33);
  EXPECT_EQ(percentOf(1, 200), 1);  // 0.5 rounds up
  EXPECT_EQ(percentOf(2, 3), 67);
  // A whole of zero gives 0 instead of a division by zero.
  EXPECT_EQ(percentOf(5, 0), 0);
}

TEST(HudText, TheAgeLineShowsTheAdvanceInProgress) {
  PlayerState p("p0", 0, Cost{}, 16);
  EXPECT_EQ(ageText(p), std::string(ageDefs()[0].name));
  p.ageProgress = ageDefs()[1].time / 2;
  EXPECT_EQ(ageText(p), "→ " + std::string(ageDefs()[1].name) + " 50%");
  p.age = 1;
  p.ageProgress = 0;
  EXPECT_EQ(ageText(p), std::string(ageDefs()[1].name));
}

TEST(HudText, RichnessWordsChangeAtTheirThresholds) {
  // The word goes by the raw value, the factor by the value / 1024 rounded to one decimal. So 1023
  // is still Modest but already reads ×1.0.
  const std::vector<std::tuple<int64_t, std::string, std::string>> cases = {
      {512, "Poor", "×0.5"},       {767, "Poor", "×0.7"},  {768, "Modest", "×0.8"}, {1023, "Modest", "×1.0"},
      {1024, "Good", "×1.0"},      {2047, "Good", "×2.0"}, {2048, "Rich", "×2.0"},  {6143, "Rich", "×6.0"},
      {6144, "Bonanza!", "×6.0"}, {10236, "Bonanza!", "×10.0"}};
  for (const auto& [r, word, factor] : cases) {
    EXPECT_EQ(richnessWord(r), word) << r;
    EXPECT_EQ(richnessFactor(r), factor) << r;
  }
}

TEST(HudText, TechnologySummariesJoinEveryEffectInOrder) {
  const TechDef* baskets = nullptr;
  for (const TechDef& t : techDefs()) {
    if (t.key == "baskets") baskets = &t;
  }
  ASSERT_NE(baskets, nullptr);
  EXPECT_EQ(techSummary(*baskets), "villagers carry +3");
  const TechDef two{99, "x", "X", 0, 0, {}, 1, -1, {{TechEffect::gatherFood, 10}, {TechEffect::conversion, 25}}};
  EXPECT_EQ(techSummary(two), "food gathering +10%, conversion +25% faster");
}

TEST(HudText, EveryIconHasItsOwnSymbol) {
  std::set<std::string_view> seen;
  // Relies on the enum values running from 0 without gaps and on menu being the last. The set
  // comes out smaller if two icons share a symbol.
  for (int i = 0; i <= static_cast<int>(HudIcon::menu); ++i) seen.insert(iconGlyph(static_cast<HudIcon>(i)));
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(HudIcon::menu) + 1);
  EXPECT_EQ(iconCodepoints().size(), seen.size());
}

TEST(HudText, StyledKeysFallBackToThePlainKey) {
  // The key looked up carries no "_r_0": a unit's suffix is added after the choice, and the
  // building here gets none.
  const HasSprite has = [](std::string_view k) { return k == "villager@east"; };
  EXPECT_EQ(unitSprite(units::villager, "east", has), "villager@east_r_0");
  EXPECT_EQ(unitSprite(units::villager, "north", has), "villager_r_0");
  EXPECT_EQ(unitSprite(units::villager, "", has), "villager_r_0");
  EXPECT_EQ(buildingSprite(buildings::house, "east", has), "house");
}

TEST(HudText, UnitNamesTakeTheirEnglishPlural) {
  // Names ending in "man" change to "men", and Cavalry stays as it is, alone or after another
  // word.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Villager", "Villagers"},   {"Spearman", "Spearmen"},       {"Swordsman", "Swordsmen"},
      {"Crossbowman", "Crossbowmen"}, {"Scout Cavalry", "Scout Cavalry"}, {"Cavalry", "Cavalry"},
      {"Battering Ram", "Battering Rams"}, {"Shah", "Shahs"},        {"Padishah", "Padishahs"},
      {"Emperor", "Emperors"},     {"Fishing Boat", "Fishing Boats"}, {"Wild animal", "Wild animals"},
  };
  for (const auto& [name, plural] : cases) EXPECT_EQ(pluralName(name), plural) << name;
}

TEST(HudText, KeysBecomeTitles) {
  EXPECT_EQ(titleFromKey("brown_bear"), "Brown bear");
  EXPECT_EQ(titleFromKey("deer_carcass"), "Deer carcass");
  EXPECT_EQ(titleFromKey(""), "");
}

}  // namespace
}  // namespace qv
