// Hierarchical path finding. The map is cut into 16 x 16 clusters; neighbouring
// clusters are joined through entrance cells on their shared edges, long routes
// are planned over that small graph and then refined cluster by cluster with
// GridSearch. Cluster data is built when a search needs it (or all at once by
// buildAll, while a match loads) and forgotten when the cells under it change
// (markDirty), so placing a building costs a few clusters' work at the next
// search, not a rebuild of the map. A cluster's data depends only on the cells
// under it, so when it is built never changes a path.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/grid_search.h"

namespace qv {

// Terrain components, numbered 0, 1, 2, ... in order of their first cell
// (4-neighbour connectivity); 0xFFFF where the terrain test fails. Throws
// StateError "more than 65534 separate landmasses" when the ids would reach
// 0xFFFF.
std::vector<uint16_t> components(int64_t size, const CellTest& terrain);

constexpr uint16_t kNoComponent = 0xFFFF;

class Hpa {
 public:
  static constexpr int64_t kClusterSide = 16;
  // Goals at most this far from the start in x and in y are first tried by a
  // direct search over their bounding box grown by kLocalMargin cells.
  static constexpr int64_t kLocalReach = 32;
  static constexpr int64_t kLocalMargin = 16;
  static constexpr int64_t kLocalExpansions = 20000;
  static constexpr int64_t kAbstractClosedCap = 12000;
  // Before planning over the clusters, the cells joined to the goal are
  // counted up to this many: a goal shut in a smaller pocket without the
  // start (a clearing in a forest, a yard walled in) cannot be reached, which
  // the search over the clusters would learn only after its full budget.
  static constexpr int64_t kPocketCells = 1024;

  // `pass` is the cell test paths must satisfy (it may change over time, with
  // markDirty for the cells that changed); `terrain` only sorts cells into
  // landmasses, once, here.
  Hpa(int64_t size, CellTest pass, CellTest terrain, bool withShore = false);

  // Builds every cluster's entrances and in-cluster costs now, so that no
  // later search pays for the clusters it crosses first. The paths found are
  // the same either way.
  void buildAll();

  // The cell's passability changed: its cluster is rebuilt at the next find.
  void markDirty(int64_t cell);

  // A path from start to goal in the form of GridSearch::find, or none.
  // With `localOnly`, a nearby goal that the direct search misses gives none
  // instead of a route planned over the clusters.
  std::optional<std::vector<int64_t>> find(int64_t start, int64_t goal, bool localOnly = false);
  // The same search appending the path to `path` (left as it was when there
  // is none); reusing one buffer keeps a warm search free of allocation.
  bool findInto(int64_t start, int64_t goal, bool localOnly, std::vector<int64_t>& path);

  int64_t clusterOf(int64_t cell) const;
  const std::vector<uint16_t>& components() const { return components_; }
  // Cells per component, by id.
  const std::vector<int64_t>& componentSizes() const { return componentSizes_; }

  // A cell outside every component with at least one neighbour inside one,
  // and the components of its neighbours left, right, up and down
  // (kNoComponent off the map or outside every component).
  struct ShoreCell {
    int32_t cell;
    std::array<uint16_t, 4> beside;
  };
  // Every such cell, ascending; made with the finder when `withShore` is set
  // (for the water finder: the land along every coast and the seas it faces),
  // else empty.
  const std::vector<ShoreCell>& shore() const { return shore_; }
  int64_t size() const { return size_; }

 private:
  // Every node lies on its cluster's rim, so a cluster's per-search node state
  // is addressed by rim position (kRim slots). The slots of a cluster are
  // allocated the first time a search touches it and reused ever after; stamps
  // of older searches count as unvisited, so nothing is cleared per search.
  static constexpr int64_t kRim = 4 * kClusterSide - 4;
  struct Slot {
    uint32_t stamp;  // 2*search when open, 2*search + 1 when closed
    int32_t g;
    int32_t parent;  // a node cell, or -1 for the search's start
  };

  void rebuildDirty();
  void ensureBorders(int64_t c);
  void ensureCluster(int64_t c);
  void clusterCosts(int64_t c, const std::vector<int32_t>& nodes, std::vector<int32_t>& dist);
  void scanEdge(int64_t first, int64_t along, int64_t across, int64_t length,
                std::vector<int32_t>& out);
  void clusterBox(int64_t c, int64_t& minX, int64_t& minY, int64_t& maxX, int64_t& maxY) const;
  int64_t slotBase(int64_t c);
  bool abstractFind(int64_t start, int64_t goal, std::vector<int64_t>& path);
  // True when the goal's region (passing cells joined side to side, the
  // start counted as passing) has at most kPocketCells cells and not the start.
  bool shutIn(int64_t start, int64_t goal);
  void rememberFailure(int64_t start, int64_t goal, bool localOnly);
  void checkCell(int64_t cell, const char* name) const;

  int64_t size_;
  int64_t clusters_;
  CellTest pass_;
  GridSearch search_;
  std::vector<uint16_t> components_;
  std::vector<int64_t> componentSizes_;
  std::vector<ShoreCell> shore_;

  std::vector<uint8_t> isDirty_;
  std::vector<int32_t> dirty_;

  // border_[2c]: (cell, partner) pairs on cluster c's east edge; border_[2c+1]
  // on its south edge; empty on the map's edge.
  std::vector<std::vector<int32_t>> border_;
  std::vector<uint8_t> haveBorders_;
  // nodes_[c]: sorted entrance cells of c; rim_[c]: their rim positions;
  // dist_[c]: their in-cluster costs, row-major, -1 when unreachable;
  // nodeAt_[c*kRim + rim position]: index in nodes_[c], or -1.
  std::vector<std::vector<int32_t>> nodes_;
  std::vector<std::vector<uint8_t>> rim_;
  std::vector<std::vector<int32_t>> dist_;
  std::vector<int8_t> nodeAt_;
  std::vector<uint8_t> haveCluster_;

  // Scratch storage reused by every abstract search.
  std::vector<int32_t> slotBase_;  // per cluster: first slot in slots_, or -1
  std::vector<Slot> slots_;
  uint32_t searchStamp_ = 0;
  // Abstract keys never decrease (in-cluster costs are at least the octile
  // distance) and rise by at most twice an in-cluster cost, under 2*255*14.
  MonotoneOpenList abstractOpen_;
  std::vector<int32_t> startCosts_;
  std::vector<int32_t> exitCosts_;
  std::vector<int32_t> route_;
  // The last searches that found nothing, with the count of markDirty calls
  // at the time: until a cell changes, asking again gives nothing again. A
  // unit that cannot get round an obstacle may ask for the same cells many
  // times over.
  struct Failed {
    int64_t start = -1, goal = -1;
    bool localOnly = false;
    uint64_t changes = 0;
  };
  static constexpr int64_t kFailedKept = 32;
  std::array<Failed, kFailedKept> failed_{};
  int64_t nextFailed_ = 0;
  uint64_t changes_ = 0;
  // Scratch of shutIn: the cells found, in order, and an open-addressing set of them.
  std::vector<int32_t> pocket_;
  std::vector<int32_t> pocketSet_;
  // Scratch of clusterCosts: one cluster's cells and the flood's heap.
  std::vector<int32_t> floodCost_;
  std::vector<uint32_t> floodHeap_;
};

}  // namespace qv
