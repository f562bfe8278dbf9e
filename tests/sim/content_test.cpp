// The content tables against the design's own tables, row by row and value
// by value. The rows below are the design tables as written (markdown), not
// generated from the code, so a typo on either side shows up here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "sim/content.h"

namespace qv {
namespace {

// Compares the content tables with hand-written design tables held as raw strings. parseRows
// splits a string into rows of bare cell texts, and small converters such as num, cost and pairs
// turn a cell into the type of the field it is checked against. The first cell of a row is its
// index in the code's table and the others are found by position, so a column moved here must also
// move in the r[...] indices of its test. The last tests use short case lists instead, to check
// lookups such as canTrainAs and canGarrisonIn.
const char* const kUnitRows = R"(
| 0 | "villager" | "Villager" | 25 | 110 | 200 | 4 | 50/0/0/0 | 250 | 3 | 0 | 20 | 0 | villager | - | yes | 0 | no | no | 0 | -1 | -1 |
| 1 | "spearman" | "Spearman" | 45 | 100 | 220 | 4 | 35/25/0/0 | 220 | 4 | 0 | 20 | 1 | infantry | cavalry 300, building 300 | no | 0 | no | no | 0 | -1 | -1 |
| 2 | "archer" | "Archer" | 30 | 100 | 200 | 6 | 0/25/0/45 | 350 | 4 | 4096 | 20 | 0 | ranged | infantry 150 | no | 0 | no | no | 0 | -1 | -1 |
| 3 | "slinger" | "Slinger" | 30 | 100 | 200 | 5 | 30/0/0/20 | 250 | 3 | 3072 | 20 | 0 | ranged | ranged 250 | no | 0 | no | no | 0 | -1 | -1 |
| 4 | "scout" | "Scout Cavalry" | 45 | 190 | 280 | 7 | 80/0/0/0 | 300 | 3 | 0 | 20 | 0 | cavalry | ranged 200, building 150 | no | 0 | no | no | 0 | -1 | -1 |
| 5 | "animal" | "Wild animal" | 7 | 70 | 220 | 3 | 0/0/0/0 | 0 | 0 | 0 | 20 | 0 | villager | - | no | 0 | no | no | 0 | -1 | -1 |
| 6 | "caravan" | "Caravan" | 70 | 90 | 260 | 4 | 60/0/0/40 | 300 | 0 | 0 | 20 | 1 | cavalry | - | no | 0 | no | no | 0 | -1 | -1 |
| 7 | "fishing_boat" | "Fishing Boat" | 60 | 100 | 300 | 5 | 0/60/0/0 | 300 | 0 | 0 | 20 | 0 | ship | - | no | 0 | yes | no | 0 | -1 | -1 |
| 8 | "war_galley" | "War Galley" | 150 | 115 | 360 | 7 | 0/90/0/50 | 400 | 6 | 5120 | 25 | 1 | ship | - | no | 0 | yes | no | 0 | -1 | -1 |
| 9 | "trade_ship" | "Trade Ship" | 110 | 110 | 340 | 5 | 0/80/0/40 | 350 | 0 | 0 | 20 | 1 | ship | - | no | 0 | yes | no | 0 | -1 | -1 |
| 10 | "transport" | "Transport Ship" | 140 | 105 | 360 | 5 | 0/100/0/0 | 350 | 0 | 0 | 20 | 1 | ship | - | no | 0 | yes | no | 0 | -1 | -1 |
| 11 | "priest" | "Priest" | 30 | 85 | 200 | 6 | 0/0/0/100 | 400 | 0 | 0 | 20 | 0 | villager | - | no | 1 | no | no | 0 | -1 | -1 |
| 12 | "swordsman" | "Swordsman" | 60 | 95 | 200 | 4 | 50/0/0/20 | 260 | 6 | 0 | 20 | 2 | infantry | infantry 150, siege 150 | no | 1 | no | no | 0 | -1 | -1 |
| 13 | "cavalry" | "Cavalry" | 110 | 165 | 300 | 5 | 70/0/0/60 | 320 | 7 | 0 | 20 | 2 | cavalry | ranged 200, siege 200 | no | 1 | no | no | 0 | -1 | -1 |
| 14 | "ram" | "Battering Ram" | 200 | 60 | 330 | 3 | 0/160/0/60 | 450 | 4 | 0 | 30 | 4 | siege | building 1000 | no | 1 | no | yes | 0 | -1 | -1 |
| 15 | "catapult" | "Catapult" | 90 | 55 | 330 | 6 | 0/180/0/80 | 500 | 8 | 8192 | 60 | 1 | siege | building 400 | no | 1 | no | no | 1024 | -1 | -1 |
| 16 | "legionary" | "Legionary" | 70 | 95 | 200 | 4 | 55/0/0/25 | 260 | 7 | 0 | 20 | 3 | infantry | infantry 150, siege 150 | no | 1 | no | no | 0 | 0 | 12 |
| 17 | "chariot_archer" | "Chariot Archer" | 75 | 150 | 340 | 6 | 60/40/0/30 | 320 | 4 | 4096 | 20 | 1 | cavalry | infantry 150 | no | 1 | no | no | 0 | 1 | 2 |
| 18 | "immortal" | "Immortal" | 60 | 100 | 200 | 5 | 45/0/0/15 | 240 | 6 | 0 | 20 | 2 | infantry | cavalry 300 | no | 1 | no | no | 0 | 2 | 1 |
| 19 | "crossbowman" | "Crossbowman" | 35 | 95 | 200 | 6 | 0/30/0/40 | 280 | 6 | 5120 | 30 | 1 | ranged | infantry 200 | no | 1 | no | no | 0 | 3 | 2 |
| 20 | "king" | "Royal unit" | 75 | 140 | 220 | 5 | 0/0/0/0 | 0 | 0 | 0 | 20 | 0 | villager | - | no | 0 | no | no | 0 | -1 | -1 |
)";

// The eleventh column lists the unit ids a building trains, as numbered in the unit rows, with "-"
// for none. Its order counts: the dock's 7, 9, 10, 8 must appear in the code in just that
// sequence.
const char* const kBuildingRows = R"(
| 0 | "town_center" | "Town Center" | 2400 | 4 | 8 | 0/275/100/0 | 1500 | 5 | 15 | 0 | 0 | 4 | 6144 | 10 |
| 1 | "house" | "House" | 550 | 2 | 2 | 0/25/0/0 | 250 | 5 | 0 | - | 0 | 0 | 0 | 0 |
| 2 | "lumber_camp" | "Lumber Camp" | 600 | 2 | 2 | 0/100/0/0 | 350 | 0 | 2 | - | 0 | 0 | 0 | 0 |
| 3 | "mill" | "Mill" | 600 | 2 | 2 | 0/100/0/0 | 350 | 0 | 1 | - | 0 | 0 | 0 | 0 |
| 4 | "mine" | "Mine" | 1500 | 2 | 3 | 0/150/0/0 | 400 | 0 | 0 | - | 0 | 0 | 0 | 0 |
| 5 | "barracks" | "Barracks" | 1200 | 3 | 3 | 0/175/0/0 | 500 | 0 | 0 | 1, 3, 12, 16, 18 | 0 | 0 | 0 | 0 |
| 6 | "archery_range" | "Archery Range" | 1200 | 3 | 3 | 0/175/0/0 | 500 | 0 | 0 | 2, 17, 19 | 1 | 0 | 0 | 0 |
| 7 | "farm" | "Farm" | 480 | 2 | 0 | 0/60/0/0 | 150 | 0 | 0 | - | 0 | 0 | 0 | 0 |
| 8 | "market" | "Market" | 1800 | 3 | 4 | 0/150/0/0 | 400 | 0 | 0 | 6 | 0 | 0 | 0 | 0 |
| 9 | "dock" | "Dock" | 1800 | 3 | 5 | 0/150/0/0 | 450 | 0 | 1 | 7, 9, 10, 8 | 0 | 0 | 0 | 0 |
| 10 | "temple" | "Temple" | 1600 | 3 | 5 | 0/100/150/50 | 600 | 0 | 0 | 11 | 1 | 0 | 0 | 0 |
| 11 | "stable" | "Stable" | 1500 | 3 | 4 | 0/175/0/0 | 500 | 0 | 0 | 13 | 1 | 0 | 0 | 0 |
| 12 | "siege_workshop" | "Siege Workshop" | 1500 | 3 | 4 | 0/200/0/50 | 550 | 0 | 0 | 14, 15 | 1 | 0 | 0 | 0 |
| 13 | "tower" | "Watchtower" | 650 | 1 | 8 | 0/40/100/0 | 350 | 0 | 0 | - | 1 | 5 | 7168 | 5 |
| 14 | "wall" | "Stone Wall" | 500 | 1 | 2 | 0/0/8/0 | 60 | 0 | 0 | - | 1 | 0 | 0 | 0 |
| 15 | "gate" | "Gate" | 800 | 1 | 2 | 0/20/20/0 | 120 | 0 | 0 | - | 1 | 0 | 0 | 0 |
| 16 | "fort" | "Fort" | 4000 | 4 | 8 | 0/250/400/100 | 1500 | 0 | 0 | - | 1 | 7 | 8192 | 15 |
)";

// The fourth column is the id of the building that researches the row, and the eighth the id of a
// required technology or -1. Row 7, for example, is researched at building 2, the lumber camp, and
// requires row 1, the bronze axes.
const char* const kTechRows = R"(
| 0 | "baskets" | "Woven Baskets" | 0 | 0 | 0/75/0/0 | 250 | -1 | carry 3 |
| 1 | "bronze_axes" | "Bronze Axes" | 2 | 0 | 100/50/0/0 | 300 | -1 | gatherWood 20 |
| 2 | "plough" | "The Plough" | 3 | 0 | 0/125/0/0 | 300 | -1 | farmFood 25, gatherFood 10 |
| 3 | "mining_picks" | "Mining Picks" | 0 | 0 | 100/50/0/0 | 300 | -1 | gatherGold 15, gatherStone 15 |
| 4 | "bronze_weapons" | "Bronze Weapons" | 5 | 0 | 100/0/0/50 | 350 | -1 | infantryAttack 1, cavalryAttack 1 |
| 5 | "leather_armour" | "Leather Armour" | 5 | 0 | 125/0/0/0 | 300 | -1 | infantryArmor 1, cavalryArmor 1 |
| 6 | "wheelbarrow" | "Wheelbarrow" | 0 | 1 | 175/50/0/0 | 400 | 0 | carry 3, villagerSpeed 10 |
| 7 | "iron_axes" | "Iron Axes" | 2 | 1 | 150/100/0/50 | 400 | 1 | gatherWood 20 |
| 8 | "irrigation" | "Irrigation" | 3 | 1 | 150/150/0/0 | 400 | 2 | farmFood 25, gatherFood 10 |
| 9 | "shaft_mining" | "Shaft Mining" | 0 | 1 | 200/100/0/0 | 400 | 3 | gatherGold 20, gatherStone 20 |
| 10 | "iron_weapons" | "Iron Weapons" | 5 | 1 | 150/0/0/100 | 450 | 4 | infantryAttack 1, cavalryAttack 1 |
| 11 | "bronze_armour" | "Bronze Armour" | 5 | 1 | 200/0/0/75 | 450 | 5 | infantryArmor 1, cavalryArmor 1 |
| 12 | "composite_bows" | "Composite Bows" | 6 | 1 | 100/100/0/75 | 450 | -1 | rangedAttack 1, rangedRange 1, rangedArmor 1 |
| 13 | "masonry" | "Masonry" | 0 | 1 | 100/0/150/0 | 400 | -1 | towerAttack 2 |
| 14 | "civic_code" | "Civic Code" | 0 | 1 | 200/0/0/200 | 500 | -1 | territory 4 |
| 15 | "theology" | "Theology" | 10 | 1 | 100/0/0/150 | 450 | -1 | conversion 40 |
)";

// The first cell only picks the entry to compare; the name, cost and time are what the test
// checks.
const char* const kAgeRows = R"(
| 0 | "Ancient Age" | 0/0/0/0 | 0 |
| 1 | "Classical Age" | 500/0/0/150 | 600 |
)";

// After the index come the text id, name, colour, latitude, longitude, style and bonus text. An
// empty bonus is written as a pair of quotes, which unquote reduces to an empty string.
const char* const kCivRows = R"(
| 0 | "rome" | "Rome" | 0xFFD03030 | 41.9 | 12.5 | "rome" | "" |
| 1 | "egypt" | "Egypt" | 0xFF20A0A0 | 29.9 | 31.2 | "egypt" | "" |
| 2 | "persia" | "Persia" | 0xFF8E44C0 | 29.9 | 52.9 | "persia" | "" |
| 3 | "han" | "Han" | 0xFFE8B020 | 34.3 | 108.9 | "han" | "" |
| 4 | "saba" | "Saba" | 0xFF2F6FD6 | 15.4 | 45.3 | "saba" | "Tower houses shelter 10" |
| 5 | "akkad" | "Akkad" | 0xFF4C9A55 | 33.1 | 44.5 | "akkad" | "" |
| 6 | "ottoman" | "Ottomans" | 0xFFC66A84 | 41.01 | 28.98 | "ottoman" | "" |
| 7 | "nabataea" | "Nabataeans" | 0xFFE07832 | 30.33 | 35.44 | "nabataea" | "" |
| 8 | "mughal" | "Mughals" | 0xFF5552A3 | 27.18 | 78.04 | "mughal" | "" |
)";

std::string trim(std::string s) {
  // Only spaces are stripped. For " 25 " the first kept position is 1 and the last is 2, so two
  // characters are taken; a cell of nothing but spaces has no such position and gives an empty
  // string.
  const auto b = s.find_first_not_of(' ');
  const auto e = s.find_last_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// The length test comes first because size() - 2 is unsigned and would wrap on shorter text. Only
// the opening quote is looked at, and the last character is dropped along with it. Cells without
// quotes, such as numbers, pass through unchanged.
std::string unquote(const std::string& s) { return s.size() >= 2 && s.front() == '"' ? s.substr(1, s.size() - 2) : s; }

std::vector<std::vector<std::string>> parseRows(const char* text) {
  std::vector<std::vector<std::string>> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Each raw string starts with a line break straight after its opening parenthesis, so the
    // first line read is empty and must not become a row.
    if (line.empty()) continue;
    std::vector<std::string> cells;
    // Starting at 1 steps over the bar that opens the row. From 0 the search would find that bar
    // first and add an empty cell, shifting every column by one.
    std::size_t at = 1;
    while (true) {
      const auto bar = line.find('|', at);
      // A cell counts only when a bar closes it, so each row must end with one; text after the
      // last bar is dropped.
      if (bar == std::string::npos) break;
      // Trimming has to come before unquoting, since the quotes stand inside the padding spaces
      // and would otherwise not be the first character.
      cells.push_back(unquote(trim(line.substr(at, bar - at))));
      at = bar + 1;
    }
    out.push_back(cells);
  }
  return out;
}

// Base 0 lets the prefix choose the base, so 0x reads as hexadecimal and a leading zero as octal;
// decimal cells must therefore not be padded with zeros. A text without digits makes stoll throw,
// which fails the test.
int64_t num(const std::string& s) { return std::stoll(s, nullptr, 0); }

Cost cost(const std::string& s) {
  Cost c{};
  std::istringstream in(s);
  std::string part;
  // Parts fill the slots from left to right, so "50/0/0/20" sets slot 0 to 50 and slot 3 to 20.
  // Missing parts keep the zero from the initialisation, and a fifth part would not be read.
  for (std::size_t k = 0; k < 4 && std::getline(in, part, '/'); ++k) c[k] = num(part);
  return c;
}

// Every text other than exactly "yes" counts as false, so "no" is a convention of the rows and not
// a checked word.
bool yes(const std::string& s) { return s == "yes"; }

ArmorClass armorClass(const std::string& s) {
  // A name's position becomes the enumerator's value, so this order must follow the declaration of
  // ArmorClass. "building", for instance, is at position 3. A class inserted in the enumeration
  // has to be inserted here at the same place.
  static const std::vector<std::string> names = {"infantry", "ranged", "cavalry", "building", "villager", "ship", "siege"};
  for (std::size_t k = 0; k < names.size(); ++k)
    if (names[k] == s) return static_cast<ArmorClass>(k);
  // This records a failure without leaving the test, so the remaining fields and rows are still
  // compared. The value returned next only satisfies the return type.
  ADD_FAILURE() << "unknown armour class " << s;
  return ArmorClass::infantry;
}

TechEffect techEffect(const std::string& s) {
  // As with the armour classes, the position is the value of the enumerator, from gatherFood at 0
  // to conversion at 16, and must follow the order of TechEffect.
  static const std::vector<std::string> names = {
      "gatherFood", "gatherWood", "gatherGold", "gatherStone", "carry", "farmFood", "villagerSpeed", "infantryAttack",
      "infantryArmor", "rangedAttack", "rangedArmor", "rangedRange", "cavalryAttack", "cavalryArmor", "towerAttack",
      "territory", "conversion"};
  for (std::size_t k = 0; k < names.size(); ++k)
    if (names[k] == s) return static_cast<TechEffect>(k);
  ADD_FAILURE() << "unknown effect " << s;
  return TechEffect::carry;
}

// "cavalry 300, building 300" -> pairs in order; "-" -> none.
template <class K>
std::vector<std::pair<K, int64_t>> pairs(const std::string& s, K (*key)(const std::string&)) {
  // K is deduced from the return type of the function passed as key, so the same parser yields
  // armour classes for unit bonuses and effects for technologies. The order of the cell is kept,
  // and the comparisons depend on it.
  std::vector<std::pair<K, int64_t>> out;
  if (s == "-") return out;
  std::istringstream in(s);
  std::string item;
  while (std::getline(in, item, ',')) {
    std::istringstream words(trim(item));
    std::string name, value;
    // Extraction splits at whitespace, so a name must be a single word. "cavalry 300" gives the
    // name "cavalry" and the value "300".
    words >> name >> value;
    out.emplace_back(key(name), num(value));
  }
  return out;
}

std::vector<int64_t> list(const std::string& s) {
  std::vector<int64_t> out;
  // The dash has to be caught before parsing, because num would throw on it. It differs from "0",
  // which is a list holding id 0, as in the town center's row for the villager.
  if (s == "-") return out;
  std::istringstream in(s);
  std::string item;
  while (std::getline(in, item, ',')) out.push_back(num(trim(item)));
  return out;
}

TEST(ContentTables, UnitTypesMatchTheDesignTable) {
  const auto rows = parseRows(kUnitRows);
  // The sizes are asserted first, so an entry that exists only in the code is noticed even though
  // the loop visits only the written rows. A mismatch ends the test here.
  ASSERT_EQ(unitTypes().size(), rows.size());
  for (const auto& r : rows) {
    // The entry is fetched by the id in the row, not by the row's place in the text. at() throws
    // for an id outside the table, so a bad id fails the test instead of reading past the end.
    const UnitType& u = unitTypes().at(static_cast<std::size_t>(num(r[0])));
    SCOPED_TRACE(r[1]);
    EXPECT_EQ(u.id, num(r[0]));
    EXPECT_EQ(u.key, r[1]);
    EXPECT_EQ(u.name, r[2]);
    EXPECT_EQ(u.hp, num(r[3]));
    EXPECT_EQ(u.speed, num(r[4]));
    EXPECT_EQ(u.radius, num(r[5]));
    EXPECT_EQ(u.sight, num(r[6]));
    EXPECT_EQ(u.cost, cost(r[7]));
    EXPECT_EQ(u.trainTime, num(r[8]));
    EXPECT_EQ(u.attack, num(r[9]));
    EXPECT_EQ(u.range, num(r[10]));
    EXPECT_EQ(u.attackPeriod, num(r[11]));
    EXPECT_EQ(u.armor, num(r[12]));
    EXPECT_EQ(u.armorClass, armorClass(r[13]));
    // Bonuses are compared as an ordered list: the spearman's cavalry 300 must come before its
    // building 300, and a dash expects an empty list.
    EXPECT_EQ(u.bonusVs, pairs(r[14], armorClass));
    EXPECT_EQ(u.villager, yes(r[15]));
    EXPECT_EQ(u.minAge, num(r[16]));
    EXPECT_EQ(u.naval, yes(r[17]));
    EXPECT_EQ(u.buildingsOnly, yes(r[18]));
    EXPECT_EQ(u.splash, num(r[19]));
    // A civ of -1 marks a unit open to all, and a replaces of -1 one that takes no other's place.
    // The legionary's row has 0 and 12: it belongs to civilisation 0, Rome, and replaces unit 12,
    // the swordsman.
    EXPECT_EQ(u.civ, num(r[20]));
    EXPECT_EQ(u.replaces, num(r[21]));
  }
}

TEST(ContentTables, BuildingTypesMatchTheDesignTable) {
  const auto rows = parseRows(kBuildingRows);
  ASSERT_EQ(buildingTypes().size(), rows.size());
  for (const auto& r : rows) {
    const BuildingType& b = buildingTypes().at(static_cast<std::size_t>(num(r[0])));
    SCOPED_TRACE(r[1]);
    EXPECT_EQ(b.id, num(r[0]));
    EXPECT_EQ(b.key, r[1]);
    EXPECT_EQ(b.name, r[2]);
    EXPECT_EQ(b.hp, num(r[3]));
    EXPECT_EQ(b.size, num(r[4]));
    EXPECT_EQ(b.sight, num(r[5]));
    EXPECT_EQ(b.cost, cost(r[6]));
    EXPECT_EQ(b.buildWork, num(r[7]));
    EXPECT_EQ(b.housing, num(r[8]));
    EXPECT_EQ(b.dropOff, num(r[9]));
    EXPECT_EQ(b.trains, list(r[10]));
    EXPECT_EQ(b.minAge, num(r[11]));
    EXPECT_EQ(b.arrowAttack, num(r[12]));
    EXPECT_EQ(b.arrowRange, num(r[13]));
    EXPECT_EQ(b.garrison, num(r[14]));
  }
}

TEST(ContentTables, TechnologiesMatchTheDesignTable) {
  const auto rows = parseRows(kTechRows);
  ASSERT_EQ(techDefs().size(), rows.size());
  for (const auto& r : rows) {
    const TechDef& t = techDefs().at(static_cast<std::size_t>(num(r[0])));
    SCOPED_TRACE(r[1]);
    EXPECT_EQ(t.id, num(r[0]));
    EXPECT_EQ(t.key, r[1]);
    EXPECT_EQ(t.name, r[2]);
    EXPECT_EQ(t.building, num(r[3]));
    EXPECT_EQ(t.minAge, num(r[4]));
    EXPECT_EQ(t.cost, cost(r[5]));
    EXPECT_EQ(t.time, num(r[6]));
    EXPECT_EQ(t.requiresTech, num(r[7]));
    EXPECT_EQ(t.effects, pairs(r[8], techEffect));
  }
}

TEST(ContentTables, AgesMatchTheDesignTable) {
  const auto rows = parseRows(kAgeRows);
  ASSERT_EQ(ageDefs().size(), rows.size());
  for (const auto& r : rows) {
    const AgeDef& a = ageDefs().at(static_cast<std::size_t>(num(r[0])));
    EXPECT_EQ(a.name, r[1]);
    EXPECT_EQ(a.cost, cost(r[2]));
    EXPECT_EQ(a.time, num(r[3]));
  }
}

TEST(ContentTables, CivilisationsMatchTheDesignTableAndEachHasARuler) {
  const auto rows = parseRows(kCivRows);
  ASSERT_EQ(civDefs().size(), rows.size());
  for (const auto& r : rows) {
    const CivDef& c = civDefs().at(static_cast<std::size_t>(num(r[0])));
    SCOPED_TRACE(r[1]);
    EXPECT_EQ(c.id, r[1]);
    EXPECT_EQ(c.name, r[2]);
    // stoull accepts the 0x prefix in base 16. The values have their top bit set, so they exceed a
    // signed 32-bit integer but fit the unsigned type they are cast to.
    EXPECT_EQ(c.color, static_cast<uint32_t>(std::stoull(r[3], nullptr, 16)));
    EXPECT_DOUBLE_EQ(c.lat, std::stod(r[4]));
    EXPECT_DOUBLE_EQ(c.lon, std::stod(r[5]));
    EXPECT_EQ(c.style, r[6]);
    EXPECT_EQ(c.bonusText, r[7]);
    // The rows have no column for the ruler, so this asks only that one is present; the titles
    // themselves are checked in the next test.
    EXPECT_FALSE(c.ruler.empty());
  }
}

TEST(ContentTables, RulerTitlesFollowTheCivilisation) {
  const std::vector<std::pair<int64_t, std::string>> cases = {
      {0, "Emperor"}, {1, "Pharaoh"}, {2, "Shah"}, {3, "Emperor"}, {4, "King"},
      {5, "King"},    {6, "Sultan"},  {7, "King"}, {8, "Padishah"}};
  // The unit table calls this type "Royal unit", so the lookup must put the civilisation's title
  // in place of the table's name. The two lines after it show that ordinary units keep their table
  // name whatever the civilisation.
  for (const auto& [civ, title] : cases) EXPECT_EQ(unitName(units::king, civ), title) << "civ " << civ;
  EXPECT_EQ(unitName(units::scout, 3), "Scout Cavalry");
  EXPECT_EQ(unitName(units::villager, 8), "Villager");
}

TEST(ContentTables, UniqueUnitsReplaceGenericOnesFromTheirAge) {
  struct Case {
    int64_t civ, age, type;
    bool trainable;
  };
  // Replacement starts at the age of the unique unit: Egypt trains archers at age 0 but not at age
  // 1, when the chariot archer arrives. The swordsman's own row has a minimum age of 1, yet Rome's
  // case at age 0 expects true, so a true result here does not mean that the unit's age has been
  // reached.
  const Case cases[] = {
      {0, 0, units::swordsman, true},  // Rome before the Classical Age still has swordsmen
      {0, 1, units::swordsman, false}, // then the legionary takes their place
      {0, 1, units::legionary, true},
      {1, 1, units::legionary, false}, // legionaries are Rome's alone
      {1, 1, units::archer, false},    // Egypt's chariot archer replaces the archer
      {1, 0, units::archer, true},
      {2, 1, units::spearman, false},  // Persia's immortal replaces the spearman
      {3, 1, units::archer, false},    // Han's crossbowman replaces the archer
      {4, 1, units::archer, true},     // Saba has no unique unit
      {4, 1, units::king, false},      // the ruler is never trained
      {5, 0, units::villager, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(canTrainAs(c.civ, c.age, c.type), c.trainable) << "civ " << c.civ << " age " << c.age << " type " << c.type;
}

TEST(ContentTables, GarrisonRulesByUnitAndBuilding) {
  struct Case {
    int64_t unit, building;
    bool allowed;
  };
  // Neither the building's capacity nor the armour class decides alone. The town center holds 10
  // but refuses the scout, which the fort accepts. The caravan shares the scout's cavalry class
  // and is still kept out of the fort, and the animal is refused although it shares the villager's
  // class.
  const Case cases[] = {
      {units::scout, buildings::fort, true},         {units::scout, buildings::townCenter, false},
      {units::ram, buildings::fort, false},          {units::villager, buildings::townCenter, true},
      {units::archer, buildings::tower, true},       {units::villager, buildings::house, false},
      {units::transport, buildings::fort, false},    {units::animal, buildings::fort, false},
      {units::caravan, buildings::fort, false},      {units::chariotArcher, buildings::tower, false},
      {units::catapult, buildings::townCenter, false}, {units::king, buildings::tower, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(canGarrisonIn(c.unit, c.building), c.allowed) << "unit " << c.unit << " in " << c.building;
}

TEST(ContentTables, FeatureResourcesAndAmounts) {
  // Both arrays are indexed by feature, and -1 means that the feature yields no resource. Feature
  // 6, the deer, yields resource 0 with an amount of 150 in the array below.
  EXPECT_EQ(kFeatureResource, (std::array<int64_t, 7>{-1, 1, 3, 2, 0, 0, 0}));
  // Features 2 and 3 have a resource above but an amount of 0 here, so a zero amount does not
  // imply that there is no resource.
  EXPECT_EQ(kFeatureAmount, (std::array<int64_t, 7>{0, 100, 0, 0, 125, 200, 150}));
  EXPECT_EQ(featureName(6), "Deer");
  EXPECT_EQ(resourceName(2), "Stone");
}

}  // namespace
}  // namespace qv
