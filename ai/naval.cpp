#include "ai/naval.h"

#include <algorithm>
#include <set>

#include "ai/gatherers.h"
#include "ai/geography.h"
#include "ai/military.h"
#include "ai/places.h"
#include "ai/ring.h"
#include "sim/fixed.h"

namespace qv {

namespace {

constexpr int64_t kTripVillagers = 6, kTripUnits = 9, kFerryUnits = 10;
constexpr int64_t kTripHomeVillagers = 14;
constexpr int64_t kSettlers = 12;
constexpr int64_t kMaxClaims = 4;
constexpr int64_t kGuardRange = 6 * kCellUnits;
constexpr int64_t kGalleyReach = 40 * kCellUnits;
constexpr int64_t kPatrolDraws = 16;
constexpr int64_t kShoreEvery = 300;
constexpr int64_t kCoastRings = 80, kCoastTries = 6, kCoastStep = 10, kShoreLookers = 3;
// Transports sailing with the trip ship on a ferried wave, and transports kept
// when an enemy starts overseas.
constexpr int64_t kFleet = 2, kTransports = 3;
// Ferried waves in a row that may land nobody on a land before it is given up.
constexpr int64_t kFerryTries = 3;
constexpr Cost kDockCost = {0, 150, 0, 0};

bool contains(const std::vector<int64_t>& v, int64_t x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// The cell a trip lands at: the land's anchor on the trip's sea when the
// ship floats on one, else its anchor.
int64_t landing(const Land& land, int64_t sea) {
  if (const Land::Anchor* a = land.anchorFor(sea)) return a->cell;
  return land.anchor;
}

void moveTo(Think& t, std::vector<int64_t> units, int64_t cell) {
  t.issue(MoveUnits{std::move(units), cellCentre(cell % t.size), cellCentre(cell / t.size), Formation::box, false});
}

bool dockInBody(const Think& t, int64_t dock, int64_t body) {
  const int64_t n = buildingType(buildings::dock).size;
  const int64_t left = (t.view.x(dock) - n * kHalfCell) / kCellUnits, top = (t.view.y(dock) - n * kHalfCell) / kCellUnits;
  for (int64_t y = top; y < top + n; ++y)
    for (int64_t x = left; x < left + n; ++x)
      if (t.onMap(x, y) && t.waterOf(y * t.size + x) == body) return true;
  return false;
}

// Passengers board from the first cell that can be walked on (land, no
// tree, bush or game, no visible building) in rings 0 to 3 around the ship:
// a ship off a narrow strait can have that cell on the far shore, where
// nobody from home can get.
bool boardsFromHome(const Think& t, int64_t cell) {
  const int64_t cx = cell % t.size, cy = cell / t.size;
  int64_t shore = -1;
  for (int64_t r = 0; r <= 3 && shore < 0; ++r)
    forRingOffsets(r, [&](int64_t dx, int64_t dy) {
      if (!t.onMap(cx + dx, cy + dy)) return false;
      const int64_t c = (cy + dy) * t.size + cx + dx;
      const int64_t f = t.view.feature(c);
      if (t.landOf(c) == kNoComponent || f == features::tree || f == features::berries || f == features::hunt ||
          t.view.occupant(c) >= 0)
        return false;
      shore = c;
      return true;
    });
  return shore >= 0 && t.onHome(shore);
}

// Where the transport waits for its passengers and comes back to: the first
// cell of the ship's own water with no visible building that passengers
// board from home land, searched in rings 1 to 30 around the first of
// tripUnits (if it is on the map), else rings 1 to 6 around the town
// centre's besideCell, else rings 1 to 6 around the besideCell of each
// complete own dock on that water, in id order; -1 if none.
int64_t pickupPoint(const Think& t, int64_t ship) {
  const int64_t body = t.waterOf(t.cellOf(ship));
  if (body == kNoComponent) return -1;
  const auto around = [&](int64_t centre, int64_t rings) {
    if (centre < 0) return int64_t{-1};
    const int64_t cx = centre % t.size, cy = centre / t.size;
    int64_t found = -1;
    for (int64_t r = 1; r <= rings && found < 0; ++r)
      forRingOffsets(r, [&](int64_t dx, int64_t dy) {
        if (!t.onMap(cx + dx, cy + dy)) return false;
        const int64_t c = (cy + dy) * t.size + cx + dx;
        if (t.waterOf(c) != body || t.view.occupant(c) >= 0 || !boardsFromHome(t, c)) return false;
        found = c;
        return true;
      });
    return found;
  };
  // Near the passengers first: trees and buildings may cut the water by the
  // town centre off from where they stand.
  for (const int64_t u : t.ai.tripUnits) {
    if (!t.view.isUnit(u) || t.inside(u)) continue;
    const int64_t found = around(t.cellOf(u), 30);
    if (found >= 0) return found;
    break;
  }
  const int64_t near = t.tc < 0 ? -1 : around(besideCell(t, t.tc), 6);
  if (near >= 0) return near;
  for (const int64_t d : t.ownBuildings(buildings::dock)) {
    if (!t.view.isComplete(d) || !dockInBody(t, d, body)) continue;
    const int64_t found = around(besideCell(t, d), 6);
    if (found >= 0) return found;
  }
  return -1;
}

// The transport comes to its passengers: one lying idle more than 6 cells
// from its pickup point is sent there (not again to the same point within
// 300 ticks). Left off another shore, it would wait for
// passengers who cannot walk to it.
void fetch(Think& t, int64_t ship) {
  if (t.view.order(ship) != orders::idle || t.view.moving(ship)) return;
  const int64_t pickup = pickupPoint(t, ship);
  if (pickup < 0) return;
  const int64_t px = cellCentre(pickup % t.size), py = cellCentre(pickup / t.size);
  if (isqrt(dist2(t.view.x(ship), t.view.y(ship), px, py)) <= kGuardRange) return;
  const auto sent = t.ai.lastSent.find(ship);
  if (sent != t.ai.lastSent.end() && sent->second.cell == pickup && t.now - sent->second.tick < kResend) return;
  moveTo(t, {ship}, pickup);
  t.ai.lastSent[ship] = {pickup, t.now};
}

// Every transport of the current trip: the trip ship, then its fleet.
std::vector<int64_t> tripShips(const Think& t) {
  std::vector<int64_t> ships{t.ai.tripShip};
  ships.insert(ships.end(), t.ai.tripFleet.begin(), t.ai.tripFleet.end());
  return ships;
}

int64_t aboardAll(const Think& t) {
  int64_t n = 0;
  for (const int64_t s : tripShips(t)) n += t.view.passengers(s);
  return n;
}

// `fleet`: other transports, each boarded by the next 10 of units.
void startTrip(Think& t, std::vector<int64_t> units, int64_t land, bool military, std::vector<int64_t> fleet = {}) {
  const std::size_t first = std::min<std::size_t>(units.size(), kFerryUnits);
  t.issue(Board{std::vector<int64_t>(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(first)), t.ai.tripShip});
  t.ai.tripFleet.clear();
  for (std::size_t k = 0, from = first; k < fleet.size() && from < units.size(); ++k, from += kFerryUnits) {
    const std::size_t to = std::min<std::size_t>(units.size(), from + kFerryUnits);
    t.issue(Board{std::vector<int64_t>(units.begin() + static_cast<std::ptrdiff_t>(from),
                                       units.begin() + static_cast<std::ptrdiff_t>(to)),
                  fleet[k]});
    t.ai.tripFleet.push_back(fleet[k]);
  }
  t.ai.tripUnits = std::move(units);
  t.ai.tripLand = land;
  t.ai.tripMilitary = military;
  t.ai.tripState = 1;
  t.ai.tripSince = t.now;
  for (const int64_t s : tripShips(t)) fetch(t, s);
}

void unloadAll(Think& t, int64_t cell) {
  for (const int64_t s : tripShips(t))
    if (t.view.passengers(s) > 0) t.issue(Unload{s, cellCentre(cell % t.size), cellCentre(cell / t.size)});
}

// State 0: up to 6 villagers, and soldiers up to 9 when at least 3 go.
void startSettling(Think& t, int64_t target) {
  if (target < 0 || static_cast<int64_t>(t.homeVillagers.size()) < kTripHomeVillagers) return;
  std::vector<int64_t> chosen;
  for (const std::vector<int64_t>* list : {&t.idle, &t.homeVillagers}) {
    for (const int64_t v : *list) {
      if (static_cast<int64_t>(chosen.size()) == kTripVillagers) break;
      const int64_t o = t.view.order(v);
      if (!contains(chosen, v) && !t.inside(v) && (o == orders::idle || o == orders::gather)) chosen.push_back(v);
    }
  }
  if (chosen.size() > 2) {
    for (const int64_t u : t.units) {
      if (static_cast<int64_t>(chosen.size()) >= kTripUnits) break;
      const UnitType& ut = unitType(t.view.type(u));
      if (ut.villager || ut.naval || ut.id == units::scout || ut.id == units::king) continue;
      if (t.view.order(u) != orders::idle || t.view.moving(u) || t.insideBuilding(u) || !t.onHome(t.cellOf(u)))
        continue;
      chosen.push_back(u);
    }
  }
  for (const int64_t c : chosen) t.dropIdle(c);
  startTrip(t, std::move(chosen), target, false);
}

void boarding(Think& t, const Geo& geo, int64_t sea) {
  const Land* land = geo.land(t.ai.tripLand);
  if (!land || (sea != kNoComponent && !land->anchorFor(sea))) {
    t.ai.tripState = 0;
    return;
  }
  const int64_t aboard = aboardAll(t);
  const bool walking = std::any_of(t.ai.tripUnits.begin(), t.ai.tripUnits.end(), [&](int64_t u) {
    return t.view.order(u) == orders::board && !t.view.aboard(u);
  });
  const int64_t waited = t.now - t.ai.tripSince;
  if (aboard == 0 || (walking && waited < 451)) {
    if (aboard == 0)
      for (const int64_t s : tripShips(t)) fetch(t, s);
    if (aboard == 0 && waited > 600) {  // nobody came: give up
      t.ai.tripState = 0;
      t.ai.tripUnits.clear();
      t.ai.tripFleet.clear();
    }
    return;
  }
  unloadAll(t, landing(*land, sea));
  t.ai.tripState = 2;
  t.ai.tripSince = t.now;
}

void sailing(Think& t, const Geo& geo, int64_t sea) {
  const Land* land = geo.land(t.ai.tripLand);
  if (aboardAll(t) > 0) {
    if (t.now - t.ai.tripSince >= 1201 && land) {  // still aboard: try again
      unloadAll(t, landing(*land, sea));
      t.ai.tripSince = t.now;
    }
    return;
  }
  // A land is claimed only if someone of the trip really stands on it: an
  // unload that could not reach the shore puts its passengers down at home.
  const bool landed = std::any_of(t.ai.tripUnits.begin(), t.ai.tripUnits.end(), [&](int64_t u) {
    return t.view.isUnit(u) && t.view.owner(u) == t.ai.player && !t.inside(u) &&
           t.landOf(t.cellOf(u)) == t.ai.tripLand;
  });
  // A ferried wave claims nothing: it counts the waves in a row that landed
  // nobody there.
  std::vector<int64_t>& record = landed ? t.ai.claimedLands : t.ai.failedLands;
  if (!t.ai.tripMilitary && !contains(record, t.ai.tripLand)) record.push_back(t.ai.tripLand);
  if (t.ai.tripMilitary) {
    if (landed)
      t.ai.ferryFailures.erase(t.ai.tripLand);
    else
      ++t.ai.ferryFailures[t.ai.tripLand];
  }
  t.ai.tripUnits.clear();
  for (const int64_t s : tripShips(t)) {
    const int64_t back = pickupPoint(t, s);
    if (back >= 0) moveTo(t, {s}, back);
  }
  t.ai.tripFleet.clear();
  t.ai.tripState = 3;
  t.ai.tripSince = t.now;
}

void trip(Think& t, const Geo& geo, int64_t target, int64_t sea) {
  if (t.ai.tripShip < 0) return;
  switch (t.ai.tripState) {
    case 0:
      startSettling(t, target);
      break;
    case 1:
      boarding(t, geo, sea);
      break;
    case 2:
      sailing(t, geo, sea);
      break;
    default:
      if (!t.view.moving(t.ai.tripShip) || t.now - t.ai.tripSince > 600) {
        t.ai.tripState = 0;
        t.ai.tripLand = -1;
      }
  }
}


// Idle galleys attack enemy ships and docks on their own water, else keep
// guard off the land being settled (or home); never an order across water
// they cannot sail, and the same guard post at most once per 300 ticks.
// Where enemy ships were last seen: each visible one is noted at its cell;
// a note whose cell is in sight now without its ship there is dropped.
void rememberShips(Think& t, const std::vector<int64_t>& enemies) {
  std::erase_if(t.ai.shipsSeen, [&](const auto& e) {
    return t.view.visible(e.second) && (!t.view.canSee(e.first) || !t.view.isUnit(e.first) ||
                                        t.view.owner(e.first) == t.ai.player || t.cellOf(e.first) != e.second);
  });
  for (const int64_t e : enemies)
    if (t.view.isUnit(e)) t.ai.shipsSeen[e] = t.cellOf(e);
}

void galleys(Think& t, const Geo& geo, const std::vector<int64_t>& enemies, int64_t target) {
  const int64_t guarded = t.ai.tripState != 0 ? t.ai.tripLand : target;
  const Land* land = geo.land(guarded);
  const std::vector<int64_t> fleet = t.ownUnits(units::warGalley);
  for (const int64_t g : fleet) {
    if (t.view.order(g) != orders::idle || t.view.moving(g)) continue;
    const int64_t body = t.waterOf(t.cellOf(g));
    if (body == kNoComponent) continue;
    std::vector<int64_t> reachable;
    for (const int64_t e : enemies) {
      const bool inBody = t.view.isUnit(e) ? t.waterOf(t.cellOf(e)) == body : dockInBody(t, e, body);
      if (inBody) reachable.push_back(e);
    }
    const int64_t gx = t.view.x(g), gy = t.view.y(g);
    int64_t prey = nearestOf(t, reachable, gx, gy, kGalleyReach);
    // Beyond 40 cells too: the last boats of a beaten player keep it in the
    // match.
    if (prey < 0) prey = nearestOf(t, reachable, gx, gy, 2 * t.size * kCellUnits);
    if (prey >= 0) {
      t.issue(AttackTarget{{g}, prey});
      continue;
    }
    // Nothing known on its water: every galley but the first goes looking,
    // first where an enemy ship was last seen, else where the player sees
    // nothing now.
    if (g != fleet.front()) {
      int64_t look = -1, lookD = 0;
      for (const auto& [ship, cell] : t.ai.shipsSeen) {
        if (t.waterOf(cell) != body) continue;
        const int64_t d = dist2(gx, gy, cellCentre(cell % t.size), cellCentre(cell / t.size));
        if (look < 0 || d < lookD) look = cell, lookD = d;
      }
      for (int64_t k = 0; k < kPatrolDraws && look < 0; ++k) {
        const int64_t cell = t.ai.rng.nextInt(t.size * t.size);
        if (t.waterOf(cell) == body && !t.view.visible(cell)) look = cell;
      }
      if (look >= 0) t.issue(MoveUnits{{g}, cellCentre(look % t.size), cellCentre(look / t.size), Formation::box, true});
      continue;
    }
    const Land::Anchor* anchor = land ? land->anchorFor(body) : nullptr;
    const int64_t post = waterNear(t, anchor ? anchor->cell : besideCell(t, t.tc), body);
    if (post < 0) continue;
    const int64_t px = cellCentre(post % t.size), py = cellCentre(post / t.size);
    if (isqrt(dist2(gx, gy, px, py)) <= kGuardRange) continue;
    const auto sent = t.ai.lastSent.find(g);
    if (sent != t.ai.lastSent.end() && sent->second.cell == post && t.now - sent->second.tick < kResend) continue;
    moveTo(t, {g}, post);
    t.ai.lastSent[g] = {post, t.now};
  }
}

// A town centre far from the shore has no dock site in reach, but the
// territory of its other buildings may touch the water. At one think in 300
// ticks (tick mod 300 below 10): for each own complete building other than
// the town centre, in id order, whose besideCell is on home land and that is
// another town centre or has water within rings 1 to 6 (waterNear) of a home
// sea on which some land of `lands` has an anchor, siteNear for a dock around
// it with rings 2 to 8; the first site found.
std::set<int64_t> leadingSeas(const Geo& geo) {
  std::set<int64_t> leading;
  for (const Land& land : geo.lands)
    for (const auto& [sea, anchor] : land.anchorOn) leading.insert(sea);
  return leading;
}

int64_t dockSiteByTheShore(Think& t, const Geo& geo) {
  if (t.now % kShoreEvery >= 10) return -1;
  const std::set<int64_t> leading = leadingSeas(geo);
  for (const int64_t b : t.buildings) {
    if (b == t.tc || !t.view.isComplete(b)) continue;
    const int64_t beside = besideCell(t, b);
    if (!t.onHome(beside)) continue;
    const int64_t water = waterNear(t, beside);
    const bool centre = t.view.type(b) == buildings::townCenter;
    if (!centre && (water < 0 || !leading.contains(t.waterOf(water)))) continue;
    const int64_t site = siteNear(t, buildings::dock, t.view.x(b), t.view.y(b), 2, 8);
    if (site >= 0) return site;
  }
  return -1;
}

// Nor any other building: with 14 home villagers, no town centre on home
// land but the first (finished or not) and the cost of one (the dock's
// savings included), a second town centre goes up by the shore. Candidates
// are the home land cells beside (4 neighbours) water of such a sea, in rings
// 1 to 80 around the town centre's cell (ring order); the first of a ring is
// tried with siteSearch for a town centre, rings 2 to 6, with the margin and
// then without, the site on home land; after a failure the search goes on 10
// rings further, 6 tries at most.
void coastalTown(Think& t, const Geo& geo, int64_t builder) {
  const BuildingType& centre = buildingType(buildings::townCenter);
  if (static_cast<int64_t>(t.homeVillagers.size()) < kTripHomeVillagers) return;
  for (const int64_t c : t.ownBuildings(buildings::townCenter))
    if (c != t.tc && t.onHome(besideCell(t, c))) return;
  if (t.dockSaved) t.unreserve(kDockCost);
  if (t.townSaved) t.unreserve(centre.cost);
  const bool afforded = t.affords(centre.cost);
  if (t.dockSaved) t.reserve(kDockCost);
  if (t.townSaved) t.reserve(centre.cost);
  if (!afforded) return;
  const std::set<int64_t> leading = leadingSeas(geo);
  const int64_t at = t.cellOf(t.tc);
  const int64_t cx = at % t.size, cy = at / t.size;
  int64_t unknownShore = -1;  // the first coastal cell never explored
  const auto coastal = [&](int64_t x, int64_t y) {
    if (!t.onMap(x, y) || !t.onHome(y * t.size + x)) return false;
    const int64_t n[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto& c : n)
      if (t.onMap(c[0], c[1]) && leading.contains(t.waterOf(c[1] * t.size + c[0]))) {
        // Nothing can be placed where nobody has looked.
        if (t.view.explored(y * t.size + x)) return true;
        if (unknownShore < 0) unknownShore = y * t.size + x;
        return false;
      }
    return false;
  };
  for (int64_t r = 1, tries = 0; r <= kCoastRings && tries < kCoastTries; ++r) {
    int64_t shore = -1;
    forRingOffsets(r, [&](int64_t dx, int64_t dy) {
      if (!coastal(cx + dx, cy + dy)) return false;
      shore = (cy + dy) * t.size + cx + dx;
      return true;
    });
    if (shore < 0) continue;
    ++tries;
    const int64_t sx = cellCentre(shore % t.size), sy = cellCentre(shore / t.size);
    int64_t site = siteSearch(t, buildings::townCenter, sx, sy, 2, 6, true);
    if (site < 0) site = siteSearch(t, buildings::townCenter, sx, sy, 2, 6, false);
    if (site >= 0 && t.onHome(site)) {
      t.place({builder}, buildings::townCenter, site);
      if (!t.townSaved) t.reserve(centre.cost);
      t.dropIdle(builder);
      return;
    }
    r += kCoastStep - 1;
  }
  // No site on the explored coast: up to 3 idle soldiers at home go and look
  // at the nearest coast nobody has seen.
  if (unknownShore < 0) return;
  std::vector<int64_t> lookers;
  for (const int64_t s : soldiers(t)) {
    if (static_cast<int64_t>(lookers.size()) == kShoreLookers) break;
    if (t.view.order(s) == orders::idle && !t.view.moving(s) && t.onHome(t.cellOf(s))) lookers.push_back(s);
  }
  if (!lookers.empty()) moveTo(t, std::move(lookers), unknownShore);
}

void fishingBoats(Think& t) {
  for (const int64_t boat : t.ownUnits(units::fishingBoat)) {
    if (t.view.order(boat) != orders::idle || t.view.moving(boat)) continue;
    const int64_t fish = nearestFeature(t, features::fish, t.view.x(boat), t.view.y(boat), 30);
    if (fish >= 0 && t.waterOf(fish) == t.waterOf(t.cellOf(boat))) t.issue(GatherAt{{boat}, fish});
  }
}

void dockProduction(Think& t, int64_t dock, int64_t unit) {
  if (unit < 0 || !t.view.queue(dock).empty() || t.me.population >= t.me.housing) return;
  const UnitType& ut = unitType(unit);
  if (t.me.age < ut.minAge || !t.affords(ut.cost)) return;
  t.issue(TrainUnit{dock, unit});
  t.reserve(ut.cost);
}

bool fishByTown(Think& t) {
  if (!t.fishByTown) t.fishByTown = featureWithin(t, features::fish, t.view.x(t.tc), t.view.y(t.tc), 22);
  return *t.fishByTown;
}

}  // namespace

bool enemyBuildingOverseas(Think& t) {
  if (t.overseasBuilding < 0) {
    t.overseasBuilding = 0;
    for (const int64_t b : t.seen()) {
      const int64_t owner = t.view.owner(b);
      if (!t.view.isBuilding(b) || owner == t.ai.player || owner == kNature) continue;
      const int64_t mass = t.buildingLand(b);
      if (mass != kNoComponent && mass != t.homeLand) {
        t.overseasBuilding = 1;
        break;
      }
    }
  }
  return t.overseasBuilding == 1;
}

int64_t tripSea(const Think& t) { return t.ai.tripShip < 0 ? kNoComponent : t.waterOf(t.cellOf(t.ai.tripShip)); }

int64_t targetLand(Think& t, const Geo& geo, int64_t sea) {
  std::set<int64_t> held;
  bool heldKnown = false;
  const auto enemyHeld = [&](int64_t id) {
    if (!heldKnown) held = enemyHeldLands(t), heldKnown = true;
    return held.contains(id);
  };
  // With a trip sea, only lands with a landing on it.
  const auto landable = [&](int64_t id) {
    if (contains(t.ai.failedLands, id)) return false;
    if (sea == kNoComponent) return true;
    const Land* land = geo.land(id);
    return land && land->anchorFor(sea);
  };
  for (const int64_t id : t.ai.claimedLands) {
    if (!landable(id)) continue;
    int64_t settlers = 0;
    for (const int64_t v : t.villagers)
      if (!t.view.aboard(v) && t.landOf(t.cellOf(v)) == id) ++settlers;
    if (settlers < kSettlers && !enemyHeld(id)) return id;
  }
  if (static_cast<int64_t>(t.ai.claimedLands.size()) >= kMaxClaims) return -1;
  int64_t best = -1, bestDist = 0;
  for (const Land& land : geo.lands) {
    if (contains(t.ai.claimedLands, land.id) || !landable(land.id) || enemyHeld(land.id)) continue;
    const int64_t dist = sea == kNoComponent ? land.anchorDist : land.anchorFor(sea)->dist;
    if (best < 0 || dist < bestDist) best = land.id, bestDist = dist;
  }
  return best;
}

void overseas(Think& t, const Geo& geo) {
  std::vector<std::pair<int64_t, std::vector<int64_t>>> stranded;  // landmass -> villagers, in order met
  for (const int64_t v : t.villagers) {
    if (t.inside(v) || t.view.order(v) != orders::idle || t.view.moving(v)) continue;
    const int64_t mass = t.landOf(t.cellOf(v));
    if (mass == kNoComponent || mass == geo.home) continue;
    auto it = std::find_if(stranded.begin(), stranded.end(), [&](const auto& s) { return s.first == mass; });
    if (it == stranded.end()) it = stranded.insert(stranded.end(), {mass, {}});
    it->second.push_back(v);
  }
  const BuildingType& centre = buildingType(buildings::townCenter);
  for (const auto& [mass, group] : stranded) {
    int64_t town = -1;
    for (const int64_t c : t.ownBuildings(buildings::townCenter))
      if (t.landOf(besideCell(t, c)) == mass) {
        town = c;
        break;
      }
    if (town < 0) {
      if (!t.affords(centre.cost)) {
        t.reserve(centre.cost);  // save up for it
        continue;
      }
      const int64_t site = siteNear(t, buildings::townCenter, t.view.x(group[0]), t.view.y(group[0]), 2, 12);
      if (site >= 0) {
        t.place(group, buildings::townCenter, site);
        t.reserve(centre.cost);
      }
    } else if (!t.view.isComplete(town)) {
      t.helpBuild(group, town);
    } else {
      for (const int64_t v : group) {
        const MineSearch where{t.view.x(town), t.view.y(town), t.cellOf(v)};
        if (staffMine(t, v, kGold, where) || staffMine(t, v, kStone, where)) continue;
        const int64_t tree = nearestFeature(t, features::tree, t.view.x(v), t.view.y(v), 20, t.cellOf(v));
        if (tree >= 0) t.issue(GatherAt{{v}, tree});
      }
    }
  }
}

bool ferryArmy(Think& t, const std::vector<int64_t>& units, int64_t cell) {
  if (!t.ai.geo || t.ai.tripShip < 0 || t.ai.tripState != 0) return false;
  const int64_t mass = t.landOf(cell);
  const Land* land = t.ai.geo->land(mass);
  const int64_t sea = tripSea(t);
  // A settling trip that landed nobody does not bar an attack: the settlers
  // may have been killed on the beach. Three waves in a row that landed
  // nobody do.
  const auto failures = t.ai.ferryFailures.find(mass);
  if (!land || (failures != t.ai.ferryFailures.end() && failures->second >= kFerryTries) ||
      (sea != kNoComponent && !land->anchorFor(sea)))
    return false;
  // Up to 2 more idle, empty transports on the trip ship's water sail with
  // it, 10 soldiers each.
  std::vector<int64_t> fleet;
  for (const int64_t s : t.ownUnits(units::transport)) {
    if (static_cast<int64_t>(fleet.size()) == kFleet || units.size() <= kFerryUnits * (fleet.size() + 1)) break;
    if (s == t.ai.tripShip || t.view.order(s) != orders::idle || t.view.moving(s) || t.view.passengers(s) > 0 ||
        t.waterOf(t.cellOf(s)) != sea)
      continue;
    fleet.push_back(s);
  }
  const auto n = std::min<std::size_t>(units.size(), kFerryUnits * (fleet.size() + 1));
  startTrip(t, std::vector<int64_t>(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(n)), mass, true,
            std::move(fleet));
  return true;
}

bool overseasEnemy(Think& t, const Geo& geo) {
  const bool start = std::any_of(t.ai.enemyStarts.begin(), t.ai.enemyStarts.end(), [&](int64_t s) {
    const int64_t mass = t.landOf(s);
    return mass != kNoComponent && mass != geo.home;
  });
  return start || enemyBuildingOverseas(t);
}

// The dock is wanted: none yet (finished or not), fish near the town centre,
// a land to reach or an enemy overseas, and more than 9 home villagers.
bool dockWanted(Think& t, const Geo& geo, bool fish) {
  return !geo.seas.empty() && t.ownBuildings(buildings::dock).empty() &&
         (fish || !geo.lands.empty() || overseasEnemy(t, geo)) && t.homeVillagers.size() > 9;
}

void saveForDock(Think& t) {
  if (!t.ai.geo) t.ai.geo = geography(t);
  const bool fish = fishByTown(t);
  if (!dockWanted(t, *t.ai.geo, fish)) return;
  t.reserve(kDockCost);
  t.dockSaved = true;
  // A town with no dock site in reach saves for its coastal town centre too:
  // soldiers and houses would otherwise spend its wood at every think.
  if (!t.ai.inland || static_cast<int64_t>(t.homeVillagers.size()) < kTripHomeVillagers) return;
  for (const int64_t c : t.ownBuildings(buildings::townCenter))
    if (c != t.tc && t.onHome(besideCell(t, c))) return;
  t.reserve(buildingType(buildings::townCenter).cost);
  t.townSaved = true;
}

void naval(Think& t) {
  if (!t.ai.geo) t.ai.geo = geography(t);
  const Geo& geo = *t.ai.geo;
  overseas(t, geo);
  if (geo.seas.empty()) return;

  const bool overseasEnemy = qv::overseasEnemy(t, geo);
  const bool fish = fishByTown(t);
  const std::vector<int64_t> docks = t.ownBuildings(buildings::dock);
  // The money saved for the dock at the start of the think is its own.
  const Cost& townCost = buildingType(buildings::townCenter).cost;
  if (t.dockSaved) t.unreserve(kDockCost);
  if (t.townSaved) t.unreserve(townCost);
  const bool dockAfforded = t.affords(kDockCost);
  if (t.dockSaved) t.reserve(kDockCost);
  if (t.townSaved) t.reserve(townCost);
  if (docks.empty() && (fish || !geo.lands.empty() || overseasEnemy) && t.homeVillagers.size() > 9 &&
      dockAfforded) {
    const int64_t builder = pickBuilder(t);
    int64_t site = siteNear(t, buildings::dock, t.view.x(t.tc), t.view.y(t.tc), 3, 20);
    t.ai.inland = site < 0;
    if (site < 0 && builder >= 0) site = dockSiteByTheShore(t, geo);
    if (builder >= 0 && site >= 0) {
      t.place({builder}, buildings::dock, site);
      if (!t.dockSaved) t.reserve(kDockCost);
      t.dropIdle(builder);
    } else if (builder >= 0 && t.now % kShoreEvery < 10) {
      coastalTown(t, geo, builder);
    }
  }
  const auto dock = std::find_if(docks.begin(), docks.end(), [&](int64_t d) { return t.view.isComplete(d); });
  if (dock == docks.end()) return;

  const std::vector<int64_t> transports = t.ownUnits(units::transport);
  if (t.ai.tripShip >= 0 && !contains(transports, t.ai.tripShip)) {
    t.ai.tripShip = -1;
    t.ai.tripState = 0;
    t.ai.tripUnits.clear();
    t.ai.tripFleet.clear();
  }
  std::erase_if(t.ai.tripFleet, [&](int64_t s) { return !contains(transports, s); });
  if (t.ai.tripShip < 0 && !transports.empty()) t.ai.tripShip = transports.front();
  const int64_t sea = tripSea(t);
  const int64_t target = targetLand(t, geo, sea);
  const std::vector<int64_t> enemies = enemyNaval(t);

  const int64_t galleysWanted =
      !enemies.empty() || overseasEnemy || !t.ai.claimedLands.empty() ? t.me.age + 2 : 0;
  const int64_t boatsWanted = fish ? (t.me.age == 0 ? 4 : 6) : 0;
  int64_t unit = -1;
  if (!transports.empty() ||
      ((target < 0 || static_cast<int64_t>(t.homeVillagers.size()) < kTripHomeVillagers) && !overseasEnemy)) {
    if (static_cast<int64_t>(t.ownUnits(units::warGalley).size()) < galleysWanted)
      unit = units::warGalley;
    else if (static_cast<int64_t>(t.ownUnits(units::fishingBoat).size()) < boatsWanted)
      unit = units::fishingBoat;
    else if (overseasEnemy && !transports.empty() && static_cast<int64_t>(transports.size()) < kTransports)
      unit = units::transport;  // more ships to ferry waves with
  } else {
    unit = units::transport;
  }
  dockProduction(t, *dock, unit);
  fishingBoats(t);
  rememberShips(t, enemies);
  galleys(t, geo, enemies, target);
  trip(t, geo, target, sea);
}

}  // namespace qv
