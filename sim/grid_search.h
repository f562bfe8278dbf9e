// Cell-level path search: A* and Dijkstra over the 8-connected grid, restricted
// to a rectangle. Every client must find exactly the same path, so the order in
// which cells are expanded is fixed: the open list always pops the smallest
// (key, cell) pair, and neighbours are tried in one fixed order.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qv {

// Whether a unit may stand on a cell (by cell index).
using CellTest = std::function<bool(int64_t)>;

// Straight steps cost 10, diagonal steps 14.
constexpr int64_t kStraightStep = 10;
constexpr int64_t kDiagonalStep = 14;

// The largest map side the path finders accept: costs are kept in 32 bits, and
// a path through every cell of the map, all diagonal steps, must still fit.
constexpr int64_t kMaxPathMapSide = 12000;

// The cost of the cheapest unobstructed 8-connected walk between two cells.
int64_t octile(int64_t size, int64_t a, int64_t b);

// A cell test that also lets one cell through: the search's own start. A unit
// standing on a foundation that was just placed under it must still walk off.
struct PassOrStart {
  const CellTest* pass;
  int64_t start;
  bool operator()(int64_t cell) const { return cell == start || (*pass)(cell); }
};

// A min-heap (four children per node) of packed pairs: the key in the upper
// 32 bits and a cell code in the lower 32, so that comparing the packed values
// orders by key and then by cell. Its storage starts at 1024 pairs and doubles
// when full; it is never shrunk, so a warm search allocates nothing.
class OpenList {
 public:
  OpenList();
  static uint64_t pack(int64_t key, uint32_t code) {
    return (static_cast<uint64_t>(key) << 32) | code;
  }
  static int64_t keyOf(uint64_t item) { return static_cast<int64_t>(item >> 32); }
  static uint32_t codeOf(uint64_t item) { return static_cast<uint32_t>(item); }

  bool empty() const { return count_ == 0; }
  void clear() { count_ = 0; }
  void push(uint64_t item);
  uint64_t pop();

 private:
  std::vector<uint64_t> items_;
  int64_t count_ = 0;
};

// An open list for searches whose keys never decrease: every pushed key is at
// least the last popped key and less than that plus kRing. Pairs wait in one
// bucket per key (a ring of kRing buckets); the current bucket is a min-heap
// of cell codes. It pops pairs in exactly the order of OpenList, without
// sifting through one large heap. Bucket storage is kept between searches.
class MonotoneOpenList {
 public:
  static constexpr int64_t kRing = 8192;
  MonotoneOpenList();
  // Empties the list; every key pushed until the first pop is at least `floor`.
  void clear(int64_t floor);
  bool empty() const { return count_ == 0; }
  void push(int64_t key, uint32_t code);
  // The smallest (key, code) pair; its key is stored in `key`.
  uint32_t pop(int64_t& key);

 private:
  void mark(int64_t key);
  void advance();
  std::vector<std::vector<uint32_t>> buckets_;
  std::vector<uint64_t> occupied_;  // one bit per bucket
  int64_t count_ = 0;
  int64_t current_ = 0;
  bool heaped_ = false;
};

class GridSearch {
 public:
  static constexpr int64_t kUnlimited = int64_t{1} << 30;

  explicit GridSearch(int64_t size);

  // The cells after `start` up to and including `goal`; an empty list when
  // start == goal; none when the goal is not reached inside the rectangle
  // (clamped to the map) or more than `maxExpanded` cells were expanded.
  std::optional<std::vector<int64_t>> find(int64_t start, int64_t goal, const CellTest& pass,
                                           int64_t minX, int64_t maxX, int64_t minY, int64_t maxY,
                                           int64_t maxExpanded = kUnlimited);

  // A Dijkstra flood from `start` over the rectangle: the cost of each target
  // in order, or -1 for a target outside the rectangle or not reached.
  std::vector<int64_t> costsTo(int64_t start, const std::vector<int64_t>& targets,
                               const CellTest& pass, int64_t minX, int64_t minY, int64_t maxX,
                               int64_t maxY);

  // The same two searches without allocating: findInto appends the path to
  // `out` and returns whether the goal was reached; costsInto writes one cost
  // per target into `out`. Instantiated for CellTest and PassOrStart.
  template <class Pass>
  bool findInto(int64_t start, int64_t goal, const Pass& pass, int64_t minX, int64_t maxX,
                int64_t minY, int64_t maxY, int64_t maxExpanded, std::vector<int64_t>& out);
  template <class Pass>
  void costsInto(int64_t start, const int32_t* targets, int64_t count, const Pass& pass,
                 int64_t minX, int64_t minY, int64_t maxX, int64_t maxY, int32_t* out);

  int64_t size() const { return size_; }

 private:
  // Clamps the rectangle to the map and readies the arrays for a new search;
  // false when the rectangle is empty or does not hold `start`.
  bool prepare(int64_t start, int64_t minX, int64_t maxX, int64_t minY, int64_t maxY);
  template <class Pass>
  bool run(int64_t start, int64_t goal, const Pass& pass, int64_t maxExpanded);
  // The cost of a cell after a complete flood, -1 when it was not reached.
  int64_t reachedCost(int64_t cell) const;
  void checkCell(int64_t cell, const char* name) const;

  int64_t size_;
  // Per cell of the current rectangle. A cell's stamp is 4*generation plus 0
  // (open), 1 (closed), 2 (fails the cell test) or 3 (the start cell, closed
  // although it fails the cell test); stamps of older generations count as
  // unvisited, so nothing is cleared between searches.
  std::vector<int32_t> cost_;
  std::vector<int32_t> parent_;
  std::vector<int32_t> stamp_;
  int64_t generation_ = 0;
  int64_t minX_ = 0, minY_ = 0, maxX_ = -1, maxY_ = -1, width_ = 0;
  OpenList open_;
};

}  // namespace qv
