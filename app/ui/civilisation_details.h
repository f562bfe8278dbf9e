#pragma once
// What a civilisation's page says about it: the history, the capital, its
// unique units with their figures, and its economy. The texts are built from
// the content tables here, apart from the drawing, so every line can be
// checked without a window.

#include "sim/content.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// "4" for a whole number, "4.5" otherwise (one decimal).
std::string formatNumber(double value);

// "60 food · 20 gold": the resources above 0, in the order food, wood,
// stone, gold.
std::string costText(const Cost& cost);

// "cavalry": the lower-case name of an armour class.
std::string_view armourClassName(ArmorClass armourClass);

// The population one house supports for a civilisation: Saba's tower houses
// hold twice the standard.
std::int64_t housePopulation(std::int64_t civ);

struct UnitFigure {
  std::string value;    // "70", "4", "Melee"
  std::string caption;  // "Health", "Range (cells)"
};

struct UnitBlock {
  std::string name;         // "Legionary"
  std::string trainedLine;  // "Classical Age · Barracks · Replaces Swordsman"
  std::vector<UnitFigure> figures;  // health, attack, armour, range
  std::string costLine;     // "Cost: 55 food · 25 gold  •  Trains in 26s"
  std::string bonusLine;    // "×1.5 damage vs infantry · ×1.5 damage vs siege", or empty
};

// The block a civilisation page shows for one of its units.
UnitBlock unitBlock(const UnitType& unit);

struct CivDetails {
  std::string label;       // region · title
  std::string name;        // "Rome"
  std::string ledBy;       // "Led by Augustus"
  std::string history;     // the paragraph
  std::string earthStart;  // "Earth map start: Rome"
  std::vector<UnitBlock> units;  // the civilisation's own units, in table order
  std::string economyLabel;      // "Unique ability · Tower houses" or "Economy"
  std::vector<std::string> economyLines;
};

// The page of the civilisation at this row of the table; rows outside the
// table give an empty page.
CivDetails civDetails(std::int64_t civ);

}  // namespace qv
