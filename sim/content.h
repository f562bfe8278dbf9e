// The game's constant content: unit, building, technology, age and
// civilisation tables, addressed by row index. Every client holds the same
// tables; the lockstep simulation relies on that, so values are exact and
// rows never move.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

enum class ArmorClass : int64_t { infantry = 0, ranged, cavalry, building, villager, ship, siege };
constexpr int64_t kArmorClassCount = 7;

// The index of each value is its slot in PlayerState::bonus.
enum class TechEffect : int64_t {
  gatherFood = 0,
  gatherWood,
  gatherGold,
  gatherStone,
  carry,
  farmFood,
  villagerSpeed,
  infantryAttack,
  infantryArmor,
  rangedAttack,
  rangedArmor,
  rangedRange,
  cavalryAttack,
  cavalryArmor,
  towerAttack,
  territory,
  conversion,
};
constexpr int64_t kTechEffectCount = 17;

// Resources are indexed this way in every cost, stock and carry.
enum Resource : int64_t { kFood = 0, kWood = 1, kStone = 2, kGold = 3 };
constexpr int64_t kResourceCount = 4;
using Cost = std::array<int64_t, kResourceCount>;
std::string_view resourceName(int64_t resource);

struct UnitType {
  int64_t id;
  std::string_view key;
  std::string_view name;
  int64_t hp;
  int64_t speed;   // fixed-point units per tick
  int64_t radius;  // fixed point
  int64_t sight;   // cells
  Cost cost;
  int64_t trainTime;
  int64_t attack;
  int64_t range;  // fixed point; 0 = melee
  int64_t attackPeriod;
  int64_t armor;
  ArmorClass armorClass;
  std::vector<std::pair<ArmorClass, int64_t>> bonusVs;  // damage percentage by target class
  bool villager;
  int64_t minAge;
  bool naval;
  bool buildingsOnly;
  int64_t splash;  // fixed point; 0 = none
  int64_t civ;     // -1 = every civilisation
  int64_t replaces;

  // The damage percentage against a class, if the unit has one.
  std::optional<int64_t> bonusAgainst(ArmorClass target) const;
};

struct BuildingType {
  int64_t id;
  std::string_view key;
  std::string_view name;
  int64_t hp;
  int64_t size;  // footprint side in cells
  int64_t sight;
  Cost cost;
  int64_t buildWork;
  int64_t housing;
  int64_t dropOff;  // bit per resource
  std::vector<int64_t> trains;
  int64_t minAge;
  int64_t arrowAttack;
  int64_t arrowRange;  // fixed point
  int64_t garrison;
};

struct TechDef {
  int64_t id;
  std::string_view key;
  std::string_view name;
  int64_t building;
  int64_t minAge;
  Cost cost;
  int64_t time;
  int64_t requiresTech;  // prerequisite TechDef id, -1 = none (`requires` is a C++ keyword)
  std::vector<std::pair<TechEffect, int64_t>> effects;
};

struct AgeDef {
  std::string_view name;
  Cost cost;
  int64_t time;
};

struct CivDef {
  std::string_view id;
  std::string_view name;
  std::string_view ruler;
  uint32_t color;  // 0xAARRGGBB
  double lat;
  double lon;
  std::string_view style;
  std::string_view bonusText;
};

// Well-known rows the rules refer to by number.
namespace units {
constexpr int64_t villager = 0, spearman = 1, archer = 2, slinger = 3, scout = 4, animal = 5,
                  caravan = 6, fishingBoat = 7, warGalley = 8, tradeShip = 9, transport = 10,
                  priest = 11, swordsman = 12, cavalry = 13, ram = 14, catapult = 15,
                  legionary = 16, chariotArcher = 17, immortal = 18, crossbowman = 19, king = 20;
}
namespace buildings {
constexpr int64_t townCenter = 0, house = 1, lumberCamp = 2, mill = 3, mine = 4, barracks = 5,
                  archeryRange = 6, farm = 7, market = 8, dock = 9, temple = 10, stable = 11,
                  siegeWorkshop = 12, tower = 13, wall = 14, gate = 15, fort = 16;
}

const std::vector<UnitType>& unitTypes();
const std::vector<BuildingType>& buildingTypes();
const std::vector<TechDef>& techDefs();
const std::vector<AgeDef>& ageDefs();
const std::vector<CivDef>& civDefs();

const UnitType& unitType(int64_t id);
const BuildingType& buildingType(int64_t id);

// Natural features of a cell: 0 none, 1 tree, 2 gold deposit, 3 stone deposit,
// 4 berry bush, 5 fish, 6 hunt.
namespace features {
constexpr int64_t none = 0, tree = 1, gold = 2, stone = 3, berries = 4, fish = 5, hunt = 6;
}
constexpr int64_t kFeatureCount = 7;
constexpr std::array<int64_t, kFeatureCount> kFeatureResource = {-1, 1, 3, 2, 0, 0, 0};
constexpr std::array<int64_t, kFeatureCount> kFeatureAmount = {0, 100, 0, 0, 125, 200, 150};
std::string_view featureName(int64_t feature);

// The ruler's title for unit type 20, the type's name otherwise.
std::string_view unitName(int64_t unitType, int64_t civ);
// Whether a civilisation may train a unit type at an age (the type's own
// minimum age is the train command's business).
bool canTrainAs(int64_t civ, int64_t age, int64_t unitType);
bool canGarrisonIn(int64_t unitType, int64_t buildingType);

}  // namespace qv
