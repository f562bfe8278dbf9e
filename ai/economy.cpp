#include "ai/economy.h"

#include <algorithm>
#include <span>

#include "ai/gatherers.h"
#include "ai/naval.h"
#include "ai/places.h"
#include "sim/fixed.h"
#include "sim/techs.h"

namespace qv {

namespace {

constexpr int64_t kMaxHousing = 200;
// Villagers wanted per age, counting those in training.
constexpr int64_t kVillagerCap[2] = {24, 34};
// A camp is worth building when the nearest drop-off is farther than this
// from the resource.
constexpr int64_t kCampDistance = 6 * kCellUnits;
// Free places of the population kept for transports, and the transports wanted
// when an enemy starts overseas.
constexpr int64_t kTransportRoom = 3, kTransportsWanted = 3;

int64_t countOf(const std::vector<int64_t>& v) { return static_cast<int64_t>(v.size()); }

// Builds `type` near the town centre, if nothing of the kind exists or is
// going up, the village is big enough and the ledger allows it.
void want(Think& t, int64_t type, const std::vector<int64_t>& existing, int64_t minimum) {
  const BuildingType& bt = buildingType(type);
  if (!existing.empty() || countOf(t.homeVillagers) < minimum || t.me.age < bt.minAge || t.constructing(type) ||
      !t.affords(bt.cost))
    return;
  const int64_t builder = pickBuilder(t);
  const int64_t site = siteNear(t, type, t.view.x(t.tc), t.view.y(t.tc), 6, 16);
  if (builder < 0 || site < 0) return;
  t.place({builder}, type, site);
  t.reserve(bt.cost);
  t.dropIdle(builder);
}

// One unit drawn from `choices`, if the building is free to train it.
void train(Think& t, int64_t building, std::span<const int64_t> choices) {
  if (!t.view.isComplete(building) || t.view.queue(building).size() >= 2 || t.me.population >= t.me.housing) return;
  const auto count = static_cast<int64_t>(choices.size());
  const int64_t drawn = t.ai.rng.nextInt(count);
  // The drawn unit first; when the town cannot pay for it (short of one
  // resource while others pile up), the first other choice it can pay for.
  for (int64_t k = -1; k < count; ++k) {
    const int64_t pick = choices[static_cast<std::size_t>(k < 0 ? drawn : k)];
    const int64_t unit = unitFor(t.me.civ, t.me.age, pick);
    const UnitType& ut = unitType(unit);
    if (t.me.age < ut.minAge || !t.affords(ut.cost)) continue;
    t.issue(TrainUnit{building, unit});
    t.reserve(ut.cost);
    return;
  }
}

bool researching(const Think& t, int64_t tech) {
  for (const int64_t b : t.buildings) {
    const std::vector<int64_t> q = t.view.queue(b);
    if (std::find(q.begin(), q.end(), Techs::kResearchBase + tech) != q.end()) return true;
  }
  return false;
}

}  // namespace

int64_t unitFor(int64_t civ, int64_t age, int64_t pick) {
  for (const UnitType& u : unitTypes())
    if (u.civ == civ && u.replaces == pick && u.minAge <= age) return u.id;
  return pick;
}

void advanceAge(Think& t) {
  if (t.me.age != 0 || t.me.ageProgress != 0 || countOf(t.homeVillagers) <= 15) return;
  // Saved up for at every think, bought or not.
  const Cost& cost = ageDefs()[1].cost;
  if (t.affords(cost)) t.issue(AdvanceAge{});
  t.reserve(cost);
}

void trainVillagers(Think& t) {
  const auto queued = static_cast<int64_t>(t.view.queue(t.tc).size());
  const Cost& cost = unitType(units::villager).cost;
  // Villagers ignore the ledger: nothing the town saves up for may hold them back.
  // Settlers on other landmasses work for their own town: they leave room for
  // villagers at home.
  int64_t counted = 0;
  for (const int64_t v : t.villagers) {
    const int64_t land = t.inside(v) ? kNoComponent : t.landOf(t.cellOf(v));
    if (land == kNoComponent || land == t.homeLand) ++counted;
  }
  if (queued < 2 && counted + queued < kVillagerCap[t.me.age > 0 ? 1 : 0] &&
      t.me.population < t.me.housing && t.stocks[kFood] >= cost[kFood]) {
    t.issue(TrainUnit{t.tc, units::villager});
    t.reserve(cost);
  }
}

// A builder is not sent again to the foundation it was sent to less than
// 300 ticks ago: one it cannot reach would have it sent at every think.
void sendBuilders(Think& t) {
  std::erase_if(t.ai.lastHelp, [&](const auto& e) { return t.now - e.second >= kResend; });
  for (const int64_t b : t.underConstruction()) {
    if (!t.onHome(besideCell(t, b))) continue;
    const bool manned = std::any_of(t.villagers.begin(), t.villagers.end(), [&](int64_t v) {
      return t.view.order(v) == orders::build && t.view.target(v) == b;
    });
    if (manned) continue;
    const int64_t builder = pickBuilder(t);
    if (builder < 0) return;
    if (t.ai.lastHelp.contains({builder, b})) continue;
    t.helpBuild({builder}, b);
    t.ai.lastHelp[{builder, b}] = t.now;
    t.dropIdle(builder);
  }
}

void buildHouse(Think& t) {
  const Cost& cost = buildingType(buildings::house).cost;
  if (t.me.housing >= kMaxHousing || countOf(t.homeVillagers) / 10 + 3 < t.me.housing - t.me.population ||
      t.constructing(buildings::house) || !t.affords(cost))
    return;
  const int64_t builder = pickBuilder(t);
  const int64_t site = siteNear(t, buildings::house, t.view.x(t.tc), t.view.y(t.tc), 4, 12);
  if (builder < 0 || site < 0) return;
  t.place({builder}, buildings::house, site);
  t.reserve(cost);
  t.dropIdle(builder);
}

void buildCamps(Think& t) {
  constexpr std::pair<int64_t, int64_t> kCamps[] = {{buildings::lumberCamp, features::tree},
                                                     {buildings::mill, features::berries}};
  for (const auto& [type, feature] : kCamps) {
    const Cost& cost = buildingType(type).cost;
    if (t.constructing(type) || !t.affords(cost)) continue;
    const int64_t cell = nearestFeature(t, feature, t.view.x(t.tc), t.view.y(t.tc), 18, t.home);
    if (cell < 0) continue;
    const int64_t x = cellCentre(cell % t.size), y = cellCentre(cell / t.size);
    if (nearestDropOffDist(t, type, x, y) <= kCampDistance) continue;
    const int64_t builder = pickBuilder(t);
    const int64_t site = siteNear(t, type, x, y, 2, 6);
    if (builder < 0 || site < 0 || !t.onHome(site)) continue;
    t.place({builder}, type, site);
    t.reserve(cost);
    t.dropIdle(builder);
  }
}

void buildProduction(Think& t) {
  const std::vector<int64_t> barracks = t.ownBuildings(buildings::barracks);
  const std::vector<int64_t> ranges = t.ownBuildings(buildings::archeryRange);
  want(t, buildings::barracks, barracks, 10);
  want(t, buildings::archeryRange, ranges, 18);
  const bool rich = t.stocks[kWood] - t.reserved[kWood] > 600 && t.stocks[kFood] - t.reserved[kFood] > 300;
  if (rich && countOf(barracks) < 3) want(t, buildings::barracks, {}, 10);
  if (rich && t.me.age > 0 && countOf(ranges) < 2 && t.stocks[kGold] > 200) want(t, buildings::archeryRange, {}, 18);
  const std::vector<int64_t> stables = t.ownBuildings(buildings::stable);
  want(t, buildings::stable, stables, 22);
  if (!stables.empty()) want(t, buildings::siegeWorkshop, t.ownBuildings(buildings::siegeWorkshop), 26);
}

bool transportNeedsRoom(Think& t) {
  if (t.me.housing - t.me.population > kTransportRoom) return false;
  if (static_cast<int64_t>(t.ownUnits(units::transport).size()) >= kTransportsWanted) return false;
  const std::vector<int64_t> docks = t.ownBuildings(buildings::dock);
  if (!std::any_of(docks.begin(), docks.end(), [&](int64_t d) { return t.view.isComplete(d); })) return false;
  return t.ai.geo && overseasEnemy(t, *t.ai.geo);
}

void trainSoldiers(Think& t) {
  // Soldiers filling the last places of the population would leave none for
  // the transports that must carry them to enemies overseas.
  if (transportNeedsRoom(t)) return;
  constexpr int64_t kBarracksEarly[] = {units::spearman, units::spearman, units::slinger};
  constexpr int64_t kBarracksLate[] = {units::spearman, units::swordsman, units::swordsman, units::slinger};
  constexpr int64_t kRange[] = {units::archer};
  constexpr int64_t kStable[] = {units::cavalry};
  constexpr int64_t kWorkshop[] = {units::ram, units::ram, units::catapult};
  const std::span<const int64_t> barracks =
      t.me.age > 0 ? std::span<const int64_t>(kBarracksLate) : std::span<const int64_t>(kBarracksEarly);
  for (const int64_t b : t.ownBuildings(buildings::barracks)) train(t, b, barracks);
  for (const int64_t b : t.ownBuildings(buildings::archeryRange)) train(t, b, kRange);
  for (const int64_t b : t.ownBuildings(buildings::stable)) train(t, b, kStable);
  for (const int64_t b : t.ownBuildings(buildings::siegeWorkshop)) train(t, b, kWorkshop);
}

void research(Think& t) {
  for (const TechDef& tech : techDefs()) {
    if (t.me.hasTech(tech.id) || researching(t, tech.id) || tech.minAge > t.me.age ||
        (tech.requiresTech >= 0 && !t.me.hasTech(tech.requiresTech)))
      continue;
    int64_t where = -1;
    for (const int64_t b : t.ownBuildings(tech.building))
      if (t.view.isComplete(b) && t.view.queue(b).empty()) {
        where = b;
        break;
      }
    if (where < 0) continue;
    // Research waits for twice its cost: the town must not go broke on it.
    bool plenty = true;
    for (int64_t r = 0; r < kResourceCount; ++r)
      if (tech.cost[r] > 0 && t.stocks[r] - t.reserved[r] < 2 * tech.cost[r]) plenty = false;
    if (!plenty) continue;
    t.issue(Research{where, tech.id});
    t.reserve(tech.cost);
    return;
  }
}

}  // namespace qv
