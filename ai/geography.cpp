/*
 * Works out which landmasses can be reached over the home seas and where to land on them, and
 * answers short searches over water cells and seen units or buildings. The study reads the coast
 * list twice: the first pass marks the seas touching home, and the second keeps other landmasses
 * only where they face a marked sea, so the passes cannot be swapped. Its result is keyed by
 * landmass and sea ids, which the two lookups turn into pointers, null when nothing matches. The
 * later searches store nothing and read the view at each call.
 */
#include "ai/geography.h"

#include <algorithm>
#include <span>
#include <vector>

#include "ai/places.h"
#include "ai/ring.h"

namespace qv {

// The pointer leads into this land's own map, so it must not outlive the Land.
const Land::Anchor* Land::anchorFor(int64_t sea) const {
  const auto it = anchorOn.find(sea);
  return it == anchorOn.end() ? nullptr : &it->second;
}

const Land* Geo::land(int64_t id) const {
  for (const Land& l : lands)
    if (l.id == id) return &l;
  return nullptr;
}

// The coasts are known from the start (the water path finder lists every
// cell beside water with the seas it faces, ascending), so the study reads
// only them: the seas touching home, then every other landmass's cells beside
// one of those seas, nearest the town centre first.
Geo geography(const Think& t) {
  Geo geo;
  geo.home = t.landOf(t.home);
  const std::span<const uint16_t> mass = t.view.landmasses();
  const std::span<const int64_t> sizes = t.view.landmassSizes();
  const std::span<const Hpa::ShoreCell> coasts = t.view.coasts();
  const int64_t cells = std::min(t.size * t.size, static_cast<int64_t>(mass.size()));
  auto landmassOf = [&](int64_t cell) {
    return cell < cells ? mass[static_cast<std::size_t>(cell)] : kNoComponent;
  };
  std::vector<bool> homeSea(kNoComponent + 1, false);
  // With no home landmass no sea is marked, and both seas and lands come out empty.
  if (geo.home != kNoComponent) {
    for (const Hpa::ShoreCell& coast : coasts) {
      if (landmassOf(coast.cell) != geo.home) continue;
      for (const uint16_t sea : coast.beside) homeSea[sea] = true;
    }
  }
  // The second pass indexes homeSea directly, so the "no water" id must not count as a home sea.
  homeSea[kNoComponent] = false;
  for (int64_t sea = 0; sea < kNoComponent; ++sea)
    if (homeSea[static_cast<std::size_t>(sea)]) geo.seas.push_back(sea);

  // Only landmasses of 60 cells or more are worth a trip.
  std::vector<int32_t> slot(kNoComponent, -1);  // landmass -> index in lands
  std::vector<Land> lands;
  const int64_t centre = t.cellOf(t.tc);
  const int64_t tx = centre % t.size, ty = centre / t.size;
  for (const Hpa::ShoreCell& coast : coasts) {
    const uint16_t m = landmassOf(coast.cell);
    // The size test must come before sizes[m], and slot has no entry for kNoComponent.
    if (m == kNoComponent || m == geo.home || m >= sizes.size() || sizes[m] < 60) continue;
    const int64_t cell = coast.cell;
    const int64_t dx = cell % t.size - tx, dy = cell / t.size - ty;
    const int64_t d = dx * dx + dy * dy;
    Land* land = nullptr;
    for (const uint16_t sea : coast.beside) {
      if (!homeSea[sea]) continue;
      if (!land) {
        auto& index = slot[m];
        if (index < 0) {
          index = static_cast<int32_t>(lands.size());
          lands.emplace_back().id = m;
          lands.back().cells = sizes[m];
        }
        // Taken only after the vector has grown; slot holds indices because growth can move the
        // elements.
        land = &lands[static_cast<std::size_t>(index)];
      }
      // With the centre at (10, 10), a shore cell at (13, 14) gives 9 + 16 = 25; a later cell
      // replaces it only below 25, so ties keep the first listed.
      const auto [it, fresh] = land->anchorOn.try_emplace(sea, Land::Anchor{cell, d});
      if (!fresh && d < it->second.dist) it->second = {cell, d};
    }
    if (land && d < land->anchorDist) land->anchor = cell, land->anchorDist = d;
  }
  // In the order of the landmasses' ids, which is the order of their first cells.
  std::sort(lands.begin(), lands.end(), [](const Land& a, const Land& b) { return a.id < b.id; });
  geo.lands = std::move(lands);
  return geo;
}

// Starts at ring 1, so the given cell itself is never the answer; a negative body accepts any
// water.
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
    // A building's landmass is read from a cell beside it.
    const int64_t mass = t.landOf(besideCell(t, e));
    if (mass != kNoComponent) held.insert(mass);
  }
  return held;
}

int64_t nearestOf(const Think& t, const std::vector<int64_t>& ids, int64_t x, int64_t y, int64_t r) {
  int64_t best = -1, bestD = 0;
  for (const int64_t id : ids) {
    const int64_t d = dist2(x, y, t.view.x(id), t.view.y(id));
    // The limit is inclusive and compared squared; on a tie the earlier id stays.
    if (d <= r * r && (best < 0 || d < bestD)) best = id, bestD = d;
  }
  return best;
}

}  // namespace qv
