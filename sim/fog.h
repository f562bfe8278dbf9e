// Each player's visibility and exploration. Vision is a disc of cells around
// every unit on the map and every building of the player. Instead of
// clearing and redrawing, each tick writes its stamp into the cells in view:
// a cell is visible exactly while its stamp is the current one, so cells that
// nobody looks at any more fall back into fog without any work.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/fixed.h"

namespace qv {

class CivSim;
struct PlayerState;

// Never equal to a live stamp: the visible grids' fill, "never seen".
constexpr uint16_t kNeverSeen = 0xFFFF;

// The stamp of the cells in view at a tick: tick mod 65535.
constexpr uint16_t fogStamp(int64_t tick) { return static_cast<uint16_t>(mod(tick, 65535)); }

// The cells within sight radius r, as offsets flattened dx0, dy0, dx1, dy1,
// ..., row by row (dy from -r to r, dx from -r to r): dx*dx + dy*dy <= r*r + r,
// a disc a little fuller than the circle so that the four cells straight out
// at distance r have neighbours. Computed once per radius for the life of the
// program; a negative radius is treated as 0.
const std::vector<int64_t>& offsetsFor(int64_t r);

class Fog {
 public:
  explicit Fog(CivSim& sim) : sim_(sim) {}

  // Every player's grids for the current tick (the end of each step).
  void fog();

 private:
  // The cells one player has in view this tick, one bit each, row by row.
  // Armies' sight discs overlap a great deal: marking bits first and then
  // stamping each run of marked cells once writes every cell once, however
  // many units see it. Only the rows listed are marked, between their first
  // and last word; stamping clears them again.
  struct InView {
    std::vector<uint64_t> bits;
    // The cells the fog has already marked explored, in the same layout: the
    // explored grid is written only where a cell comes into view for the
    // first time, rather than everywhere in view at every tick.
    std::vector<uint64_t> explored;
    std::vector<int64_t> rows;
    std::vector<int64_t> firstWord, lastWord;  // first > last: nothing marked
  };
  void mark(InView& view, int64_t u0, int64_t u1, int64_t v);
  void stampMarked(InView& view, PlayerState& player, uint16_t stamp);

  CivSim& sim_;
  int64_t wordsPerRow_ = 0;
  std::vector<InView> inView_;  // by player
};

}  // namespace qv
