/*
 * Turns finished town centres and forts into discs of claimed land and answers from them who holds
 * a cell. build() writes the claims as parallel arrays, which claims() caches; the cache is filled
 * by the first query and afterwards replaced through rebuildClaims(). The cell lookups end in
 * claimAtXY(), which picks the strongest disc over a cell. Building permission and attrition both
 * rest on that answer, so they see the buildings as they stood at the last rebuild.
 */
#include "sim/territory.h"

#include "sim/civ_sim.h"
#include "sim/fixed.h"

namespace qv {

namespace {

constexpr int64_t kTownCentreReach = 16;
constexpr int64_t kFortReach = 12;
constexpr int64_t kReachPerAge = 4;
constexpr int64_t kAttritionPeriod = 30;

}  // namespace

// Claims are appended in ascending building id, and claimAtXY() relies on that order to settle
// ties.
void Territory::build(Claims& out) const {
  const World& w = sim_.world;
  out.cx.clear();
  out.cy.clear();
  out.owners.clear();
  out.radius.clear();
  for (int64_t b = 0; b < w.entityCount(); ++b) {
    if (w.kind[b] != kinds::building) continue;
    const int64_t type = w.type[b];
    if (type != buildings::townCenter && type != buildings::fort) continue;
    if (!sim_.isBuildingComplete(b)) continue;
    const int64_t owner = w.owner[b];
    const int64_t n = buildingType(type).size;
    const int64_t origin = w.footprintOrigin(b);
    int64_t reach = type == buildings::townCenter ? kTownCentreReach : kFortReach;
    // An owner who is not a player keeps the base reach. For a player at age 2 with a territory
    // bonus of 3, a town centre reaches 16 + 4 * 2 + 3 = 27 cells.
    if (w.isPlayer(owner)) {
      const PlayerState& p = w.players[static_cast<std::size_t>(owner)];
      reach += kReachPerAge * p.age + p.bonusOf(TechEffect::territory);
    }
    out.cx.push_back(origin % w.size + n / 2);
    out.cy.push_back(origin / w.size + n / 2);
    out.owners.push_back(owner);
    out.radius.push_back(reach);
  }
  // FNV-1a over 16-bit values: the overlay redraws only when this changes.
  uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < out.size(); ++i) {
    for (int64_t v : {out.cx[i], out.cy[i], out.owners[i], out.radius[i]}) {
      h ^= static_cast<uint32_t>(v & 0xFFFF);
      h *= 16777619u;
    }
  }
  out.stamp = h;
}

void Territory::rebuildClaims() {
  build(claims_);
  built_ = true;
}

const Claims& Territory::claims() const {
  // Nothing sets built_ back to false, so after the first fill a change to a building shows up
  // here only through rebuildClaims().
  if (!built_) {
    build(claims_);
    built_ = true;
  }
  return claims_;
}

// Returns an index into the claims, not an owner. With radius 16 and a centre 3 and 4 cells away,
// d2 is 25 and the strength is 256 - isqrt(6400) = 176. On equal strength the earlier claim, hence
// the lower building id, keeps the cell.
int64_t Territory::claimAtXY(int64_t x, int64_t y) const {
  const Claims& c = claims();
  int64_t best = -1, bestStrength = 0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const int64_t dx = c.cx[i] - x, dy = c.cy[i] - y;
    const int64_t d2 = dx * dx + dy * dy;
    // A cell exactly at the radius still belongs to the disc. Its strength is then 0, which is why
    // the choice below tests best < 0 as well as the strength.
    if (d2 > c.radius[i] * c.radius[i]) continue;
    // Sixteenths of a cell left to the disc's edge: the border between two
    // claims runs where both have the same distance left.
    const int64_t strength = c.radius[i] * 16 - isqrt(d2 * 256);
    if (best < 0 || strength > bestStrength) best = static_cast<int64_t>(i), bestStrength = strength;
  }
  return best;
}

int64_t Territory::claimAt(int64_t cell) const {
  const int64_t size = sim_.world.size;
  if (cell < 0 || cell >= size * size) return -1;
  return claimAtXY(cell % size, cell / size);
}

int64_t Territory::territoryOf(int64_t cell) const {
  const int64_t i = claimAt(cell);
  return i < 0 ? -1 : claims().owners[static_cast<std::size_t>(i)];
}

bool Territory::territoryAllows(int64_t p, int64_t type, int64_t cell) const {
  const int64_t size = sim_.world.size;
  if (type < 0 || type >= static_cast<int64_t>(buildingTypes().size())) return false;
  if (cell < 0 || cell >= size * size) return false;
  const int64_t n = buildingType(type).size;
  const int64_t x0 = cell % size, y0 = cell / size;
  // Without this a footprint at the right edge would run on into the next row of cells: on a map
  // of size 100, x0 = 99 with n = 2 gives 101 and is refused.
  if (x0 + n > size || y0 + n > size) return false;
  const int64_t wanted = type == buildings::townCenter ? -1 : p;
  for (int64_t y = y0; y < y0 + n; ++y) {
    for (int64_t x = x0; x < x0 + n; ++x) {
      const int64_t i = claimAtXY(x, y);
      if ((i < 0 ? -1 : claims().owners[static_cast<std::size_t>(i)]) != wanted) return false;
    }
  }
  return true;
}

std::vector<TerritoryClaim> Territory::territoryClaims() const {
  const Claims& c = claims();
  std::vector<TerritoryClaim> out;
  out.reserve(c.size());
  for (std::size_t i = 0; i < c.size(); ++i) out.push_back({c.cx[i], c.cy[i], c.radius[i], c.owners[i]});
  return out;
}

void Territory::attrition() {
  World& w = sim_.world;
  if (mod(w.tick, kAttritionPeriod) != 0) return;
  for (int64_t u = 0; u < w.entityCount(); ++u) {
    // Passengers and nature's units are spared. For the rest, 10 hit points last ten periods, or
    // 300 ticks, on foreign land.
    if (w.kind[u] != kinds::unit || w.container[u] >= 0 || w.owner[u] == kNature) continue;
    const int64_t cell = sim_.cellAt(w.x[u], w.y[u]);
    if (cell < 0) continue;
    const int64_t holder = territoryOf(cell);
    if (holder >= 0 && holder != w.owner[u]) w.hp[u] -= 1;
  }
}

}  // namespace qv
