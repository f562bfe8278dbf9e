/*
 * Builds a joining player's start and supplies the cell edits it is made of. setupPlayer finds a
 * town site, clears the ground, places a finished town centre, lays food, ore and animals around
 * it at bearings turned by a random draw, tops up scarce trees and spawns the first units. Terrain
 * lives in the world's parallel feature and amount arrays, which are written together here.
 * Searches walk rings through a callback that returns true to stop.
 */
#include "sim/setup.h"

#include "sim/civ_sim.h"
#include "sim/fixed.h"
#include "map/rings.h"
#include "map/town_site.h"

namespace qv {

namespace {

// A compass rose of radius about 7 cells, clockwise from north: where the
// start's resources are laid around the town centre.
constexpr int64_t kRose[8][2] = {{0, -7}, {5, -5}, {7, 0}, {5, 5}, {0, 7}, {-5, 5}, {-7, 0}, {-5, -5}};

}  // namespace

bool Setup::freeLand(int64_t cell) const {
  const World& w = sim_.world;
  return sim_.map.land[static_cast<std::size_t>(cell)] == 1 && w.occupancy.occupant(cell) < 0;
}

void Setup::setFeature(int64_t cell, int64_t f) {
  World& w = sim_.world;
  const auto c = static_cast<std::size_t>(cell);
  // An unchanged feature keeps its amount: asking for a tree where a half-cut one stands does not
  // refill it.
  if (w.feature[c] == f) return;
  if (w.feature[c] == features::hunt) {
    // A carcass lies here: move its body onto the cell and unlink it, so it
    // no longer claims a cell that now holds something else.
    const int64_t mark = ~cell;
    // A linked body stores ~cell in auxB, so cell 0 is held as -1 and stays distinct from the 0
    // that means unlinked.
    for (int64_t i = 0; i < w.entityCount(); ++i) {
      if (w.kind[i] == kinds::dead && w.type[i] == units::animal && w.owner[i] == kNature && w.auxB[i] == mark) {
        w.x[i] = cellCentre(cell % w.size);
        w.y[i] = cellCentre(cell / w.size);
        w.auxB[i] = 0;
      }
    }
  }
  w.feature[c] = static_cast<uint8_t>(f);
  w.amount[c] = static_cast<uint16_t>(kFeatureAmount[static_cast<std::size_t>(f)]);
  sim_.hpa.markDirty(cell);
}

int64_t Setup::nearestPassable(int64_t cell, int64_t radius) const {
  return nearestPassable(cell, radius, [this](int64_t c) { return sim_.passable(c); });
}

int64_t Setup::nearestPassable(int64_t cell, int64_t radius, const std::function<bool(int64_t)>& test) const {
  if (cell < 0) return -1;
  const int64_t size = sim_.world.size;
  int64_t found = -1;
  forRing(cell % size, cell / size, radius, [&](int64_t x, int64_t y) {
    if (x < 0 || y < 0 || x >= size || y >= size) return false;
    if (!test(y * size + x)) return false;
    found = y * size + x;
    return true;
  });
  return found;
}

int64_t Setup::findSite(int64_t startCell, int64_t n) const {
  return findTownSite(sim_.world.size, startCell, n, [this](int64_t c) { return freeLand(c); });
}

void Setup::clearAround(int64_t cx, int64_t cy) {
  const int64_t size = sim_.world.size;
  for (int64_t y = cy - 5; y <= cy + 5; ++y)
    for (int64_t x = cx - 5; x <= cx + 5; ++x)
      if (x >= 0 && y >= 0 && x < size && y < size) setFeature(y * size + x, features::none);
}

int64_t Setup::placeBuilding(int64_t owner, int64_t type, int64_t cell) {
  World& w = sim_.world;
  const int64_t n = buildingType(type).size;
  const int64_t cx = cell % w.size, cy = cell / w.size;
  // The cell is the footprint's low corner, while the entity is positioned by its centre: size 4
  // at column 10 gives 10240 + 2048 = 12288.
  const int64_t id = w.spawn(kinds::building, type, owner, cx * 1024 + n * 1024 / 2, cy * 1024 + n * 1024 / 2,
                             buildingType(type).hp);
  w.forFootprint(id, [&](int64_t c) {
    w.occupancy.set(c, id);
    // A mine stands on its deposit and must keep it.
    if (w.feature[static_cast<std::size_t>(c)] != features::none && type != buildings::mine) {
      w.feature[static_cast<std::size_t>(c)] = features::none;
      w.amount[static_cast<std::size_t>(c)] = 0;
    }
    sim_.markDirty(c);
  });
  return id;
}

void Setup::scatter(int64_t cx, int64_t cy, int64_t f, int64_t count) {
  const World& w = sim_.world;
  int64_t placed = 0;
  // Without this guard a count of zero would never be met, since placed is raised before the
  // comparison, and all the free, empty land in reach would be filled.
  if (count <= 0) return;
  forRing(cx, cy, 4, [&](int64_t x, int64_t y) {
    if (x < 0 || y < 0 || x >= w.size || y >= w.size) return false;
    const int64_t cell = y * w.size + x;
    if (!freeLand(cell) || w.feature[static_cast<std::size_t>(cell)] != features::none) return false;
    setFeature(cell, f);
    return ++placed == count;
  });
}

void Setup::deposit(int64_t cx, int64_t cy, int64_t f) {
  World& w = sim_.world;
  const int64_t size = w.size;
  forRing(cx, cy, 5, [&](int64_t ex, int64_t ey) {
    // Keeps ex - 1 to ex + 2, and the same span in y, on the map, so the cell indexes below need
    // no checks of their own.
    if (!(ex > 0 && ey > 0 && ex + 3 < size && ey + 3 < size)) return false;
    // The block plus a one-cell ring must be free land with no other deposit,
    // so deposits never touch.
    for (int64_t y = ey - 1; y <= ey + 2; ++y) {
      for (int64_t x = ex - 1; x <= ex + 2; ++x) {
        const int64_t cell = y * size + x;
        const auto feat = w.feature[static_cast<std::size_t>(cell)];
        if (!freeLand(cell) || feat == features::gold || feat == features::stone) return false;
      }
    }
    // Clearing through setFeature also unlinks any carcass in the block or its ring before the
    // direct writes below.
    for (int64_t y = ey - 1; y <= ey + 2; ++y)
      for (int64_t x = ex - 1; x <= ex + 2; ++x) setFeature(y * size + x, features::none);
    // Written directly because setFeature would give each cell the feature's standard amount. The
    // ore of the 2 by 2 block is held once, in its lowest-numbered cell, and the other three stay
    // at 0.
    for (int64_t y = ey; y <= ey + 1; ++y) {
      for (int64_t x = ex; x <= ex + 1; ++x) {
        const int64_t cell = y * size + x;
        w.feature[static_cast<std::size_t>(cell)] = static_cast<uint8_t>(f);
        w.amount[static_cast<std::size_t>(cell)] = 0;
        sim_.hpa.markDirty(cell);
      }
    }
    const int64_t anchor = ey * size + ex;
    w.amount[static_cast<std::size_t>(anchor)] = static_cast<uint16_t>(sim_.deposits.oreOf(anchor));
    return true;
  });
}

int64_t Setup::countFeature(int64_t cx, int64_t cy) const {
  const World& w = sim_.world;
  int64_t count = 0;
  for (int64_t y = std::max<int64_t>(cy - 12, 0); y <= std::min(cy + 12, w.size - 1); ++y)
    for (int64_t x = std::max<int64_t>(cx - 12, 0); x <= std::min(cx + 12, w.size - 1); ++x)
      count += w.feature[static_cast<std::size_t>(y * w.size + x)] == features::tree;
  return count;
}

void Setup::setupPlayer(const std::string& id, const JoinPlayer& join) {
  World& w = sim_.world;
  const int64_t p = static_cast<int64_t>(w.players.size());
  w.players.emplace_back(id, join.civ, kStartingResources, w.size);

  const int64_t site = findSite(join.startCell, 4);
  if (site < 0) return;  // no room: the player falls at the next victory check
  const int64_t c = site % w.size, d = site / w.size;
  const int64_t e = c + 2, f = d + 2;
  clearAround(e, f);
  const int64_t town = placeBuilding(p, buildings::townCenter, site);
  // Full build work makes the town centre count as complete at once, so it can research without
  // being built first.
  w.progress[town] = buildingType(buildings::townCenter).buildWork;

  // This draw turns the whole layout: the fixed steps from g keep the bearings between resources
  // the same, whichever way the start faces.
  const int64_t g = w.rng.nextInt(8);
  const auto at = [&](int64_t k, int64_t m, auto&& place) {
    const auto& d8 = kRose[mod(k, 8)];
    // Scales the rose from 7 cells to m. For k = 1 and m = 10 the offsets are 5 * 10 / 7 = 7 and
    // -7, as division truncates toward zero for both signs.
    place(e + d8[0] * m / 7, f + d8[1] * m / 7);
  };
  at(g, 7, [&](int64_t x, int64_t y) { scatter(x, y, features::berries, 6); });
  at(g + 2, 10, [&](int64_t x, int64_t y) { deposit(x, y, features::gold); });
  at(g + 5, 11, [&](int64_t x, int64_t y) { deposit(x, y, features::stone); });
  at(g + 4, 8, [&](int64_t x, int64_t y) { sim_.wildlife.herd(x, y); });
  at(g + 3, 14, [&](int64_t x, int64_t y) { deposit(x, y, features::gold); });
  // Counted after the deposits, because laying them clears trees. Below 30 in the 25 by 25 window,
  // up to 24 + 18 = 42 are added.
  if (countFeature(e, f) < 30) {
    at(g + 6, 10, [&](int64_t x, int64_t y) { scatter(x, y, features::tree, 24); });
    at(g + 7, 12, [&](int64_t x, int64_t y) { scatter(x, y, features::tree, 18); });
  }

  const auto spawnNear = [&](int64_t unitTypeId, int64_t x, int64_t y) -> int64_t {
    // With no passable cell within 6 rings this unit is left out, and the others are still tried.
    const int64_t cell = nearestPassable(y * w.size + x, 6);
    if (cell < 0) return -1;
    return w.spawn(kinds::unit, unitTypeId, p, cellCentre(cell % w.size), cellCentre(cell / w.size),
                   unitType(unitTypeId).hp);
  };
  spawnNear(units::villager, c + 1, d + 5);
  spawnNear(units::villager, c + 2, d + 5);
  spawnNear(units::villager, c + 3, d + 5);
  spawnNear(units::scout, c + 5, d + 3);
  if (w.victory == VictoryCondition::regicide) {
    const int64_t ruler = spawnNear(units::king, c + 4, d + 5);
    if (ruler >= 0) {
      w.players[static_cast<std::size_t>(p)].royal = ruler;
      w.stance[ruler] = 3;
    }
  }
}

}  // namespace qv
