/*
 * Finds shortest eight-way paths and travel costs on a square grid of cells numbered row by row. A
 * search first has prepare clip a rectangle and start a new generation of stamps, then run expands
 * cells from the start in order of cost, and the answer is read back from the cost and parent
 * arrays. These arrays are shared by successive searches, so a result lasts until the next
 * prepare. Two queues stand beside the search: a four-way heap of packed items, which run uses,
 * and a ring of buckets for keys that do not go down.
 */
#include "sim/grid_search.h"

#include <algorithm>
#include <functional>
#include <string>

#include "sim/errors.h"

namespace qv {

namespace {

// Cost of the cheapest unobstructed walk, at 10 a straight step and 14 a diagonal one. The shorter
// axis is covered by diagonals, each adding 4 to the 10 of the longer axis: for (3, -2) that is 10
// * 3 + 4 * 2 = 38, or two diagonals and one straight step.
constexpr int64_t octileOf(int64_t dx, int64_t dy) {
  if (dx < 0) dx = -dx;
  if (dy < 0) dy = -dy;
  return dx > dy ? 10 * dx + 4 * dy : 10 * dy + 4 * dx;
}

}  // namespace

int64_t octile(int64_t size, int64_t a, int64_t b) {
  return octileOf(a % size - b % size, a / size - b / size);
}

// ---- OpenList ---------------------------------------------------------------

OpenList::OpenList() : items_(1024) {}

// Four children per node: half as deep as a binary heap, and the children
// share a cache line.
void OpenList::push(uint64_t item) {
  // Slots from count_ on are spare room, so the array is full exactly when the two sizes meet.
  if (count_ == static_cast<int64_t>(items_.size())) items_.resize(items_.size() * 2);
  int64_t i = count_++;
  while (i > 0) {
    // The children of i are 4i + 1 to 4i + 4, so the parent of 9 to 12 is 2. Larger parents slide
    // down into the hole and the item is written once, at the end.
    int64_t up = (i - 1) >> 2;
    if (items_[up] <= item) break;
    items_[i] = items_[up];
    i = up;
  }
  items_[i] = item;
}

// The list must not be empty: the count drops without a test. The last item is taken out and the
// hole left at the root sinks along the smallest children until that item fits.
uint64_t OpenList::pop() {
  const uint64_t top = items_[0];
  const uint64_t last = items_[--count_];
  const uint64_t* items = items_.data();
  int64_t i = 0;
  for (;;) {
    int64_t first = 4 * i + 1;
    if (first >= count_) break;
    int64_t best = first;
    const int64_t end = std::min(first + 4, count_);
    for (int64_t c = first + 1; c < end; ++c) {
      if (items[c] < items[best]) best = c;
    }
    if (last <= items[best]) break;
    items_[i] = items[best];
    i = best;
  }
  items_[i] = last;
  return top;
}

// ---- MonotoneOpenList ------------------------------------------------------

namespace {
// Masking stands in for a modulo, so kRing has to be a power of two. Waiting keys must also lie
// less than kRing above the current one, or two different keys would share a bucket.
constexpr int64_t kRingMask = MonotoneOpenList::kRing - 1;
const auto kMinFirst = std::greater<uint32_t>();
}  // namespace

MonotoneOpenList::MonotoneOpenList()
    : buckets_(kRing), occupied_(kRing / 64, 0) {}

// Visits just the buckets whose bit is set; bits &= bits - 1 drops the lowest one each time. When
// count_ is 0 the walk is skipped, because pop has already cleared the bit of each bucket it
// emptied.
void MonotoneOpenList::clear(int64_t floor) {
  for (int64_t w = 0; count_ > 0 && w < kRing / 64; ++w) {
    for (uint64_t bits = occupied_[w]; bits != 0; bits &= bits - 1) {
      buckets_[w * 64 + __builtin_ctzll(bits)].clear();
    }
    occupied_[w] = 0;
  }
  count_ = 0;
  current_ = floor;
  heaped_ = false;
}

void MonotoneOpenList::mark(int64_t key) {
  const int64_t i = key & kRingMask;
  occupied_[i >> 6] |= uint64_t{1} << (i & 63);
}

void MonotoneOpenList::push(int64_t key, uint32_t code) {
  ++count_;
  // A key below the current one is raised to it: with current_ at 50, a push of 48 comes out of
  // pop as 50. This bucket may already be a heap, and then has to stay one.
  if (key <= current_) {
    std::vector<uint32_t>& bucket = buckets_[current_ & kRingMask];
    bucket.push_back(code);
    if (heaped_) std::push_heap(bucket.begin(), bucket.end(), kMinFirst);
    mark(current_);
    return;
  }
  buckets_[key & kRingMask].push_back(code);
  mark(key);
}

// Needs at least one entry waiting, or the scan would never end. The shift brings the bit of key
// to position 0, so the count of trailing zeros is the distance to the next filled bucket. An
// empty rest of a word is skipped whole: from bit 10 the key moves on by 54.
void MonotoneOpenList::advance() {
  heaped_ = false;
  int64_t key = current_ + 1;
  for (;;) {
    const int64_t i = key & kRingMask;
    const uint64_t bits = occupied_[i >> 6] >> (i & 63);
    if (bits != 0) {
      current_ = key + __builtin_ctzll(bits);
      return;
    }
    key += 64 - (i & 63);
  }
}

uint32_t MonotoneOpenList::pop(int64_t& key) {
  if (buckets_[current_ & kRingMask].empty()) advance();
  std::vector<uint32_t>& bucket = buckets_[current_ & kRingMask];
  // Buckets ahead are filled unsorted and become heaps when their turn comes, so equal keys come
  // out by ascending code whatever the order of the pushes.
  if (!heaped_) {
    std::make_heap(bucket.begin(), bucket.end(), kMinFirst);
    heaped_ = true;
  }
  std::pop_heap(bucket.begin(), bucket.end(), kMinFirst);
  const uint32_t code = bucket.back();
  bucket.pop_back();
  if (bucket.empty()) {
    const int64_t i = current_ & kRingMask;
    occupied_[i >> 6] &= ~(uint64_t{1} << (i & 63));
  }
  --count_;
  key = current_;
  return code;
}

// ---- GridSearch -------------------------------------------------------------

GridSearch::GridSearch(int64_t size) : size_(size) {
  if (size < 1 || size > kMaxPathMapSide) {
    throw ArgumentError("size", "map side must be from 1 to " +
                                    std::to_string(kMaxPathMapSide) + ", got " +
                                    std::to_string(size));
  }
}

void GridSearch::checkCell(int64_t cell, const char* name) const {
  if (cell < 0 || cell >= size_ * size_) {
    throw ArgumentError(name, "cell " + std::to_string(cell) + " is outside the map");
  }
}

// Clips the rectangle to the map and refuses one that is empty or leaves out the start. A refusal
// changes no member, so the previous search's result can still be read.
bool GridSearch::prepare(int64_t start, int64_t minX, int64_t maxX, int64_t minY, int64_t maxY) {
  minX = std::max<int64_t>(minX, 0);
  minY = std::max<int64_t>(minY, 0);
  maxX = std::min(maxX, size_ - 1);
  maxY = std::min(maxY, size_ - 1);
  int64_t sx = start % size_, sy = start / size_;
  if (minX > maxX || minY > maxY || sx < minX || sx > maxX || sy < minY || sy > maxY) {
    return false;
  }
  minX_ = minX;
  minY_ = minY;
  maxX_ = maxX;
  maxY_ = maxY;
  width_ = maxX - minX + 1;
  int64_t area = width_ * (maxY - minY + 1);
  // The arrays grow but do not shrink. Fresh stamps are 0 and the generation restarts, becoming 1
  // below, so that the lowest live stamp, 4, is above them.
  if (static_cast<int64_t>(stamp_.size()) < area) {
    cost_.assign(area, 0);
    parent_.assign(area, 0);
    stamp_.assign(area, 0);
    generation_ = 0;
  }
  ++generation_;
  // Each generation owns four stamp values, which must fit in 32 bits. Before they run out the
  // numbering restarts, and the old stamps have to be wiped or they would look newer than the new
  // ones.
  if (4 * generation_ + 3 >= 0x7fffffff) {
    generation_ = 1;
    std::fill(stamp_.begin(), stamp_.end(), 0);
  }
  return true;
}

// A goal of -1 asks for a flood: the estimate is then 0, no cell equals the goal, and cells are
// closed in order of plain cost until none is left.
template <class Pass>
bool GridSearch::run(int64_t start, int64_t goal, const Pass& pass, int64_t maxExpanded) {
  // The four states of a cell in this search. Generation 5 uses 20 to 23, and a stamp below 20 is
  // left from an earlier search and means untouched, which spares clearing the arrays.
  const int32_t open = static_cast<int32_t>(4 * generation_);
  const int32_t closed = open + 1;
  const int32_t blocked = open + 2;
  const int32_t closedBlocked = open + 3;
  const bool flood = goal < 0;
  const int64_t gx = flood ? 0 : goal % size_;
  const int64_t gy = flood ? 0 : goal / size_;
  const int64_t size = size_;
  const int64_t width = width_;
  int32_t* cost = cost_.data();
  int32_t* parent = parent_.data();
  int32_t* stamp = stamp_.data();
  const int64_t minX = minX_, minY = minY_;
  auto h = [&](int64_t x, int64_t y) { return flood ? 0 : octileOf(x - gx, y - gy); };
  auto indexOf = [&](int64_t x, int64_t y) { return (y - minY) * width + (x - minX); };
  // Open-list codes are (row << 16 | column) inside the rectangle: they sort
  // exactly like cell indices and give the cell back without a division.
  auto codeOf = [&](int64_t x, int64_t y) {
    // Row 2, column 5 gives 131077. Both are relative to the rectangle, and the column must fit in
    // 16 bits.
    return static_cast<uint32_t>(((y - minY) << 16) | (x - minX));
  };

  open_.clear();
  {
    int64_t sx = start % size, sy = start / size;
    int64_t si = indexOf(sx, sy);
    cost[si] = 0;
    parent[si] = -1;
    stamp[si] = open;
    open_.push(OpenList::pack(h(sx, sy), codeOf(sx, sy)));
  }

  // A cell passes when it lies in the rectangle and the cell test accepts it.
  // Every cell that passed is open or closed by the time it is looked at
  // again, and every cell that failed is stamped, so the test runs at most
  // once per cell and search.
  auto passes = [&](int64_t cell, int64_t index) {
    int32_t s = stamp[index];
    // Open and closed are the lower two states, so one comparison tells passed from failed. An
    // untouched cell that passes is not stamped here; the relax that follows each call does that.
    if (s >= open) return s <= closed;
    if (pass(cell)) return true;
    stamp[index] = blocked;
    return false;
  };

  int64_t expanded = 0;
  while (!open_.empty()) {
    uint64_t item = open_.pop();
    int64_t key = OpenList::keyOf(item);
    const uint32_t code = OpenList::codeOf(item);
    const int64_t ly = code >> 16, lx = code & 0xffff;
    const int64_t x = minX + lx, y = minY + ly;
    const int64_t cell = y * size + x;
    const int64_t index = ly * width + lx;
    int32_t s = stamp[index];
    // An improved cell is pushed again rather than moved within the heap, so superseded entries
    // turn up later. If a cell was reached at 28 and then at 24, the entry for 24 comes out first
    // and closes it, and the other is dropped here. The key test below likewise drops an entry
    // that no longer matches the cell's cost.
    if (s == closed || s == closedBlocked) continue;
    int64_t here = cost[index];
    if (key != here + h(x, y)) continue;
    // The start is the only cell entered without passing the test; remember
    // whether it fails, since no diagonal may squeeze past it then.
    stamp[index] = (cell == start && !pass(cell)) ? closedBlocked : closed;
    // Tested on leaving the queue, when the cost is final, and before the limit, so the goal
    // itself does not count as expanded. A start equal to the goal succeeds even if it fails the
    // cell test.
    if (cell == goal) return true;
    if (++expanded > maxExpanded) return false;

    // Offers a neighbour a route through the current cell. Closed cells are settled, and on equal
    // cost the earlier parent stays, so the fixed order of the directions below helps decide which
    // of several equal paths is found.
    auto relax = [&](int64_t ni, int64_t nx, int64_t ny, int64_t step) {
      int32_t ns = stamp[ni];
      if (ns == closed) return;
      int64_t d = here + step;
      if (ns == open && cost[ni] <= d) return;
      stamp[ni] = open;
      cost[ni] = static_cast<int32_t>(d);
      parent[ni] = static_cast<int32_t>(cell);
      open_.push(OpenList::pack(d + h(nx, ny), codeOf(nx, ny)));
    };

    bool e = x < maxX_ && passes(cell + 1, index + 1);
    if (e) relax(index + 1, x + 1, y, kStraightStep);
    bool w = x > minX_ && passes(cell - 1, index - 1);
    if (w) relax(index - 1, x - 1, y, kStraightStep);
    bool so = y < maxY_ && passes(cell + size, index + width);
    if (so) relax(index + width, x, y + 1, kStraightStep);
    bool no = y > minY_ && passes(cell - size, index - width);
    if (no) relax(index - width, x, y - 1, kStraightStep);
    // Diagonals only where both orthogonal cells beside them passed: a unit
    // never cuts the corner of a blocked cell.
    if (so && e && passes(cell + size + 1, index + width + 1)) {
      relax(index + width + 1, x + 1, y + 1, kDiagonalStep);
    }
    if (so && w && passes(cell + size - 1, index + width - 1)) {
      relax(index + width - 1, x - 1, y + 1, kDiagonalStep);
    }
    if (no && e && passes(cell - size + 1, index - width + 1)) {
      relax(index - width + 1, x + 1, y - 1, kDiagonalStep);
    }
    if (no && w && passes(cell - size - 1, index - width - 1)) {
      relax(index - width - 1, x - 1, y - 1, kDiagonalStep);
    }
  }
  // Running out of cells completes a flood but means that a goal cannot be reached.
  return flood;
}

// Cost from the start of the latest search, or -1 for a cell off the map, outside the rectangle or
// not closed.
int64_t GridSearch::reachedCost(int64_t cell) const {
  if (cell < 0 || cell >= size_ * size_) return -1;
  int64_t x = cell % size_, y = cell / size_;
  if (x < minX_ || x > maxX_ || y < minY_ || y > maxY_) return -1;
  int64_t index = (y - minY_) * width_ + (x - minX_);
  int32_t s = stamp_[index];
  // Two above closed is the state of a start that failed its own test; it still counts as reached,
  // at cost 0.
  int32_t closed = static_cast<int32_t>(4 * generation_ + 1);
  // After a complete flood every reached cell is closed.
  return (s == closed || s == closed + 2) ? cost_[index] : -1;
}

// Appends the path to out, without the start and with the goal; start equal to goal gives true and
// adds nothing. On false, out is unchanged. A start or goal off the map throws, while a goal
// outside the rectangle is just not found.
template <class Pass>
bool GridSearch::findInto(int64_t start, int64_t goal, const Pass& pass, int64_t minX,
                          int64_t maxX, int64_t minY, int64_t maxY, int64_t maxExpanded,
                          std::vector<int64_t>& out) {
  checkCell(start, "start");
  checkCell(goal, "goal");
  if (!prepare(start, minX, maxX, minY, maxY)) return false;
  int64_t gx = goal % size_, gy = goal / size_;
  if (gx < minX_ || gx > maxX_ || gy < minY_ || gy > maxY_) return false;
  if (!run(start, goal, pass, maxExpanded)) return false;
  int64_t first = static_cast<int64_t>(out.size());
  for (int64_t cell = goal; cell != start;) {
    out.push_back(cell);
    int64_t y = cell / size_, x = cell - y * size_;
    // Parents are map cells, not positions in the rectangle, hence the conversion at each step.
    // The walk runs backwards, so 5, 6, 7 is collected as 7, 6 and the new tail alone is reversed.
    cell = parent_[(y - minY_) * width_ + (x - minX_)];
  }
  std::reverse(out.begin() + first, out.end());
  return true;
}

// One flood answers all the targets; out must have room for count values. The bounds come as minX,
// minY, maxX, maxY here and in costsTo, but as minX, maxX, minY, maxY in find and findInto, and
// the compiler will not notice a mix-up.
template <class Pass>
void GridSearch::costsInto(int64_t start, const int32_t* targets, int64_t count,
                           const Pass& pass, int64_t minX, int64_t minY, int64_t maxX,
                           int64_t maxY, int32_t* out) {
  checkCell(start, "start");
  if (!prepare(start, minX, maxX, minY, maxY)) {
    std::fill(out, out + count, -1);
    return;
  }
  run(start, -1, pass, kUnlimited);
  for (int64_t i = 0; i < count; ++i) out[i] = static_cast<int32_t>(reachedCost(targets[i]));
}

// An empty path means that start and goal are the same cell; no path at all is nullopt.
std::optional<std::vector<int64_t>> GridSearch::find(int64_t start, int64_t goal,
                                                     const CellTest& pass, int64_t minX,
                                                     int64_t maxX, int64_t minY, int64_t maxY,
                                                     int64_t maxExpanded) {
  std::vector<int64_t> path;
  if (!findInto(start, goal, pass, minX, maxX, minY, maxY, maxExpanded, path)) {
    return std::nullopt;
  }
  return path;
}

std::vector<int64_t> GridSearch::costsTo(int64_t start, const std::vector<int64_t>& targets,
                                         const CellTest& pass, int64_t minX, int64_t minY,
                                         int64_t maxX, int64_t maxY) {
  checkCell(start, "start");
  std::vector<int64_t> costs(targets.size(), -1);
  if (!prepare(start, minX, maxX, minY, maxY)) return costs;
  run(start, -1, pass, kUnlimited);
  for (size_t i = 0; i < targets.size(); ++i) costs[i] = reachedCost(targets[i]);
  return costs;
}

// The template bodies live in this source file, so a further kind of cell test used elsewhere
// needs its own instantiation here, or the program will not link.
template bool GridSearch::findInto<CellTest>(int64_t, int64_t, const CellTest&, int64_t, int64_t,
                                             int64_t, int64_t, int64_t, std::vector<int64_t>&);
template bool GridSearch::findInto<PassOrStart>(int64_t, int64_t, const PassOrStart&, int64_t,
                                                int64_t, int64_t, int64_t, int64_t,
                                                std::vector<int64_t>&);
template void GridSearch::costsInto<CellTest>(int64_t, const int32_t*, int64_t, const CellTest&,
                                              int64_t, int64_t, int64_t, int64_t, int32_t*);
template void GridSearch::costsInto<PassOrStart>(int64_t, const int32_t*, int64_t,
                                                 const PassOrStart&, int64_t, int64_t, int64_t,
                                                 int64_t, int32_t*);

}  // namespace qv
