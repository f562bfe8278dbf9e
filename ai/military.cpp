#include "ai/military.h"

#include <algorithm>
#include <map>

#include "ai/naval.h"
#include "ai/places.h"
#include "sim/fixed.h"

namespace qv {

namespace {

constexpr int64_t kDefenceRadius = 14 * kCellUnits;
constexpr int64_t kHomeRadius = 25 * kCellUnits;
constexpr int64_t kWaveInterval = 600;
constexpr int64_t kAllOutInterval = 300;
constexpr int64_t kMaxPopulation = 200, kCapMargin = 5, kCappedWave = 8;

bool onTrip(const Think& t, int64_t unit) {
  return std::find(t.ai.tripUnits.begin(), t.ai.tripUnits.end(), unit) != t.ai.tripUnits.end();
}

void attackMove(Think& t, std::vector<int64_t> units, std::pair<int64_t, int64_t> point, Formation formation) {
  t.issue(MoveUnits{std::move(units), point.first, point.second, formation, true});
}

// Not the same order to the same soldier within 300 ticks: soldiers left idle
// by an order they could not carry out would otherwise be given it again at
// every think. Returns the soldiers that may be sent to `cell` now.
std::vector<int64_t> fresh(Think& t, const std::vector<int64_t>& units, int64_t cell) {
  std::vector<int64_t> going;
  for (const int64_t s : units) {
    const auto sent = t.ai.lastSent.find(s);
    if (sent != t.ai.lastSent.end() && sent->second.cell == cell && t.now - sent->second.tick < kResend) continue;
    t.ai.lastSent[s] = {cell, t.now};
    going.push_back(s);
  }
  return going;
}

// An enemy start nobody has looked at may hide a town nearer than any
// building known: the unexplored start on the landmass (R2) when there is no
// building or it is strictly nearer to the point than the building; else -1.
int64_t nearerStart(const Think& t, int64_t x, int64_t y, int64_t landmass, int64_t building) {
  const int64_t start = unexploredStart(t, x, y, landmass);
  if (start < 0 || building < 0) return start;
  const int64_t ds = dist2(x, y, cellCentre(start % t.size), cellCentre(start / t.size));
  return ds < dist2(x, y, t.view.x(building), t.view.y(building)) ? start : -1;
}

// Soldiers that were away from home when their target fell walk on to the
// enemy building nearest to them on their own landmass (one across the water
// is for a ferried wave). Soldiers on home land that know of none there walk
// back to the town centre to join the next wave; those stranded on another
// land with nothing known there wait.
void pressOn(Think& t, const std::vector<int64_t>& away) {
  std::vector<std::pair<int64_t, std::vector<int64_t>>> byLand;  // landmass -> soldiers, in order met
  for (const int64_t s : away) {
    const int64_t land = t.landOf(t.cellOf(s));
    if (land == kNoComponent) continue;
    auto it = std::find_if(byLand.begin(), byLand.end(), [&](const auto& g) { return g.first == land; });
    if (it == byLand.end()) it = byLand.insert(byLand.end(), {land, {}});
    it->second.push_back(s);
  }
  for (const auto& [land, group] : byLand) {
    const int64_t lead = group.front();
    // A lead idle again 300 ticks or more after it was sent to an enemy start
    // nobody has seen yet could not get there: that start is given up.
    const auto sent = t.ai.lastSent.find(lead);
    if (sent != t.ai.lastSent.end() && t.now - sent->second.tick >= kResend) {
      const int64_t cell = sent->second.cell;
      const auto& starts = t.ai.enemyStarts;
      if (!t.view.explored(cell) && std::find(starts.begin(), starts.end(), cell) != starts.end() &&
          std::find(t.ai.unreachedStarts.begin(), t.ai.unreachedStarts.end(), cell) == t.ai.unreachedStarts.end())
        t.ai.unreachedStarts.push_back(cell);
    }
    int64_t target = nearestEnemyBuilding(t, t.view.x(lead), t.view.y(lead), land);
    const int64_t start = nearerStart(t, t.view.x(lead), t.view.y(lead), land, target);
    if (start >= 0) target = -1;
    if (target >= 0 || start >= 0) {
      const int64_t cell = target >= 0 ? t.cellOf(target) : start;
      const auto point = target >= 0 ? std::pair{t.view.x(target), t.view.y(target)}
                                     : std::pair{cellCentre(start % t.size), cellCentre(start / t.size)};
      std::vector<int64_t> going = fresh(t, group, cell);
      // A building is attacked outright: an attack-move to its centre ends
      // beside it, often beyond the soldiers' sight of it, and they would
      // stand there idle.
      if (going.empty()) continue;
      if (target >= 0)
        t.issue(AttackTarget{std::move(going), target});
      else
        attackMove(t, std::move(going), point, Formation::box);
    } else if (const int64_t look = unexploredCell(t, land); look >= 0) {
      // Nothing known there: what is left of the enemy may stand where
      // nobody has looked yet.
      attackMove(t, group, {cellCentre(look % t.size), cellCentre(look / t.size)}, Formation::box);
    } else if (const int64_t hunt = enemyBuildingKnown(t) ? -1 : unseenCell(t, land); hunt >= 0) {
      // Every enemy building known has fallen, but the enemies still in the
      // match keep units somewhere: look where nobody sees now.
      attackMove(t, group, {cellCentre(hunt % t.size), cellCentre(hunt / t.size)}, Formation::box);
    } else if (land == t.homeLand) {
      std::vector<int64_t> going = fresh(t, group, t.cellOf(t.tc));
      if (!going.empty())
        t.issue(MoveUnits{std::move(going), t.view.x(t.tc), t.view.y(t.tc), Formation::box, false});
    }
  }
}

// Raiders near the town centre: every soldier not fighting already goes for
// the nearest. One the soldiers cannot walk to (a ship, a unit across the
// water) is no threat; a soldier sent against a raider is not sent against
// it again within 300 ticks, since one it could not reach would have it sent
// at every think. Only a defence that sent someone holds the waves back.
bool defend(Think& t, const std::vector<int64_t>& army) {
  const int64_t threat = nearestThreat(t, t.view.x(t.tc), t.view.y(t.tc), kDefenceRadius, t.homeLand);
  if (threat < 0) return false;
  std::vector<int64_t> defenders;
  const int64_t tx = t.view.x(t.tc), ty = t.view.y(t.tc);
  for (const int64_t s : army) {
    if (t.view.order(s) == orders::attack) continue;
    // A wave on its way is not called back: a raid on the town would
    // otherwise turn every attack around.
    if (dist2(t.view.x(s), t.view.y(s), tx, ty) >= kHomeRadius * kHomeRadius) continue;
    const auto sent = t.ai.lastDefence.find(s);
    if (sent != t.ai.lastDefence.end() && sent->second.target == threat && t.now - sent->second.tick < kResend) continue;
    t.ai.lastDefence[s] = {threat, t.now};
    defenders.push_back(s);
  }
  if (defenders.empty()) return false;
  t.issue(AttackTarget{std::move(defenders), threat});
  return true;
}

void launchWave(Think& t, const std::vector<int64_t>& atHome) {
  // At the population cap nothing more can be trained: an army waiting for
  // a bigger wave only stands there. Every 300 ticks, 8 soldiers at home go.
  const bool capped = t.me.housing >= kMaxPopulation && t.me.population + kCapMargin >= t.me.housing;
  const int64_t need = capped ? kCappedWave : t.ai.waveSize;
  if (static_cast<int64_t>(atHome.size()) < need || t.now - t.ai.lastAttack <= (capped ? kAllOutInterval : kWaveInterval))
    return;

  // An enemy the wave can walk to comes first, however near one overseas is:
  // a known building on home land, else an enemy start on home land that
  // nobody has looked at yet.
  const int64_t tx = t.view.x(t.tc), ty = t.view.y(t.tc);
  int64_t walkable = weakestEnemyBuilding(t, tx, ty, t.homeLand);
  const int64_t start = nearerStart(t, tx, ty, t.homeLand, walkable);
  if (start >= 0) walkable = -1;
  std::optional<std::pair<int64_t, int64_t>> point;
  if (walkable >= 0)
    point = std::pair{t.view.x(walkable), t.view.y(walkable)};
  else if (start >= 0)
    point = std::pair{cellCentre(start % t.size), cellCentre(start / t.size)};
  else
    point = attackTarget(t);
  if (!point) return;
  const int64_t cell = t.cellAt(point->first, point->second);
  if (walkable >= 0 || start >= 0 || cell < 0 || t.view.sameLandmass(cell, t.home)) {
    attackMove(t, atHome, *point, Formation::line);
    t.ai.lastAttack = t.now;
  } else {
    if (!ferryArmy(t, atHome, cell)) return;
    t.ai.lastAttack = t.now;
  }
  if (t.ai.waveSize < 30) t.ai.waveSize += 4;  // 8, 12, ... 28, then 32
}

}  // namespace

std::vector<int64_t> soldiers(const Think& t) {
  std::vector<int64_t> out;
  for (const int64_t u : t.units) {
    const UnitType& ut = unitType(t.view.type(u));
    if (ut.villager || ut.naval || ut.id == units::scout || ut.id == units::king) continue;
    if (t.insideBuilding(u) || onTrip(t, u)) continue;
    out.push_back(u);
  }
  return out;
}

void protectRoyal(Think& t) {
  if (t.view.victory() != VictoryCondition::regicide) return;
  for (const int64_t ruler : t.ownUnits(units::king)) {
    if (t.inside(ruler) || t.view.order(ruler) == orders::garrison) continue;
    const int64_t here = t.cellOf(ruler);
    int64_t best = -1, bestD = 0;
    for (const int64_t b : t.buildings) {
      if (!t.view.canGarrison(ruler, b) || !t.view.sameLandmass(homeCell(t, b), here)) continue;
      const int64_t d = dist2(t.view.x(ruler), t.view.y(ruler), t.view.x(b), t.view.y(b));
      if (best < 0 || d < bestD) best = b, bestD = d;
    }
    if (best >= 0) t.issue(Garrison{{ruler}, best});
  }
}

std::optional<std::pair<int64_t, int64_t>> attackTarget(Think& t) {
  const std::vector<int64_t> centres = t.ownBuildings(buildings::townCenter);
  const int64_t x0 = centres.empty() ? 0 : t.view.x(centres.front());
  const int64_t y0 = centres.empty() ? 0 : t.view.y(centres.front());
  int64_t best = -1, bestD = 0;
  for (const int64_t b : t.seen()) {
    if (!t.view.isBuilding(b) || t.view.owner(b) == t.ai.player) continue;
    const int64_t d = dist2(x0, y0, t.view.x(b), t.view.y(b));
    if (best < 0 || d < bestD) best = b, bestD = d;
  }
  if (best >= 0) return std::pair{t.view.x(best), t.view.y(best)};
  if (t.ai.enemyStarts.empty()) return std::nullopt;
  const auto pick = t.ai.rng.nextInt(static_cast<int64_t>(t.ai.enemyStarts.size()));
  const int64_t cell = t.ai.enemyStarts[static_cast<std::size_t>(pick)];
  return std::pair{cellCentre(cell % t.size), cellCentre(cell / t.size)};
}

int64_t nearestEnemyBuilding(Think& t, int64_t x, int64_t y, int64_t landmass) {
  if (landmass == kNoComponent) return -1;
  // Any building, the nearest first: a town centre, with its arrows and the
  // whole army beside it, is seldom the one to begin with.
  int64_t best = -1, bestD = 0;
  for (const int64_t b : t.seen()) {
    const int64_t owner = t.view.owner(b);
    if (!t.view.isBuilding(b) || owner == t.ai.player || owner == kNature) continue;
    const int64_t d = dist2(x, y, t.view.x(b), t.view.y(b));
    if ((best >= 0 && d >= bestD) || t.buildingLand(b) != landmass) continue;
    best = b, bestD = d;
  }
  return best;
}

int64_t weakestEnemyBuilding(Think& t, int64_t x, int64_t y, int64_t landmass) {
  if (landmass == kNoComponent) return -1;
  // Known buildings on the landmass per owner, and each owner's nearest.
  std::map<int64_t, std::pair<int64_t, int64_t>> byOwner;  // owner -> (count, nearest building)
  for (const int64_t b : t.seen()) {
    const int64_t owner = t.view.owner(b);
    if (!t.view.isBuilding(b) || owner == t.ai.player || owner == kNature || t.buildingLand(b) != landmass) continue;
    auto [it, fresh] = byOwner.try_emplace(owner, 0, b);
    ++it->second.first;
    const int64_t best = it->second.second;
    if (dist2(x, y, t.view.x(b), t.view.y(b)) < dist2(x, y, t.view.x(best), t.view.y(best))) it->second.second = b;
  }
  int64_t pick = -1, fewest = 0, pickD = 0;
  for (const auto& [owner, entry] : byOwner) {
    const int64_t d = dist2(x, y, t.view.x(entry.second), t.view.y(entry.second));
    if (pick < 0 || entry.first < fewest || (entry.first == fewest && d < pickD)) pick = entry.second, fewest = entry.first, pickD = d;
  }
  return pick;
}

int64_t unexploredStart(const Think& t, int64_t x, int64_t y, int64_t landmass) {
  if (landmass == kNoComponent) return -1;
  int64_t best = -1, bestD = 0;
  for (const int64_t s : t.ai.enemyStarts) {
    if (t.landOf(s) != landmass || t.view.explored(s)) continue;
    if (std::find(t.ai.unreachedStarts.begin(), t.ai.unreachedStarts.end(), s) != t.ai.unreachedStarts.end()) continue;
    const int64_t d = dist2(x, y, cellCentre(s % t.size), cellCentre(s / t.size));
    if (best < 0 || d < bestD) best = s, bestD = d;
  }
  return best;
}

namespace {

// Up to kExploreDraws random cells of the map; the first on `landmass` that
// passes `wanted`, else -1. Each draw uses the player's generator, so the
// callers draw exactly as many numbers as before.
template <typename Wanted>
int64_t drawCell(Think& t, int64_t landmass, Wanted wanted) {
  if (landmass == kNoComponent) return -1;
  for (int64_t k = 0; k < kExploreDraws; ++k) {
    const int64_t cell = t.ai.rng.nextInt(t.size * t.size);
    if (t.landOf(cell) == landmass && wanted(cell)) return cell;
  }
  return -1;
}

}  // namespace

int64_t unexploredCell(Think& t, int64_t landmass) {
  return drawCell(t, landmass, [&](int64_t cell) { return !t.view.explored(cell); });
}

int64_t unseenCell(Think& t, int64_t landmass) {
  return drawCell(t, landmass, [&](int64_t cell) { return !t.view.visible(cell); });
}

bool enemyBuildingKnown(Think& t) {
  return std::any_of(t.seen().begin(), t.seen().end(), [&](int64_t b) {
    const int64_t owner = t.view.owner(b);
    return t.view.isBuilding(b) && owner != t.ai.player && owner != kNature;
  });
}

int64_t nearestThreat(Think& t, int64_t x, int64_t y, int64_t r, int64_t landmass) {
  int64_t best = -1, bestD = 0;
  if (landmass == kNoComponent) return -1;
  for (const int64_t u : t.seen()) {
    const int64_t owner = t.view.owner(u);
    if (!t.view.isUnit(u) || owner == t.ai.player || owner == kNature) continue;
    const int64_t d = dist2(x, y, t.view.x(u), t.view.y(u));
    if (d > r * r || unitType(t.view.type(u)).naval || t.landOf(t.cellOf(u)) != landmass) continue;
    if (best < 0 || d < bestD) best = u, bestD = d;
  }
  return best;
}

void military(Think& t) {
  const std::vector<int64_t> army = soldiers(t);
  if (!t.ai.scouted && !t.ai.enemyStarts.empty()) {
    const std::vector<int64_t> scouts = t.ownUnits(units::scout);
    if (!scouts.empty()) {
      const auto pick = t.ai.rng.nextInt(static_cast<int64_t>(t.ai.enemyStarts.size()));
      const int64_t cell = t.ai.enemyStarts[static_cast<std::size_t>(pick)];
      t.issue(MoveUnits{scouts, cellCentre(cell % t.size), cellCentre(cell / t.size), Formation::box, false});
      t.ai.scouted = true;
    }
  }
  if (defend(t, army)) return;
  std::vector<int64_t> away, atHome;
  for (const int64_t s : army) {
    if (t.view.order(s) != orders::idle || t.view.moving(s)) continue;
    const bool home = dist2(t.view.x(s), t.view.y(s), t.view.x(t.tc), t.view.y(t.tc)) < kHomeRadius * kHomeRadius;
    (home ? atHome : away).push_back(s);
  }
  if (!away.empty()) pressOn(t, away);
  launchWave(t, atHome);

}

void allOut(Think& t) {
  std::vector<int64_t> everyone;
  for (const int64_t u : t.units) {
    const int64_t type = t.view.type(u);
    if (!unitType(type).naval && type != units::king && !t.view.aboard(u)) everyone.push_back(u);
  }
  if (everyone.empty() || t.now - t.ai.lastAttack < kAllOutInterval) return;
  const auto point = attackTarget(t);
  if (!point) return;
  attackMove(t, std::move(everyone), *point, Formation::box);
  t.ai.lastAttack = t.now;
}

}  // namespace qv
