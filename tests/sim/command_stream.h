// Random command streams for robustness tests: commands of every class whose
// fields are sometimes plausible (ids of real entities, cells near them,
// types in range) and sometimes hostile (negative, one past the end, dead,
// another player's, far off the map, empty or very long lists, duplicates).
// Whatever the mix, the simulation must ignore what is invalid and never
// throw, read out of bounds or diverge between two runs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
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
    command_ = T::kName;
    building_ = -1;
    T value;
    T::fields(value, *this);
    return Command(std::move(value));
  }

  // The field visitor the command classes call.
  void ints(std::string_view name, std::vector<int64_t>& v) {
    const int64_t shape = rng_.below(100);
    int64_t n = shape < 8 ? 0 : shape < 90 ? 1 + rng_.below(12) : shape < 97 ? 50 + rng_.below(300) : 3000;
    const bool cells = name == "cells";
    if (!cells) collectFitting(name);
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
    else if (name == "unitType") v = rng_.below(2) == 0 ? trainedAtBuilding() : index(static_cast<int64_t>(unitTypes().size()));
    else if (name == "tech") v = rng_.below(2) == 0 ? researchedAtBuilding() : index(static_cast<int64_t>(techDefs().size()));
    else if (name == "stance") v = index(4);
    else if (name == "amount") v = rng_.below(4) == 0 ? hostile() : 1 + rng_.below(150000);
    else if (name == "ratio") v = rng_.below(4) == 0 ? hostile() : rng_.below(65536);
    else if (name == "civ") v = index(9);
    else if (name == "startCell") v = cell();
    else {  // building, target, mine, mill, ship, market
      collectFitting(name);
      v = entity();
      if (name == "building") building_ = v;
    }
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

  // Whether a live entity is what the field of the current command
  // plausibly names: one of the sender's, of the right kind.
  bool fits(std::string_view field, int64_t id) const {
    const World& w = sim_->world;
    if (w.kind[id] == kinds::dead) return false;
    if (field == "target") return w.owner[id] != player_;
    if (w.owner[id] != player_) return false;
    if (w.kind[id] != kinds::building) {
      if (field == "ship") return w.type[id] == units::transport;
      return field == "units" || field == "builders";
    }
    const int64_t type = w.type[id];
    if (field == "mine") return type == buildings::mine;
    if (field == "mill") return type == buildings::mill;
    if (field == "gates") return type == buildings::gate;
    if (field == "market") return type == buildings::market || type == buildings::dock;
    if (field != "building" && field != "buildings") return false;
    // Foundations are what a player helps build and, mostly, deletes; a
    // stream deleting finished buildings at random would soon leave the
    // other handlers nothing to act on.
    if (command_ == "HelpBuild" || command_ == "DeleteBuildings") return !sim_->isBuildingComplete(id);
    if (command_ == "Garrison" || command_ == "Ungarrison") return buildingType(type).garrison > 0;
    if (command_ == "CancelTrain") return !w.queue[static_cast<std::size_t>(id)].empty();
    if (command_ == "TrainUnit" || command_ == "SetRally") return !buildingType(type).trains.empty();
    if (command_ == "Research")
      return std::any_of(techDefs().begin(), techDefs().end(), [&](const TechDef& t) { return t.building == type; });
    return true;
  }

  // The entities that fit the field, for the picks of one field.
  void collectFitting(std::string_view field) {
    fitting_.clear();
    for (int64_t id = 0; id < sim_->world.entityCount(); ++id)
      if (fits(field, id)) fitting_.push_back(id);
  }

  // An entity id: often one that fits the field (see collectFitting), sometimes any
  // entity (another player's, a wild animal, a dead one), or no entity.
  int64_t entity() {
    const int64_t count = sim_->world.entityCount();
    const int64_t r = rng_.below(20);
    if (!fitting_.empty() && r < 12) return fitting_[static_cast<std::size_t>(rng_.below(static_cast<int64_t>(fitting_.size())))];
    if (count > 0 && r < 17) return rng_.below(count);
    if (r == 17) return count;
    return hostile();
  }

  // A unit type the building last named trains, if any; else any index.
  int64_t trainedAtBuilding() {
    const World& w = sim_->world;
    if (building_ < 0 || building_ >= w.entityCount() || w.kind[building_] != kinds::building)
      return index(static_cast<int64_t>(unitTypes().size()));
    const auto& trains = buildingType(w.type[building_]).trains;
    if (trains.empty()) return index(static_cast<int64_t>(unitTypes().size()));
    return trains[static_cast<std::size_t>(rng_.below(static_cast<int64_t>(trains.size())))];
  }

  // A technology researched at the building last named, if any; else any index.
  int64_t researchedAtBuilding() {
    const World& w = sim_->world;
    std::vector<int64_t> techs;
    if (building_ >= 0 && building_ < w.entityCount() && w.kind[building_] == kinds::building)
      for (const TechDef& t : techDefs())
        if (t.building == w.type[building_]) techs.push_back(t.id);
    if (techs.empty()) return index(static_cast<int64_t>(techDefs().size()));
    return techs[static_cast<std::size_t>(rng_.below(static_cast<int64_t>(techs.size())))];
  }

  // A cell: near one of the sender's entities, anywhere on the map, or off it.
  int64_t cell() {
    const World& w = sim_->world;
    const int64_t cells = w.size * w.size;
    const int64_t r = rng_.below(20);
    if (r < 12) {
      collectFitting("units");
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
  std::string_view command_;
  int64_t building_ = -1;          // the last "building" field filled, for its unit type or tech
  std::vector<int64_t> fitting_;  // what the field being filled may plausibly name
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
