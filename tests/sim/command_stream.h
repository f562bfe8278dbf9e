// Random command streams for robustness tests: commands of every class whose
// fields are sometimes plausible (ids of real entities, cells near them,
// types in range) and sometimes hostile (negative, one past the end, dead,
// another player's, far off the map, empty or very long lists, duplicates).
// Whatever the mix, the simulation must ignore what is invalid and never
// throw, read out of bounds or diverge between two runs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "sim/civ_sim.h"
#include "tests/sim/lcg.h"

namespace qv::test {

class CommandStream {
 public:
  explicit CommandStream(uint64_t seed) : rng_{seed * 2654435761u + 17} {}

  // One command of a class drawn uniformly from the 27, its fields filled
  // against the current state of `sim` for player index `p`.
  Command next(const CivSim& sim, int64_t p) {
    const int64_t tag = rng_.below(static_cast<int64_t>(std::variant_size_v<CommandValue>));
    Command out = AdvanceAge{};
    int64_t k = 0;
    forEachCommandClass([&]<class T>(std::type_identity<T>) {
      if (k++ == tag) out = of<T>(sim, p);
    });
    return out;
  }

  // One command of class T, filled the same way.
  template <class T>
  Command of(const CivSim& sim, int64_t p) {
    sim_ = &sim;
    player_ = p;
    T value;
    T::fields(value, *this);
    return Command(std::move(value));
  }

  // The field visitor the command classes call.
  void ints(std::string_view name, std::vector<int64_t>& v) {
    const int64_t shape = rng_.below(100);
    int64_t n = shape < 8 ? 0 : shape < 90 ? 1 + rng_.below(12) : shape < 97 ? 50 + rng_.below(300) : 3000;
    const bool cells = name == "cells";
    for (int64_t k = 0; k < n; ++k) {
      if (!v.empty() && rng_.below(10) == 0) {
        v.push_back(v[static_cast<std::size_t>(rng_.below(static_cast<int64_t>(v.size())))]);  // duplicate
      } else if (cells) {
        // Walls are mostly runs of neighbouring cells.
        const bool run = !v.empty() && v.back() < std::numeric_limits<int64_t>::max() && rng_.below(3) != 0;
        v.push_back(run ? v.back() + 1 : cell());
      } else {
        v.push_back(entity());
      }
    }
  }
  void i(std::string_view, int64_t& v) { v = coordinate(); }
  void u(std::string_view name, int64_t& v) {
    if (name == "cell") v = cell();
    else if (name == "buildingType") v = index(static_cast<int64_t>(buildingTypes().size()));
    else if (name == "unitType") v = index(static_cast<int64_t>(unitTypes().size()));
    else if (name == "tech") v = index(static_cast<int64_t>(techDefs().size()));
    else if (name == "stance") v = index(4);
    else if (name == "amount") v = rng_.below(4) == 0 ? hostile() : 1 + rng_.below(150000);
    else if (name == "ratio") v = rng_.below(4) == 0 ? hostile() : rng_.below(65536);
    else if (name == "civ") v = index(9);
    else if (name == "startCell") v = cell();
    else v = entity();  // building, target, mine, mill, ship, market
  }
  void formation(std::string_view, Formation& f) {
    // Values past the enumeration come only from code, never from bytes,
    // but nothing may trust them either.
    f = static_cast<Formation>(rng_.below(20) == 0 ? 4 + rng_.below(100) : rng_.below(kFormationCount));
  }
  void flag(std::string_view, bool& b) { b = rng_.below(2) == 0; }
  void text(std::string_view, std::u16string& s) { s = u"x"; }

  Lcg& rng() { return rng_; }

 private:
  int64_t hostile() {
    static constexpr int64_t kValues[] = {-1,
                                          -2,
                                          -1024,
                                          int64_t{1} << 31,
                                          (int64_t{1} << 55) - 1,
                                          -(int64_t{1} << 55),
                                          std::numeric_limits<int64_t>::max(),
                                          std::numeric_limits<int64_t>::min(),
                                          std::numeric_limits<int64_t>::max() / 1024,
                                          std::numeric_limits<int64_t>::min() / 1024};
    return kValues[rng_.below(static_cast<int64_t>(std::size(kValues)))];
  }

  // An index into a table of n rows: mostly in range, sometimes just past
  // either end or wildly off.
  int64_t index(int64_t n) {
    const int64_t r = rng_.below(20);
    if (r < 16) return rng_.below(n);
    if (r == 16) return n;
    if (r == 17) return n + rng_.below(1000);
    return hostile();
  }

  // An entity id: often one of mine, sometimes another player's or a wild
  // animal, a dead one, or no entity at all.
  int64_t entity() {
    const World& w = sim_->world;
    const int64_t count = w.entityCount();
    const int64_t r = rng_.below(20);
    if (count > 0 && r < 12) {
      // Prefer live entities of the sender: scan from a random start.
      const int64_t start = rng_.below(count);
      for (int64_t k = 0; k < count; ++k) {
        const int64_t id = (start + k) % count;
        if (w.kind[id] != kinds::dead && w.owner[id] == player_) return id;
      }
      return start;
    }
    if (count > 0 && r < 17) return rng_.below(count);
    if (r == 17) return count;
    return hostile();
  }

  // A cell: near one of the sender's entities, anywhere on the map, or off it.
  int64_t cell() {
    const World& w = sim_->world;
    const int64_t cells = w.size * w.size;
    const int64_t r = rng_.below(20);
    if (r < 12) {
      const int64_t id = entity();
      if (id >= 0 && id < w.entityCount()) {
        const int64_t cx = w.x[id] / 1024 + rng_.below(13) - 6, cy = w.y[id] / 1024 + rng_.below(13) - 6;
        if (cx >= 0 && cy >= 0 && cx < w.size && cy < w.size) return cy * w.size + cx;
      }
    }
    if (r < 17) return rng_.below(cells);
    if (r == 17) return cells;
    return hostile();
  }

  int64_t coordinate() {
    const int64_t r = rng_.below(10);
    if (r < 7) return rng_.below(sim_->world.size * 1024 + 4096) - 2048;
    return hostile();
  }

  Lcg rng_;
  const CivSim* sim_ = nullptr;
  int64_t player_ = 0;
};

// 1500 ticks in which players "p0" and "p1" send a few commands a tick, each
// of class A or B, while now and then an entity that passes `breakable` is
// brought to 0 hit points: the hash after every tick.
template <class A, class B>
std::vector<uint32_t> playTwoClassStream(CivSim& sim, uint64_t seed, const std::function<bool(int64_t)>& breakable) {
  CommandStream stream(seed);
  World& w = sim.world;
  std::vector<uint32_t> hashes;
  for (int64_t t = 0; t < 1500; ++t) {
    for (int64_t n = stream.rng().below(4); n > 0; --n) {
      const int64_t p = stream.rng().below(2);
      const Command c = stream.rng().below(2) == 0 ? stream.of<A>(sim, p) : stream.of<B>(sim, p);
      sim.applyInput("p" + std::to_string(p), c);
    }
    if (stream.rng().below(400) == 0) {
      const int64_t victim = stream.rng().below(w.entityCount());
      if (breakable(victim)) w.hp[victim] = 0;
    }
    sim.step();
    hashes.push_back(w.liveHash());
  }
  return hashes;
}

// Each seed's stream played twice on fresh worlds: never a throw, and the
// same hash after every tick.
inline void expectReplaysIdentically(const std::function<std::vector<uint32_t>(uint64_t)>& play) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    std::vector<uint32_t> first, second;
    ASSERT_NO_THROW(first = play(seed));
    ASSERT_NO_THROW(second = play(seed));
    EXPECT_EQ(first, second) << "seed " << seed;
  }
}

}  // namespace qv::test
