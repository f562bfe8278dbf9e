/*
 * Turns rows of the content tables into the finished strings of a civilisation's page. civDetails
 * gathers the page: it looks up the history by the civilisation's id, runs every unit type that
 * belongs to it through unitBlock, and words the economy from the house population. The number,
 * cost and joining helpers below feed both. Nothing is kept between calls, so the same row gives
 * the same page as long as the tables stay the same.
 */
#include "app/ui/civilisation_details.h"

#include "app/game/civ_history.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace qv {

namespace {

// Saba's civilisation row: its houses are tower houses.
constexpr std::int64_t kSaba = 4;
constexpr std::int64_t kTowerHousePopulation = 10;

// The separator goes in only once there is some text, so an empty list gives an empty string and a
// single part stands alone.
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Buildings list what they train, not the other way round, so the whole building table is searched
// for the unit's id. An age outside the table leaves that part empty, and a negative `replaces`
// means the unit replaces nothing.
std::string trainedLine(const UnitType& unit) {
  std::vector<std::string> trainers;
  for (const BuildingType& building : buildingTypes()) {
    for (const std::int64_t trained : building.trains) {
      if (trained == unit.id) trainers.emplace_back(building.name);
    }
  }
  const auto age = static_cast<std::size_t>(unit.minAge);
  std::string line = age < ageDefs().size() ? std::string(ageDefs()[age].name) : std::string();
  line += " · " + joined(trainers, " / ");
  if (unit.replaces >= 0) line += " · Replaces " + std::string(unitType(unit.replaces).name);
  return line;
}

}  // namespace

UnitBlock unitBlock(const UnitType& unit) {
  UnitBlock block;
  block.name = unit.name;
  block.trainedLine = trainedLine(unit);
  // A range of 0 reads as melee; other ranges are stored in 1024ths of a cell, so 4608 shows as
  // "4.5".
  block.figures = {
      {std::to_string(unit.hp), "Health"},
      {std::to_string(unit.attack), "Attack"},
      {std::to_string(unit.armor), "Armour"},
      unit.range == 0 ? UnitFigure{"Melee", "Range"}
                      : UnitFigure{formatNumber(static_cast<double>(unit.range) / 1024.0), "Range (cells)"},
  };
  // The training time is stored in tenths of a second: 260 gives "26s".
  block.costLine = "Cost: " + costText(unit.cost) + "  •  Trains in " +
                   formatNumber(static_cast<double>(unit.trainTime) / 10.0) + "s";
  std::vector<std::string> bonuses;
  for (const auto& [target, percent] : unit.bonusVs) {
    // Bonuses are percentages of normal damage: 150 becomes "×1.5", while 100 or less is no bonus
    // and is not shown.
    if (percent <= 100) continue;
    bonuses.push_back("×" + formatNumber(static_cast<double>(percent) / 100.0) + " damage vs " +
                      std::string(armourClassName(target)));
  }
  block.bonusLine = joined(bonuses, " · ");
  return block;
}

std::string formatNumber(double value) {
  char text[32];
  if (value == std::floor(value)) {
    std::snprintf(text, sizeof text, "%.0f", value);
  } else {
    std::snprintf(text, sizeof text, "%.1f", value);
  }
  return text;
}

std::string costText(const Cost& cost) {
  std::vector<std::string> parts;
  for (std::int64_t r = 0; r < kResourceCount; ++r) {
    const std::int64_t amount = cost[static_cast<std::size_t>(r)];
    if (amount > 0) parts.push_back(std::to_string(amount) + " " + lowerCase(resourceName(r)));
  }
  return joined(parts, " · ");
}

std::string_view armourClassName(ArmorClass armourClass) {
  static constexpr std::array<std::string_view, kArmorClassCount> kNames = {
      "infantry", "ranged", "cavalry", "building", "villager", "ship", "siege"};
  const auto index = static_cast<std::size_t>(armourClass);
  // A value outside the enum's named range gives an empty name instead of reading past the table.
  return index < kNames.size() ? kNames[index] : std::string_view();
}

std::int64_t housePopulation(std::int64_t civ) {
  return civ == kSaba ? kTowerHousePopulation : buildingType(buildings::house).housing;
}

CivDetails civDetails(std::int64_t civ) {
  CivDetails details;
  if (civ < 0 || civ >= static_cast<std::int64_t>(civDefs().size())) return details;
  const CivDef& def = civDefs()[static_cast<std::size_t>(civ)];
  details.name = def.name;
  details.ledBy = "Led by " + std::string(def.ruler);
  // A civilisation without a history entry keeps an empty label, history and Earth start; the rest
  // of the page is still filled.
  if (const CivHistory* history = civHistory(def.id)) {
    details.label = std::string(history->region) + " · " + std::string(history->title);
    details.history = history->history;
    details.earthStart = "Earth map start: " + std::string(history->capital);
  }
  for (const UnitType& unit : unitTypes()) {
    if (unit.civ == civ) details.units.push_back(unitBlock(unit));
  }

  const std::int64_t standard = buildingType(buildings::house).housing;
  const std::int64_t h = housePopulation(civ);
  if (h > standard) {
    details.economyLabel = "Unique ability · Tower houses";
    details.economyLines = {
        std::to_string(h) + " population per house — +" + std::to_string(h - standard) + " over a standard house.",
        "House cost: " + costText(buildingType(buildings::house).cost)};
  } else {
    details.economyLabel = "Economy";
    details.economyLines = {"Houses support " + std::to_string(h) + " population each. Standard economy rules."};
  }
  return details;
}

}  // namespace qv
