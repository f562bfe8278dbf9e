#include "ai/gatherers.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "ai/places.h"
#include "ai/ring.h"
#include "sim/fixed.h"

namespace qv {

namespace {

// Share of the village, in percent, wanted on food, wood, stone and gold.
constexpr std::array<std::array<int64_t, kResourceCount>, 2> kShares = {{{50, 35, 5, 10}, {40, 30, 10, 20}}};
// A villager that goes idle this soon after being sent gave up: its
// resource cell is left alone for a while.
constexpr int64_t kGaveUpWithin = 300;
constexpr int64_t kAvoidFor = 1800;
constexpr int64_t kShortStock = 150, kLowStock = 400, kPileStock = 500, kRichStock = 800;
constexpr int64_t kMaxMineWorkers = 30;
constexpr Cost kMineCost = {0, 150, 0, 0};
constexpr Cost kFarmCost = {0, 60, 0, 0};

bool isOwnMine(const Think& t, int64_t b) {
  return t.view.isBuilding(b) && t.view.owner(b) == t.ai.player && t.view.type(b) == buildings::mine;
}

// Who works at home and on what. Miners are inside their mines, off the
// map, so they are counted through the mines that stand on home land.
struct Staffing {
  std::vector<int64_t> workers;
  int64_t total = 0;  // L: the workers and the miners
  std::array<int64_t, kResourceCount> count{};
};

Staffing countStaff(Think& t) {
  Staffing s;
  for (const int64_t v : t.homeVillagers)
    if (!t.isBuilder(v)) s.workers.push_back(v);
  s.total = static_cast<int64_t>(s.workers.size());
  for (const int64_t m : t.ownBuildings(buildings::mine)) {
    if (!t.onHome(besideCell(t, m))) continue;
    const int64_t miners = t.mineWorkers(m);
    const int64_t res = t.view.mineResource(m);
    s.total += miners;
    if (res >= 0 && res < kResourceCount) s.count[static_cast<std::size_t>(res)] += miners;
  }
  for (const int64_t w : s.workers) {
    const int64_t res = workerResource(t, w);
    if (t.view.order(w) != orders::idle && res >= 0 && res < kResourceCount) s.count[static_cast<std::size_t>(res)] += 1;
  }
  return s;
}

int64_t wanted(const Think& t, const Staffing& s, int64_t res) {
  return s.total * kShares[t.me.age > 0 ? 1 : 0][static_cast<std::size_t>(res)] / 100;
}

// The resource to move workers off and the one to move them to, by stock
// first and by share of the village otherwise; -1 when there is no pair.
std::pair<int64_t, int64_t> richAndShort(Think& t, const Staffing& s, bool& byStock) {
  // Only a resource someone can be taken off counts as rich: miners are
  // inside their mines.
  std::array<bool, kResourceCount> pullable{};
  for (const int64_t w : s.workers)
    if (t.view.order(w) == orders::gather && !t.inside(w)) {
      const int64_t res = workerResource(t, w);
      if (res >= 0 && res < kResourceCount) pullable[static_cast<std::size_t>(res)] = true;
    }
  int64_t rich = -1, shortOf = -1;
  for (int64_t r = 0; r < kResourceCount; ++r) {
    if (t.stocks[r] < kShortStock && (shortOf < 0 || t.stocks[r] < t.stocks[shortOf])) shortOf = r;
    if (t.stocks[r] > kPileStock && pullable[static_cast<std::size_t>(r)] && (rich < 0 || t.stocks[r] > t.stocks[rich]))
      rich = r;
  }
  if (rich >= 0 && shortOf < 0) {
    // Nothing under 150, but one resource piling up while another stays
    // low: the lowest below 400 is short too.
    for (int64_t r = 0; r < kResourceCount; ++r)
      if (t.stocks[r] < kLowStock && (shortOf < 0 || t.stocks[r] < t.stocks[shortOf])) shortOf = r;
  }
  if (rich >= 0 && shortOf >= 0 && rich != shortOf) {
    byStock = true;
    return {rich, shortOf};
  }
  rich = shortOf = -1;
  int64_t most = 0, least = 0;
  for (int64_t r = 0; r < kResourceCount; ++r) {
    const int64_t surplus = s.count[static_cast<std::size_t>(r)] - wanted(t, s, r);
    if (rich < 0 || surplus > most) rich = r, most = surplus;
    if (shortOf < 0 || surplus < least) shortOf = r, least = surplus;
  }
  if (most < 2 || least > -2 || rich == shortOf) return {-1, -1};
  return {rich, shortOf};
}

// Among the first `n` resources, the one furthest below its share (the
// first on a tie); one with more than 800 in stock is not chosen while
// another of them is at most 800.
int64_t furthestBelow(const Think& t, const Staffing& s, int64_t n) {
  int64_t k = -1;
  for (int64_t pass = 0; pass < 2 && k < 0; ++pass)
    for (int64_t r = 0; r < n; ++r) {
      if (pass == 0 && t.stocks[r] > kRichStock) continue;
      if (k < 0 || wanted(t, s, r) - s.count[static_cast<std::size_t>(r)] >
                       wanted(t, s, k) - s.count[static_cast<std::size_t>(k)])
        k = r;
    }
  return k;
}

// Step 6: a villager idle soon after it was sent could not reach its
// resource; that cell is avoided for a while.
void rememberGiveUps(Think& t, const std::map<int64_t, int64_t>& pulled) {
  for (const int64_t v : t.idle) {
    if (pulled.contains(v)) continue;  // taken off its work, it did not give up
    const auto it = t.ai.lastSent.find(v);
    if (it == t.ai.lastSent.end()) continue;
    if (t.now - it->second.tick < kGaveUpWithin) t.ai.avoid[it->second.cell] = t.now + kAvoidFor;
    t.ai.lastSent.erase(it);
  }
  std::erase_if(t.ai.avoid, [&](const auto& e) { return e.second < t.now; });
}

void gatherAt(Think& t, int64_t v, int64_t cell) {
  t.issue(GatherAt{{v}, cell});
  t.ai.lastSent[v] = {cell, t.now};
}

}  // namespace

namespace {

// A cell worth sending a gatherer to: the feature, something left, not given up on.
bool usable(const Think& t, int64_t feature, int64_t cell) {
  return t.view.feature(cell) == feature && t.view.amount(cell) > 0 && !t.ai.avoid.contains(cell);
}

}  // namespace

int64_t nearestFeature(const Think& t, int64_t feature, int64_t x, int64_t y, int64_t maxR, int64_t landOf) {
  const int64_t cx = x / kCellUnits, cy = y / kCellUnits;
  for (int64_t r = 0; r <= maxR; ++r) {
    int64_t best = -1, bestD = 0;
    forRingOffsets(r, [&](int64_t dx, int64_t dy) {
      if (!t.onMap(cx + dx, cy + dy)) return false;
      const int64_t cell = (cy + dy) * t.size + cx + dx;
      if (!usable(t, feature, cell)) return false;
      if (landOf >= 0 && !besideLand(t, cell, landOf)) return false;
      const int64_t d = dx * dx + dy * dy;
      if (best < 0 || d < bestD) best = cell, bestD = d;
      return false;
    });
    if (best >= 0) return best;
  }
  return -1;
}

bool featureWithin(const Think& t, int64_t feature, int64_t x, int64_t y, int64_t maxR) {
  const int64_t cx = x / kCellUnits, cy = y / kCellUnits;
  // Rings 0 to maxR make up the square of half-width maxR.
  const int64_t x0 = std::max<int64_t>(cx - maxR, 0), x1 = std::min(cx + maxR, t.size - 1);
  const int64_t y0 = std::max<int64_t>(cy - maxR, 0), y1 = std::min(cy + maxR, t.size - 1);
  for (int64_t v = y0; v <= y1; ++v)
    for (int64_t u = x0; u <= x1; ++u) {
      if (usable(t, feature, v * t.size + u)) return true;
    }
  return false;
}

int64_t nearestDropOffDist(const Think& t, int64_t type, int64_t x, int64_t y) {
  const int64_t accepts = buildingType(type).dropOff;
  int64_t best = -1;
  for (const int64_t b : t.buildings) {
    if ((buildingType(t.view.type(b)).dropOff & accepts) == 0) continue;
    const int64_t d = dist2(x, y, t.view.x(b), t.view.y(b));
    if (best < 0 || d < best) best = d;
  }
  return best < 0 ? int64_t{1} << 30 : isqrt(best);
}

int64_t nearestAnimal(Think& t, int64_t x, int64_t y, int64_t r) {
  int64_t best = -1, bestD = 0;
  for (const int64_t a : t.seen()) {
    if (!t.view.isUnit(a) || !t.view.isGaia(a) || t.view.attack(a) >= 1) continue;
    const int64_t d = dist2(x, y, t.view.x(a), t.view.y(a));
    const int64_t cell = t.cellOf(a);
    // An animal standing where nobody can step (on a bush, a tree or under a
    // building) can be chased but not always reached: its hunters could run
    // at it for ever.
    if (d > r * r || t.ai.avoid.contains(cell) || t.view.feature(cell) != features::none ||
        t.view.occupant(cell) >= 0)
      continue;
    if (best < 0 || d < bestD) best = a, bestD = d;
  }
  return best;
}

int64_t workerResource(Think& t, int64_t worker) {
  const int64_t target = t.view.target(worker);
  return isOwnMine(t, target) ? t.view.mineResource(target) : t.view.carryRes(worker);
}

bool staffMine(Think& t, int64_t villager, int64_t resource, MineSearch where) {
  const int64_t land = where.landCell >= 0 ? where.landCell : t.home;
  for (const int64_t m : t.ownBuildings(buildings::mine)) {
    if (t.view.mineResource(m) != resource || !t.view.sameLandmass(besideCell(t, m), land)) continue;
    if (!t.view.isComplete(m)) {
      t.helpBuild({villager}, m);
      return true;
    }
    if (t.mineWorkers(m) >= kMaxMineWorkers || t.view.mineRemaining(m).value_or(0) <= 0) continue;
    t.issue(GatherAt{{villager}, t.cellOf(m)});
    return true;
  }
  if (!t.affords(kMineCost)) return false;
  const int64_t deposit = resource == kGold ? features::gold : features::stone;
  const int64_t cx = (where.centreX >= 0 ? where.centreX : t.view.x(t.tc)) / kCellUnits;
  const int64_t cy = (where.centreY >= 0 ? where.centreY : t.view.y(t.tc)) / kCellUnits;
  const std::array<int64_t, 4> search{deposit, cx, cy, land};
  if (t.noMineSite.contains(search)) return false;
  int64_t site = -1;
  for (int64_t r = 0; r <= 30 && site < 0; ++r) {
    forRingOffsets(r, [&](int64_t dx, int64_t dy) {
      if (!t.onMap(cx + dx, cy + dy)) return false;
      const int64_t cell = (cy + dy) * t.size + cx + dx;
      if (t.view.feature(cell) != deposit || !t.view.canPlace(buildings::mine, cell) || !besideLand(t, cell, land))
        return false;
      site = cell;
      return true;
    });
  }
  if (site < 0) {
    t.noMineSite.insert(search);
    return false;
  }
  t.place({villager}, buildings::mine, site);
  t.reserve(kMineCost);
  return true;
}

int64_t mineToRelease(Think& t) {
  bool someLow = false;
  for (int64_t r = 0; r < kResourceCount; ++r) someLow = someLow || t.stocks[r] <= kRichStock;
  if (!someLow) return -1;
  for (const int64_t m : t.ownBuildings(buildings::mine)) {
    const int64_t res = t.view.mineResource(m);
    if (res < 0 || res >= kResourceCount || t.stocks[res] <= kRichStock || !t.view.isComplete(m) ||
        !t.onHome(besideCell(t, m)) || t.mineWorkers(m) <= 0)
      continue;
    return m;
  }
  return -1;
}

void assignGatherers(Think& t) {
  std::erase_if(t.idle, [&](int64_t v) { return t.isBuilder(v); });
  // Miners work out of sight inside their mine and rebalancing never takes
  // them: a mine whose resource piles up lets them all out, and they are put
  // to work elsewhere as idle villagers at the next think.
  if (const int64_t m = mineToRelease(t); m >= 0) t.issue(ReleaseWorkers{m});
  Staffing s = countStaff(t);

  // Rebalancing: at most two busy workers leave the resource the village has
  // too much of. Each remembers what it was on (villager -> resource).
  std::map<int64_t, int64_t> pulled;
  bool byStock = false;
  const auto [rich, shortOf] = richAndShort(t, s, byStock);
  if (rich >= 0) {
    for (const int64_t w : s.workers) {
      if (pulled.size() == 2) break;
      if (t.view.order(w) != orders::gather || workerResource(t, w) != rich || t.inside(w)) continue;
      pulled[w] = rich;
      if (std::find(t.idle.begin(), t.idle.end(), w) == t.idle.end()) t.idle.push_back(w);
    }
  }
  if (t.idle.empty()) return;
  rememberGiveUps(t, pulled);

  std::set<int64_t> farmsTaken;
  for (const int64_t w : s.workers) farmsTaken.insert(t.view.target(w));
  const std::vector<int64_t> idle = t.idle;
  for (const int64_t v : idle) {
    // The resource furthest below its share; one with more than 800 in
    // stock is not chosen while another is at most 800.
    int64_t k = furthestBelow(t, s, kResourceCount);
    // A worker taken off its resource only moves to real work elsewhere: sent
    // back to the same job it would restart it and never finish a load.
    const auto pulledFrom = pulled.find(v);
    // Taken off a resource piling up, it goes to the one running short: the
    // shares alone would send it back.
    if (pulledFrom != pulled.end() && byStock) k = shortOf;
    if (pulledFrom != pulled.end() && pulledFrom->second == k) continue;
    if (k == kStone || k == kGold) {
      if (staffMine(t, v, k)) {
        ++s.count[static_cast<std::size_t>(k)];
        continue;
      }
      // No mine to be had: food or wood, whichever is further below its share.
      k = furthestBelow(t, s, kWood + 1);
      if (pulledFrom != pulled.end() && pulledFrom->second == k) continue;
    }
    auto& count = s.count[static_cast<std::size_t>(k)];
    const int64_t vx = t.view.x(v), vy = t.view.y(v), here = t.cellOf(v);
    int64_t cell = -1;
    if (k == kFood) {
      cell = nearestFeature(t, features::hunt, vx, vy, 20, here);
      if (cell < 0) {
        const int64_t animal = nearestAnimal(t, vx, vy, 16 * kCellUnits);
        if (animal >= 0) {
          t.issue(AttackTarget{{v}, animal});
          t.ai.lastSent[v] = {t.cellOf(animal), t.now};
          ++count;
          continue;
        }
        cell = nearestFeature(t, features::berries, vx, vy, 20, here);
      }
    } else if (k == kWood) {
      cell = nearestFeature(t, features::tree, vx, vy, 20, here);
    }
    if (cell >= 0) {
      gatherAt(t, v, cell);
      ++count;
      continue;
    }
    if (k == kFood) {
      // A farm someone gave up on soon after being sent (it could not be
      // reached) is left alone like any resource cell.
      int64_t farm = -1;
      for (const int64_t f : t.ownBuildings(buildings::farm))
        if (t.view.isComplete(f) && !farmsTaken.contains(f) && !t.ai.avoid.contains(t.cellOf(f))) {
          farm = f;
          break;
        }
      if (farm >= 0) {
        farmsTaken.insert(farm);
        gatherAt(t, v, t.cellOf(farm));
        ++count;
        continue;
      }
      if (t.affords(kFarmCost)) {
        const int64_t site = siteNear(t, buildings::farm, t.view.x(t.tc), t.view.y(t.tc), 3, 10);
        if (site >= 0) {
          t.place({v}, buildings::farm, site);
          t.reserve(kFarmCost);
          ++count;
          continue;
        }
      }
    }
    if (pulledFrom != pulled.end()) continue;
    const int64_t tree = nearestFeature(t, features::tree, vx, vy, 30, here);
    if (tree >= 0) gatherAt(t, v, tree);
  }
}

}  // namespace qv
