// The one way for everything outside the simulation (the game controller,
// the screens, the renderer, the minimap, the computer players) to look at a
// match: a cheap, read-only window onto a CivSim as one player sees it. It
// applies the fog of war (what the player has explored, what it sees this
// tick), hides other players' private state (orders, queues, cargo) and
// answers the few derived questions the interface and the computer players
// ask. It holds no simulation data of its own: build one whenever needed.
//
// Accessors marked raw apply no fog or ownership test: pass them only ids
// obtained from entities(), own() or occupant(). Every accessor is safe for
// any id or cell, though: an id or cell outside the match gives the neutral
// value (0, -1, false, none or an empty list).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "sim/fog.h"
#include "sim/hpa.h"
#include "sim/world.h"

namespace qv {

class CivSim;

// A body lying on the ground, for the renderer.
struct CorpseView {
  int64_t id;       // the dead unit's entity id
  int64_t type;     // its UnitType
  int64_t owner;    // 255 for a wild animal
  int64_t x, y;     // where it lies (a carcass: its cell's centre)
  int64_t age;      // ticks since death
  int64_t species;  // the unit's auxA: for an animal, with the id, its species
  bool carcass;     // a dead animal lying as a huntable carcass

  // How long a body stays: a wild animal's 3000 ticks, anyone else's 1800.
  static int64_t lifetime(int64_t type, int64_t owner);
  int64_t lifetime() const { return lifetime(type, owner); }
};

// A trader's current trip, as its owner sees it.
struct TradeView {
  int64_t home;         // home market or dock
  int64_t destination;  // market or dock it trades with
  bool headingHome;
  int64_t cargo;        // value of the goods carried
};

// A trader's resource ratios, lowest 4-bit field first: the one its owner
// set and the one in use for the current trip.
struct TradeRatioView {
  std::array<int64_t, 4> set;
  std::array<int64_t, 4> inUse;
};

class PlayerView {
 public:
  // `reveal` sees and knows everything (the controller's reveal-map switch);
  // computer players always look without it.
  PlayerView(const CivSim& sim, int64_t player, bool reveal = false);

  int64_t player() const { return player_; }
  bool reveal() const { return reveal_; }

  // --- the match ---
  // The viewing player's state; the view must name a joined player.
  const PlayerState& me() const { return world().players[static_cast<std::size_t>(player_)]; }
  const std::vector<PlayerState>& players() const;
  int64_t tick() const { return world().tick; }
  VictoryCondition victory() const;
  // Where my ruler is: the building or ship it sits in, else its own id;
  // -1 without a living ruler.
  int64_t royalLocation() const;

  // --- raw ---
  int64_t kind(int64_t i) const { return valid(i) ? world().kind[i] : kinds::dead; }
  bool isUnit(int64_t i) const { return kind(i) == kinds::unit; }
  bool isBuilding(int64_t i) const { return kind(i) == kinds::building; }
  int64_t type(int64_t i) const { return valid(i) ? world().type[i] : -1; }
  int64_t owner(int64_t i) const { return valid(i) ? world().owner[i] : -1; }
  bool isGaia(int64_t i) const { return owner(i) == kNature; }
  int64_t x(int64_t i) const { return valid(i) ? world().x[i] : 0; }
  int64_t y(int64_t i) const { return valid(i) ? world().y[i] : 0; }
  int64_t hp(int64_t i) const;
  int64_t maxHp(int64_t i) const;
  int64_t attack(int64_t i) const;
  bool moving(int64_t i) const;
  // Standing and gathering, building or fighting.
  bool busy(int64_t i) const;
  int64_t buildProgress(int64_t i) const;
  bool isComplete(int64_t i) const;
  bool gateOpen(int64_t i) const;
  int64_t mineResource(int64_t i) const;
  // (defenders when the siege began, ticks without defenders)
  std::pair<int64_t, int64_t> mineSiege(int64_t i) const;
  // A fighter standing at its target: (target, attack timer), the target
  // only if this player can see it.
  std::optional<std::pair<int64_t, int64_t>> fight(int64_t i) const;

  // --- the owner's own business (everyone's with reveal) ---
  int64_t order(int64_t i) const { return isOwn(i) ? world().order[i] : orders::idle; }
  int64_t target(int64_t i) const { return isOwn(i) ? world().target[i] : -1; }
  int64_t stance(int64_t i) const;
  int64_t carryRes(int64_t i) const { return isOwn(i) ? world().carryType[i] : -1; }
  int64_t carryAmt(int64_t i) const;
  std::vector<int64_t> queue(int64_t i) const;
  int64_t queueTimer(int64_t i) const;
  std::optional<std::pair<int64_t, int64_t>> rally(int64_t i) const;
  bool aboard(int64_t i) const;
  int64_t passengers(int64_t i) const;
  int64_t mineWorkers(int64_t i) const;
  int64_t garrisoned(int64_t i) const;
  bool canGarrison(int64_t unit, int64_t building) const;
  std::optional<int64_t> mineRemaining(int64_t i) const;
  std::optional<int64_t> mineRichness(int64_t i) const;
  std::optional<TradeView> trade(int64_t i) const;
  std::optional<TradeRatioView> tradeRatio(int64_t i) const;

  // --- fog ---
  bool canSee(int64_t i) const;
  bool visible(int64_t cell) const {
    if (!validCell(cell)) return false;
    if (reveal_) return true;
    return world().isPlayer(player_) && me().visible.get(cell) == fogStamp(world().tick);
  }
  bool explored(int64_t cell) const {
    if (!validCell(cell)) return false;
    if (reveal_) return true;
    return world().isPlayer(player_) && me().explored.get(cell) == 1;
  }
  // Most cells have no feature: the fog is only looked up for those that do.
  int64_t feature(int64_t cell) const {
    if (!validCell(cell)) return features::none;
    const int64_t f = world().feature[static_cast<std::size_t>(cell)];
    return f != features::none && explored(cell) ? f : features::none;
  }
  int64_t amount(int64_t cell) const {
    if (!validCell(cell)) return 0;
    const int64_t a = world().amount[static_cast<std::size_t>(cell)];
    return a != 0 && explored(cell) ? a : 0;
  }
  int64_t occupant(int64_t cell) const;
  bool depositAnchor(int64_t cell) const;
  // The dead animal whose carcass lies on the cell: (its species' auxA, its id).
  std::optional<std::pair<int64_t, int64_t>> huntSource(int64_t cell) const;
  std::vector<CorpseView> corpses() const;
  // Everything this player can see, ascending.
  std::vector<int64_t> entities() const;
  // This player's own units (kind 1) or buildings (kind 2), optionally of
  // one type, ascending; reveal does not widen it.
  std::vector<int64_t> own(int64_t kind, std::optional<int64_t> type = std::nullopt) const;
  // own(kinds::unit) and own(kinds::building) in one pass over the entities.
  void ownUnitsAndBuildings(std::vector<int64_t>& units, std::vector<int64_t>& buildings) const;

  // --- derived ---
  // Whether a building of this type may go with its top-left corner on the
  // cell, as far as this player knows (the placement command checks again).
  bool canPlace(int64_t buildingType, int64_t cell) const;
  // The land path finder's component of the cell; 0xFFFF for none.
  int64_t landmassOf(int64_t cell) const;
  bool sameLandmass(int64_t a, int64_t b) const;
  // landmassOf for every cell of the map, in cell order (terrain everyone knows).
  std::span<const uint16_t> landmasses() const;
  // The cells of each landmass, by id.
  std::span<const int64_t> landmassSizes() const;
  // The cells beside water, ascending, with the water bodies (the water path
  // finder's components) to their left, right, top and bottom.
  std::span<const Hpa::ShoreCell> coasts() const;

 private:
  const World& world() const { return *world_; }
  bool valid(int64_t i) const { return i >= 0 && i < world().entityCount(); }
  bool validCell(int64_t cell) const { return cell >= 0 && cell < world().size * world().size; }
  bool isOwn(int64_t i) const { return valid(i) && (world().owner[i] == player_ || reveal_); }
  bool isKind(int64_t i, int64_t kind) const { return valid(i) && world().kind[i] == kind; }

  const CivSim* sim_;
  const World* world_;  // sim_'s world, which lives as long as sim_
  int64_t player_;
  bool reveal_;
};

}  // namespace qv
