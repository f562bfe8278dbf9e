/*
 * Builds a random map for a flavour, player count and seed, using integer arithmetic throughout so
 * that equal arguments give equal maps. generateMap checks its arguments and hands over to a
 * Generator, whose run turns noise and a land mask into heights, heights into terrain, then adds
 * features, opens walled-off pockets and picks start cells. The steps share per-cell arrays
 * indexed y * size + x and read what earlier steps left there, so their order is fixed. They also
 * draw from one random sequence: adding, dropping or moving a single draw changes everything
 * generated after it.
 */
#include "map/map_generator.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "map/int_math.h"
#include "map/map_generator_internal.h"

namespace qv {

namespace {

struct FlavourInfo {
  std::string_view name;
  std::string_view label;
  std::string_view description;
  int64_t landShare;  // percent of cells above sea level; unused by gold rush
};

// Indexed by the numeric value of MapFlavour, so the rows must stay in the enum's order.
// flavourFromName turns a row number straight back into the enum.
constexpr FlavourInfo kFlavours[kMapFlavourCount] = {
    {"continents", "Continents", "Two or three landmasses across open sea.", 42},
    {"pangaea", "Pangaea", "One great landmass: war comes overland.", 45},
    {"islands", "Islands", "An archipelago, one island per player.", 30},
    {"mediterranean", "Mediterranean", "Land ringing an inland sea.", 55},
    {"highlands", "Highlands", "Rugged land, mountain ranges and passes.", 60},
    {"goldRush", "Gold Rush",
     "Land round a great lake, with a gold-rich island in the middle. Take to the water and fight "
     "for the gold.",
     0},
};

// An enum can hold a value cast from any integer, so this check has to come before any index into
// kFlavours.
bool validFlavour(MapFlavour flavour) {
  const auto i = static_cast<int>(flavour);
  return i >= 0 && i < kMapFlavourCount;
}

}  // namespace

// A flavour outside the table yields an empty view rather than an exception, as in the two
// functions below; only generateMap throws for it.
std::string_view flavourLabel(MapFlavour flavour) {
  return validFlavour(flavour) ? kFlavours[static_cast<int>(flavour)].label : std::string_view{};
}

std::string_view flavourDescription(MapFlavour flavour) {
  return validFlavour(flavour) ? kFlavours[static_cast<int>(flavour)].description : std::string_view{};
}

std::string_view flavourName(MapFlavour flavour) {
  return validFlavour(flavour) ? kFlavours[static_cast<int>(flavour)].name : std::string_view{};
}

// Matches the short name exactly, including case: "goldRush" is found, the label "Gold Rush" is
// not.
std::optional<MapFlavour> flavourFromName(std::string_view name) {
  for (int i = 0; i < kMapFlavourCount; ++i) {
    if (kFlavours[i].name == name) return static_cast<MapFlavour>(i);
  }
  return std::nullopt;
}

GeneratedMap generateMap(MapFlavour flavour, int64_t players, int64_t seed, int64_t size) {
  if (!validFlavour(flavour)) {
    throw MapFormatError("unknown map flavour " + std::to_string(static_cast<int>(flavour)));
  }
  if (size < kMinGeneratedMapSize || size > kMaxMapSize) {
    throw MapFormatError("map size must be " + std::to_string(kMinGeneratedMapSize) + " to " +
                         std::to_string(kMaxMapSize) + ", got " + std::to_string(size));
  }
  if (players < 1 || players > kMaxGeneratedMapPlayers) {
    throw MapFormatError("players must be 1 to " + std::to_string(kMaxGeneratedMapPlayers) + ", got " +
                         std::to_string(players));
  }
  // The seed is folded to 31 bits, so negative seeds are accepted and seeds that differ only in
  // higher bits give the same map; -1 becomes 2147483647.
  return mapgen::Generator(size, flavour, seed & 0x7FFFFFFF).run(players);
}

namespace mapgen {

namespace {

int64_t square(int64_t v) { return v * v; }

// Bit sets over terrain codes, tested with inSet. They differ in codes 8 and 10: walking allows 8
// but not 10, open land and starts allow neither, and land as a whole includes both.
constexpr uint32_t kWalkable = terrainSet({3, 4, 5, 6, 7, 8, 9});
constexpr uint32_t kOpenLandTerrain = terrainSet({3, 4, 5, 6, 7, 9});
constexpr uint32_t kStartTerrain = kOpenLandTerrain;
constexpr uint32_t kLandTerrain = terrainSet({3, 4, 5, 6, 7, 8, 9, 10});
constexpr uint32_t kWaterTerrain = terrainSet({1, 2});

// The bound on terrain comes first because shifting a 32-bit value by 32 or more is undefined.
bool inSet(uint32_t set, uint8_t terrain) { return terrain < 32 && ((set >> terrain) & 1u) != 0; }

// Latitude band, then moisture, from the two climate noises.
uint8_t climateOf(int64_t y, int64_t size, int64_t latNoise, int64_t moist) {
  // Rows are scaled to 0..1023 and noise shifts them by up to 170 either way, which frays the band
  // edges. With neutral noise (512) on a 256 map, row 22 gives 88 and is snow, row 23 gives 92 and
  // is taiga.
  const int64_t lat = y * 1024 / size + (latNoise - 512) / 3;
  if (lat < 90) return kSnow;
  if (lat < 230) return kTaiga;
  // Past 820 steppe cannot occur: moisture below 520 is desert, and anything from 520 up also
  // passes the 429 test for grassland.
  if (lat > 820 && moist < 520) return kDesert;
  return moist > 429 ? kGrassland : kSteppe;
}

// Island and lake of the gold rush, each with its own amount of warp.
uint8_t zoneOf(const Generator& gen, int64_t x, int64_t y, int64_t nx, int64_t ny) {
  // Returns 2 on the island, 1 in the lake and 0 outside. Dividing by 1536 instead of 512 gives
  // the island a third of the lake's warp: on a 256 map about 5 cells against 16. The island is
  // tested first because its cells also lie within the lake's radius.
  const int64_t h = gen.size / 2;
  const int64_t wx = (nx - 512) * (gen.size / 16);
  const int64_t wy = (gen.size / 16) * (ny - 512);
  if (square(x + wx / 1536 - h) + square(y + wy / 1536 - h) < square(gen.islandR)) return 2;
  if (square(x + wx / 512 - h) + square(y + wy / 512 - h) < square(gen.lakeR)) return 1;
  return 0;
}

// Octave layers of a fractal sum: scales halving from `scale`, weights 8, 4, 2, 1.
struct Octaves {
  std::vector<NoiseField> fields;
  std::vector<int32_t> weights;
  int32_t weightSum = 0;

  // Needs a scale of at least 2; otherwise no layer is added, weightSum stays 0 and average would
  // divide by it. A scale of 8 gives three layers (8, 4, 2) with weights 8, 4, 2 and a sum of 14.
  // The salts lie 101 apart so that the layers do not repeat each other.
  Octaves(uint32_t seed, int64_t size, int64_t scale, int64_t saltOffset) {
    int32_t weight = 8;
    for (int64_t k = 0; k < 4 && scale > 1; ++k) {
      fields.emplace_back(seed, size, scale, 101 * k + saltOffset);
      weights.push_back(weight);
      weightSum += weight;
      scale /= 2;
      weight /= 2;
    }
  }

  // Dividing by the sum of the weights really used keeps the result in the range of a single
  // layer, even when small scales leave fewer than four.
  int32_t average(int64_t x, int64_t y) const {
    int32_t acc = 0;
    for (std::size_t k = 0; k < fields.size(); ++k) acc += weights[k] * fields[k].at(x, y);
    return acc / weightSum;
  }
};

// The k-th smallest (0-based) of values known to lie in 0..max.
int64_t kthSmallest(const std::vector<int64_t>& histogram, int64_t k) {
  // Adds up counts until more than k values have been passed. For counts {2, 0, 3}, meaning the
  // values 0, 0, 2, 2, 2, k = 2 passes 2, 2, then 5 and returns 2. A k beyond the last value falls
  // back to the highest bucket.
  int64_t seen = 0;
  for (std::size_t v = 0; v < histogram.size(); ++v) {
    seen += histogram[v];
    if (seen > k) return static_cast<int64_t>(v);
  }
  return static_cast<int64_t>(histogram.size()) - 1;
}

}  // namespace

// Sine of whole degrees times 1024, kept as integers so no floating-point rounding can differ
// between machines. The 91st entry lets circle look up 90 itself.
const std::array<int32_t, 91> kQuarterSine = {
    0,    18,   36,   54,   71,   89,   107,  125,  143,  160,   // 0..9
    178,  195,  213,  230,  248,  265,  282,  299,  316,  333,   // 10..19
    350,  367,  384,  400,  416,  433,  449,  465,  481,  496,   // 20..29
    512,  527,  543,  558,  573,  587,  602,  616,  630,  644,   // 30..39
    658,  672,  685,  698,  711,  724,  737,  749,  761,  773,   // 40..49
    784,  796,  807,  818,  828,  839,  849,  859,  868,  878,   // 50..59
    887,  896,  904,  912,  920,  928,  935,  943,  949,  956,   // 60..69
    962,  968,  974,  979,  984,  989,  994,  998,  1002, 1005,  // 70..79
    1008, 1011, 1014, 1016, 1018, 1020, 1022, 1023, 1023, 1024,  // 80..89
    1024,                                                        // 90
};

// Unsigned multiplication wraps by definition, so the result is the same everywhere. Each lattice
// corner comes from here, so changing a constant or a shift changes the map of every seed.
uint32_t hash(uint32_t a, uint32_t b, uint32_t c) {
  uint32_t h = a ^ 0x9E3779B9u ^ b;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h ^= c;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x27D4EB2Fu;
  h ^= h >> 15;
  return h;
}

namespace {

// Eases 0..1024 onto 0..1024 with a flat slope at both ends, so the lattice lines do not show as
// creases: 0, 256, 512 and 1024 become 0, 160, 512 and 1024.
int64_t smoothstep(int64_t f) { return f * f * (3072 - 2 * f) / (1 << 20); }

// The low ten bits of the hash, so corner values lie in 0..1023.
int64_t corner(uint32_t k, int64_t cx, int64_t cy) {
  return hash(k, static_cast<uint32_t>(cx), static_cast<uint32_t>(cy)) & 1023;
}

}  // namespace

// Blends the hashed values at the four corners of the lattice square around (x, y), first along x,
// then along y. For x = 10 and scale 8 the square is 1 and the offset 2/8, or 256 in 1024ths,
// which smoothstep turns into a weight of 160 for the right-hand corners.
int64_t noise(uint32_t seed, int64_t x, int64_t y, int64_t scale, int64_t salt) {
  const int64_t cx = x / scale;
  const int64_t cy = y / scale;
  const int64_t fx = mod(x, scale) * 1024 / scale;
  const int64_t fy = mod(y, scale) * 1024 / scale;
  const auto k = static_cast<uint32_t>(salt + seed);
  const int64_t c00 = corner(k, cx, cy);
  const int64_t c10 = corner(k, cx + 1, cy);
  const int64_t c01 = corner(k, cx, cy + 1);
  const int64_t c11 = corner(k, cx + 1, cy + 1);
  const int64_t sx = smoothstep(fx);
  const int64_t sy = smoothstep(fy);
  const int64_t top = (c10 - c00) * sx / 1024 + c00;
  const int64_t bottom = (c11 - c01) * sx / 1024 + c01;
  return top + (bottom - top) * sy / 1024;
}

// Does the costly part of noise once for a whole map: the lattice corners, and for each coordinate
// its square and smoothed offset. One table serves both axes because the map is square. The width
// covers the last square plus its far corner: size 256 at scale 51 has squares 0..5 and so 7
// corners per row. The initialiser of corners_ reads width_, so width_ must be declared before it.
NoiseField::NoiseField(uint32_t seed, int64_t size, int64_t scale, int64_t salt)
    : width_((size - 1) / scale + 2),
      cell_(static_cast<std::size_t>(size)),
      smooth_(static_cast<std::size_t>(size)),
      corners_(static_cast<std::size_t>(width_ * width_)) {
  for (int64_t v = 0; v < size; ++v) {
    cell_[v] = static_cast<int32_t>(v / scale);
    smooth_[v] = static_cast<int32_t>(smoothstep(v % scale * 1024 / scale));
  }
  const auto k = static_cast<uint32_t>(salt + seed);
  for (int64_t cy = 0; cy < width_; ++cy) {
    for (int64_t cx = 0; cx < width_; ++cx) {
      corners_[cy * width_ + cx] = static_cast<int32_t>(corner(k, cx, cy));
    }
  }
}

// Returns cosine and sine of an angle in degrees, scaled by 1024, by mirroring the quarter table.
// For 120 the cosine is sine(210) = -512 and the sine is the entry for 60, 887. mod makes negative
// angles and angles past 360 valid.
std::pair<int64_t, int64_t> circle(int64_t angle) {
  auto sine = [](int64_t b) -> int64_t {
    if (b <= 90) return kQuarterSine[b];
    if (b <= 180) return kQuarterSine[180 - b];
    if (b <= 270) return -kQuarterSine[b - 180];
    return -kQuarterSine[360 - b];
  };
  const int64_t a = mod(angle, 360);
  return {sine((a + 90) % 360), sine(a)};
}

// Finds the smallest value that at least p percent of the values do not exceed, by counting
// instead of sorting. For {1, 2, 3, 4} and p = 50 the target is 2 values, reached at 2. Negative
// values are counted as 0, and an empty span gives 0.
int64_t percentile(std::span<const int32_t> values, int64_t p) {
  int64_t largest = 0;
  for (int32_t v : values) largest = std::max<int64_t>(largest, v);
  std::vector<int64_t> histogram(static_cast<std::size_t>(largest + 2), 0);
  for (int32_t v : values) ++histogram[static_cast<std::size_t>(std::max<int32_t>(v, 0))];
  const int64_t target = p * static_cast<int64_t>(values.size()) / 100;
  int64_t running = 0;
  for (int64_t k = 0; k <= largest + 1; ++k) {
    running += histogram[k];
    if (running >= target) return k;
  }
  return largest;
}

// The generator is seeded from the masked member, so seed must be declared before rng. The radii
// are whole percentages of the size, rounded down: a 256 map has a lake of 71 and an island of 23
// cells.
Generator::Generator(int64_t size_, MapFlavour flavour_, int64_t seed_)
    : size(size_),
      flavour(flavour_),
      seed(static_cast<uint32_t>(seed_ & 0x7FFFFFFF)),
      n(size_ * size_),
      rng(seed),
      lakeR(size_ * 28 / 100),
      islandR(size_ * 9 / 100) {
  const auto cells = static_cast<std::size_t>(n);
  mask.assign(cells, 0);
  height.assign(cells, 0);
  rise.assign(cells, 0);
  terrain.assign(cells, kEdge);
  zone.assign(cells, 0);
  landDist.assign(cells, 0);
  waterDist.assign(cells, 0);
  features.assign(cells, 0);
  elevation.assign(cells, 0);
}

// Gives each cell its distance to the nearest source terrain, with maxD + 1 standing for anything
// farther. With maxD = 2 a row leading away from a source reads 0, 1, 2, 3, 3. The sums are held
// in 8 bits, so maxD must not exceed 253.
std::vector<uint8_t> Generator::distanceFrom(uint32_t sources, int64_t maxD) const {
  // Every cell may be crossed, so the breadth-first distance is the city-block
  // distance, which two sweeps compute exactly.
  const auto far = static_cast<uint8_t>(maxD + 1);
  std::vector<uint8_t> dist(static_cast<std::size_t>(n));
  for (int64_t i = 0; i < n; ++i) dist[i] = inSet(sources, terrain[i]) ? 0 : far;
  for (int64_t y = 0; y < size; ++y) {
    for (int64_t x = 0; x < size; ++x) {
      const int64_t i = y * size + x;
      uint8_t d = dist[i];
      if (x > 0) d = std::min<uint8_t>(d, dist[i - 1] + 1);
      if (y > 0) d = std::min<uint8_t>(d, dist[i - size] + 1);
      dist[i] = d;
    }
  }
  // The first sweep only carries distances right and down; this one runs backwards to bring in
  // sources to the right and below.
  for (int64_t y = size - 1; y >= 0; --y) {
    for (int64_t x = size - 1; x >= 0; --x) {
      const int64_t i = y * size + x;
      uint8_t d = dist[i];
      if (x < size - 1) d = std::min<uint8_t>(d, dist[i + 1] + 1);
      if (y < size - 1) d = std::min<uint8_t>(d, dist[i + size] + 1);
      dist[i] = std::min(d, far);
    }
  }
  return dist;
}

// Cells directly beside water are excluded, so waterDist must be filled before anything is placed
// through this test.
bool Generator::openLand(int64_t cell) const {
  return inSet(kOpenLandTerrain, terrain[cell]) && waterDist[cell] != 1;
}

// Places a 2 by 2 block with the given cell as its top-left corner, or nothing at all: every check
// runs before the first write. The surrounding 4 by 4 area must hold no other deposit, which
// leaves at least one cell between two of them.
void Generator::deposit(int64_t cell, uint8_t f) {
  const int64_t x = cell % size;
  const int64_t y = cell / size;
  // Leaves x and y in 2..size - 4, so the 4 by 4 area read below stays inside the map and clear of
  // its border ring.
  if (x <= 1 || y <= 1 || x + 3 >= size || y + 3 >= size) return;
  for (int64_t yy = y - 1; yy <= y + 2; ++yy) {
    for (int64_t xx = x - 1; xx <= x + 2; ++xx) {
      const uint8_t have = features[yy * size + xx];
      if (have == 2 || have == 3) return;
    }
  }
  for (int64_t yy = y; yy <= y + 1; ++yy) {
    for (int64_t xx = x; xx <= x + 1; ++xx) {
      if (!openLand(yy * size + xx) || features[yy * size + xx] != 0) return;
    }
  }
  for (int64_t yy = y; yy <= y + 1; ++yy) {
    for (int64_t xx = x; xx <= x + 1; ++xx) features[yy * size + xx] = f;
  }
}

// Scatters up to count features along a random walk, giving up after 4 * count steps, so a crowded
// spot gets fewer. A direction is drawn even after the last placement, and later draws depend on
// that.
void Generator::cluster(int64_t cell, uint8_t f, int64_t count) {
  // The walk moves by cell index, so a step right off the last column lands on
  // the next row. Harmless for bushes, and every client walks alike.
  for (int64_t s = 0; count > 0 && s < 4 * count; ++s) {
    if (openLand(cell) && features[cell] == 0) {
      features[cell] = f;
      --count;
    }
    switch (rng.next() & 3) {
      case 0: cell += 1; break;
      case 1: cell -= 1; break;
      case 2: cell += size; break;
      default: cell -= size; break;
    }
    if (cell < 0 || cell >= n) return;
  }
}

// Fills blobs, the discs of land that buildMask reads, or for the gold rush angles, which starts
// reads later. Only the gold rush uses the player count here.
void Generator::drawShapes(int64_t players, int64_t h) {
  switch (flavour) {
    case MapFlavour::continents: {
      // Makes k + 2 landmasses evenly spaced on a ring 26 percent of the size from the centre. k =
      // 0 puts two opposite each other with the larger base radius of 30 percent.
      const int64_t k = rng.below(3);
      const int64_t rot = rng.below(360);
      for (int64_t i = 0; i <= k + 1; ++i) {
        const int64_t a = i * 360 / (k + 2) + rot;
        const auto [cx, cy] = circle(a % 360);
        const int64_t t = rng.below(size / 16);
        blobs.push_back(
            {h + size * cx * 26 / 102400, h + size * cy * 26 / 102400, size * (k == 0 ? 30 : 24) / 100 + t});
      }
      break;
    }
    case MapFlavour::pangaea:
    case MapFlavour::highlands: blobs.push_back({h, h, size * 9 / 20}); break;
    case MapFlavour::islands: {
      const int64_t span = size * 8 / 10;
      // Splits the middle 80 percent of the map into m by m squares: size 256 gives m = 5 and
      // squares of 40 cells. Each gets at most one island, its centre 10 to 29 cells into the
      // square and its radius 11 to 18.
      const int64_t m = size / 96 + 3;
      const int64_t c = span / m;
      for (int64_t i = 0; i < m; ++i) {
        for (int64_t j = 0; j < m; ++j) {
          const uint32_t r = rng.next();
          // Leaves out squares whose remainder is 0..11, about 12 in 100. A square left out uses
          // one draw, a filled one four.
          if (r % 100 > 11) {
            const int64_t ox = rng.next() % (c / 2);
            const int64_t oy = rng.next() % (c / 2);
            const int64_t v = rng.next();
            blobs.push_back(
                {size / 10 + c * j + c / 4 + ox, size / 10 + c * i + c / 4 + oy, c * (v % 18 + 28) / 100});
          }
        }
      }
      break;
    }
    case MapFlavour::goldRush: {
      const int64_t rot = rng.below(360);
      // Spreads the players evenly round the circle: four players with rot 30 get 30, 120, 210 and
      // 300 degrees.
      for (int64_t i = 0; i < players; ++i) angles.push_back((i * 360 / players + rot) % 360);
      break;
    }
    case MapFlavour::mediterranean: break;
  }
}

// Computes how strongly each cell is pulled towards land, from 0 to 1024. Coordinates are first
// shifted by noise, by up to an eighth of the size, so that discs and edges get irregular coasts.
// The gold rush uses a full mask, as its lake is cut out later by zone.
void Generator::buildMask(int64_t g, int64_t h) {
  if (flavour == MapFlavour::goldRush) {
    std::fill(mask.begin(), mask.end(), 1024);
    return;
  }
  const NoiseField warpX(seed, size, g, 91);
  const NoiseField warpY(seed, size, g, 92);
  const int64_t warp = size / 8;
  const bool inlandSea = flavour == MapFlavour::mediterranean;
  const int64_t seaR2 = square(size * 3 / 10);
  const int64_t shore = size / 6;
  for (int64_t y = 0; y < size; ++y) {
    for (int64_t x = 0; x < size; ++x) {
      const int64_t lx = x + warp * (warpX.at(x, y) - 512) / 512;
      const int64_t ly = y + warp * (warpY.at(x, y) - 512) / 512;
      int64_t m = 0;
      if (inlandSea) {
        // Doubling the vertical distance makes the sea an ellipse half as tall as it is wide. Its
        // pull fades from 1024 at the centre to 0 at the rim.
        const int64_t d2 = square(lx - h) + square(2 * (ly - h));
        const int64_t sea = d2 < seaR2 ? 1024 - d2 * 1024 / seaR2 : 0;
        // Land also fades out over the outer sixth of the map. The warp can push a point beyond
        // the border, hence the floor of 0.
        const int64_t edge = std::max<int64_t>(0, std::min({lx, ly, size - 1 - lx, size - 1 - ly}));
        const int64_t e = edge * 1024 / shore;
        m = std::min<int64_t>(e, 1024) * (1024 - sea) / 1024;
      } else {
        for (const Blob& b : blobs) {
          const int64_t r2 = b.r * b.r;
          const int64_t d2 = square(lx - b.x) + square(ly - b.y);
          // Falls off with the square of the distance: 1024 at the centre, 768 at half the radius,
          // 0 at the rim. Taking the maximum keeps overlapping discs from piling up into higher
          // land.
          if (d2 < r2) m = std::max(m, 1024 - d2 * 1024 / r2);
        }
      }
      mask[y * size + x] = static_cast<int32_t>(m);
    }
  }
}

void Generator::buildHeight(int64_t g) {
  const Octaves octaves(seed, size, g, 0);
  for (int64_t y = 0; y < size; ++y) {
    for (int64_t x = 0; x < size; ++x) {
      const int64_t i = y * size + x;
      height[i] = octaves.average(x, y) * 3 / 2 + mask[i];
    }
  }
}

// Records how far each land cell lies above sea level s; water keeps 0. Height itself is left
// alone, so the ridges affect hills, mountains and elevation but not the coastline.
void Generator::buildRise(int64_t s, int64_t g) {
  const bool ridges = flavour == MapFlavour::highlands;
  // The ridge octaves start at half the land scale and stop below 2 cells;
  // the Octaves loop stops at 1, the same thing for whole scales.
  std::optional<Octaves> ridge;
  if (ridges) ridge.emplace(seed, size, g / 2, 7);
  for (int64_t y = 0; y < size; ++y) {
    for (int64_t x = 0; x < size; ++x) {
      const int64_t i = y * size + x;
      if (height[i] <= s) continue;
      int64_t r = height[i] - s;
      if (ridges) {
        const int64_t q = ridge->average(x, y);
        // Highest where the noise crosses 512 and falling away on both sides, which draws long
        // ridges instead of round peaks: q = 300 adds 300, q = 512 adds 512, q = 700 adds 324.
        r += 512 - std::abs(q - 512);
      }
      rise[i] = static_cast<int32_t>(r);
    }
  }
}

void Generator::buildTerrain(int64_t s, int64_t g) {
  // Mountain and hill thresholds are percentiles of the land's rise.
  int64_t mountain = int64_t{1} << 30;
  // Both thresholds start out of reach and stay there if the map has no land.
  int64_t hills = int64_t{1} << 30;
  {
    int64_t largest = 0;
    int64_t count = 0;
    for (int64_t i = 0; i < n; ++i) {
      if (height[i] > s) {
        largest = std::max<int64_t>(largest, rise[i]);
        ++count;
      }
    }
    if (count > 0) {
      std::vector<int64_t> histogram(static_cast<std::size_t>(largest + 1), 0);
      for (int64_t i = 0; i < n; ++i) {
        if (height[i] > s) ++histogram[rise[i]];
      }
      const int64_t last = count - 1;
      const bool rugged = flavour == MapFlavour::highlands;
      // Ranks rather than fixed heights keep the share of mountains steady from seed to seed. With
      // 1001 land cells the threshold is the rise ranked 970, so about 3 percent become mountains
      // and the next 9 percent hills; highlands get about 9 and 16 percent.
      mountain = kthSmallest(histogram, last * (rugged ? 91 : 97) / 100);
      hills = kthSmallest(histogram, last * (rugged ? 75 : 88) / 100);
    }
  }

  const bool goldRush = flavour == MapFlavour::goldRush;
  const NoiseField latNoise(seed, size, size / 4 + 4, 53);
  const NoiseField moistNoise(seed, size, size / 6 + 4, 77);
  std::optional<NoiseField> zoneX, zoneY, islandRock;
  if (goldRush) {
    zoneX.emplace(seed, size, g / 2, 93);
    zoneY.emplace(seed, size, g / 2, 94);
    islandRock.emplace(seed, size, 9, 61);
  }
  for (int64_t y = 0; y < size; ++y) {
    for (int64_t x = 0; x < size; ++x) {
      const int64_t i = y * size + x;
      if (goldRush) zone[i] = zoneOf(*this, x, y, zoneX->at(x, y), zoneY->at(x, y));
      // The border ring overrides everything else, including the gold rush zones.
      if (x == 0 || y == 0 || x == size - 1 || y == size - 1) {
        terrain[i] = kEdge;
        elevation[i] = 0;
        continue;
      }
      if (goldRush && zone[i] == 1) {
        terrain[i] = kDeepWater;
        elevation[i] = -400;
        continue;
      }
      if (goldRush && zone[i] == 2) {
        terrain[i] = islandRock->at(x, y) < 541 ? kSteppe : kHills;
        elevation[i] = 60;
        continue;
      }
      if (height[i] > s) {
        const int64_t r = rise[i];
        // The lower bound of 2 keeps land above zero, and the upper one is reached from a rise of
        // 667. Water below is held to -5 or lower, so even a cell exactly at sea level lies under
        // zero.
        elevation[i] = static_cast<int16_t>(std::clamp<int64_t>(6 * r, 2, 4000));
        if (r >= mountain) {
          terrain[i] = kMountains;
        } else if (r >= hills) {
          terrain[i] = kHills;
        } else {
          terrain[i] = climateOf(y, size, latNoise.at(x, y), moistNoise.at(x, y));
        }
      } else {
        terrain[i] = kDeepWater;
        elevation[i] = static_cast<int16_t>(std::clamp<int64_t>(8 * (height[i] - s), -3000, -5));
      }
    }
  }
}

// Sets feature 1 with a chance that depends on the terrain and on a fine noise that gathers trees
// into woods. Only cells that could hold trees take a draw, so a change in terrain shifts the
// random sequence for all later steps.
void Generator::growForests() {
  const NoiseField woods(seed, size, 7, 31);
  for (int64_t y = 0; y < size; ++y) {
    for (int64_t x = 0; x < size; ++x) {
      const int64_t i = y * size + x;
      int64_t density;
      switch (terrain[i]) {
        case kGrassland: density = 620; break;
        case kSteppe: density = 260; break;
        case kDesert: density = 25; break;
        case kTaiga: density = 560; break;
        case kHills: density = 380; break;
        default: continue;
      }
      if (waterDist[i] == 1) continue;
      // Noise of 430 or less leaves a clearing. At 512 the factor is 221, and grassland grows
      // trees with a chance of 620 * 221 / 2^20, about 13 percent; at the cap of 1280 it is about
      // 76 percent.
      const int64_t r = std::clamp<int64_t>((woods.at(x, y) - 430) * 27 / 10, 0, 1280);
      const uint32_t t = rng.next();
      if ((t & 0xFFFFF) < density * r) features[i] = 1;
    }
  }
}

// Rolls once for each cell still empty and reads the roll against rising limits out of 100000, so
// each limit's share is the gap to the one before.
void Generator::placeFeatures() {
  const bool goldRush = flavour == MapFlavour::goldRush;
  // Earlier cells' deposits and clusters reach ahead in index order, so the
  // check for an empty cell must see them.
  for (int64_t cell = 0; cell < n; ++cell) {
    if (features[cell] != 0) continue;
    const int64_t r = rng.below(100000);
    const uint8_t t = terrain[cell];
    // In a gold rush the odd rolls in the range for feature 2 place nothing, which halves those
    // deposits outside the island. The roll is spent and does not fall through to the next kind.
    const bool goldSkipped = goldRush && r % 2 == 1;
    if (t == kShallowWater) {
      if (r < 4000) features[cell] = 5;
    } else if (t >= kGrassland && t <= kTaiga) {
      if (r < 70) {
        if (!goldSkipped) deposit(cell, 2);
      } else if (r < 140) {
        deposit(cell, 3);
      } else if (t != kDesert && r < 420) {
        cluster(cell, 4, rng.below(3) + 4);
      } else if (r < 900) {
        features[cell] = 6;
      }
    } else if (t == kHills) {
      if (r < 700) {
        if (!goldSkipped) deposit(cell, 2);
      } else if (r < 1400) {
        deposit(cell, 3);
      }
    }
  }
}

// Replaces whatever growForests and placeFeatures left on the island, so it must run after them.
// With an island radius of 23, o is 18 and 972 random points are tried. Many do nothing, because
// deposit refuses spots too near an earlier one.
void Generator::seedGoldIsland(int64_t h) {
  for (int64_t i = 0; i < n; ++i) {
    if (zone[i] == 2) features[i] = 0;
  }
  const int64_t o = islandR * 4 / 5;
  const NoiseField rock(seed, size, 5, 71);
  for (int64_t rep = 0; rep < o * o * 3; ++rep) {
    const int64_t rx = rng.below(2 * o + 1);
    const int64_t ry = rng.below(2 * o + 1);
    const int64_t x = h + rx - o;
    const int64_t y = h + ry - o;
    const int64_t cell = y * size + x;
    // Keeps points on the island, inside the circle of radius o, and where the noise is high
    // enough, which bunches the deposits. Only points that pass draw again for the kind, 12 in 100
    // being feature 3.
    if (zone[cell] == 2 && square(rx - o) + square(ry - o) <= o * o && rock.at(x, y) > 419) {
      deposit(cell, rng.below(100) > 87 ? 3 : 2);
    }
  }
}

namespace {

// Connected components over 4-neighbours, numbered in index order of their
// first cell.
template <typename Pass>
int32_t labelComponents(int64_t size, Pass pass, std::vector<int32_t>& id, std::vector<int32_t>& queue) {
  // Cells failing pass keep -1. A cell is labelled when queued, not when visited, so it enters the
  // queue once at most and n entries are enough. The callers' buffers are reused to save
  // allocations.
  const int64_t n = size * size;
  id.assign(static_cast<std::size_t>(n), -1);
  int32_t next = 0;
  for (int64_t start = 0; start < n; ++start) {
    if (id[start] != -1 || !pass(start)) continue;
    queue.clear();
    queue.push_back(static_cast<int32_t>(start));
    id[start] = next;
    // Goes by index because the queue grows inside the loop, which could invalidate iterators.
    for (std::size_t q = 0; q < queue.size(); ++q) {
      const int64_t c = queue[q];
      const int64_t x = c % size;
      const int64_t y = c / size;
      const int64_t around[4] = {x > 0 ? c - 1 : -1, x < size - 1 ? c + 1 : -1, y > 0 ? c - size : -1,
                                 y < size - 1 ? c + size : -1};
      for (int64_t nb : around) {
        if (nb < 0 || id[nb] != -1 || !pass(nb)) continue;
        id[nb] = next;
        queue.push_back(static_cast<int32_t>(nb));
      }
    }
    ++next;
  }
  return next;
}

}  // namespace

// Clears features that wall off walkable ground. A mass is an area joined when features are
// ignored, a pocket an area joined with them in place. The largest pocket of each mass counts as
// connected, and others of 30 cells or more get a path cut to a connected one. Smaller pockets
// stay closed.
void Generator::connectPockets() {
  auto walk = [&](int64_t c) { return inSet(kWalkable, terrain[c]); };
  // Reads features live, so cells cleared for one pocket are free to cross for the next. Feature 5
  // does not block.
  auto open = [&](int64_t c) { return walk(c) && (features[c] == 0 || features[c] == 5); };

  std::vector<int32_t> mass, pocket, queue;
  queue.reserve(static_cast<std::size_t>(n));
  const int32_t masses = labelComponents(size, walk, mass, queue);
  const int32_t pockets = labelComponents(size, open, pocket, queue);

  std::vector<int64_t> pocketSize(pockets, 0);
  std::vector<int32_t> pocketMass(pockets, -1);
  for (int64_t c = 0; c < n; ++c) {
    if (pocket[c] < 0) continue;
    ++pocketSize[pocket[c]];
    // Open cells are also walkable, so a pocket lies within a single mass and each of its cells
    // writes the same value.
    pocketMass[pocket[c]] = mass[c];
  }
  std::vector<int32_t> mainPocket(masses, -1);
  for (int32_t p = 0; p < pockets; ++p) {
    int32_t& best = mainPocket[pocketMass[p]];
    // The strict comparison gives a tie to the lower pocket number.
    if (best < 0 || pocketSize[p] > pocketSize[best]) best = p;
  }
  std::vector<uint8_t> connected(pockets, 0);
  for (int32_t p : mainPocket) {
    if (p >= 0) connected[p] = 1;
  }

  std::vector<int32_t> candidates;
  for (int32_t p = 0; p < pockets; ++p) {
    if (!connected[p] && pocketSize[p] >= 30) candidates.push_back(p);
  }
  if (candidates.empty()) return;
  // Largest first, since a joined pocket becomes a target for the later ones. std::sort does not
  // keep equal elements in order, so the pocket number settles ties and the result stays the same
  // everywhere.
  std::sort(candidates.begin(), candidates.end(), [&](int32_t a, int32_t b) {
    return pocketSize[a] != pocketSize[b] ? pocketSize[a] > pocketSize[b] : a < b;
  });

  // Cells of each pocket in index order: offsets into one flat list.
  std::vector<int64_t> first(static_cast<std::size_t>(pockets) + 1, 0);
  // Running totals: pockets of 3 and 5 cells give 0, 3, 8, so pocket 1 occupies entries 3 to 7.
  for (int32_t p = 0; p < pockets; ++p) first[p + 1] = first[p] + pocketSize[p];
  std::vector<int32_t> cellsOf(static_cast<std::size_t>(first[pockets]));
  {
    std::vector<int64_t> fill(first.begin(), first.end() - 1);
    for (int64_t c = 0; c < n; ++c) {
      if (pocket[c] >= 0) cellsOf[fill[pocket[c]]++] = static_cast<int32_t>(c);
    }
  }

  // 0-1 breadth-first search, one cost layer at a time: open cells extend the
  // current layer, cells with a blocking feature start the next one.
  constexpr int64_t kMaxLayers = 200;
  // Storing the candidate's index instead of a flag saves clearing the array for each search:
  // marks of earlier candidates simply do not match.
  std::vector<int32_t> seen(static_cast<std::size_t>(n), -1);  // candidate index that reached the cell
  std::vector<int32_t> parent(static_cast<std::size_t>(n), -1);
  std::vector<int32_t> layer, nextLayer;
  for (std::size_t ci = 0; ci < candidates.size(); ++ci) {
    const int32_t p = candidates[ci];
    if (connected[p]) continue;
    const auto mark = static_cast<int32_t>(ci);
    layer.clear();
    nextLayer.clear();
    // The whole pocket starts at cost 0, so the path may leave from whichever edge is cheapest.
    for (int64_t k = first[p]; k < first[p + 1]; ++k) {
      const int32_t c = cellsOf[k];
      seen[c] = mark;
      parent[c] = -1;
      layer.push_back(c);
    }
    int64_t found = -1;
    // The layer number is the count of blocking cells crossed so far. Entering a cell costs the
    // same from any side, so its first visit is already the cheapest. A pocket that needs 200 or
    // more cells cleared is left closed.
    for (int64_t cost = 0; cost < kMaxLayers && found < 0 && !layer.empty(); ++cost) {
      for (std::size_t q = 0; q < layer.size() && found < 0; ++q) {
        const int64_t c = layer[q];
        const int64_t x = c % size;
        const int64_t y = c / size;
        const int64_t around[4] = {x > 0 ? c - 1 : -1, x < size - 1 ? c + 1 : -1, y > 0 ? c - size : -1,
                                   y < size - 1 ? c + size : -1};
        for (int64_t nb : around) {
          if (nb < 0 || seen[nb] == mark || !walk(nb)) continue;
          seen[nb] = mark;
          parent[nb] = static_cast<int32_t>(c);
          if (pocket[nb] >= 0 && connected[pocket[nb]]) {
            found = nb;
            break;
          }
          if (open(nb)) {
            layer.push_back(static_cast<int32_t>(nb));
          } else {
            nextLayer.push_back(static_cast<int32_t>(nb));
          }
        }
      }
      std::swap(layer, nextLayer);
      nextLayer.clear();
    }
    if (found < 0) continue;
    // Follows the parents back to the pocket, whose cells end the chain with -1, and clears
    // blocking features of any kind on the way.
    for (int64_t c = found; c >= 0; c = parent[c]) {
      if (features[c] != 0 && features[c] != 5) features[c] = 0;
    }
    connected[p] = 1;
  }
}

// Picks start cells from a grid of every third cell, keeping those more than two cells from water
// with suitable ground around them. It reads angles, terrain and waterDist, so shape must have
// run.
std::vector<int64_t> Generator::starts(int64_t players) {
  const int64_t margin = std::max<int64_t>(size / 10, 10);
  const int64_t h = size / 2;
  // Samples 36 points of the surrounding 11 by 11 area rather than all of it. The margin of at
  // least 10 keeps these reads inside the map.
  static constexpr int64_t kOffsets[6] = {-5, -3, -1, 1, 3, 5};
  std::vector<int64_t> candidates;
  for (int64_t y = margin; y <= size - margin - 1; y += 3) {
    for (int64_t x = margin; x <= size - margin - 1; x += 3) {
      if (waterDist[y * size + x] <= 2) continue;
      bool roomy = true;
      for (int64_t dy : kOffsets) {
        for (int64_t dx : kOffsets) {
          if (!inSet(kStartTerrain, terrain[(y + dy) * size + x + dx])) roomy = false;
        }
      }
      if (roomy) candidates.push_back(y * size + x);
    }
  }
  if (candidates.empty()) {
    // With no candidate at all, every player gets the centre cell, so callers still receive one
    // entry per player.
    return std::vector<int64_t>(static_cast<std::size_t>(std::max<int64_t>(players, 0)), h * size + h);
  }

  auto distance2 = [&](int64_t a, int64_t bx, int64_t by) {
    return square(a % size - bx) + square(a / size - by);
  };
  std::vector<int64_t> result;
  if (flavour == MapFlavour::goldRush) {
    for (int64_t angle : angles) {
      const auto [cx, cy] = circle(angle);
      // Walks outwards from the centre along the player's angle to the first land. Distances up to
      // half the lake's radius are skipped so that a bulge of the island is not taken for the far
      // shore; on a 256 map the search begins at 36.
      int64_t i = islandR + 2;
      for (; i < size / 2 - 2; ++i) {
        if (i <= lakeR / 2) continue;
        const int64_t cell = (h + cy * i / 1024) * size + h + cx * i / 1024;
        if (inSet(kLandTerrain, terrain[cell])) break;
      }
      // Aims 10 cells beyond the shore. The point may fall outside the map, but it is only used to
      // measure distances, never as an index.
      const int64_t tx = h + (i + 10) * cx / 1024;
      const int64_t ty = h + (i + 10) * cy / 1024;
      int64_t best = candidates[0];
      int64_t bestD = distance2(best, tx, ty);
      for (int64_t c : candidates) {
        const int64_t d = distance2(c, tx, ty);
        if (d < bestD) {
          best = c;
          bestD = d;
        }
      }
      result.push_back(best);
    }
    return result;
  }

  if (players < 1) return result;
  const int64_t count = static_cast<int64_t>(candidates.size());
  result.push_back(candidates[rng.below(count)]);
  // Each further start goes where it is farthest from every start so far.
  std::vector<int64_t> nearest(candidates.size());
  for (std::size_t j = 0; j < candidates.size(); ++j) {
    nearest[j] = distance2(candidates[j], result[0] % size, result[0] / size);
  }
  while (static_cast<int64_t>(result.size()) < players) {
    std::size_t best = 0;
    for (std::size_t j = 1; j < candidates.size(); ++j) {
      // Ties go to the first candidate. If there are fewer candidates than players, all distances
      // reach 0 and the first candidate is repeated, so the loop still ends.
      if (nearest[j] > nearest[best]) best = j;
    }
    const int64_t chosen = candidates[best];
    result.push_back(chosen);
    for (std::size_t j = 0; j < candidates.size(); ++j) {
      nearest[j] = std::min(nearest[j], distance2(candidates[j], chosen % size, chosen / size));
    }
  }
  return result;
}

// Runs the steps from shapes to features, each reading arrays filled by the one before. g is the
// base noise scale, a fifth of the size: 51 on a 256 map.
void Generator::shape(int64_t players) {
  const int64_t g = std::max<int64_t>(size / 5, 8);
  const int64_t h = size / 2;
  drawShapes(players, h);
  buildMask(g, h);
  buildHeight(g);
  // Sea level is set by rank to match the flavour's land share: 42 percent of land puts it at the
  // 58th percentile of height. The gold rush uses -1, below every height, so all of it begins as
  // land.
  const int64_t s = flavour == MapFlavour::goldRush
                        ? -1
                        : percentile(height, 100 - kFlavours[static_cast<int>(flavour)].landShare);
  buildRise(s, g);
  buildTerrain(s, g);

  // The distances are complete before any terrain changes, so new shallows cannot affect which
  // other cells become shallow.
  landDist = distanceFrom(kLandTerrain, 3);
  for (int64_t i = 0; i < n; ++i) {
    if (terrain[i] == kDeepWater && landDist[i] <= 2) terrain[i] = kShallowWater;
  }
  waterDist = distanceFrom(kWaterTerrain, 2);
  for (int64_t i = 0; i < n; ++i) {
    const uint8_t t = terrain[i];
    // Only these three terrains turn to beach; hills, taiga and snow run right down to the water.
    if ((t == kGrassland || t == kSteppe || t == kDesert) && waterDist[i] == 1) terrain[i] = kBeach;
  }

  growForests();
  placeFeatures();
  if (flavour == MapFlavour::goldRush) seedGoldIsland(h);
}

// Meant to be called once per Generator: shapes and angles are appended, features are not reset
// and the random sequence carries on from where it stopped.
GeneratedMap Generator::run(int64_t players) {
  shape(players);
  connectPockets();
  std::vector<int64_t> startCells = starts(players);
  return GeneratedMap{WorldMap(size, terrain, features, elevation), std::move(startCells)};
}

}  // namespace mapgen
}  // namespace qv
