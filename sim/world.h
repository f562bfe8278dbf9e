// The whole mutable state of a match: the entity table (struct of arrays),
// the per-cell layers, the players, the random generator and the tick.
// Plain storage: the rules live elsewhere and act on these columns.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "map/world_map.h"
#include "sim/content.h"
#include "sim/rng.h"
#include "sim/victory.h"

namespace qv {

// Entity kinds and special owners.
namespace kinds {
constexpr int64_t dead = 0, unit = 1, building = 2;
}
constexpr int64_t kNature = 255;

// Order codes.
namespace orders {
constexpr int64_t idle = 0, move = 1, gather = 2, build = 3, attack = 4, returnGoods = 5,
                  attackMove = 6, trade = 7, board = 8, unload = 9, convert = 10, garrison = 11;
}

// Stances: what a unit does on its own about enemies.
namespace stances {
constexpr int64_t aggressive = 0, defensive = 1, standGround = 2, passive = 3;
}

// Sparse square grid of 16-bit values; 32 x 32 chunks exist only once a value
// other than the fill has been written into them. The chunks lie one after
// another in one pool, found through a table of small indices: the fog and the
// computer players read these grids millions of times a match, and a lookup
// is then two loads from compact arrays and no call.
class ChunkGrid {
 public:
  ChunkGrid(int64_t size, uint16_t fill);

  uint16_t get(int64_t cell) const {
    // Cells of a map fit 32 bits, and dividing those is the cheaper division.
    const auto c = static_cast<uint32_t>(cell), side = static_cast<uint32_t>(size_);
    return getUV(c % side, c / side);
  }
  uint16_t getUV(int64_t u, int64_t v) const {
    const int32_t chunk = chunkAt_[static_cast<std::size_t>((v >> 5) * chunksPerSide_ + (u >> 5))];
    if (chunk < 0) return fill_;
    return pool_[static_cast<std::size_t>(chunk) * kChunkCells + static_cast<std::size_t>(((v & 31) << 5) | (u & 31))];
  }
  void setUV(int64_t u, int64_t v, uint16_t value);
  // setUV of every cell from (u0, v) to (u1, v) inclusive, one chunk lookup
  // per chunk crossed rather than per cell.
  void setRow(int64_t u0, int64_t u1, int64_t v, uint16_t value);
  // Every allocated chunk back to the fill; nothing is freed.
  void refill();

  int64_t size() const { return size_; }
  uint16_t fill() const { return fill_; }
  int64_t chunksPerSide() const { return chunksPerSide_; }
  bool hasChunk(int64_t index) const { return chunkAt_[static_cast<std::size_t>(index)] >= 0; }

 private:
  static constexpr std::size_t kChunkCells = 1024;
  // The chunk at a chunk index, made (filled) if absent; its first value in the pool.
  uint16_t* chunkFor(int64_t index);

  int64_t size_;
  uint16_t fill_;
  int64_t chunksPerSide_;
  std::vector<int32_t> chunkAt_;  // by chunk index: its place in the pool, -1 = absent
  std::vector<uint16_t> pool_;    // the chunks made so far, 1024 values each
};

// Which standing building covers each cell, through 16-bit slots.
class Occupancy {
 public:
  explicit Occupancy(int64_t cells) : cellSlot_(static_cast<std::size_t>(cells), 0) {}

  int64_t occupant(int64_t cell) const {
    const uint16_t s = cellSlot_[static_cast<std::size_t>(cell)];
    return s == 0 ? -1 : slotEntity_[s - 1];
  }
  // Throws StateError "more than 65535 standing buildings" when no slot is left.
  void set(int64_t cell, int64_t building);
  void release(int64_t building);

  const std::vector<uint16_t>& cellSlot() const { return cellSlot_; }
  const std::vector<int64_t>& slotEntity() const { return slotEntity_; }
  const std::vector<int64_t>& freeSlots() const { return freeSlots_; }
  const std::map<int64_t, int64_t>& slotOf() const { return slotOf_; }

 private:
  std::vector<uint16_t> cellSlot_;
  std::vector<int64_t> slotEntity_;
  std::vector<int64_t> freeSlots_;
  std::map<int64_t, int64_t> slotOf_;
};

struct PlayerState {
  PlayerState(std::string id, int64_t civ, const Cost& resources, int64_t mapSize);

  std::string id;  // the peer id commands are sent under
  int64_t civ;
  Cost resources;
  int64_t age = 0;
  bool alive = true;
  int64_t royal = -1;
  int64_t ageProgress = 0;
  int64_t reseeds = 0;
  std::vector<int64_t> techBits{0};  // 30 technologies per element
  std::array<int64_t, kTechEffectCount> bonus{};
  int64_t population = 0;
  int64_t housing = 0;
  ChunkGrid explored;
  ChunkGrid visible;

  bool hasTech(int64_t t) const;
  void grantTech(int64_t t);
  void recomputeBonus();
  int64_t bonusOf(TechEffect e) const { return bonus[static_cast<std::size_t>(e)]; }
};

// Walkability derived once from the map's terrain.
struct SimMap {
  explicit SimMap(std::shared_ptr<const WorldMap> map);

  std::shared_ptr<const WorldMap> map;
  int64_t size;
  std::vector<uint8_t> land;   // terrain 3..9
  std::vector<uint8_t> water;  // terrain 1..2
};

// One group's slot in the group columns.
constexpr int64_t kEntityIntColumns = 29;

class World {
 public:
  World(int64_t size, const std::vector<uint8_t>& features, int64_t seed, VictoryCondition victory);

  // --- scalars ---
  int64_t size;
  int64_t tick = 0;
  Rng rng;
  int64_t seed;
  VictoryCondition victory;
  std::vector<PlayerState> players;

  // --- per-cell layers ---
  std::vector<uint8_t> feature;
  std::vector<uint16_t> amount;
  Occupancy occupancy;

  // --- entity columns (one element per entity id; ids are never reused) ---
  std::vector<int64_t> kind, type, owner, x, y, hp, order, target, targetCell, gatherFeature, timer,
      carryType, carryAmount, group, slotSide, slotBack, progress, rallyX, rallyY, stance, resumeX,
      resumeY, engageX, engageY, retries, auxA, auxB, container, diedAt;
  std::vector<std::vector<int64_t>> queue;

  // --- movement groups (ids reused, last freed first) ---
  std::vector<uint8_t> groupLive;
  std::vector<std::vector<int64_t>> groupPath, groupDist, groupFrames;
  std::vector<int64_t> groupProgress, groupSpeed, groupWait;
  std::vector<int64_t> groupFree;

  int64_t entityCount() const { return static_cast<int64_t>(kind.size()); }
  int64_t spawn(int64_t kind, int64_t type, int64_t owner, int64_t x, int64_t y, int64_t hp);

  // Footprint cells of a building, rows top to bottom, cells left to right.
  template <typename Visit>
  void forFootprint(int64_t building, Visit&& visit) const {
    const int64_t n = buildingType(type[building]).size;
    const int64_t origin = footprintOrigin(building);
    for (int64_t dy = 0; dy < n; ++dy)
      for (int64_t dx = 0; dx < n; ++dx) visit(origin + dy * size + dx);
  }
  int64_t footprintOrigin(int64_t building) const;

  struct GroupPoint {
    int64_t x, y, segment;
  };
  int64_t addGroup(const std::vector<int64_t>& path, int64_t speed);
  GroupPoint groupPoint(int64_t group, int64_t distance) const;
  int64_t groupLength(int64_t group) const { return groupDist[static_cast<std::size_t>(group)].back(); }
  void freeGroup(int64_t group);

  int64_t playerIndex(std::string_view id) const;
  bool isPlayer(int64_t p) const { return p >= 0 && p < static_cast<int64_t>(players.size()); }

  // The 29 integer entity columns in hash order.
  std::array<const std::vector<int64_t>*, kEntityIntColumns> entityInts() const;
  static const std::array<std::string_view, kEntityIntColumns>& entityIntNames();

  // 32-bit FNV-1a over a fixed serialisation: what lockstep peers compare.
  uint32_t liveHash() const;
};

}  // namespace qv
