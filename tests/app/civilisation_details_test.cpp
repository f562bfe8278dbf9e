/*
 * Pins the exact wording of the civilisation pages and of the unit blocks on them. Pages are
 * mostly looked up by id through detailsOf, so the tests do not depend on where a civilisation
 * stands in the table. The unit block tests mostly change a copy of one table unit to reach the
 * wording they need. Many expected strings repeat table data, so editing that data means editing
 * them too.
 */
#include "app/ui/civilisation_details.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

// The position in civDefs() is the row number that civDetails takes. An unknown id records a
// failure and returns an empty page, so the test runs on; a caller must check the size of units
// before indexing it.
CivDetails detailsOf(std::string_view id) {
  for (std::size_t civ = 0; civ < civDefs().size(); ++civ) {
    if (civDefs()[civ].id == id) return civDetails(static_cast<std::int64_t>(civ));
  }
  ADD_FAILURE() << "no civilisation " << id;
  return {};
}

// A unit of our own making, to reach the lines no table row shows.
UnitType fixtureUnit() {
  // This is a copy, so the changes below leave the table's own legionary untouched.
  UnitType unit = unitType(units::legionary);
  unit.cost = {60, 0, 0, 20};
  // Training time counts tenths of a second: 260 is shown as 26s, and 265 as 26.5s.
  unit.trainTime = 260;
  return unit;
}

TEST(NumberFormat, WholeNumbersHaveNoDecimalsOthersOne) {
  EXPECT_EQ(formatNumber(4.0), "4");
  EXPECT_EQ(formatNumber(4.5), "4.5");
  EXPECT_EQ(formatNumber(26.0), "26");
  EXPECT_EQ(formatNumber(26.5), "26.5");
  EXPECT_EQ(formatNumber(0.0), "0");
}

TEST(CostText, ListsTheResourcesAboveZeroInFoodWoodStoneGoldOrder) {
  // Resources at zero are skipped together with their separator, so food and gold end up side by
  // side.
  EXPECT_EQ(costText({60, 0, 0, 20}), "60 food · 20 gold");
  EXPECT_EQ(costText({0, 25, 0, 0}), "25 wood");
  EXPECT_EQ(costText({100, 150, 50, 10}), "100 food · 150 wood · 50 stone · 10 gold");
  EXPECT_EQ(costText({0, 0, 0, 0}), "");
}

TEST(UnitBlockTexts, CostAndTrainingTimeShareOneLine) {
  EXPECT_EQ(unitBlock(fixtureUnit()).costLine, "Cost: 60 food · 20 gold  •  Trains in 26s");
  UnitType slow = fixtureUnit();
  slow.trainTime = 265;
  EXPECT_EQ(unitBlock(slow).costLine, "Cost: 60 food · 20 gold  •  Trains in 26.5s");
}

TEST(UnitBlockTexts, RangeIsShownInCellsOrAsMelee) {
  struct Case {
    std::int64_t range;
    const char* value;
    const char* caption;
  };
  // Range is stored at 1024 units to a cell: 4096 / 1024 = 4 and 4608 / 1024 = 4.5. Zero means
  // hand-to-hand and also changes the caption, since "cells" would make no sense there.
  for (const Case& c : {Case{4096, "4", "Range (cells)"}, Case{5120, "5", "Range (cells)"},
                        Case{4608, "4.5", "Range (cells)"}, Case{0, "Melee", "Range"}}) {
    UnitType unit = fixtureUnit();
    unit.range = c.range;
    const UnitBlock block = unitBlock(unit);
    // Must stop the test on failure, because the lines below index the fourth figure.
    ASSERT_EQ(block.figures.size(), 4u);
    EXPECT_EQ(block.figures[3].value, c.value) << c.range;
    EXPECT_EQ(block.figures[3].caption, c.caption) << c.range;
  }
}

TEST(UnitBlockTexts, FiguresAreHealthAttackAndArmourOfTheTable) {
  // Uses the unchanged table row, so 70, 7 and 3 have to follow any change to the legionary's
  // values.
  const UnitBlock block = unitBlock(unitType(units::legionary));
  ASSERT_EQ(block.figures.size(), 4u);
  EXPECT_EQ(block.figures[0].value, "70");
  EXPECT_EQ(block.figures[0].caption, "Health");
  EXPECT_EQ(block.figures[1].value, "7");
  EXPECT_EQ(block.figures[1].caption, "Attack");
  EXPECT_EQ(block.figures[2].value, "3");
  EXPECT_EQ(block.figures[2].caption, "Armour");
}

TEST(UnitBlockTexts, OnlyBonusesAboveAHundredPercentAreListed) {
  UnitType unit = fixtureUnit();
  // Bonuses are percentages of normal damage: 300 reads ×3 and 150 reads ×1.5. The 100 stands in
  // the middle on purpose, so that leaving it out must not leave a doubled separator.
  unit.bonusVs = {{ArmorClass::cavalry, 300}, {ArmorClass::infantry, 100}, {ArmorClass::siege, 150}};
  EXPECT_EQ(unitBlock(unit).bonusLine, "×3 damage vs cavalry · ×1.5 damage vs siege");
  unit.bonusVs = {{ArmorClass::ranged, 100}};
  EXPECT_EQ(unitBlock(unit).bonusLine, "");
}

TEST(CivilisationPages, EachUniqueUnitNamesItsAgeBuildingAndTheUnitItReplaces) {
  struct Case {
    const char* civ;
    const char* unit;
    const char* trained;
  };
  // The line joins age, building and replaced unit with the same dot, in that order.
  for (const Case& c : {Case{"rome", "Legionary", "Classical Age · Barracks · Replaces Swordsman"},
                        Case{"egypt", "Chariot Archer", "Classical Age · Archery Range · Replaces Archer"},
                        Case{"persia", "Immortal", "Classical Age · Barracks · Replaces Spearman"},
                        Case{"han", "Crossbowman", "Classical Age · Archery Range · Replaces Archer"}}) {
    const CivDetails details = detailsOf(c.civ);
    ASSERT_EQ(details.units.size(), 1u) << c.civ;
    EXPECT_EQ(details.units[0].name, c.unit);
    EXPECT_EQ(details.units[0].trainedLine, c.trained);
  }
  // These five have no unique unit; with the four above, all nine civilisations are covered.
  for (const char* civ : {"saba", "akkad", "ottoman", "nabataea", "mughal"}) {
    EXPECT_TRUE(detailsOf(civ).units.empty()) << civ;
  }
}

TEST(CivilisationPages, HeaderLinesComeFromTheHistoryAndTheRuler) {
  const CivDetails rome = detailsOf("rome");
  EXPECT_EQ(rome.label, "Mediterranean · Republic & Empire");
  EXPECT_EQ(rome.name, "Rome");
  EXPECT_EQ(rome.ledBy, "Led by Augustus");
  EXPECT_EQ(rome.earthStart, "Earth map start: Rome");
  EXPECT_FALSE(rome.history.empty());
  // The starting place is a text of its own and need not match the civilisation's name, as it does
  // for Rome.
  EXPECT_EQ(detailsOf("han").earthStart, "Earth map start: Chang’an");
  EXPECT_EQ(detailsOf("akkad").earthStart, "Earth map start: Agade region");
}

TEST(CivilisationPages, SabasTowerHousesAreItsUniqueAbility) {
  const CivDetails saba = detailsOf("saba");
  EXPECT_EQ(saba.economyLabel, "Unique ability · Tower houses");
  EXPECT_EQ(saba.economyLines,
            (std::vector<std::string>{"10 population per house — +5 over a standard house.", "House cost: 25 wood"}));
  // Ties the page's "10 population" to the figure the rules give for row 4, so text and rule
  // cannot drift apart unnoticed.
  EXPECT_EQ(housePopulation(4), 10);
}

TEST(CivilisationPages, EveryOtherCivilisationHasTheStandardEconomy) {
  for (const char* civ : {"rome", "egypt", "persia", "han", "akkad", "ottoman", "nabataea", "mughal"}) {
    const CivDetails details = detailsOf(civ);
    EXPECT_EQ(details.economyLabel, "Economy") << civ;
    EXPECT_EQ(details.economyLines,
              std::vector<std::string>{"Houses support 5 population each. Standard economy rules."})
        << civ;
  }
}

TEST(CivilisationPages, RowsOutsideTheTableGiveAnEmptyPage) {
  EXPECT_EQ(civDetails(-1).name, "");
  // Valid rows are 0 to 8, so 9 is the first one past the end.
  EXPECT_TRUE(civDetails(9).units.empty());
  EXPECT_EQ(civDetails(1'000'000).economyLabel, "");
}

}  // namespace
}  // namespace qv
