/*
 * Answers one player's questions about the match by reading the simulation's world at each call.
 * Queries pass through a few shared gates: valid and validCell guard the indexes, isOwn guards
 * private state, and visible, explored and canSee apply the fog. Several world columns mean
 * different things for different entities, so a test of kind, type or order often has to come
 * before a number is read. The placement query puts its tests in order of cost.
 */
#include "sim/player_view.h"

#include "sim/civ_sim.h"
#include "sim/fog.h"

namespace qv {

int64_t CorpseView::lifetime(int64_t type, int64_t owner) { return Wildlife::corpseLifetime(type, owner); }

// Only pointers are kept, so the sim must outlive the view. The player id is not checked here and
// may name nobody: me() indexes the player list directly, so code that uses it tests isPlayer
// first.
PlayerView::PlayerView(const CivSim& sim, int64_t player, bool reveal)
    : sim_(&sim), world_(&sim.world), player_(player), reveal_(reveal) {}

// ------------------------------------------------------------ the match

const std::vector<PlayerState>& PlayerView::players() const { return world().players; }
VictoryCondition PlayerView::victory() const { return world().victory; }

int64_t PlayerView::royalLocation() const {
  if (!world().isPlayer(player_)) return -1;
  const int64_t r = me().royal;
  // The royal id may be unset or name a unit that has died, so both are ruled out before its
  // container is read.
  if (!valid(r) || world().kind[r] == kinds::dead) return -1;
  return world().container[r] >= 0 ? world().container[r] : r;
}

// ------------------------------------------------------------ raw

int64_t PlayerView::hp(int64_t i) const { return valid(i) ? world().hp[i] : 0; }

int64_t PlayerView::maxHp(int64_t i) const {
  if (!valid(i)) return 0;
  if (world().kind[i] == kinds::building) return buildingType(world().type[i]).hp;
  return sim_->wildlife.unitMaxHp(i);
}

int64_t PlayerView::attack(int64_t i) const {
  return isKind(i, kinds::unit) ? sim_->techs.attackOf(i) : 0;
}

bool PlayerView::moving(int64_t i) const { return valid(i) && world().group[i] >= 0; }

bool PlayerView::busy(int64_t i) const {
  // A unit can hold its order while it is still walking to the place, so the order alone does not
  // show that work has begun.
  if (!valid(i) || moving(i)) return false;
  const int64_t o = world().order[i];
  return o == orders::gather || o == orders::build || o == orders::attack;
}

int64_t PlayerView::buildProgress(int64_t i) const { return valid(i) ? world().progress[i] : 0; }

bool PlayerView::isComplete(int64_t i) const {
  return isKind(i, kinds::building) && sim_->isBuildingComplete(i);
}

bool PlayerView::gateOpen(int64_t i) const {
  // A gate keeps its open state in carryAmount, the column that carryAmt() reports as a load,
  // hence the type test before the value is read.
  return isKind(i, kinds::building) && world().type[i] == buildings::gate && world().carryAmount[i] == 1;
}

int64_t PlayerView::mineResource(int64_t i) const { return valid(i) ? world().carryType[i] : -1; }

std::pair<int64_t, int64_t> PlayerView::mineSiege(int64_t i) const {
  if (!valid(i)) return {0, 0};
  return {world().slotBack[i], world().slotSide[i]};
}

std::optional<std::pair<int64_t, int64_t>> PlayerView::fight(int64_t i) const {
  if (!valid(i) || world().order[i] != orders::attack || moving(i)) return std::nullopt;
  // The attacker may be in view while its target is not. The whole answer is then withheld, so the
  // target's id does not leak through the fog.
  if (!canSee(world().target[i])) return std::nullopt;
  return std::pair{world().target[i], world().timer[i]};
}

// ------------------------------------------------------------ owner only

int64_t PlayerView::stance(int64_t i) const { return isOwn(i) ? world().stance[i] : stances::aggressive; }
int64_t PlayerView::carryAmt(int64_t i) const { return isOwn(i) ? world().carryAmount[i] : 0; }

std::vector<int64_t> PlayerView::queue(int64_t i) const {
  return isOwn(i) ? world().queue[static_cast<std::size_t>(i)] : std::vector<int64_t>{};
}

// This is the same column fight() reports as the attack timer, and no kind test is made: the
// caller must know that the id has a queue.
int64_t PlayerView::queueTimer(int64_t i) const { return isOwn(i) ? world().timer[i] : 0; }

std::optional<std::pair<int64_t, int64_t>> PlayerView::rally(int64_t i) const {
  // Traders keep packed ratios in rallyX and their cargo in rallyY, so without the kind test a
  // caravan could appear to have a rally point. A negative rallyX means none is set.
  if (!isOwn(i) || world().kind[i] != kinds::building || world().rallyX[i] < 0) return std::nullopt;
  return std::pair{world().rallyX[i], world().rallyY[i]};
}

bool PlayerView::aboard(int64_t i) const {
  if (!isOwn(i)) return false;
  const int64_t c = world().container[i];
  // A container can also be a building, so being inside something is not enough: the holder must
  // itself be a unit.
  return c >= 0 && c < world().entityCount() && world().kind[c] == kinds::unit;
}

// The same count for a ship, a mine or a shelter: the units inside.
int64_t PlayerView::passengers(int64_t i) const { return isOwn(i) ? sim_->garrisons.garrisoned(i) : 0; }
int64_t PlayerView::mineWorkers(int64_t i) const { return isOwn(i) ? sim_->garrisons.garrisoned(i) : -1; }
int64_t PlayerView::garrisoned(int64_t i) const { return isOwn(i) ? sim_->garrisons.garrisoned(i) : -1; }

bool PlayerView::canGarrison(int64_t unit, int64_t building) const {
  if (!isOwn(unit) || !isOwn(building)) return false;
  const World& w = world();
  if (w.kind[unit] != kinds::unit || w.kind[building] != kinds::building) return false;
  if (!canGarrisonIn(w.type[unit], w.type[building]) || !sim_->isBuildingComplete(building)) return false;
  // Strictly below the limit: with room for 5, a count of 4 admits one more and a count of 5
  // refuses.
  return sim_->garrisons.garrisoned(building) < buildingType(w.type[building]).garrison;
}

std::optional<int64_t> PlayerView::mineRemaining(int64_t i) const {
  if (!isOwn(i) || world().kind[i] != kinds::building) return std::nullopt;
  // What is left is read from the ground, at the footprint's origin cell, and not from the
  // building's own columns.
  return world().amount[static_cast<std::size_t>(world().footprintOrigin(i))];
}

std::optional<int64_t> PlayerView::mineRichness(int64_t i) const {
  if (!isOwn(i) || world().kind[i] != kinds::building) return std::nullopt;
  return sim_->deposits.depositRichness(world().footprintOrigin(i));
}

std::optional<TradeView> PlayerView::trade(int64_t i) const {
  const World& w = world();
  if (!isOwn(i) || w.kind[i] != kinds::unit || w.order[i] != orders::trade) return std::nullopt;
  // The trip is spread over reused columns: auxA and auxB hold its two ends, targetCell is 1 on
  // the way home, and rallyY holds the cargo's value. The order test above makes sure they are
  // read as a trip.
  return TradeView{w.auxA[i], w.auxB[i], w.targetCell[i] == 1, w.rallyY[i]};
}

std::optional<TradeRatioView> PlayerView::tradeRatio(int64_t i) const {
  const World& w = world();
  if (!isOwn(i) || w.kind[i] != kinds::unit || (w.type[i] != units::caravan && w.type[i] != units::tradeShip))
    return std::nullopt;
  TradeRatioView r{};
  for (std::size_t k = 0; k < 4; ++k) {
    // Each ratio takes four bits and so lies between 0 and 15: a packed 33 (binary 0010 0001)
    // gives 1 for k = 0 and 2 for k = 1.
    r.set[k] = (w.progress[i] >> (4 * k)) & 15;
    r.inUse[k] = (w.rallyX[i] >> (4 * k)) & 15;
  }
  return r;
}

// ------------------------------------------------------------ fog

bool PlayerView::canSee(int64_t i) const {
  if (!valid(i)) return false;
  const World& w = world();
  if (w.kind[i] == kinds::dead) return false;
  // Units inside a building, ship or mine are off the map, for everyone.
  if (w.kind[i] == kinds::unit && w.container[i] >= 0) return false;
  // Own entities, and all others under reveal, pass before any position is looked up. For the
  // rest, a unit must stand on a cell seen this tick, while a building needs just one explored
  // cell.
  if (w.owner[i] == player_ || reveal_) return true;
  const int64_t cell = sim_->cellAt(w.x[i], w.y[i]);
  if (cell < 0) return false;
  if (w.kind[i] == kinds::unit) return visible(cell);
  // A building once seen stays on the map, as last known.
  bool seen = false;
  w.forFootprint(i, [&](int64_t c) { seen = seen || explored(c); });
  return seen;
}


int64_t PlayerView::occupant(int64_t cell) const {
  if (!validCell(cell)) return -1;
  const int64_t b = world().occupancy.occupant(cell);
  // An unseen building gives the same -1 as an empty cell, so the answer does not reveal that
  // something stands there.
  return b >= 0 && canSee(b) ? b : -1;
}

bool PlayerView::depositAnchor(int64_t cell) const { return explored(cell) && sim_->deposits.isDepositAnchor(cell); }

std::optional<std::pair<int64_t, int64_t>> PlayerView::huntSource(int64_t cell) const {
  if (!explored(cell) || world().feature[static_cast<std::size_t>(cell)] != features::hunt) return std::nullopt;
  const World& w = world();
  // A carcass stores its cell as ~cell in auxB: cell 0 becomes -1 and cell 5 becomes -6, so a
  // negative value both marks the carcass and gives its place. If several match, the highest id
  // wins.
  for (int64_t i = w.entityCount() - 1; i >= 0; --i)
    if (w.kind[i] == kinds::dead && w.type[i] == units::animal && w.owner[i] == kNature && w.auxB[i] == ~cell)
      return std::pair{w.auxA[i], i};
  return std::nullopt;
}

std::vector<CorpseView> PlayerView::corpses() const {
  const World& w = world();
  std::vector<CorpseView> out;
  for (int64_t i = 0; i < w.entityCount(); ++i) {
    if (w.kind[i] != kinds::dead || w.diedAt[i] < 0) continue;
    const int64_t age = w.tick - w.diedAt[i];
    // The limit itself is excluded: with a lifetime of 1800 ticks, a body is last listed at age
    // 1799.
    if (age >= CorpseView::lifetime(w.type[i], w.owner[i])) continue;
    const bool carcass = w.type[i] == units::animal && w.owner[i] == kNature && w.auxB[i] < 0;
    // The second ~ undoes the encoding that huntSource matches. A carcass is placed by this cell,
    // and the animal's own x and y are ignored.
    const int64_t cell = carcass ? ~w.auxB[i] : sim_->cellAt(w.x[i], w.y[i]);
    // Bodies need current sight, unlike buildings: one lying on explored ground that is out of
    // view is left out.
    if (!validCell(cell) || !visible(cell)) continue;
    const int64_t x = carcass ? cellCentre(cell % w.size) : w.x[i];
    const int64_t y = carcass ? cellCentre(cell / w.size) : w.y[i];
    out.push_back({i, w.type[i], w.owner[i], x, y, age, w.auxA[i], carcass});
  }
  return out;
}

// canSee for every entity, with what is the same for all of them (the
// player's fog layers, the tick's stamp) looked up once: a computer player
// asks at every think, and a large match has thousands of entities.
std::vector<int64_t> PlayerView::entities() const {
  const World& w = world();
  std::vector<int64_t> out;
  // Null stands for a viewer without fog layers, who still gets its own entities or, with reveal,
  // everything on the map.
  const PlayerState* mine = w.isPlayer(player_) ? &me() : nullptr;
  const uint16_t stamp = fogStamp(w.tick);
  const int64_t cells = w.size * w.size;
  for (int64_t i = 0; i < w.entityCount(); ++i) {
    const int64_t kind = w.kind[i];
    if (kind == kinds::dead || (kind == kinds::unit && w.container[i] >= 0)) continue;
    if (w.owner[i] == player_ || reveal_) {
      out.push_back(i);
      continue;
    }
    if (!mine) continue;  // nobody's fog: nothing of others is in view
    const int64_t cx = w.x[i] / kCellUnits, cy = w.y[i] / kCellUnits;  // as cellAt
    if (cx < 0 || cy < 0 || cx >= w.size || cy >= w.size) continue;
    bool seen = false;
    if (kind == kinds::unit) {
      // The same test as visible(): a cell is in view when its stored stamp equals the current
      // tick's. Keep this loop and canSee in step, or the two will disagree.
      seen = mine->visible.getUV(cx, cy) == stamp;
    } else {
      // The layer is read directly, without the bounds check inside explored(), so each footprint
      // cell is checked here first.
      w.forFootprint(i, [&](int64_t c) { seen = seen || (c >= 0 && c < cells && mine->explored.get(c) == 1); });
    }
    if (seen) out.push_back(i);
  }
  return out;
}

std::vector<int64_t> PlayerView::own(int64_t kind, std::optional<int64_t> type) const {
  const World& w = world();
  std::vector<int64_t> out;
  // Neither fog nor container is asked about, so units inside a building or ship are listed here
  // although entities() leaves them out.
  for (int64_t i = 0; i < w.entityCount(); ++i)
    if (w.kind[i] == kind && w.owner[i] == player_ && (!type || w.type[i] == *type)) out.push_back(i);
  return out;
}

void PlayerView::ownUnitsAndBuildings(std::vector<int64_t>& units, std::vector<int64_t>& buildings) const {
  const World& w = world();
  // Clearing keeps the capacity, so a caller that passes the same two lists again avoids most
  // allocations.
  units.clear();
  buildings.clear();
  for (int64_t i = 0; i < w.entityCount(); ++i) {
    if (w.owner[i] != player_) continue;
    if (w.kind[i] == kinds::unit) units.push_back(i);
    else if (w.kind[i] == kinds::building) buildings.push_back(i);
  }
}

// ------------------------------------------------------------ derived

bool PlayerView::canPlace(int64_t b, int64_t cell) const {
  const World& w = world();
  if (b < 0 || b >= static_cast<int64_t>(buildingTypes().size()) || !validCell(cell)) return false;
  // Territory is the dearest test (every claim, for every cell of the
  // footprint): it comes last, once the ground itself is fit.
  const auto inTerritory = [&] { return sim_->territory.territoryAllows(player_, b, cell); };
  const int64_t n = buildingType(b).size;
  const int64_t cx = cell % w.size, cy = cell / w.size;
  if (b == buildings::mine) {
    if (!depositAnchor(cell)) return false;
    const int64_t f = feature(cell);
    // The mine covers a 2 x 2 block with the anchor at its top left, and all four cells must show
    // the same feature. An unexplored cell reads as none, so it cannot match a deposit.
    for (const int64_t c : {cell, cell + 1, cell + w.size, cell + w.size + 1})
      if (feature(c) != f || occupant(c) >= 0) return false;
    return inTerritory();
  }
  // Must come before the loops below, which index the terrain arrays directly: a footprint over
  // the right edge would wrap into the next row. On a map 100 wide, a size 3 building fits at cx
  // 97 but not at 98.
  if (cx + n > w.size || cy + n > w.size) return false;
  // Every cell explored, and each fit for the building. For most buildings
  // the ground, which needs no fog lookup, is judged first: the computer
  // players try many sites, most of them on water, in woods or on fields.
  if (b == buildings::dock) {
    // The dock's test wants water under three of its cells: most sites
    // tried have none, which the terrain alone tells.
    int64_t water = 0;
    for (int64_t dy = 0; dy < n; ++dy)
      for (int64_t dx = 0; dx < n; ++dx) water += sim_->map.water[static_cast<std::size_t>(cell + dy * w.size + dx)];
    if (water < 3) return false;
  } else {
    for (int64_t dy = 0; dy < n; ++dy) {
      for (int64_t dx = 0; dx < n; ++dx) {
        const auto c = static_cast<std::size_t>(cell + dy * w.size + dx);
        // An unexplored cell fails anyway; an explored one shows its feature.
        if (sim_->map.land[c] == 0 || w.feature[c] != features::none) return false;
      }
    }
  }
  for (int64_t dy = 0; dy < n; ++dy) {
    for (int64_t dx = 0; dx < n; ++dx) {
      const int64_t c = cell + dy * w.size + dx;
      // The fog has to be settled before dockSiteOk runs, because that test reads the true map and
      // would otherwise tell the player about ground it has not explored.
      if (!explored(c) || (b != buildings::dock && occupant(c) >= 0)) return false;
    }
  }
  // The dock's own test judges its cells.
  return (b != buildings::dock || sim_->naval.dockSiteOk(cell)) && inTerritory();
}

int64_t PlayerView::landmassOf(int64_t cell) const {
  return validCell(cell) ? sim_->hpa.components()[static_cast<std::size_t>(cell)] : kNoComponent;
}

std::span<const uint16_t> PlayerView::landmasses() const { return sim_->hpa.components(); }

std::span<const int64_t> PlayerView::landmassSizes() const { return sim_->hpa.componentSizes(); }

// These come from the water path finder, so the water ids in them cannot be compared with those of
// landmassOf.
std::span<const Hpa::ShoreCell> PlayerView::coasts() const { return sim_->hpaWater().shore(); }

bool PlayerView::sameLandmass(int64_t a, int64_t b) const {
  const int64_t la = landmassOf(a);
  // Without the first test, two cells that belong to no landmass would count as being on the same
  // one.
  return la != kNoComponent && la == landmassOf(b);
}

}  // namespace qv
