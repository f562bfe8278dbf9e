#include "sim/hpa.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "sim/errors.h"

namespace qv {

namespace {

// An entrance run this long gets an entrance at each end rather than one in
// the middle, so wide openings do not force units through a single cell.
constexpr int64_t kWideRun = 6;
constexpr int64_t kEntranceStep = kStraightStep;
constexpr int64_t kSide = Hpa::kClusterSide;

// Rim positions of a cluster: the top row (0-15), the bottom row (16-31),
// then the left (32-45) and right (46-59) columns without their corners.
constexpr int64_t rimOf(int64_t lx, int64_t ly) {
  if (ly == 0) return lx;
  if (ly == kSide - 1) return kSide + lx;
  if (lx == 0) return 2 * kSide + ly - 1;
  return 3 * kSide - 2 + ly - 1;
}

struct RimTable {
  int8_t x[4 * kSide - 4];
  int8_t y[4 * kSide - 4];
  constexpr RimTable() : x(), y() {
    for (int64_t ly = 0; ly < kSide; ++ly) {
      for (int64_t lx = 0; lx < kSide; ++lx) {
        if (lx == 0 || ly == 0 || lx == kSide - 1 || ly == kSide - 1) {
          x[rimOf(lx, ly)] = static_cast<int8_t>(lx);
          y[rimOf(lx, ly)] = static_cast<int8_t>(ly);
        }
      }
    }
  }
};
constexpr RimTable kRimCell;

void checkSide(int64_t size) {
  if (size < 1 || size > kMaxPathMapSide) {
    throw ArgumentError("size", "map side must be from 1 to " +
                                    std::to_string(kMaxPathMapSide) + ", got " +
                                    std::to_string(size));
  }
}

}  // namespace

std::vector<uint16_t> components(int64_t size, const CellTest& terrain) {
  checkSide(size);
  const int64_t n = size * size;
  std::vector<uint8_t> land(n);
  for (int64_t i = 0; i < n; ++i) land[i] = terrain(i) ? 1 : 0;
  std::vector<uint16_t> ids(n, kNoComponent);
  std::vector<int32_t> stack;
  int64_t next = 0;
  for (int64_t i = 0; i < n; ++i) {
    if (!land[i] || ids[i] != kNoComponent) continue;
    // 0xFFFF marks cells without a component, so it can never be an id.
    if (next >= kNoComponent) throw StateError("more than 65534 separate landmasses");
    const uint16_t id = static_cast<uint16_t>(next++);
    ids[i] = id;
    stack.push_back(static_cast<int32_t>(i));
    while (!stack.empty()) {
      const int64_t c = stack.back();
      stack.pop_back();
      const int64_t x = c % size, y = c / size;
      auto visit = [&](int64_t m) {
        if (land[m] && ids[m] == kNoComponent) {
          ids[m] = id;
          stack.push_back(static_cast<int32_t>(m));
        }
      };
      if (x > 0) visit(c - 1);
      if (x < size - 1) visit(c + 1);
      if (y > 0) visit(c - size);
      if (y < size - 1) visit(c + size);
    }
  }
  return ids;
}

// ---- Hpa --------------------------------------------------------------------

Hpa::Hpa(int64_t size, CellTest pass, CellTest terrain, bool withShore)
    : size_((checkSide(size), size)),
      clusters_((size + kClusterSide - 1) / kClusterSide),
      pass_(std::move(pass)),
      search_(size),
      components_(qv::components(size, terrain)),
      isDirty_(clusters_ * clusters_, 0),
      border_(2 * clusters_ * clusters_),
      haveBorders_(clusters_ * clusters_, 0),
      nodes_(clusters_ * clusters_),
      rim_(clusters_ * clusters_),
      dist_(clusters_ * clusters_),
      nodeAt_(clusters_ * clusters_ * kRim, -1),
      haveCluster_(clusters_ * clusters_, 0),
      slotBase_(clusters_ * clusters_, -1) {
  if (!pass_) throw ArgumentError("pass", "the cell test is empty");
  for (const uint16_t id : components_) {
    if (id == kNoComponent) continue;
    if (id >= componentSizes_.size()) componentSizes_.resize(id + 1, 0);
    componentSizes_[id] += 1;
  }
  if (!withShore) return;
  for (int64_t y = 0; y < size_; ++y) {
    const uint16_t* row = components_.data() + y * size_;
    for (int64_t x = 0; x < size_; ++x) {
      if (row[x] != kNoComponent) continue;
      const std::array<uint16_t, 4> beside = {
          x > 0 ? row[x - 1] : kNoComponent, x + 1 < size_ ? row[x + 1] : kNoComponent,
          y > 0 ? row[x - size_] : kNoComponent, y + 1 < size_ ? row[x + size_] : kNoComponent};
      if (beside[0] == kNoComponent && beside[1] == kNoComponent && beside[2] == kNoComponent &&
          beside[3] == kNoComponent) {
        continue;
      }
      shore_.push_back({static_cast<int32_t>(y * size_ + x), beside});
    }
  }
}

void Hpa::buildAll() {
  rebuildDirty();
  for (int64_t c = 0; c < clusters_ * clusters_; ++c) ensureCluster(c);
}

void Hpa::checkCell(int64_t cell, const char* name) const {
  if (cell < 0 || cell >= size_ * size_) {
    throw ArgumentError(name, "cell " + std::to_string(cell) + " is outside the map");
  }
}

int64_t Hpa::clusterOf(int64_t cell) const {
  const int64_t x = cell % size_, y = cell / size_;
  return (y / kClusterSide) * clusters_ + x / kClusterSide;
}

void Hpa::clusterBox(int64_t c, int64_t& minX, int64_t& minY, int64_t& maxX,
                     int64_t& maxY) const {
  minX = (c % clusters_) * kClusterSide;
  minY = (c / clusters_) * kClusterSide;
  maxX = std::min(minX + kClusterSide - 1, size_ - 1);
  maxY = std::min(minY + kClusterSide - 1, size_ - 1);
}

void Hpa::markDirty(int64_t cell) {
  checkCell(cell, "cell");
  ++changes_;
  const int64_t c = clusterOf(cell);
  if (!isDirty_[c]) {
    isDirty_[c] = 1;
    dirty_.push_back(static_cast<int32_t>(c));
  }
}

void Hpa::rebuildDirty() {
  if (dirty_.empty()) return;
  std::sort(dirty_.begin(), dirty_.end());
  for (int32_t c : dirty_) {
    isDirty_[c] = 0;
    const int64_t cx = c % clusters_, cy = c / clusters_;
    haveBorders_[c] = 0;
    haveCluster_[c] = 0;
    // The west and north neighbours own the borders on c's west and north
    // edges; the east and south neighbours' nodes include c's entrances.
    if (cx > 0) haveBorders_[c - 1] = haveCluster_[c - 1] = 0;
    if (cy > 0) haveBorders_[c - clusters_] = haveCluster_[c - clusters_] = 0;
    if (cx < clusters_ - 1) haveCluster_[c + 1] = 0;
    if (cy < clusters_ - 1) haveCluster_[c + clusters_] = 0;
  }
  dirty_.clear();
}

void Hpa::scanEdge(int64_t first, int64_t along, int64_t across, int64_t length,
                   std::vector<int32_t>& out) {
  auto add = [&](int64_t t) {
    const int64_t cell = first + t * along;
    out.push_back(static_cast<int32_t>(cell));
    out.push_back(static_cast<int32_t>(cell + across));
  };
  int64_t runStart = -1;
  for (int64_t t = 0; t <= length; ++t) {
    const int64_t cell = first + t * along;
    const bool usable = t < length && pass_(cell) && pass_(cell + across);
    if (usable) {
      if (runStart < 0) runStart = t;
      continue;
    }
    if (runStart < 0) continue;
    const int64_t runLength = t - runStart;
    if (runLength < kWideRun) {
      add(runStart + runLength / 2);
    } else {
      add(runStart);
      add(t - 1);
    }
    runStart = -1;
  }
}

void Hpa::ensureBorders(int64_t c) {
  if (haveBorders_[c]) return;
  int64_t minX, minY, maxX, maxY;
  clusterBox(c, minX, minY, maxX, maxY);
  std::vector<int32_t>& east = border_[2 * c];
  std::vector<int32_t>& south = border_[2 * c + 1];
  east.clear();
  south.clear();
  if (c % clusters_ < clusters_ - 1) {
    scanEdge(minY * size_ + maxX, size_, 1, maxY - minY + 1, east);
  }
  if (c / clusters_ < clusters_ - 1) {
    scanEdge(maxY * size_ + minX, 1, size_, maxX - minX + 1, south);
  }
  haveBorders_[c] = 1;
}

void Hpa::ensureCluster(int64_t c) {
  if (haveCluster_[c]) return;
  const int64_t cx = c % clusters_, cy = c / clusters_;
  ensureBorders(c);
  if (cx > 0) ensureBorders(c - 1);
  if (cy > 0) ensureBorders(c - clusters_);
  std::vector<int32_t>& nodes = nodes_[c];
  nodes.clear();
  auto takeEvery = [&](const std::vector<int32_t>& pairs, int64_t offset) {
    for (size_t i = offset; i < pairs.size(); i += 2) nodes.push_back(pairs[i]);
  };
  takeEvery(border_[2 * c], 0);
  takeEvery(border_[2 * c + 1], 0);
  if (cx > 0) takeEvery(border_[2 * (c - 1)], 1);
  if (cy > 0) takeEvery(border_[2 * (c - clusters_) + 1], 1);
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());

  const int64_t k = static_cast<int64_t>(nodes.size());
  std::vector<uint8_t>& rim = rim_[c];
  rim.resize(k);
  int8_t* nodeAt = nodeAt_.data() + c * kRim;
  std::fill(nodeAt, nodeAt + kRim, -1);
  for (int64_t i = 0; i < k; ++i) {
    rim[i] = static_cast<uint8_t>(rimOf(nodes[i] % size_ - cx * kSide, nodes[i] / size_ - cy * kSide));
    nodeAt[rim[i]] = static_cast<int8_t>(i);
  }
  std::vector<int32_t>& dist = dist_[c];
  dist.assign(k * k, 0);
  if (k >= 2) clusterCosts(c, nodes, dist);
  haveCluster_[c] = 1;
}

// The cost between every two nodes of a cluster inside it (-1 when one cannot
// reach the other). Shortest costs do not depend on the order of a search, so
// this may take its own: the cells are tested once into a small grid, an open
// cluster's costs are its octile distances, and any other is flooded from
// each node over the small grid.
void Hpa::clusterCosts(int64_t c, const std::vector<int32_t>& nodes, std::vector<int32_t>& dist) {
  int64_t minX, minY, maxX, maxY;
  clusterBox(c, minX, minY, maxX, maxY);
  const int64_t width = maxX - minX + 1, height = maxY - minY + 1;
  const int64_t k = static_cast<int64_t>(nodes.size());
  uint8_t open[kSide * kSide];
  bool allOpen = true;
  for (int64_t ly = 0; ly < height; ++ly) {
    for (int64_t lx = 0; lx < width; ++lx) {
      const bool pass = pass_((minY + ly) * size_ + minX + lx);
      open[ly * width + lx] = pass ? 1 : 0;
      allOpen = allOpen && pass;
    }
  }
  if (allOpen) {
    for (int64_t i = 0; i < k; ++i) {
      for (int64_t j = 0; j < k; ++j) dist[i * k + j] = static_cast<int32_t>(octile(size_, nodes[i], nodes[j]));
    }
    return;
  }
  floodCost_.resize(kSide * kSide);
  int32_t* cost = floodCost_.data();
  auto localOf = [&](int64_t cell) { return (cell / size_ - minY) * width + (cell % size_ - minX); };
  // Which node stands on each cell (-1 for none). When every node passes,
  // costs are symmetric (a walk reversed costs the same), so the flood from
  // node i only needs the nodes after it and stops once it has them all.
  int8_t nodeOn[kSide * kSide];
  std::fill(nodeOn, nodeOn + width * height, -1);
  bool nodesPass = true;
  for (int64_t j = 0; j < k; ++j) {
    const int64_t at = localOf(nodes[j]);
    nodeOn[at] = static_cast<int8_t>(j);
    nodesPass = nodesPass && open[at];
  }
  const auto later = std::greater<uint32_t>();
  for (int64_t i = 0; i < k; ++i) {
    int32_t* row = dist.data() + i * k;
    const int64_t from = localOf(nodes[i]);
    if (!open[from]) {
      // A node always passes; should one not, the general search knows how
      // a start that fails the test is walked off.
      search_.costsInto(nodes[i], nodes.data(), k, pass_, minX, minY, maxX, maxY, row);
      continue;
    }
    const int64_t firstWanted = nodesPass ? i + 1 : 0;
    int64_t wanted = k - firstWanted;
    std::fill(cost, cost + width * height, -1);
    // Heap entries are cost << 8 | local cell; an entry whose cost is no
    // longer the cell's is stale, and a cell is final once popped with it.
    floodHeap_.clear();
    cost[from] = 0;
    floodHeap_.push_back(static_cast<uint32_t>(from));
    while (!floodHeap_.empty() && wanted > 0) {
      std::pop_heap(floodHeap_.begin(), floodHeap_.end(), later);
      const uint32_t item = floodHeap_.back();
      floodHeap_.pop_back();
      const int64_t at = item & 0xff;
      const int32_t g = static_cast<int32_t>(item >> 8);
      if (g != cost[at]) continue;
      if (nodeOn[at] >= firstWanted) --wanted;
      const int64_t x = at % width, y = at / width;
      auto relax = [&](int64_t to, int32_t step) {
        const int32_t d = g + step;
        if (cost[to] >= 0 && cost[to] <= d) return;
        cost[to] = d;
        floodHeap_.push_back((static_cast<uint32_t>(d) << 8) | static_cast<uint32_t>(to));
        std::push_heap(floodHeap_.begin(), floodHeap_.end(), later);
      };
      const bool e = x + 1 < width && open[at + 1];
      const bool w = x > 0 && open[at - 1];
      const bool s = y + 1 < height && open[at + width];
      const bool n = y > 0 && open[at - width];
      if (e) relax(at + 1, kStraightStep);
      if (w) relax(at - 1, kStraightStep);
      if (s) relax(at + width, kStraightStep);
      if (n) relax(at - width, kStraightStep);
      if (s && e && open[at + width + 1]) relax(at + width + 1, kDiagonalStep);
      if (s && w && open[at + width - 1]) relax(at + width - 1, kDiagonalStep);
      if (n && e && open[at - width + 1]) relax(at - width + 1, kDiagonalStep);
      if (n && w && open[at - width - 1]) relax(at - width - 1, kDiagonalStep);
    }
    // Every wanted node was popped (its cost is final), or the flood ran dry
    // without reaching it (its cost is still -1).
    for (int64_t j = 0; j < k; ++j) {
      if (j < firstWanted) {
        row[j] = j == i ? 0 : dist[j * k + i];
        continue;
      }
      const int64_t to = localOf(nodes[j]);
      row[j] = open[to] ? cost[to] : -1;
    }
  }
}

int64_t Hpa::slotBase(int64_t c) {
  int32_t base = slotBase_[c];
  if (base < 0) {
    base = static_cast<int32_t>(slots_.size());
    slots_.resize(slots_.size() + kRim, Slot{0, 0, 0});
    slotBase_[c] = base;
  }
  return base;
}

std::optional<std::vector<int64_t>> Hpa::find(int64_t start, int64_t goal, bool localOnly) {
  std::vector<int64_t> path;
  if (!findInto(start, goal, localOnly, path)) return std::nullopt;
  return path;
}

bool Hpa::findInto(int64_t start, int64_t goal, bool localOnly, std::vector<int64_t>& path) {
  checkCell(start, "start");
  checkCell(goal, "goal");
  if (start == goal) return true;
  // Landmasses are known in advance: a goal on another one is refused before
  // any search, which would otherwise flood a whole continent to fail.
  const uint16_t goalComponent = components_[goal];
  const uint16_t startComponent = components_[start];
  if (!pass_(goal) || goalComponent == kNoComponent ||
      (startComponent != kNoComponent && startComponent != goalComponent)) {
    return false;
  }
  for (const Failed& f : failed_) {
    if (f.start == start && f.goal == goal && f.localOnly == localOnly && f.changes == changes_) return false;
  }
  rebuildDirty();

  const size_t mark = path.size();
  const int64_t sx = start % size_, sy = start / size_;
  const int64_t gx = goal % size_, gy = goal / size_;
  if (std::abs(sx - gx) <= kLocalReach && std::abs(sy - gy) <= kLocalReach) {
    const PassOrStart test{&pass_, start};
    if (search_.findInto(start, goal, test, std::min(sx, gx) - kLocalMargin,
                         std::max(sx, gx) + kLocalMargin, std::min(sy, gy) - kLocalMargin,
                         std::max(sy, gy) + kLocalMargin, kLocalExpansions, path)) {
      return true;
    }
    if (localOnly) {
      rememberFailure(start, goal, localOnly);
      return false;
    }
  }
  if (!shutIn(start, goal) && abstractFind(start, goal, path)) return true;
  path.resize(mark);
  rememberFailure(start, goal, localOnly);
  return false;
}

void Hpa::rememberFailure(int64_t start, int64_t goal, bool localOnly) {
  failed_[static_cast<std::size_t>(nextFailed_)] = Failed{start, goal, localOnly, changes_};
  nextFailed_ = (nextFailed_ + 1) % kFailedKept;
}

bool Hpa::shutIn(int64_t start, int64_t goal) {
  // Moves are side steps or diagonals past two passing side cells, so two
  // cells are joined exactly when a chain of side steps joins them.
  constexpr int kSetBits = 12;
  constexpr int64_t kSetSize = int64_t{1} << kSetBits;
  static_assert(kSetSize >= 4 * kPocketCells, "the set stays at most a quarter full");
  if (pocketSet_.empty()) {
    pocketSet_.assign(kSetSize, -1);
    pocket_.reserve(kPocketCells);
  }
  pocket_.clear();
  // The set's slot holding the cell, or the empty slot where it would go.
  auto slotOf = [&](int64_t cell) {
    uint64_t h = (static_cast<uint64_t>(cell) * 0x9E3779B97F4A7C15ull) >> (64 - kSetBits);
    while (pocketSet_[h] >= 0 && pocketSet_[h] != cell) h = (h + 1) & (kSetSize - 1);
    return h;
  };
  // Inserts the cell; false when it was there already.
  auto insert = [&](int64_t cell) {
    const uint64_t h = slotOf(cell);
    if (pocketSet_[h] == cell) return false;
    pocketSet_[h] = static_cast<int32_t>(cell);
    return true;
  };
  bool enclosed = true;
  insert(goal);
  pocket_.push_back(static_cast<int32_t>(goal));
  for (size_t head = 0; enclosed && head < pocket_.size(); ++head) {
    const int64_t c = pocket_[head];
    const int64_t x = c % size_, y = c / size_;
    const int64_t next[4] = {x > 0 ? c - 1 : -1, x + 1 < size_ ? c + 1 : -1, y > 0 ? c - size_ : -1,
                             y + 1 < size_ ? c + size_ : -1};
    for (const int64_t n : next) {
      if (n < 0) continue;
      if (n == start || static_cast<int64_t>(pocket_.size()) == kPocketCells) {
        enclosed = false;
        break;
      }
      if (!pass_(n) || !insert(n)) continue;
      pocket_.push_back(static_cast<int32_t>(n));
    }
  }
  // Emptied newest first: the cells a probe for a cell passes over came
  // before it, so they are all still there when it is looked for.
  for (auto it = pocket_.rbegin(); it != pocket_.rend(); ++it) pocketSet_[slotOf(*it)] = -1;
  return enclosed;
}

bool Hpa::abstractFind(int64_t start, int64_t goal, std::vector<int64_t>& path) {
  const int64_t startCluster = clusterOf(start);
  const int64_t goalCluster = clusterOf(goal);
  const int64_t limit =
      std::min((octile(size_, start, goal) / 10) * 24 + 400, kAbstractClosedCap);
  const PassOrStart passOrStart{&pass_, start};
  int64_t minX, minY, maxX, maxY;

  ensureCluster(startCluster);
  const std::vector<int32_t>& startNodes = nodes_[startCluster];
  startCosts_.resize(startNodes.size());
  clusterBox(startCluster, minX, minY, maxX, maxY);
  search_.costsInto(start, startNodes.data(), static_cast<int64_t>(startNodes.size()),
                    passOrStart, minX, minY, maxX, maxY, startCosts_.data());

  ensureCluster(goalCluster);
  const std::vector<int32_t>& goalNodes = nodes_[goalCluster];
  exitCosts_.resize(goalNodes.size());
  clusterBox(goalCluster, minX, minY, maxX, maxY);
  search_.costsInto(goal, goalNodes.data(), static_cast<int64_t>(goalNodes.size()), pass_, minX,
                    minY, maxX, maxY, exitCosts_.data());

  if (++searchStamp_ >= 0x7fffffff) {
    searchStamp_ = 1;
    for (Slot& slot : slots_) slot.stamp = 0;
  }
  const uint32_t openMark = 2 * searchStamp_;
  const uint32_t closedMark = openMark + 1;
  const int64_t gx = goal % size_, gy = goal / size_;
  auto h = [&](int64_t x, int64_t y) {
    const int64_t dx = x > gx ? x - gx : gx - x;
    const int64_t dy = y > gy ? y - gy : gy - y;
    return dx > dy ? 10 * dx + 4 * dy : 10 * dy + 4 * dx;
  };
  // Open-list codes are (y << 16 | x) + 1: they sort like cell indices, give
  // the coordinates back without a division, and leave code 0 to the goal
  // sentinel, which must pop before any node with the same key. No key is
  // below the octile distance from start to goal.
  abstractOpen_.clear(octile(size_, start, goal));
  auto relax = [&](int64_t vx, int64_t vy, int64_t slot, int64_t a, int64_t from) {
    Slot& s = slots_[slot];
    if (s.stamp == closedMark || (s.stamp == openMark && a >= s.g)) return;
    s = Slot{openMark, static_cast<int32_t>(a), static_cast<int32_t>(from)};
    abstractOpen_.push(a + h(vx, vy), static_cast<uint32_t>((vy << 16) | vx) + 1);
  };
  {
    const int64_t base = slotBase(startCluster);
    const int64_t x0 = (startCluster % clusters_) * kSide, y0 = (startCluster / clusters_) * kSide;
    const std::vector<uint8_t>& rim = rim_[startCluster];
    for (size_t i = 0; i < startNodes.size(); ++i) {
      if (startCosts_[i] < 0) continue;
      relax(x0 + kRimCell.x[rim[i]], y0 + kRimCell.y[rim[i]], base + rim[i],
            startCosts_[i], -1);
    }
  }

  int64_t bestExit = -1;
  int64_t bestCost = 0;
  int64_t closedCount = 0;
  bool reached = false;
  while (!abstractOpen_.empty()) {
    int64_t key;
    const uint32_t code = abstractOpen_.pop(key);
    if (code == 0) {
      reached = true;
      break;
    }
    const int64_t uy = (code - 1) >> 16, ux = (code - 1) & 0xffff;
    const int64_t u = uy * size_ + ux;
    const int64_t cx = ux / kSide, cy = uy / kSide;
    const int64_t c = cy * clusters_ + cx;
    const int64_t x0 = cx * kSide, y0 = cy * kSide;
    const int64_t lx = ux - x0, ly = uy - y0;
    const int64_t p = rimOf(lx, ly);
    const int64_t base = slotBase_[c];
    Slot& slot = slots_[base + p];
    if (slot.stamp == closedMark) continue;
    slot.stamp = closedMark;
    if (++closedCount > limit) return false;
    const int64_t g = slot.g;
    if (key != g + h(ux, uy)) continue;

    if (!haveCluster_[c]) ensureCluster(c);
    // Partners are read from the current borders of the four edges; a
    // neighbour's borders may have been forgotten while c's nodes were kept.
    if (!haveBorders_[c]) ensureBorders(c);
    if (cx > 0 && !haveBorders_[c - 1]) ensureBorders(c - 1);
    if (cy > 0 && !haveBorders_[c - clusters_]) ensureBorders(c - clusters_);
    const int64_t i = nodeAt_[c * kRim + p];
    if (i >= 0) {
      const std::vector<int32_t>& nodes = nodes_[c];
      const std::vector<uint8_t>& rim = rim_[c];
      const int64_t k = static_cast<int64_t>(nodes.size());
      const int32_t* row = dist_[c].data() + i * k;
      for (int64_t j = 0; j < k; ++j) {
        if (j == i || row[j] < 0) continue;
        const int64_t q = rim[j];
        relax(x0 + kRimCell.x[q], y0 + kRimCell.y[q], base + q, g + row[j], u);
      }
    }
    auto paired = [&](const std::vector<int32_t>& pairs, int64_t mine) {
      for (size_t e = 0; e < pairs.size(); e += 2) {
        if (pairs[e + mine] == u) return true;
      }
      return false;
    };
    const int64_t step = g + kEntranceStep;
    if (lx == kSide - 1 && paired(border_[2 * c], 0)) {
      relax(ux + 1, uy, slotBase(c + 1) + rimOf(0, ly), step, u);
    }
    if (ly == kSide - 1 && paired(border_[2 * c + 1], 0)) {
      relax(ux, uy + 1, slotBase(c + clusters_) + rimOf(lx, 0), step, u);
    }
    if (lx == 0 && cx > 0 && paired(border_[2 * (c - 1)], 1)) {
      relax(ux - 1, uy, slotBase(c - 1) + rimOf(kSide - 1, ly), step, u);
    }
    if (ly == 0 && cy > 0 && paired(border_[2 * (c - clusters_) + 1], 1)) {
      relax(ux, uy - 1, slotBase(c - clusters_) + rimOf(lx, kSide - 1), step, u);
    }

    if (c == goalCluster && i >= 0 && exitCosts_[i] >= 0) {
      const int64_t total = g + exitCosts_[i];
      if (bestExit < 0 || total < bestCost) {
        bestExit = u;
        bestCost = total;
        abstractOpen_.push(total, 0);
      }
    }
  }
  if (!reached) return false;

  // The route: start, the chain of nodes to the best exit, goal.
  route_.clear();
  route_.push_back(static_cast<int32_t>(goal));
  for (int64_t n = bestExit; n >= 0;) {
    route_.push_back(static_cast<int32_t>(n));
    const int64_t ny = n / size_, nx = n - ny * size_;
    const int64_t nc = (ny / kSide) * clusters_ + nx / kSide;
    n = slots_[slotBase_[nc] + rimOf(nx % kSide, ny % kSide)].parent;
  }
  route_.push_back(static_cast<int32_t>(start));
  std::reverse(route_.begin(), route_.end());

  // Refinement: consecutive points in one cluster are joined by a search in
  // that cluster; points in different clusters are the two cells of an
  // entrance, one straight step apart.
  for (size_t r = 1; r < route_.size(); ++r) {
    const int64_t from = route_[r - 1], to = route_[r];
    const int64_t c = clusterOf(from);
    if (c != clusterOf(to)) {
      path.push_back(to);
      continue;
    }
    clusterBox(c, minX, minY, maxX, maxY);
    const bool ok =
        r == 1 ? search_.findInto(from, to, passOrStart, minX, maxX, minY, maxY,
                                  GridSearch::kUnlimited, path)
               : search_.findInto(from, to, pass_, minX, maxX, minY, maxY,
                                  GridSearch::kUnlimited, path);
    if (!ok) return false;
  }
  return true;
}

}  // namespace qv
