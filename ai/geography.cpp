#include "ai/geography.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "ai/places.h"
#include "ai/ring.h"

namespace qv {

const Land::Anchor* Land::anchorFor(int64_t sea) const {
  const auto it = anchorOn.find(sea);
  return it == anchorOn.end() ? nullptr : &it->second;
}

const Land* Geo::land(int64_t id) const {
  for (const Land& l : lands)
    if (l.id == id) return &l;
  return nullptr;
}

namespace {

// The 4 neighbours left, right, up, down that lie on the map; -1 for the others.
std::array<int64_t, 4> neighbours(int64_t size, int64_t cell) {
  const int64_t cx = cell % size, cy = cell / size;
  return {cx > 0 ? cell - 1 : -1, cx + 1 < size ? cell + 1 : -1, cy > 0 ? cell - size : -1,
          cy + 1 < size ? cell + size : -1};
}

}  // namespace

// One pass over the landmass of every cell (an Earth map has four million):
// the seas touching home, every other landmass's size, and its cells beside
// water, whose seas are judged once all of home's seas are known.
Geo geography(const Think& t) {
  Geo geo;
  geo.home = t.landOf(t.home);
  const std::span<const uint16_t> mass = t.view.landmasses();
  const int64_t cells = std::min(t.size * t.size, static_cast<int64_t>(mass.size()));
  std::vector<bool> homeSea(kNoComponent + 1, false);
  std::vector<int32_t> slot(kNoComponent, -1);  // landmass -> index in lands
  std::vector<Land> lands;
  std::vector<int64_t> coast;  // land cells of other landmasses beside some water, ascending
  for (int64_t cell = 0; cell < cells; ++cell) {
    const uint16_t m = mass[static_cast<std::size_t>(cell)];
    if (m == kNoComponent) continue;
    const bool home = m == geo.home;
    if (!home) {
      auto& index = slot[m];
      if (index < 0) {
        index = static_cast<int32_t>(lands.size());
        lands.emplace_back().id = m;
      }
      lands[static_cast<std::size_t>(index)].cells += 1;
    }
    for (const int64_t n : neighbours(t.size, cell)) {
      // Water has no landmass: a neighbour on one is no sea.
      if (n < 0 || n >= cells || mass[static_cast<std::size_t>(n)] != kNoComponent) continue;
      const int64_t sea = t.waterOf(n);
      if (sea == kNoComponent) continue;
      if (!home) {
        coast.push_back(cell);
        break;
      }
      homeSea[static_cast<std::size_t>(sea)] = true;
    }
  }
  for (int64_t sea = 0; sea < kNoComponent; ++sea)
    if (homeSea[static_cast<std::size_t>(sea)]) geo.seas.push_back(sea);

  const int64_t centre = t.cellOf(t.tc);
  const int64_t tx = centre % t.size, ty = centre / t.size;
  for (const int64_t cell : coast) {
    Land& land = lands[static_cast<std::size_t>(slot[mass[static_cast<std::size_t>(cell)]])];
    const int64_t dx = cell % t.size - tx, dy = cell / t.size - ty;
    const int64_t d = dx * dx + dy * dy;
    bool candidate = false;
    for (const int64_t n : neighbours(t.size, cell)) {
      const int64_t sea = n < 0 ? kNoComponent : t.waterOf(n);
      if (sea == kNoComponent || !homeSea[static_cast<std::size_t>(sea)]) continue;
      candidate = true;
      const auto [it, fresh] = land.anchorOn.try_emplace(sea, Land::Anchor{cell, d});
      if (!fresh && d < it->second.dist) it->second = {cell, d};
    }
    if (candidate && d < land.anchorDist) land.anchor = cell, land.anchorDist = d;
  }
  for (Land& land : lands)
    if (land.anchor >= 0 && land.cells >= 60) geo.lands.push_back(std::move(land));
  return geo;
}

int64_t waterNear(const Think& t, int64_t cell, int64_t body) {
  if (cell < 0) return -1;
  const int64_t cx = cell % t.size, cy = cell / t.size;
  int64_t found = -1;
  for (int64_t r = 1; r <= 6 && found < 0; ++r) {
    forRingOffsets(r, [&](int64_t dx, int64_t dy) {
      if (!t.onMap(cx + dx, cy + dy)) return false;
      const int64_t c = (cy + dy) * t.size + cx + dx;
      const int64_t w = t.waterOf(c);
      if (w == kNoComponent || (body >= 0 && w != body) || t.view.occupant(c) >= 0) return false;
      found = c;
      return true;
    });
  }
  return found;
}

std::vector<int64_t> enemyNaval(Think& t) {
  std::vector<int64_t> out;
  for (const int64_t e : t.seen()) {
    const int64_t owner = t.view.owner(e);
    if (owner == t.ai.player || owner == kNature) continue;
    if ((t.view.isUnit(e) && unitType(t.view.type(e)).naval) ||
        (t.view.isBuilding(e) && t.view.type(e) == buildings::dock))
      out.push_back(e);
  }
  return out;
}

std::set<int64_t> enemyHeldLands(Think& t) {
  std::set<int64_t> held;
  for (const int64_t e : t.seen()) {
    const int64_t owner = t.view.owner(e);
    if (!t.view.isBuilding(e) || owner == t.ai.player || owner == kNature) continue;
    const int64_t mass = t.landOf(besideCell(t, e));
    if (mass != kNoComponent) held.insert(mass);
  }
  return held;
}

int64_t nearestOf(const Think& t, const std::vector<int64_t>& ids, int64_t x, int64_t y, int64_t r) {
  int64_t best = -1, bestD = 0;
  for (const int64_t id : ids) {
    const int64_t d = dist2(x, y, t.view.x(id), t.view.y(id));
    if (d <= r * r && (best < 0 || d < bestD)) best = id, bestD = d;
  }
  return best;
}

}  // namespace qv
