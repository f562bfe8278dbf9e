/*
 * Turns places into cell numbers (y * size + x, -1 for none) and picks the villager to send. Land
 * lookups probe rings outward in a fixed order, while siteSearch enters each ring at a random
 * point from the AI's own generator, so each search also shifts later draws. siteNear calls it
 * with looser terms on each try.
 */
#include "ai/places.h"

#include <algorithm>

#include "ai/ring.h"
#include "sim/fixed.h"

namespace qv {

namespace {

// Rings i0..i1 around (cx, cy), four cells per step of j: below, above,
// right, left; the first land cell.
int64_t landInRings(const Think& t, int64_t cx, int64_t cy, int64_t i0, int64_t i1) {
  for (int64_t i = i0; i <= i1; ++i) {
    for (int64_t j = -i; j <= i; ++j) {
      const int64_t probes[4][2] = {{cx + j, cy + i}, {cx + j, cy - i}, {cx + i, cy + j}, {cx - i, cy + j}};
      for (const auto& p : probes) {
        if (!t.onMap(p[0], p[1])) continue;
        const int64_t cell = p[1] * t.size + p[0];
        if (t.landOf(cell) != kNoComponent) return cell;
      }
    }
  }
  return -1;
}

}  // namespace

int64_t homeCell(const Think& t, int64_t building) {
  const int64_t centre = t.cellOf(building);
  if (centre < 0) return -1;
  const int64_t found = landInRings(t, centre % t.size, centre / t.size, 2, 5);
  // Falls back to the centre cell, so only a building whose cell is off the map gives -1;
  // besideCell has no such fallback.
  return found >= 0 ? found : centre;
}

int64_t besideCell(const Think& t, int64_t building) {
  const int64_t centre = t.cellOf(building);
  if (centre < 0) return -1;
  const int64_t n = buildingType(t.view.type(building)).size;
  return landInRings(t, centre % t.size, centre / t.size, n / 2 + 1, n + 2);
}

bool besideLand(const Think& t, int64_t cell, int64_t land) {
  const int64_t mass = t.landOf(land);
  // Cells without a landmass all share kNoComponent, so without this test such a target would
  // match any neighbour off land.
  if (mass == kNoComponent || cell < 0) return false;
  const int64_t cx = cell % t.size, cy = cell / t.size;
  for (int64_t dy = -1; dy <= 1; ++dy)
    for (int64_t dx = -1; dx <= 1; ++dx)
      if ((dx != 0 || dy != 0) && t.onMap(cx + dx, cy + dy) && t.landOf((cy + dy) * t.size + cx + dx) == mass)
        return true;
  return false;
}

int64_t pickBuilder(const Think& t) {
  // The view does not yet show orders given in this think, so isBuilder keeps a villager from
  // being picked twice.
  for (const int64_t v : t.idle)
    if (!t.isBuilder(v)) return v;
  for (const int64_t v : t.homeVillagers)
    if (t.view.order(v) == orders::gather && !t.inside(v) && !t.isBuilder(v)) return v;
  return -1;
}

int64_t siteNear(Think& t, int64_t type, int64_t x, int64_t y, int64_t r0, int64_t r1) {
  int64_t site = siteSearch(t, type, x, y, r0, r1, true);
  // With r0 = 4 and r1 = 8 the tries cover rings 4 to 8, 8 to 18, then 4 to 18 without the
  // walkway.
  if (site < 0) site = siteSearch(t, type, x, y, r1, r1 + 10, true);
  if (site < 0) site = siteSearch(t, type, x, y, r0, r1 + 10, false);
  return site;
}

int64_t siteSearch(Think& t, int64_t type, int64_t x, int64_t y, int64_t r0, int64_t r1, bool margin) {
  const int64_t n = buildingType(type).size;
  // Centres the footprint on the point: n = 4 around column 20 starts at column 18.
  const int64_t cx = x / kCellUnits - n / 2, cy = y / kCellUnits - n / 2;
  std::vector<int64_t> ring;
  for (int64_t r = r0; r <= r1; ++r) {
    ring.clear();
    forRingOffsets(r, [&](int64_t dx, int64_t dy) {
      const int64_t left = cx + dx, top = cy + dy;
      if (left > 0 && top > 0 && left + n < t.size && top + n < t.size) ring.push_back(top * t.size + left);
      return false;
    });
    if (ring.empty()) continue;
    const auto count = static_cast<int64_t>(ring.size());
    // With 8 candidates and start 6 the order is 6, 7, 0, 1 and so on, each tried once.
    const int64_t start = t.ai.rng.nextInt(count);
    for (int64_t k = 0; k < count; ++k) {
      const int64_t cell = ring[static_cast<std::size_t>((start + k) % count)];
      if (t.view.canPlace(type, cell) && (!margin || hasMargin(t, cell, n))) return cell;
    }
  }
  return -1;
}

bool hasMargin(const Think& t, int64_t cell, int64_t n) {
  // For n = 2 at (5, 5) the scan runs from 4 to 7 on both axes and skips 5 and 6.
  const int64_t left = cell % t.size - 1, top = cell / t.size - 1;
  for (int64_t y = top; y <= top + n + 1; ++y) {
    for (int64_t x = left; x <= left + n + 1; ++x) {
      if (x > left && x <= left + n && y > top && y <= top + n) continue;  // the footprint itself
      if (!t.onMap(x, y) || t.view.occupant(y * t.size + x) >= 0) return false;
    }
  }
  return true;
}

}  // namespace qv
