#include "sim/fog.h"

#include <algorithm>
#include <bit>
#include <deque>

#include "sim/civ_sim.h"

namespace qv {

namespace {

// A deque, so that extending it never moves the lists already handed out.
std::deque<std::vector<int64_t>>& sightOffsets() {
  static std::deque<std::vector<int64_t>> cache;
  return cache;
}

// Each row of a sight disc is one run of cells [-w, w]: the half-widths w by
// row (dy from -r to r), so the pass writes runs instead of single cells.
const std::vector<int64_t>& rowHalfWidths(int64_t r) {
  static std::deque<std::vector<int64_t>> cache;
  while (static_cast<int64_t>(cache.size()) <= r) {
    const auto& offsets = offsetsFor(static_cast<int64_t>(cache.size()));
    std::vector<int64_t> widths;
    int64_t lastRow = INT64_MIN;
    for (std::size_t k = 0; k < offsets.size(); k += 2) {
      if (offsets[k + 1] == lastRow) continue;
      lastRow = offsets[k + 1];
      widths.push_back(-offsets[k]);  // a row's first offset is its leftmost
    }
    cache.push_back(std::move(widths));
  }
  return cache[static_cast<std::size_t>(r)];
}

}  // namespace

const std::vector<int64_t>& offsetsFor(int64_t r) {
  r = std::max<int64_t>(r, 0);
  auto& cache = sightOffsets();
  while (static_cast<int64_t>(cache.size()) <= r) {
    const auto radius = static_cast<int64_t>(cache.size());
    std::vector<int64_t> offsets;
    for (int64_t dy = -radius; dy <= radius; ++dy)
      for (int64_t dx = -radius; dx <= radius; ++dx)
        if (dx * dx + dy * dy <= radius * radius + radius) offsets.insert(offsets.end(), {dx, dy});
    cache.push_back(std::move(offsets));
  }
  return cache[static_cast<std::size_t>(r)];
}

void Fog::fog() {
  World& w = sim_.world;
  const uint16_t stamp = fogStamp(w.tick);
  // Once per cycle of 65535 ticks the stamps come round again: forget the
  // old ones, or a cell last seen 65535 ticks ago would count as in view.
  if (stamp == 0)
    for (PlayerState& p : w.players) p.visible.refill();

  wordsPerRow_ = (w.size + 63) / 64;
  if (inView_.size() < w.players.size()) inView_.resize(w.players.size());
  for (InView& view : inView_) {
    if (!view.bits.empty()) continue;
    view.bits.assign(static_cast<std::size_t>(w.size * wordsPerRow_), 0);
    view.explored.assign(static_cast<std::size_t>(w.size * wordsPerRow_), 0);
    view.firstWord.assign(static_cast<std::size_t>(w.size), 1);
    view.lastWord.assign(static_cast<std::size_t>(w.size), 0);
    view.rows.reserve(static_cast<std::size_t>(w.size));
  }

  for (int64_t i = 0; i < w.entityCount(); ++i) {
    const int64_t kind = w.kind[i];
    if (kind == kinds::dead) continue;
    if (kind == kinds::unit && w.container[i] >= 0) continue;  // inside: its shelter or ship sees for it
    const int64_t owner = w.owner[i];
    if (!w.isPlayer(owner)) continue;  // animals give nobody vision
    const int64_t r =
        std::max<int64_t>(kind == kinds::unit ? unitType(w.type[i]).sight : buildingType(w.type[i]).sight, 0);
    const auto& widths = rowHalfWidths(r);
    const int64_t cx = w.x[i] / kCellUnits, cy = w.y[i] / kCellUnits;
    InView& view = inView_[static_cast<std::size_t>(owner)];
    for (int64_t row = 0; row < static_cast<int64_t>(widths.size()); ++row) {
      const int64_t v = cy + row - r;
      if (v < 0 || v >= w.size) continue;
      const int64_t half = widths[static_cast<std::size_t>(row)];
      const int64_t u0 = std::max<int64_t>(cx - half, 0), u1 = std::min(cx + half, w.size - 1);
      if (u0 <= u1) mark(view, u0, u1, v);
    }
  }
  for (std::size_t p = 0; p < w.players.size(); ++p) stampMarked(inView_[p], w.players[p], stamp);
}

void Fog::mark(InView& view, int64_t u0, int64_t u1, int64_t v) {
  const auto row = static_cast<std::size_t>(v);
  const int64_t w0 = u0 / 64, w1 = u1 / 64;
  if (view.firstWord[row] > view.lastWord[row]) {
    view.rows.push_back(v);
    view.firstWord[row] = w0;
    view.lastWord[row] = w1;
  } else {
    view.firstWord[row] = std::min(view.firstWord[row], w0);
    view.lastWord[row] = std::max(view.lastWord[row], w1);
  }
  uint64_t* bits = view.bits.data() + v * wordsPerRow_;
  const uint64_t from = ~uint64_t{0} << (u0 % 64), to = ~uint64_t{0} >> (63 - u1 % 64);
  if (w0 == w1) {
    bits[w0] |= from & to;
    return;
  }
  bits[w0] |= from;
  for (int64_t k = w0 + 1; k < w1; ++k) bits[k] = ~uint64_t{0};
  bits[w1] |= to;
}

void Fog::stampMarked(InView& view, PlayerState& player, uint16_t stamp) {
  // Calls emit(first, last) for each run of set bits of the row's words, a
  // run that reaches the end of a word going on into the next.
  const auto runs = [](int64_t& open, uint64_t word, int64_t k, auto&& emit) {
    for (int pos = 0; pos < 64;) {
      // The next change: a set bit while outside a run, a clear one inside.
      const uint64_t rest = (open < 0 ? word : ~word) >> pos;
      if (rest == 0) break;
      pos += std::countr_zero(rest);
      if (open < 0) {
        open = k * 64 + pos;
      } else {
        emit(open, k * 64 + pos - 1);
        open = -1;
      }
    }
  };
  for (const int64_t v : view.rows) {
    const auto row = static_cast<std::size_t>(v);
    uint64_t* bits = view.bits.data() + v * wordsPerRow_;
    uint64_t* known = view.explored.data() + v * wordsPerRow_;
    const auto stampRun = [&](int64_t u0, int64_t u1) { player.visible.setRow(u0, u1, v, stamp); };
    // Cells stay explored for good: only those seen for the first time are written.
    const auto exploreRun = [&](int64_t u0, int64_t u1) { player.explored.setRow(u0, u1, v, 1); };
    int64_t open = -1, openNew = -1;  // first cell of the runs in progress
    for (int64_t k = view.firstWord[row]; k <= view.lastWord[row]; ++k) {
      const uint64_t word = bits[k];
      const uint64_t fresh = word & ~known[k];
      bits[k] = 0;
      known[k] |= word;
      runs(open, word, k, stampRun);
      if (fresh != 0 || openNew >= 0) runs(openNew, fresh, k, exploreRun);
    }
    if (open >= 0) stampRun(open, view.lastWord[row] * 64 + 63);
    if (openNew >= 0) exploreRun(openNew, view.lastWord[row] * 64 + 63);
    view.firstWord[row] = 1;
    view.lastWord[row] = 0;
  }
  view.rows.clear();
}

}  // namespace qv
