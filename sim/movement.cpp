/*
 * Moves units in formation along planned paths and keeps them from overlapping. makeGroup plans
 * one path for the whole group and gives each member a slot, an offset sideways and backwards from
 * a point that travels along the path. Each tick movement() first advances that point, waiting a
 * while for stragglers, then walks every member towards its slot. separation() pushes overlapping
 * units apart, using a bucket grid it rebuilds on each call. Group progress and slots live in
 * World, and a unit's timer counts its ticks without headway.
 */
#include "sim/movement.h"

#include <algorithm>
#include <cstdlib>

#include "sim/civ_sim.h"
#include "sim/fixed.h"
#include "sim/hpa.h"
#include "sim/path_util.h"

namespace qv {

namespace {

// Relies on isqrt rounding down: for 10 it gives 3, and 9 < 10 makes the result 4, while 9 stays
// 3.
int64_t ceilSqrt(int64_t n) {
  const int64_t s = isqrt(n);
  return s * s < n ? s + 1 : s;
}

// Slot ranks: fighters in front, archers behind them, villagers at the back.
int64_t rankOf(const UnitType& u) {
  if (u.villager) return 2;
  return u.range > 0 ? 1 : 0;
}

}  // namespace

bool Movement::canEnter(int64_t unit, int64_t cell) const {
  return unitType(sim_.world.type[unit]).naval ? sim_.sailable(cell) : sim_.passable(cell);
}

bool Movement::canStand(int64_t unit, int64_t x, int64_t y) const {
  const int64_t cell = sim_.cellAt(x, y);
  if (cell < 0) return false;
  // A unit may always stay where it is, even on a cell that just closed.
  return canEnter(unit, cell) || cell == sim_.cellAt(sim_.world.x[unit], sim_.world.y[unit]);
}

// Only villagers of a real player get the bonus; the division rounds down, so speed 55 with 10
// percent gives 60.
int64_t Movement::speedOf(int64_t unit) const {
  const World& w = sim_.world;
  const UnitType& u = unitType(w.type[unit]);
  if (!u.villager) return u.speed;
  const int64_t p = w.owner[unit];
  const int64_t bonus = w.isPlayer(p) ? w.players[static_cast<std::size_t>(p)].bonusOf(TechEffect::villagerSpeed) : 0;
  return u.speed * (100 + bonus) / 100;
}

// Returns the new group's id, or -1 with every unit left as it was, since members are only written
// after the path is found. The units must be all naval or all land: the first one decides which
// finder and cell test serve the whole group.
int64_t Movement::makeGroup(const std::vector<int64_t>& units, int64_t x, int64_t y, Formation formation,
                            bool localOnly) {
  World& w = sim_.world;
  if (units.empty()) return -1;
  int64_t dest = sim_.cellAt(x, y);
  if (dest < 0) return -1;
  const bool naval = unitType(w.type[units[0]]).naval;
  const auto test = [this, naval](int64_t c) { return naval ? sim_.sailable(c) : sim_.passable(c); };
  if (!test(dest)) {
    dest = sim_.setup.nearestPassable(dest, 8, test);
    if (dest < 0) return -1;
    // The exact point lay on a blocked cell, so the centre of the substitute cell replaces it as
    // the place to arrive.
    x = cellCentre(dest % w.size);
    y = cellCentre(dest / w.size);
  }

  // The leader is the member nearest the centroid; its cell starts the path.
  const auto n = static_cast<int64_t>(units.size());
  int64_t sx = 0, sy = 0;
  for (int64_t u : units) sx += w.x[u], sy += w.y[u];
  const int64_t mx = sx / n, my = sy / n;
  int64_t leader = units[0], best = -1;
  for (int64_t u : units) {
    const int64_t dx = w.x[u] - mx, dy = w.y[u] - my;
    const int64_t d2 = dx * dx + dy * dy;
    // The strict comparison keeps the earlier unit in the list on a tie.
    if (best < 0 || d2 < best) best = d2, leader = u;
  }

  const int64_t from = sim_.cellAt(w.x[leader], w.y[leader]);
  Hpa& finder = naval ? sim_.hpaWater() : sim_.hpa;
  // findInto appends, so the cells of the previous search must go first.
  cells_.clear();
  if (!finder.findInto(from, dest, localOnly, cells_)) return -1;
  smoothPathInto(from, cells_, [&](int64_t a, int64_t b) { return clearBetween(w.size, a, b, test); }, smooth_);

  std::vector<int64_t>& path = path_;
  // The path is a flat list of x, y pairs that starts at the leader's exact position, not at its
  // cell's centre.
  path.assign({w.x[leader], w.y[leader]});
  for (int64_t c : smooth_) path.insert(path.end(), {cellCentre(c % w.size), cellCentre(c / w.size)});
  if (smooth_.empty()) {
    path.insert(path.end(), {x, y});
  } else {
    path[path.size() - 2] = x;  // arrive at the exact point, not the cell centre
    path[path.size() - 1] = y;
  }

  // The group travels at its slowest member's speed and is spaced for its widest, so nobody falls
  // behind or overlaps by design.
  int64_t speed = speedOf(units[0]);
  int64_t radius = 0;
  for (int64_t u : units) {
    speed = std::min(speed, speedOf(u));
    radius = std::max(radius, unitType(w.type[u]).radius);
  }
  const int64_t g = w.addGroup(path, speed);

  std::vector<int64_t>& order = order_;
  order.assign(units.begin(), units.end());
  // The id breaks ties between equal ranks, so slots do not depend on the order in which the units
  // were listed.
  std::sort(order.begin(), order.end(), [&](int64_t a, int64_t b) {
    const int64_t ra = rankOf(unitType(w.type[a])), rb = rankOf(unitType(w.type[b]));
    return ra != rb ? ra < rb : a < b;
  });
  // Nine units make a line of ceilSqrt(36) = 6 columns and 2 rows, or a box of 3 by 3.
  int64_t columns = formation == Formation::line                              ? ceilSqrt(4 * n)
                    : formation == Formation::column                          ? (n > 20 ? 3 : 2)
                                                                              : ceilSqrt(n);
  // Needed for small groups: a single unit would get 2 columns from both line and column.
  columns = std::clamp<int64_t>(columns, 1, n);
  int64_t spacing = 2 * radius + 160;
  if (formation == Formation::loose) spacing = 3 * spacing / 2;
  for (int64_t j = 0; j < n; ++j) {
    const int64_t u = order[static_cast<std::size_t>(j)];
    const int64_t row = j / columns, column = j % columns;
    // The last row may be short; using its own count centres it behind the others.
    const int64_t inRow = std::min(columns, n - columns * row);
    w.group[u] = g;
    // With spacing 200 a row of three stands at -200, 0 and 200, a row of two at -100 and 100. A
    // lone unit gets 0 and 0 and so follows the path itself.
    w.slotSide[u] = spacing * (2 * column - inRow + 1) / 2;
    w.slotBack[u] = spacing * row;
    w.timer[u] = 0;
  }
  return g;
}

bool Movement::goTo(int64_t unit, int64_t x, int64_t y, bool near) {
  one_.assign(1, unit);
  return makeGroup(one_, x, y, Formation::box, near) >= 0;
}

void Movement::cmdMove(int64_t p, const std::vector<int64_t>& units, int64_t x, int64_t y, Formation formation,
                       bool attackMove) {
  World& w = sim_.world;
  // Decoded commands never carry another value, but one built in code might.
  if (static_cast<int64_t>(formation) < 0 || static_cast<int64_t>(formation) >= kFormationCount) return;
  // Ships and land units need different finders, so a mixed selection becomes two groups. If one
  // of them finds no path, its units keep their former orders while the other still goes.
  std::vector<int64_t> land, naval;
  for (int64_t u : sim_.ownUnits(p, units)) (unitType(w.type[u]).naval ? naval : land).push_back(u);
  for (const auto* members : {&land, &naval}) {
    if (members->empty() || makeGroup(*members, x, y, formation) < 0) continue;
    for (int64_t u : *members) {
      w.order[u] = attackMove ? orders::attackMove : orders::move;
      w.target[u] = -1;
    }
  }
}

Movement::Point Movement::slotTarget(int64_t unit) const {
  const World& w = sim_.world;
  return slotTargetAt(unit, w.groupProgress[static_cast<std::size_t>(w.group[unit])]);
}

Movement::Point Movement::slotTargetAt(int64_t unit, int64_t progress) const {
  const World& w = sim_.world;
  const int64_t g = w.group[unit];
  // Rows further back aim at an earlier point of the same path, so they follow the front round
  // corners.
  const auto gp = w.groupPoint(g, progress - w.slotBack[unit]);
  const auto& frames = w.groupFrames[static_cast<std::size_t>(g)];
  const int64_t nx = frames[static_cast<std::size_t>(4 * gp.segment)];
  const int64_t ny = frames[static_cast<std::size_t>(4 * gp.segment + 1)];
  // The frame's first two numbers are the sideways direction scaled by 1024. If the offset lands
  // on a cell the unit cannot enter, the path point itself is used, which draws the formation
  // together in narrow passes.
  const int64_t sx = gp.x + w.slotSide[unit] * nx / 1024;
  const int64_t sy = gp.y + w.slotSide[unit] * ny / 1024;
  const int64_t cell = sim_.cellAt(sx, sy);
  if (cell >= 0 && canEnter(unit, cell)) return {sx, sy};
  return {gp.x, gp.y};
}

// Returns the distance gained, which movement() compares with the speed to detect stuck units.
// From (0, 0) towards (300, 400) with length 50, d is 500 and the step goes to (30, 40). Taking
// the smaller of len and d prevents overshooting.
int64_t Movement::walk(int64_t unit, int64_t tx, int64_t ty, int64_t len) {
  World& w = sim_.world;
  const int64_t x = w.x[unit], y = w.y[unit];
  if (x == tx && y == ty) return 0;
  const int64_t d = isqrt((tx - x) * (tx - x) + (ty - y) * (ty - y));
  const int64_t step = std::min(len, d);
  const int64_t nx = x + (tx - x) * step / d;
  const int64_t ny = y + (ty - y) * step / d;
  if (canStand(unit, nx, ny)) {
    w.x[unit] = nx, w.y[unit] = ny;
    return step;
  }
  // Slide along the obstacle, one axis at a time.
  if (canStand(unit, nx, y)) {
    w.x[unit] = nx;
    return std::abs(nx - x);
  }
  if (canStand(unit, x, ny)) {
    w.y[unit] = ny;
    return std::abs(ny - y);
  }
  return 0;
}

// True once the flood gets more than 8 cells away in x or y, or finds its 50th cell; false when
// the passable cells joined to this one run out before that. The starting cell counts without
// being tested.
bool Movement::openGround(int64_t cell) const {
  const int64_t size = sim_.world.size;
  const int64_t x0 = cell % size, y0 = cell / size;
  // Small bounded flood: at most 50 cells are ever visited.
  std::vector<int64_t> seen{cell};
  std::vector<int64_t> stack{cell};
  while (!stack.empty()) {
    const int64_t c = stack.back();
    stack.pop_back();
    const int64_t cx = c % size, cy = c / size;
    if (std::abs(cx - x0) > 8 || std::abs(cy - y0) > 8) return true;
    const int64_t next[4][2] = {{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}};
    for (const auto& n : next) {
      if (n[0] < 0 || n[1] < 0 || n[0] >= size || n[1] >= size) continue;
      const int64_t nc = n[1] * size + n[0];
      if (!sim_.passable(nc) || std::find(seen.begin(), seen.end(), nc) != seen.end()) continue;
      seen.push_back(nc);
      if (seen.size() > 49) return true;
      stack.push_back(nc);
    }
  }
  return false;
}

void Movement::finishMove(int64_t unit) {
  World& w = sim_.world;
  w.group[unit] = -1;
  w.timer[unit] = 0;
  // Other orders, such as gathering, outlast the walk that served them. The group left behind is
  // freed by a later movement pass once it has no members.
  if (w.order[unit] == orders::move || w.order[unit] == orders::attackMove) w.order[unit] = orders::idle;
}

// A member that made no headway for 61 ticks. Walking straight at its slot
// can pin a flank member against a wood edge, a coast or a pass while the
// lead point's path goes round: it then finds its own way to where its slot
// will be at the destination. The lead slot (and every lone unit) follows
// the path itself, so for it being stuck means truly trapped: it gives up.
void Movement::stuckMember(int64_t unit) {
  World& w = sim_.world;
  // goTo puts the unit in a group of its own with both offsets 0, so if it gets stuck again it
  // gives up instead of planning without end.
  if (w.slotSide[unit] != 0 || w.slotBack[unit] != 0) {
    const Point slot = slotTargetAt(unit, w.groupLength(w.group[unit]));
    if (goTo(unit, slot.x, slot.y)) return;
  }
  finishMove(unit);
}

void Movement::movement() {
  World& w = sim_.world;
  const auto groups = static_cast<std::size_t>(w.groupLive.size());
  if (std::find(w.groupLive.begin(), w.groupLive.end(), 1) == w.groupLive.end()) return;
  members_.assign(groups, 0);
  lagging_.assign(groups, 0);

  for (int64_t u = 0; u < w.entityCount(); ++u) {
    if (w.kind[u] != kinds::unit || w.group[u] < 0) continue;
    const auto g = static_cast<std::size_t>(w.group[u]);
    ++members_[g];
    if (w.timer[u] >= 20) continue;  // a stuck member does not hold the group back
    const auto p = w.groupPoint(w.group[u], w.groupProgress[g] - w.slotBack[u]);
    const int64_t dx = p.x - w.x[u], dy = p.y - w.y[u];
    // A member lags when it is more than three cells (3072 units) further from its row's path
    // point than its sideways offset explains.
    if (isqrt(dx * dx + dy * dy) > std::abs(w.slotSide[u]) + 3072) lagging_[g] = 1;
  }

  for (std::size_t g = 0; g < groups; ++g) {
    if (!w.groupLive[g]) continue;
    // Groups are freed here and not when a unit leaves, so finishMove and makeGroup can simply
    // overwrite a unit's group.
    if (members_[g] == 0) {
      w.freeGroup(static_cast<int64_t>(g));
      continue;
    }
    bool advance = true;
    if (lagging_[g]) {
      // Wait for stragglers, but never for more than 49 ticks in a row.
      advance = w.groupWait[g] >= 49;
      // The point stands still while the count goes from 0 to 48; at 49 it advances one step and
      // the count starts again.
      w.groupWait[g] += 1;
    }
    if (advance) {
      w.groupWait[g] = 0;
      w.groupProgress[g] = std::min(w.groupProgress[g] + w.groupSpeed[g], w.groupLength(static_cast<int64_t>(g)));
    }
  }

  for (int64_t u = 0; u < w.entityCount(); ++u) {
    if (w.kind[u] != kinds::unit || w.group[u] < 0) continue;
    const auto g = static_cast<std::size_t>(w.group[u]);
    const Point target = slotTarget(u);
    const int64_t dx = target.x - w.x[u], dy = target.y - w.y[u];
    const int64_t distance = isqrt(dx * dx + dy * dy);
    const int64_t speed = speedOf(u);
    const int64_t moved = walk(u, target.x, target.y, speed);
    // Arrival needs the path point at its end as well as the unit near its slot, else a member
    // would drop out whenever it caught up on the way.
    if (w.groupProgress[g] >= w.groupLength(w.group[u]) && distance - moved <= 16) {
      finishMove(u);
    } else if (8 * moved < speed && speed < distance - moved) {
      w.timer[u] += 1;
      if (w.timer[u] > 60) stuckMember(u);
    } else {
      w.timer[u] = 0;
    }
  }
}

// Buckets are 4 x 4 cells, numbered row by row; the coordinates must lie on the map.
int64_t Movement::bucketOf(int64_t x, int64_t y) const { return (y / 4096) * bucketsPerSide_ + (x / 4096); }

void Movement::rebuildBuckets() {
  const World& w = sim_.world;
  if (bucketsPerSide_ == 0) {
    bucketsPerSide_ = (w.size + 3) / 4;
    bucketHead_.assign(static_cast<std::size_t>(bucketsPerSide_ * bucketsPerSide_), -1);
  }
  // Only heads filled last time are reset, so the cost follows the number of units and not the
  // map's area.
  for (int64_t b : usedBuckets_) bucketHead_[static_cast<std::size_t>(b)] = -1;
  usedBuckets_.clear();
  bucketNext_.resize(static_cast<std::size_t>(w.entityCount()), -1);
  for (int64_t u = 0; u < w.entityCount(); ++u) {
    if (w.kind[u] != kinds::unit || w.container[u] >= 0) continue;
    const auto b = static_cast<std::size_t>(bucketOf(w.x[u], w.y[u]));
    if (bucketHead_[b] == -1) usedBuckets_.push_back(static_cast<int64_t>(b));
    // Each bucket is a linked list through bucketNext_, ended by -1. Units are put in at the head
    // in ascending order, so a list runs from the highest id down.
    bucketNext_[static_cast<std::size_t>(u)] = bucketHead_[b];
    bucketHead_[b] = u;
  }
}

void Movement::separation() {
  World& w = sim_.world;
  rebuildBuckets();
  for (int64_t i = 0; i < w.entityCount(); ++i) {
    if (w.kind[i] != kinds::unit) continue;
    const UnitType& ui = unitType(w.type[i]);
    forNearAbove(w.x[i], w.y[i], ui.radius + 300, i, [&](int64_t j) {
      const UnitType& uj = unitType(w.type[j]);
      if (uj.naval != ui.naval) return;
      const int64_t reach = ui.radius + uj.radius;
      // Positions are read afresh for each pair, because earlier pushes in this pass may have
      // moved either unit.
      int64_t dx = w.x[j] - w.x[i], dy = w.y[j] - w.y[i];
      const int64_t d2 = dx * dx + dy * dy;
      if (d2 >= reach * reach) return;
      int64_t dist = isqrt(d2);
      if (dist == 0) {
        // Exactly on top of each other: split along a diagonal fixed by the ids.
        dx = dy = (i + j) % 2 == 0 ? 1 : -1;
        dist = 1;
      }
      // Each side takes half the overlap plus one, so that rounding cannot leave a push of 0. With
      // reach 300, a distance of 280 pushes each by 11; a distance of 200 would give 51 and is cut
      // to 40, which spreads deep overlaps over several ticks.
      const int64_t push = std::min((reach - dist) / 2 + 1, int64_t{40});
      const int64_t px = dx * push / dist, py = dy * push / dist;
      // Each unit is tested on its own, so one pressed against an obstacle stays put while the
      // other still gives way.
      if (canStand(i, w.x[i] - px, w.y[i] - py)) w.x[i] -= px, w.y[i] -= py;
      if (canStand(j, w.x[j] + px, w.y[j] + py)) w.x[j] += px, w.y[j] += py;
    });
  }
}

}  // namespace qv
