/*
 * Holds the state of the simulation and the containers beneath it. An entity is one row across
 * many parallel columns and its id is the row number, so spawn() has to extend them all together.
 * Moving groups live in a second set of parallel tables whose slots are recycled through
 * addGroup() and freeGroup(), while groupPoint() turns a distance travelled into a position.
 * Players keep technologies as bits with bonuses derived from them, and their map grids are stored
 * in chunks. liveHash() condenses the tick, players and entities into one number.
 */
#include "sim/world.h"

#include <algorithm>

#include "sim/bytes.h"
#include "sim/errors.h"
#include "sim/fixed.h"

namespace qv {

// -------------------------------------------------------------- ChunkGrid

ChunkGrid::ChunkGrid(int64_t size, uint16_t fill)
    : size_(size), fill_(fill), chunksPerSide_((size + 31) / 32),
      chunkAt_(static_cast<std::size_t>(chunksPerSide_ * chunksPerSide_), -1) {}

// Creates the chunk on first use. The table holds chunk numbers rather than pointers because
// growing the pool may move it; for the same reason the returned pointer holds only until the next
// chunk is created.
uint16_t* ChunkGrid::chunkFor(int64_t index) {
  int32_t& chunk = chunkAt_[static_cast<std::size_t>(index)];
  if (chunk < 0) {
    chunk = static_cast<int32_t>(pool_.size() / kChunkCells);
    pool_.resize(pool_.size() + kChunkCells, fill_);
  }
  return pool_.data() + static_cast<std::size_t>(chunk) * kChunkCells;
}

// Writing the fill value where no chunk exists changes nothing, so no memory is spent on it. With
// 4 chunks per side, u = 40 and v = 70 fall in chunk 2 * 4 + 1 = 9, at offset 6 * 32 + 8 = 200.
void ChunkGrid::setUV(int64_t u, int64_t v, uint16_t value) {
  const int64_t index = (v / 32) * chunksPerSide_ + u / 32;
  if (!hasChunk(index) && value == fill_) return;
  chunkFor(index)[(v % 32) * 32 + u % 32] = value;
}

// Both ends are included, and u0 > u1 writes nothing. A span from 30 to 70 is written as 30 to 31,
// 32 to 63 and 64 to 70, one piece per chunk. The caller keeps the coordinates inside the grid.
void ChunkGrid::setRow(int64_t u0, int64_t u1, int64_t v, uint16_t value) {
  const int64_t rowBase = (v / 32) * chunksPerSide_;
  const int64_t inChunk = (v % 32) * 32;
  while (u0 <= u1) {
    const int64_t end = std::min(u1, (u0 / 32) * 32 + 31);  // the span's last cell in this chunk
    const int64_t index = rowBase + u0 / 32;
    if (hasChunk(index) || value != fill_) {
      uint16_t* chunk = chunkFor(index);
      std::fill(chunk + inChunk + u0 % 32, chunk + inChunk + end % 32 + 1, value);
    }
    u0 = end + 1;
  }
}

// The chunks stay allocated and mapped, so later writes to the same places need no new memory.
void ChunkGrid::refill() { std::fill(pool_.begin(), pool_.end(), fill_); }

// -------------------------------------------------------------- Occupancy

void Occupancy::set(int64_t cell, int64_t building) {
  // A negative building empties the cell alone; the building keeps its slot until release().
  if (building < 0) {
    cellSlot_[static_cast<std::size_t>(cell)] = 0;
    return;
  }
  int64_t slot;
  auto it = slotOf_.find(building);
  if (it != slotOf_.end()) {
    slot = it->second;
  } else {
    if (!freeSlots_.empty()) {
      slot = freeSlots_.back();
      freeSlots_.pop_back();
    } else {
      // slot + 1 must fit the 16-bit cell layer.
      if (slotEntity_.size() >= 65535) throw StateError("more than 65535 standing buildings");
      slot = static_cast<int64_t>(slotEntity_.size());
      slotEntity_.push_back(-1);
    }
    slotEntity_[static_cast<std::size_t>(slot)] = building;
    slotOf_[building] = slot;
  }
  // Stored one higher than the slot, because 0 marks an empty cell.
  cellSlot_[static_cast<std::size_t>(cell)] = static_cast<uint16_t>(slot + 1);
}

// The cells are not touched. They have to be emptied with set() before the slot is handed out
// again, or they would count as the next building's. Releasing a building that has no slot does
// nothing.
void Occupancy::release(int64_t building) {
  auto it = slotOf_.find(building);
  if (it == slotOf_.end()) return;
  freeSlots_.push_back(it->second);
  slotOf_.erase(it);
}

// ------------------------------------------------------------ PlayerState

PlayerState::PlayerState(std::string id_, int64_t civ_, const Cost& resources_, int64_t mapSize)
    : id(std::move(id_)), civ(civ_), resources(resources_), explored(mapSize, 0), visible(mapSize, 0xFFFF) {}

// Each element carries 30 technologies: number 65 is bit 5 of element 2. An element not yet added
// means the technology is not held.
bool PlayerState::hasTech(int64_t t) const {
  if (t < 0) return false;
  const auto element = static_cast<std::size_t>(t / 30);
  return element < techBits.size() && ((techBits[element] >> (t % 30)) & 1) != 0;
}

void PlayerState::grantTech(int64_t t) {
  if (t < 0) return;
  const auto element = static_cast<std::size_t>(t / 30);
  while (techBits.size() <= element) techBits.push_back(0);
  techBits[element] |= int64_t{1} << (t % 30);
  // Summed anew from all held technologies, so granting one twice does not count its effects
  // twice.
  recomputeBonus();
}

void PlayerState::recomputeBonus() {
  bonus.fill(0);
  for (const TechDef& tech : techDefs()) {
    if (!hasTech(tech.id)) continue;
    for (const auto& [effect, amountOf] : tech.effects) bonus[static_cast<std::size_t>(effect)] += amountOf;
  }
}

// ----------------------------------------------------------------- SimMap

SimMap::SimMap(std::shared_ptr<const WorldMap> m) : map(std::move(m)), size(map->size()) {
  const auto& terrain = map->terrain();
  land.resize(terrain.size());
  water.resize(terrain.size());
  for (std::size_t c = 0; c < terrain.size(); ++c) {
    land[c] = walkableTerrain(terrain[c]);
    water[c] = terrain[c] == kDeepWater || terrain[c] == kShallowWater;
  }
}

// ------------------------------------------------------------------ World

World::World(int64_t size_, const std::vector<uint8_t>& features, int64_t seed_, VictoryCondition victory_)
    : size(size_), rng(seed_), seed(seed_), victory(victory_), feature(features),
      amount(features.size()), occupancy(size_ * size_) {
  for (std::size_t c = 0; c < feature.size(); ++c) {
    const uint8_t f = feature[c];
    // A feature code outside the table starts with amount 0 instead of reading past its end.
    amount[c] = f < kFeatureCount ? static_cast<uint16_t>(kFeatureAmount[f]) : 0;
  }
}

// Rows are only ever appended here, so a new entity does not take over the id of a dead one. A new
// column needs its push in this list, or the ids would no longer line up. References into the
// columns may dangle after a call.
int64_t World::spawn(int64_t kind_, int64_t type_, int64_t owner_, int64_t x_, int64_t y_, int64_t hp_) {
  const int64_t id = entityCount();
  kind.push_back(kind_);
  type.push_back(type_);
  owner.push_back(owner_);
  x.push_back(x_);
  y.push_back(y_);
  hp.push_back(hp_);
  order.push_back(0);
  target.push_back(-1);
  targetCell.push_back(0);
  gatherFeature.push_back(0);
  timer.push_back(0);
  carryType.push_back(-1);
  carryAmount.push_back(0);
  group.push_back(-1);
  slotSide.push_back(0);
  slotBack.push_back(0);
  progress.push_back(0);
  queue.emplace_back();
  rallyX.push_back(-1);
  rallyY.push_back(-1);
  stance.push_back(0);
  resumeX.push_back(-1);
  resumeY.push_back(-1);
  engageX.push_back(x_);
  engageY.push_back(y_);
  retries.push_back(0);
  auxA.push_back(0);
  auxB.push_back(0);
  container.push_back(-1);
  diedAt.push_back(-1);
  return id;
}

// The stored position is the centre, in units of 1/1024 cell, and n * 512 is half a side. A 3-cell
// building centred at 10752 gives (10752 - 1536) / 1024 = 9 as its first column.
int64_t World::footprintOrigin(int64_t building) const {
  const int64_t n = buildingType(type[building]).size;
  const int64_t cx = (x[building] - n * 512) / 1024;
  const int64_t cy = (y[building] - n * 512) / 1024;
  return cy * size + cx;
}

// The path is a flat list of x, y pairs. Beside it go the running distance at each point and, per
// segment, a frame of four numbers: the perpendicular, then the direction, both scaled to 1024. A
// step of (3000, 4000) has length 5000 and the frame -819, 614, 614, 819. The path must not be one
// stored in groupPath, since adding a slot may move those.
int64_t World::addGroup(const std::vector<int64_t>& path, int64_t speed) {
  int64_t id;
  if (!groupFree.empty()) {
    id = groupFree.back();
    groupFree.pop_back();
  } else {
    id = static_cast<int64_t>(groupLive.size());
    groupLive.push_back(0);
    // Room for a typical path up front, so that reusing the slot rarely grows it.
    groupPath.emplace_back().reserve(64);
    groupDist.emplace_back().reserve(32);
    groupFrames.emplace_back().reserve(128);
    groupProgress.push_back(0);
    groupSpeed.push_back(0);
    groupWait.push_back(0);
  }
  const auto g = static_cast<std::size_t>(id);
  // Written in place: a reused slot keeps its buffers, so a warm tick that
  // makes new groups allocates nothing.
  auto& dist = groupDist[g];
  auto& frames = groupFrames[g];
  dist.assign(1, 0);
  frames.clear();
  const std::size_t points = path.size() / 2;
  for (std::size_t k = 1; k < points; ++k) {
    const int64_t dx = path[2 * k] - path[2 * k - 2];
    const int64_t dy = path[2 * k + 1] - path[2 * k - 1];
    const int64_t len = isqrt(dx * dx + dy * dy);
    dist.push_back(dist.back() + len);
    // Two equal points in a row give a zero frame instead of a division by zero.
    const int64_t div = len == 0 ? 1 : len;
    frames.insert(frames.end(), {-dy * 1024 / div, dx * 1024 / div, dx * 1024 / div, dy * 1024 / div});
  }
  // A single point has no segment, yet groupPoint() reads the first frame for d <= 0, so a zero
  // one is supplied.
  if (points <= 1) frames.assign(4, 0);
  groupLive[g] = 1;
  groupPath[g] = path;
  groupProgress[g] = 0;
  groupSpeed[g] = speed;
  groupWait[g] = 0;
  return id;
}

// The id can be given out again by the next addGroup(), so no unit may still refer to it. Freeing
// a group twice would list its id twice and let two later groups share one slot. The path is left
// empty, and groupPoint() needs at least one point.
void World::freeGroup(int64_t group_) {
  const auto g = static_cast<std::size_t>(group_);
  groupLive[g] = 0;
  groupPath[g].clear();
  groupDist[g] = {0};
  groupFrames[g] = {0, 0, 0, 0};
  groupProgress[g] = 0;
  groupWait[g] = 0;
  groupFree.push_back(group_);
}

World::GroupPoint World::groupPoint(int64_t group_, int64_t d) const {
  const auto g = static_cast<std::size_t>(group_);
  const auto& path = groupPath[g];
  const auto& dist = groupDist[g];
  const auto& frames = groupFrames[g];
  const int64_t points = static_cast<int64_t>(path.size() / 2);
  if (d <= 0) {
    // Behind the start: on the extension of the first segment.
    return {path[0] + d * frames[2] / 1024, path[1] + d * frames[3] / 1024, 0};
  }
  // Past the end the position stays on the last point, with the last segment as its index: 1 for
  // three points. A path of one point has length 0, so any positive d ends here.
  if (d >= dist.back()) {
    return {path[static_cast<std::size_t>(2 * points - 2)], path[static_cast<std::size_t>(2 * points - 1)],
            points >= 2 ? points - 2 : 0};
  }
  // The search keeps dist[lo] <= d < dist[hi], which the two returns above make true at the start.
  int64_t lo = 0, hi = points - 1;
  while (hi - lo > 1) {
    const int64_t mid = (lo + hi) / 2;
    if (d < dist[static_cast<std::size_t>(mid)]) hi = mid;
    else lo = mid;
  }
  const auto L = static_cast<std::size_t>(lo), H = static_cast<std::size_t>(hi);
  // Cannot be zero, even where points repeat: with distances 0, 100, 100, 250 and d = 100 the
  // search settles on the segment from 100 to 250.
  const int64_t span = dist[H] - dist[L];
  const int64_t along = d - dist[L];
  return {path[2 * L] + (path[2 * H] - path[2 * L]) * along / span,
          path[2 * L + 1] + (path[2 * H + 1] - path[2 * L + 1]) * along / span, lo};
}

int64_t World::playerIndex(std::string_view id) const {
  for (std::size_t p = 0; p < players.size(); ++p)
    if (players[p].id == id) return static_cast<int64_t>(p);
  return -1;
}

// The order must match entityIntNames() entry for entry. It also sets the order in which
// liveHash() reads the columns, so moving one changes the hash.
std::array<const std::vector<int64_t>*, kEntityIntColumns> World::entityInts() const {
  return {&kind,     &type,      &owner,   &x,        &y,       &hp,          &order,     &target,
          &targetCell, &gatherFeature, &timer, &carryType, &carryAmount, &group, &slotSide, &slotBack,
          &progress, &rallyX,    &rallyY,  &stance,   &resumeX, &resumeY,     &engageX,   &engageY,
          &retries,  &container, &auxA,    &auxB,     &diedAt};
}

const std::array<std::string_view, kEntityIntColumns>& World::entityIntNames() {
  static const std::array<std::string_view, kEntityIntColumns> names = {
      "kind",     "type",      "owner",  "x",        "y",       "hp",          "order",   "target",
      "targetCell", "gatherFeature", "timer", "carryType", "carryAmount", "group", "slotSide", "slotBack",
      "progress", "rallyX",    "rallyY", "stance",   "resumeX", "resumeY",     "engageX", "engageY",
      "retries",  "container", "auxA",   "auxB",     "diedAt"};
  return names;
}

// The order of the writes is part of the result. Features, amounts, the players' map grids and the
// group tables are left out, so a difference there shows only once it reaches a hashed player or
// entity value. Queues are added apart because they are lists, not integer columns.
uint32_t World::liveHash() const {
  HashWriter w;
  w.u(tick);
  w.u(static_cast<int64_t>(victory));
  const auto state = rng.state();
  w.ints(state);
  w.u(static_cast<int64_t>(players.size()));
  for (const PlayerState& p : players) {
    w.ints(p.resources);
    w.u(p.age);
    w.u(p.alive ? 1 : 0);
    w.u(p.ageProgress);
    w.u(p.reseeds);
    w.i(p.royal);
    w.ints(p.techBits);
  }
  w.u(entityCount());
  for (const auto* column : entityInts()) writePacked(w, *column);
  for (const auto& q : queue) w.ints(q);
  return w.hash();
}

}  // namespace qv
