/*
 * Holds the fixed game data as tables of units, buildings, technologies, ages and civilisations,
 * with lookups and a few rules computed from them. Ids are table positions, and the tables refer
 * to each other by those numbers: a building lists the unit ids it trains, and a unit names the
 * civilisation it belongs to and the unit it replaces. The functions change nothing, so an answer
 * depends only on the arguments and the tables.
 */
#include "sim/content.h"

#include <stdexcept>

namespace qv {

namespace {

using A = ArmorClass;
using E = TechEffect;

// unitType uses the id as a position, so row k must hold id k, and a row put in the middle would
// shift the meaning of later ids. An attack of 0 keeps a unit out of combat and a range of 0 makes
// it melee. Bonuses are percentages of the whole blow: in Combat::damage a spearman's attack of 4
// against cavalry gives 400 * 300 / 100 = 1200 hundredths, or 12, less armour of 2, so 10 before
// technologies.
const std::vector<UnitType> kUnits = {
    // id key name hp speed radius sight cost trainTime attack range attackPeriod armor class bonusVs
    // villager minAge naval buildingsOnly splash civ replaces
    {0, "villager", "Villager", 25, 110, 200, 4, {50, 0, 0, 0}, 250, 3, 0, 20, 0, A::villager, {},
     true, 0, false, false, 0, -1, -1},
    {1, "spearman", "Spearman", 45, 100, 220, 4, {35, 25, 0, 0}, 220, 4, 0, 20, 1, A::infantry,
     {{A::cavalry, 300}, {A::building, 300}}, false, 0, false, false, 0, -1, -1},
    {2, "archer", "Archer", 30, 100, 200, 6, {0, 25, 0, 45}, 350, 4, 4096, 20, 0, A::ranged,
     {{A::infantry, 150}}, false, 0, false, false, 0, -1, -1},
    {3, "slinger", "Slinger", 30, 100, 200, 5, {30, 0, 0, 20}, 250, 3, 3072, 20, 0, A::ranged,
     {{A::ranged, 250}}, false, 0, false, false, 0, -1, -1},
    {4, "scout", "Scout Cavalry", 45, 190, 280, 7, {80, 0, 0, 0}, 300, 3, 0, 20, 0, A::cavalry,
     {{A::ranged, 200}, {A::building, 150}}, false, 0, false, false, 0, -1, -1},
    {5, "animal", "Wild animal", 7, 70, 220, 3, {0, 0, 0, 0}, 0, 0, 0, 20, 0, A::villager, {},
     false, 0, false, false, 0, -1, -1},
    {6, "caravan", "Caravan", 70, 90, 260, 4, {60, 0, 0, 40}, 300, 0, 0, 20, 1, A::cavalry, {},
     false, 0, false, false, 0, -1, -1},
    {7, "fishing_boat", "Fishing Boat", 60, 100, 300, 5, {0, 60, 0, 0}, 300, 0, 0, 20, 0, A::ship,
     {}, false, 0, true, false, 0, -1, -1},
    {8, "war_galley", "War Galley", 150, 115, 360, 7, {0, 90, 0, 50}, 400, 6, 5120, 25, 1, A::ship,
     {}, false, 0, true, false, 0, -1, -1},
    {9, "trade_ship", "Trade Ship", 110, 110, 340, 5, {0, 80, 0, 40}, 350, 0, 0, 20, 1, A::ship, {},
     false, 0, true, false, 0, -1, -1},
    {10, "transport", "Transport Ship", 140, 105, 360, 5, {0, 100, 0, 0}, 350, 0, 0, 20, 1, A::ship,
     {}, false, 0, true, false, 0, -1, -1},
    {11, "priest", "Priest", 30, 85, 200, 6, {0, 0, 0, 100}, 400, 0, 0, 20, 0, A::villager, {},
     false, 1, false, false, 0, -1, -1},
    {12, "swordsman", "Swordsman", 60, 95, 200, 4, {50, 0, 0, 20}, 260, 6, 0, 20, 2, A::infantry,
     {{A::infantry, 150}, {A::siege, 150}}, false, 1, false, false, 0, -1, -1},
    {13, "cavalry", "Cavalry", 110, 165, 300, 5, {70, 0, 0, 60}, 320, 7, 0, 20, 2, A::cavalry,
     {{A::ranged, 200}, {A::siege, 200}}, false, 1, false, false, 0, -1, -1},
    {14, "ram", "Battering Ram", 200, 60, 330, 3, {0, 160, 0, 60}, 450, 4, 0, 30, 4, A::siege,
     {{A::building, 1000}}, false, 1, false, true, 0, -1, -1},
    {15, "catapult", "Catapult", 90, 55, 330, 6, {0, 180, 0, 80}, 500, 8, 8192, 60, 1, A::siege,
     {{A::building, 400}}, false, 1, false, false, 1024, -1, -1},
    {16, "legionary", "Legionary", 70, 95, 200, 4, {55, 0, 0, 25}, 260, 7, 0, 20, 3, A::infantry,
     {{A::infantry, 150}, {A::siege, 150}}, false, 1, false, false, 0, 0, 12},
    {17, "chariot_archer", "Chariot Archer", 75, 150, 340, 6, {60, 40, 0, 30}, 320, 4, 4096, 20, 1,
     A::cavalry, {{A::infantry, 150}}, false, 1, false, false, 0, 1, 2},
    {18, "immortal", "Immortal", 60, 100, 200, 5, {45, 0, 0, 15}, 240, 6, 0, 20, 2, A::infantry,
     {{A::cavalry, 300}}, false, 1, false, false, 0, 2, 1},
    {19, "crossbowman", "Crossbowman", 35, 95, 200, 6, {0, 30, 0, 40}, 280, 6, 5120, 30, 1,
     A::ranged, {{A::infantry, 200}}, false, 1, false, false, 0, 3, 2},
    {20, "king", "Royal unit", 75, 140, 220, 5, {0, 0, 0, 0}, 0, 0, 0, 20, 0, A::villager, {}, false,
     0, false, false, 0, -1, -1},
};

// Row k must hold id k here too. The trains lists name generic and unique units side by side, such
// as 12 and 16 for the barracks, and canTrainAs decides between them. Combat::towers lets a
// finished building shoot when arrowAttack is above 0, and adds half the building's size to
// arrowRange, so the range counts from the edge rather than the centre. A garrison of 0 means that
// nobody can enter.
const std::vector<BuildingType> kBuildings = {
    // id key name hp size sight cost buildWork housing dropOff trains minAge arrowAttack arrowRange garrison
    {0, "town_center", "Town Center", 2400, 4, 8, {0, 275, 100, 0}, 1500, 5, 15, {0}, 0, 4, 6144, 10},
    {1, "house", "House", 550, 2, 2, {0, 25, 0, 0}, 250, 5, 0, {}, 0, 0, 0, 0},
    {2, "lumber_camp", "Lumber Camp", 600, 2, 2, {0, 100, 0, 0}, 350, 0, 2, {}, 0, 0, 0, 0},
    {3, "mill", "Mill", 600, 2, 2, {0, 100, 0, 0}, 350, 0, 1, {}, 0, 0, 0, 0},
    {4, "mine", "Mine", 1500, 2, 3, {0, 150, 0, 0}, 400, 0, 0, {}, 0, 0, 0, 0},
    {5, "barracks", "Barracks", 1200, 3, 3, {0, 175, 0, 0}, 500, 0, 0, {1, 3, 12, 16, 18}, 0, 0, 0, 0},
    {6, "archery_range", "Archery Range", 1200, 3, 3, {0, 175, 0, 0}, 500, 0, 0, {2, 17, 19}, 1, 0, 0, 0},
    {7, "farm", "Farm", 480, 2, 0, {0, 60, 0, 0}, 150, 0, 0, {}, 0, 0, 0, 0},
    {8, "market", "Market", 1800, 3, 4, {0, 150, 0, 0}, 400, 0, 0, {6}, 0, 0, 0, 0},
    {9, "dock", "Dock", 1800, 3, 5, {0, 150, 0, 0}, 450, 0, 1, {7, 9, 10, 8}, 0, 0, 0, 0},
    {10, "temple", "Temple", 1600, 3, 5, {0, 100, 150, 50}, 600, 0, 0, {11}, 1, 0, 0, 0},
    {11, "stable", "Stable", 1500, 3, 4, {0, 175, 0, 0}, 500, 0, 0, {13}, 1, 0, 0, 0},
    {12, "siege_workshop", "Siege Workshop", 1500, 3, 4, {0, 200, 0, 50}, 550, 0, 0, {14, 15}, 1, 0, 0, 0},
    {13, "tower", "Watchtower", 650, 1, 8, {0, 40, 100, 0}, 350, 0, 0, {}, 1, 5, 7168, 5},
    {14, "wall", "Stone Wall", 500, 1, 2, {0, 0, 8, 0}, 60, 0, 0, {}, 1, 0, 0, 0},
    {15, "gate", "Gate", 800, 1, 2, {0, 20, 20, 0}, 120, 0, 0, {}, 1, 0, 0, 0},
    {16, "fort", "Fort", 4000, 4, 8, {0, 250, 400, 100}, 1500, 0, 0, {}, 1, 7, 8192, 15},
};

// The number after the name matches a building id, such as 10, the temple, for theology. The
// number before the effects is -1 or the id of an earlier row: iron_axes has 1, which is
// bronze_axes. An effect of towerAttack is added to each arrow before armour, so a bonus of 2
// lifts a watchtower's 5 to 7.
const std::vector<TechDef> kTechs = {
    {0, "baskets", "Woven Baskets", 0, 0, {0, 75, 0, 0}, 250, -1, {{E::carry, 3}}},
    {1, "bronze_axes", "Bronze Axes", 2, 0, {100, 50, 0, 0}, 300, -1, {{E::gatherWood, 20}}},
    {2, "plough", "The Plough", 3, 0, {0, 125, 0, 0}, 300, -1, {{E::farmFood, 25}, {E::gatherFood, 10}}},
    {3, "mining_picks", "Mining Picks", 0, 0, {100, 50, 0, 0}, 300, -1,
     {{E::gatherGold, 15}, {E::gatherStone, 15}}},
    {4, "bronze_weapons", "Bronze Weapons", 5, 0, {100, 0, 0, 50}, 350, -1,
     {{E::infantryAttack, 1}, {E::cavalryAttack, 1}}},
    {5, "leather_armour", "Leather Armour", 5, 0, {125, 0, 0, 0}, 300, -1,
     {{E::infantryArmor, 1}, {E::cavalryArmor, 1}}},
    {6, "wheelbarrow", "Wheelbarrow", 0, 1, {175, 50, 0, 0}, 400, 0, {{E::carry, 3}, {E::villagerSpeed, 10}}},
    {7, "iron_axes", "Iron Axes", 2, 1, {150, 100, 0, 50}, 400, 1, {{E::gatherWood, 20}}},
    {8, "irrigation", "Irrigation", 3, 1, {150, 150, 0, 0}, 400, 2, {{E::farmFood, 25}, {E::gatherFood, 10}}},
    {9, "shaft_mining", "Shaft Mining", 0, 1, {200, 100, 0, 0}, 400, 3,
     {{E::gatherGold, 20}, {E::gatherStone, 20}}},
    {10, "iron_weapons", "Iron Weapons", 5, 1, {150, 0, 0, 100}, 450, 4,
     {{E::infantryAttack, 1}, {E::cavalryAttack, 1}}},
    {11, "bronze_armour", "Bronze Armour", 5, 1, {200, 0, 0, 75}, 450, 5,
     {{E::infantryArmor, 1}, {E::cavalryArmor, 1}}},
    {12, "composite_bows", "Composite Bows", 6, 1, {100, 100, 0, 75}, 450, -1,
     {{E::rangedAttack, 1}, {E::rangedRange, 1}, {E::rangedArmor, 1}}},
    {13, "masonry", "Masonry", 0, 1, {100, 0, 150, 0}, 400, -1, {{E::towerAttack, 2}}},
    {14, "civic_code", "Civic Code", 0, 1, {200, 0, 0, 200}, 500, -1, {{E::territory, 4}}},
    {15, "theology", "Theology", 10, 1, {100, 0, 0, 150}, 450, -1, {{E::conversion, 40}}},
};

// The position is the age number that minAge is compared with: 0 for the first row, 1 for the
// second.
const std::vector<AgeDef> kAges = {
    {"Ancient Age", {0, 0, 0, 0}, 0},
    {"Classical Age", {500, 0, 0, 150}, 600},
};

// There is no id column, so the position alone is the civilisation's id. The civ column of kUnits
// and the cases in unitName rely on it: moving the first row would give the legionary and the
// title for 0 to another civilisation.
const std::vector<CivDef> kCivs = {
    {"rome", "Rome", "Augustus", 0xFFD03030u, 41.9, 12.5, "rome", ""},
    {"egypt", "Egypt", "Ramesses II", 0xFF20A0A0u, 29.9, 31.2, "egypt", ""},
    {"persia", "Persia", "Cyrus the Great", 0xFF8E44C0u, 29.9, 52.9, "persia", ""},
    {"han", "Han", "Emperor Wu of Han", 0xFFE8B020u, 34.3, 108.9, "han", ""},
    {"saba", "Saba", "Karib'il Watar", 0xFF2F6FD6u, 15.4, 45.3, "saba", "Tower houses shelter 10"},
    {"akkad", "Akkad", "Sargon of Akkad", 0xFF4C9A55u, 33.1, 44.5, "akkad", ""},
    {"ottoman", "Ottomans", "Suleiman the Magnificent", 0xFFC66A84u, 41.01, 28.98, "ottoman", ""},
    {"nabataea", "Nabataeans", "Aretas IV", 0xFFE07832u, 30.33, 35.44, "nabataea", ""},
    {"mughal", "Mughals", "Akbar", 0xFF5552A3u, 27.18, 78.04, "mughal", ""},
};

}  // namespace

// The result is a percentage of the blow, so 150 means one and a half times, not 150 more. No
// value means that the blow stays as it is.
std::optional<int64_t> UnitType::bonusAgainst(ArmorClass target) const {
  for (const auto& [cls, pct] : bonusVs) {
    if (cls == target) return pct;
  }
  return std::nullopt;
}

// These references stay valid for the whole run, but the tables are built during static
// initialisation, so another file's static initialiser must not count on them being filled.
const std::vector<UnitType>& unitTypes() { return kUnits; }
const std::vector<BuildingType>& buildingTypes() { return kBuildings; }
const std::vector<TechDef>& techDefs() { return kTechs; }
const std::vector<AgeDef>& ageDefs() { return kAges; }
const std::vector<CivDef>& civDefs() { return kCivs; }

// An id outside the table throws std::out_of_range. That includes -1, which the cast turns into a
// huge index.
const UnitType& unitType(int64_t id) { return kUnits.at(static_cast<std::size_t>(id)); }
const BuildingType& buildingType(int64_t id) { return kBuildings.at(static_cast<std::size_t>(id)); }

std::string_view resourceName(int64_t resource) {
  static constexpr std::array<std::string_view, kResourceCount> names = {"Food", "Wood", "Stone", "Gold"};
  // Checked on both sides, so an unknown number gives an empty name instead of a read outside the
  // array.
  return resource >= 0 && resource < kResourceCount ? names[static_cast<std::size_t>(resource)] : "";
}

std::string_view featureName(int64_t f) {
  static constexpr std::array<std::string_view, kFeatureCount> names = {
      "None", "Tree", "Gold deposit", "Stone deposit", "Berry bush", "Fish", "Deer"};
  return f >= 0 && f < kFeatureCount ? names[static_cast<std::size_t>(f)] : "";
}

// The civilisation matters only for the king; other types take their name from the table, and an
// unknown type throws.
std::string_view unitName(int64_t type, int64_t civ) {
  if (type != units::king) return unitType(type).name;
  switch (civ) {
    case 0:
    case 3:
      return "Emperor";
    case 1:
      return "Pharaoh";
    case 2:
      return "Shah";
    case 6:
      return "Sultan";
    case 8:
      return "Padishah";
    default:
      return "King";
  }
}

// Tells whether a civilisation gets this unit rather than a replacement. Civilisation 2 may train
// the spearman (1) in age 0, but not in age 1, when the immortal (18) takes over. The unit's own
// minAge is not tested, so the caller has to compare it with the age.
bool canTrainAs(int64_t civ, int64_t age, int64_t type) {
  if (type == units::king) return false;
  const UnitType& u = unitType(type);
  if (u.civ != -1 && u.civ != civ) return false;
  for (const UnitType& other : kUnits) {
    // Once a civilisation's unique unit is available it takes the generic unit's place.
    if (other.civ == civ && other.replaces == type && other.minAge <= age) return false;
  }
  return true;
}

// Looks at types only; whether there is still room is for the caller to check.
bool canGarrisonIn(int64_t type, int64_t bType) {
  const BuildingType& b = buildingType(bType);
  if (b.garrison == 0) return false;
  const UnitType& u = unitType(type);
  // Caravans have cavalry armour, so without this test they would be let into a fort.
  if (u.naval || type == units::animal || type == units::caravan) return false;
  if (u.armorClass == ArmorClass::siege) return false;
  // Goes by armour class, so the chariot archer is limited to forts although the archer it
  // replaces is not.
  if (u.armorClass == ArmorClass::cavalry) return bType == buildings::fort;
  return true;
}

}  // namespace qv
