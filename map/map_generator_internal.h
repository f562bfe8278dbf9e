// The random map generator's working parts, apart from the public header so
// that tests can drive single steps on hand-made layers. Nothing outside map/
// and its tests should include this.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "map/map_generator.h"

namespace qv::mapgen {

// The generator's own xorshift32. Separate from the match's Rng so that a map
// can be rebuilt from its four inputs without replaying anything else.
class Rng {
 public:
  explicit Rng(uint32_t seed) : s_(seed ^ 0x2545F491u) {
    if (s_ == 0) s_ = 1;  // xorshift never leaves 0
  }
  uint32_t next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  // Plain modulo, no rejection: the slight bias is part of the map format.
  int64_t below(int64_t k) { return static_cast<int64_t>(next()) % k; }
  uint32_t state() const { return s_; }

 private:
  uint32_t s_;
};

// Position hash; arguments are taken mod 2^32.
uint32_t hash(uint32_t a, uint32_t b, uint32_t c);

// Value noise in 0..1023 with a smoothstep between lattice corners `scale`
// cells apart. `seed` is the generator's masked seed.
int64_t noise(uint32_t seed, int64_t x, int64_t y, int64_t scale, int64_t salt);

// round(1024 * sin(d degrees)) for d = 0..90, written out so that no
// floating-point library decides a map.
extern const std::array<int32_t, 91> kQuarterSine;

// (1024 cos, 1024 sin) of a whole-degree angle (any integer, taken mod 360).
std::pair<int64_t, int64_t> circle(int64_t angle);

// The first value k at which the number of values <= k reaches p% of the count
// (negative values count as 0).
int64_t percentile(std::span<const int32_t> values, int64_t p);

// `noise` over one map for one (scale, salt): the lattice corners are hashed
// once and the per-coordinate division and smoothstep looked up, since every
// cell asks for them.
class NoiseField {
 public:
  NoiseField(uint32_t seed, int64_t size, int64_t scale, int64_t salt);
  // Same value as noise(seed, x, y, scale, salt) for 0 <= x, y < size.
  int32_t at(int64_t x, int64_t y) const {
    const int32_t* row0 = corners_.data() + cell_[y] * width_;
    const int32_t* row1 = row0 + width_;
    const int32_t cx = cell_[x];
    const int32_t sx = smooth_[x];
    const int32_t sy = smooth_[y];
    const int32_t c00 = row0[cx], c10 = row0[cx + 1], c01 = row1[cx], c11 = row1[cx + 1];
    const int32_t top = (c10 - c00) * sx / 1024 + c00;
    const int32_t bottom = (c11 - c01) * sx / 1024 + c01;
    return top + (bottom - top) * sy / 1024;
  }

 private:
  int64_t width_;
  std::vector<int32_t> cell_;     // coordinate div scale
  std::vector<int32_t> smooth_;   // smoothstep of the coordinate's fraction, 0..1024
  std::vector<int32_t> corners_;  // hash(k, cx, cy) AND 1023, row-major
};

struct Blob {
  int64_t x, y, r;
};

// Bit t set for each terrain code t that a distance layer starts from.
constexpr uint32_t terrainSet(std::initializer_list<int> codes) {
  uint32_t set = 0;
  for (int c : codes) set |= 1u << c;
  return set;
}

class Generator {
 public:
  Generator(int64_t size, MapFlavour flavour, int64_t seed);

  // The whole pipeline, for `players` starts: shape(), connectPockets(),
  // starts().
  GeneratedMap run(int64_t players);
  // Everything up to the pockets: land, terrain, distance layers, features.
  void shape(int64_t players);

  // The steps below are public for tests; run() calls them in order.
  // 4-neighbour distance to the nearest cell whose terrain is in `sources`,
  // capped at maxD + 1.
  std::vector<uint8_t> distanceFrom(uint32_t sources, int64_t maxD) const;
  bool openLand(int64_t cell) const;
  void deposit(int64_t cell, uint8_t f);
  void cluster(int64_t cell, uint8_t f, int64_t count);
  void connectPockets();
  std::vector<int64_t> starts(int64_t players);

  int64_t size;
  MapFlavour flavour;
  uint32_t seed;  // the caller's seed AND 0x7FFFFFFF
  int64_t n;
  Rng rng;
  int64_t lakeR;
  int64_t islandR;
  std::vector<int64_t> angles;  // gold rush start directions
  std::vector<Blob> blobs;      // land shapes drawn in step 2

  // Working layers, size*size, row-major.
  std::vector<int32_t> mask, height, rise;
  std::vector<uint8_t> terrain, zone, landDist, waterDist, features;
  std::vector<int16_t> elevation;

 private:
  void drawShapes(int64_t players, int64_t h);
  void buildMask(int64_t g, int64_t h);
  void buildHeight(int64_t g);
  void buildRise(int64_t s, int64_t g);
  void buildTerrain(int64_t s, int64_t g);
  void growForests();
  void placeFeatures();
  void seedGoldIsland(int64_t h);
};

}  // namespace qv::mapgen
