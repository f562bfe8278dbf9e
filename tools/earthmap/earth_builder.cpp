#include "tools/earthmap/earth_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <numbers>
#include <utility>

#include "map/map_generator_internal.h"
#include "map/flood_fill.h"
#include "map/town_site.h"

namespace qv::earthmap {

namespace {

// ---- Tuning -----------------------------------------------------------------
// Heights are metres; relief is the highest minus the lowest land point of the
// smoothed elevation within kReliefReach of the cell's centre.

// A cell is land when at least half of its sample points are.
constexpr double kLandShare = 0.5;

// Ruggedness = relief + a share of the height: high ground is rougher to
// cross than its relief alone says. Mountains are impassable.
constexpr double kReliefReach = 0.18;  // degrees of latitude each way
constexpr double kHeightShare = 0.15;
constexpr double kMountainRugged = 1450;
constexpr double kHillRugged = 450;

// Cold: latitude plus elevation (a kilometre up is about as cold as 6.5
// degrees towards the pole).
constexpr double kDegreesPerKm = 6.5;
constexpr double kTundraCold = 67;  // treeless north: snow
constexpr double kTaigaCold = 56;   // forest from here on is taiga

// Aridity from the picture's colour (see aridityOf).
constexpr double kDesertAridity = 0.80;
constexpr double kSteppeAridity = 0.45;
constexpr double kOwnGreenMargin = 0.08;

// Water: shallow along every coast and over the continental shelves.
constexpr int64_t kCoastShallows = 1;
constexpr double kShelfDepth = -110;

// Features, as in the random generator: draws out of 100000 per cell.
constexpr uint32_t kFishDraw = 4000;
constexpr uint32_t kPlainGoldDraw = 70, kPlainStoneDraw = 140;
constexpr uint32_t kHillGoldDraw = 700, kHillStoneDraw = 1400;
constexpr uint32_t kBerryDraw = 420, kHuntDraw = 900;
constexpr uint32_t kNoiseSeed = 0x5EA1EA7Fu;
constexpr uint32_t kRngSeed = 0x0E4A47B1u;

// Enclosed pockets.
constexpr int64_t kSmallestPass = 6;        // smaller pockets among mountains are sealed
constexpr int64_t kSmallestClearing = 30;   // as the random generator
constexpr int64_t kPocketSearchLayers = 200;

// Land elevation is stored in steps, water in depth bands, so that the
// run-length packing finds runs.
constexpr int64_t kLandStep = 25;
constexpr std::array<int16_t, 12> kDepthBands{-5, -20, -50, -100, -150, -200, -500, -1000, -2000, -3000, -4000, -5000};

// ---- Small helpers ------------------------------------------------------------

bool isLand(uint8_t t) { return t >= kBeach && t <= kMountains; }
bool isWater(uint8_t t) { return t == kDeepWater || t == kShallowWater; }

// The random generator's value noise (0..1023), with the Earth map's own seed.
int64_t noise(int64_t x, int64_t y, int64_t scale, uint32_t salt) { return mapgen::noise(kNoiseSeed, x, y, scale, salt); }

// xorshift32, the same shape as the random generator's.
struct Rng {
  uint32_t s;
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  uint32_t below(uint32_t k) { return next() % k; }
};

// Breadth-first distance over 4-neighbours from every cell passing `from`,
// capped at maxD + 1.
template <class Pred>
std::vector<int32_t> distanceFrom(const std::vector<uint8_t>& terrain, int64_t size, Pred from, int32_t maxD) {
  std::vector<int32_t> dist(terrain.size(), maxD + 1);
  std::deque<int64_t> queue;
  for (int64_t i = 0; i < int64_t(terrain.size()); ++i) {
    if (from(terrain[i])) {
      dist[i] = 0;
      queue.push_back(i);
    }
  }
  while (!queue.empty()) {
    const int64_t i = queue.front();
    queue.pop_front();
    if (dist[i] >= maxD) continue;
    const int64_t x = i % size, y = i / size;
    const int64_t next[4] = {x > 0 ? i - 1 : -1, x + 1 < size ? i + 1 : -1, y > 0 ? i - size : -1,
                             y + 1 < size ? i + size : -1};
    for (int64_t j : next) {
      if (j >= 0 && dist[j] > dist[i] + 1) {
        dist[j] = dist[i] + 1;
        queue.push_back(j);
      }
    }
  }
  return dist;
}

// Joins enclosed pockets to the rest of their landmass, as the random
// generator does for clearings among trees: `walk` cells make up a landmass,
// `open` cells make up pockets; on each landmass the largest pocket is
// connected from the start, and each other pocket of at least `minCells`
// cells (largest first) is joined by the path from it with the fewest
// blocked (walk but not open) cells, within `maxLayers`, each of which
// `open_up` makes open. Pockets too small to join are handed to `seal`.
// Returns the number of cells opened.
template <class Walk, class Open, class OpenUp, class Seal>
int64_t connectPockets(int64_t size, Walk walk, Open open, OpenUp openUp, int64_t minCells, Seal seal) {
  const int64_t cells = size * size;
  std::vector<int64_t> massSizes, pocketSizes;
  const auto mass = labelAreas(size, cells, walk, massSizes);
  const auto pocket = labelAreas(size, cells, open, pocketSizes);
  const auto pockets = int64_t(pocketSizes.size());
  std::vector<int32_t> pocketMass(std::size_t(pockets), -1);
  for (int64_t i = 0; i < cells; ++i) {
    if (pocket[i] >= 0) pocketMass[pocket[i]] = mass[i];
  }
  std::vector<int32_t> mainOf(massSizes.size(), -1);
  for (int32_t p = 0; p < pockets; ++p) {
    int32_t& best = mainOf[pocketMass[p]];
    if (best < 0 || pocketSizes[p] > pocketSizes[best]) best = p;
  }
  std::vector<uint8_t> connected(std::size_t(pockets), 0);
  for (int32_t m : mainOf) {
    if (m >= 0) connected[m] = 1;
  }
  std::vector<int32_t> candidates;
  for (int32_t p = 0; p < pockets; ++p) {
    if (connected[p]) continue;
    if (pocketSizes[p] >= minCells) {
      candidates.push_back(p);
    }
  }
  std::sort(candidates.begin(), candidates.end(), [&](int32_t a, int32_t b) {
    return pocketSizes[a] != pocketSizes[b] ? pocketSizes[a] > pocketSizes[b] : a < b;
  });
  // Cells of each pocket, for seeding the searches.
  std::vector<std::vector<int64_t>> members(static_cast<std::size_t>(pockets));
  for (int64_t i = 0; i < cells; ++i) {
    if (pocket[i] >= 0 && !connected[pocket[i]] && (pocketSizes[pocket[i]] >= minCells)) {
      members[pocket[i]].push_back(i);
    }
  }
  int64_t opened = 0;
  std::vector<int32_t> cost(std::size_t(cells), -1);
  std::vector<int64_t> from(std::size_t(cells), -1);
  std::vector<int64_t> touched;
  for (int32_t p : candidates) {
    if (connected[p]) continue;
    std::deque<int64_t> queue;
    for (int64_t i : members[p]) {
      cost[i] = 0;
      from[i] = -1;
      touched.push_back(i);
      queue.push_back(i);
    }
    int64_t reached = -1;
    while (!queue.empty() && reached < 0) {
      const int64_t i = queue.front();
      queue.pop_front();
      const int64_t x = i % size, y = i / size;
      const int64_t next[4] = {x > 0 ? i - 1 : -1, x + 1 < size ? i + 1 : -1, y > 0 ? i - size : -1,
                               y + 1 < size ? i + size : -1};
      for (int64_t j : next) {
        if (j < 0 || !walk(j)) continue;
        const int32_t step = open(j) ? 0 : 1;
        const int32_t c = cost[i] + step;
        if (c > kPocketSearchLayers) continue;
        if (cost[j] >= 0 && cost[j] <= c) continue;
        if (cost[j] < 0) touched.push_back(j);
        cost[j] = c;
        from[j] = i;
        if (pocket[j] >= 0 && connected[pocket[j]]) {
          reached = j;
          break;
        }
        if (step == 0) {
          queue.push_front(j);
        } else {
          queue.push_back(j);
        }
      }
    }
    if (reached >= 0) {
      for (int64_t i = reached; i >= 0; i = from[i]) {
        if (!open(i)) {
          openUp(i);
          ++opened;
        }
        // A small pocket the path runs through is part of the way now: it
        // must not be sealed.
        if (pocket[i] >= 0) connected[pocket[i]] = 1;
      }
      connected[p] = 1;
    }
    for (int64_t i : touched) {
      cost[i] = -1;
      from[i] = -1;
    }
    touched.clear();
  }
  for (int64_t i = 0; i < cells; ++i) {
    if (pocket[i] >= 0 && !connected[pocket[i]] && pocketSizes[pocket[i]] < minCells) seal(i);
  }
  return opened;
}

double brightness(const CellSamples& s, int64_t i) { return (s.red[i] + s.green[i] + s.blue[i]) / 3.0; }

// 0 for lush green, 1 and more for bare sand: bright ground is dry, and red
// ground drier than its brightness says (the red deserts of Australia are
// dark).
double aridityOf(double r, double g, double b) {
  const double light = (r + g + b) / 3.0;
  return std::clamp((light - 60.0) / 100.0, 0.0, 1.0) + 0.5 * std::clamp((r - g - 20.0) / 40.0, 0.0, 1.0);
}

}  // namespace

EarthProjection earthProjection(int64_t size, double north, double south, double margin) {
  auto miller = [](double lat) {
    return 1.25 * std::log(std::tan(std::numbers::pi / 4 + 0.4 * lat * std::numbers::pi / 180));
  };
  const double aspect = (miller(north) - miller(south)) / (2 * std::numbers::pi);
  const double diagonal = double(size) * std::numbers::sqrt2 - margin;
  EarthProjection p;
  p.size = size;
  p.spanX = std::floor(diagonal / (1 + aspect));
  p.spanY = std::floor(p.spanX * aspect + 0.5);
  p.north = north;
  p.south = south;
  return p;
}

CellSamples sampleCells(const EarthProjection& projection, const LandMask& land, const Elevation& elevation,
                        const ColourImage& colour, const std::vector<GeoLine>& rivers) {
  const int64_t size = projection.size;
  const auto cells = std::size_t(size * size);
  CellSamples s;
  s.size = size;
  s.inside.assign(cells, 0);
  for (auto* v : {&s.lat, &s.lon, &s.landShare, &s.metres, &s.relief, &s.red, &s.green, &s.blue}) {
    v->assign(cells, 0.0f);
  }
  // Sample points as offsets from the cell centre, in cells.
  constexpr std::array<double, 4> kInner{-0.375, -0.125, 0.125, 0.375};
  constexpr std::array<double, 5> kAround{-1.0, -0.5, 0.0, 0.5, 1.0};  // times kReliefReach
  for (int64_t y = 0; y < size; ++y) {
    for (int64_t x = 0; x < size; ++x) {
      const auto i = std::size_t(y * size + x);
      const double cx = double(x) + 0.5, cy = double(y) + 0.5;
      const auto centre = projection.latLonOf(cx, cy);
      if (!centre) continue;
      s.inside[i] = 1;
      s.lat[i] = float(centre->first);
      s.lon[i] = float(centre->second);
      int64_t landPoints = 0, points = 0;
      double metres = 0;
      Rgb rgb{};
      for (double oy : kInner) {
        for (double ox : kInner) {
          const auto ll = projection.latLonOf(cx + ox, cy + oy);
          if (!ll) continue;
          ++points;
          landPoints += land.land(ll->first, ll->second) ? 1 : 0;
          metres += elevation.at(ll->first, ll->second);
          const Rgb c = colour.at(ll->first, ll->second);
          for (int ch = 0; ch < 3; ++ch) rgb[ch] += c[ch];
        }
      }
      // Relief over a fixed stretch of ground (about 20 km each way), so that
      // the small cells of the far north are judged like the tropics; the sea
      // floor counts as sea level, so coasts are not taken for cliffs.
      double lo = 1e9, hi = -1e9;
      const double lonScale = 1.0 / std::max(0.2, std::cos(centre->first * std::numbers::pi / 180.0));
      for (double oy : kAround) {
        for (double ox : kAround) {
          const double lat = centre->first + oy * kReliefReach;
          const double m = std::max(0.0, elevation.at(lat, centre->second + ox * kReliefReach * lonScale));
          lo = std::min(lo, m);
          hi = std::max(hi, m);
        }
      }
      const double n = double(std::max<int64_t>(points, 1));
      s.landShare[i] = float(double(landPoints) / n);
      s.metres[i] = float(metres / n);
      s.relief[i] = float(std::max(0.0, hi - lo));
      s.red[i] = float(rgb[0] / n);
      s.green[i] = float(rgb[1] / n);
      s.blue[i] = float(rgb[2] / n);
    }
  }
  // Rivers: walk each segment in steps of a fifth of a cell.
  s.river.assign(cells, 0);
  for (const GeoLine& line : rivers) {
    for (std::size_t k = 0; k + 1 < line.size(); ++k) {
      // A step across the date line would cross the whole map.
      if (std::abs(line[k].second - line[k + 1].second) > 180) continue;
      const auto [ax, ay] = projection.gridOf(line[k].first, line[k].second);
      const auto [bx, by] = projection.gridOf(line[k + 1].first, line[k + 1].second);
      const auto steps = int64_t(std::ceil(std::hypot(bx - ax, by - ay) * 5)) + 1;
      for (int64_t t = 0; t <= steps; ++t) {
        const double f = double(t) / double(steps);
        const auto x = int64_t(std::floor(ax + (bx - ax) * f)), y = int64_t(std::floor(ay + (by - ay) * f));
        if (x >= 0 && y >= 0 && x < size && y < size) s.river[std::size_t(y * size + x)] = 1;
      }
    }
  }
  return s;
}

namespace {

class Builder {
 public:
  Builder(const EarthProjection& projection, const CellSamples& samples)
      : p_(projection), s_(samples), size_(projection.size), cells_(size_ * size_) {
    terrain_.assign(std::size_t(cells_), kEdge);
    features_.assign(std::size_t(cells_), 0);
    elevation_.assign(std::size_t(cells_), 0);
  }

  EarthLayers run(const std::vector<Capital>& capitals) {
    landAndWater();
    smoothColours();
    classifyLand();
    classifyWater();
    beaches();
    passes();
    for (const Capital& c : capitals) townSite(c);
    forests();
    otherFeatures();
    clearings();
    storeElevation();
    return EarthLayers{std::move(terrain_), std::move(features_), std::move(elevation_), stats_};
  }

 private:
  void landAndWater() {
    for (int64_t i = 0; i < cells_; ++i) {
      if (!s_.inside[i]) continue;
      terrain_[i] = s_.landShare[i] >= kLandShare ? kGrassland : kDeepWater;
    }
  }

  // The picture averaged over land cells within two cells, so that one
  // town's surroundings share a climate.
  void smoothColours() {
    const int64_t r = 2;
    for (auto* out : {&red_, &green_, &blue_}) out->assign(std::size_t(cells_), 0.0f);
    for (int64_t y = 0; y < size_; ++y) {
      for (int64_t x = 0; x < size_; ++x) {
        const int64_t i = y * size_ + x;
        if (!isLand(terrain_[i])) continue;
        double acc[3] = {0, 0, 0};
        int64_t n = 0;
        for (int64_t yy = std::max<int64_t>(0, y - r); yy <= std::min(size_ - 1, y + r); ++yy) {
          for (int64_t xx = std::max<int64_t>(0, x - r); xx <= std::min(size_ - 1, x + r); ++xx) {
            const int64_t j = yy * size_ + xx;
            if (!isLand(terrain_[j])) continue;
            acc[0] += s_.red[j];
            acc[1] += s_.green[j];
            acc[2] += s_.blue[j];
            ++n;
          }
        }
        red_[i] = float(acc[0] / double(n));
        green_[i] = float(acc[1] / double(n));
        blue_[i] = float(acc[2] / double(n));
      }
    }
  }

  uint8_t landTerrain(int64_t i) const {
    const double e = s_.metres[i];
    const double rugged = s_.relief[i] + kHeightShare * std::max(0.0, e);
    if (rugged >= kMountainRugged) return kMountains;
    const double r = red_[i], g = green_[i], b = blue_[i];
    const double light = (r + g + b) / 3.0;
    const double chroma = std::max({r, g, b}) - std::min({r, g, b});
    const double cold = std::abs(double(s_.lat[i])) + std::max(0.0, e) / 1000.0 * kDegreesPerKm;
    const bool ice = light >= 200 && chroma <= 30;
    if (ice) return kSnow;
    if (cold >= kTundraCold && light >= 40) return kSnow;
    if (rugged >= kHillRugged) return kHills;
    if (cold >= kTaigaCold && light < 45) return kTaiga;
    // The region decides, but a cell clearly greener than its region (a river
    // valley or an oasis in the desert) keeps its own green.
    const double aridity = std::min(aridityOf(r, g, b), aridityOf(s_.red[i], s_.green[i], s_.blue[i]) + kOwnGreenMargin);
    // Major rivers through dry land run in green valleys (the Nile, the
    // Tigris and Euphrates, the Indus).
    if (s_.river[i] && aridity >= kSteppeAridity) return kGrassland;
    if (aridity >= kDesertAridity) return kDesert;
    if (aridity >= kSteppeAridity) return kSteppe;
    if (cold >= kTaigaCold) return kTaiga;
    return kGrassland;
  }

  void classifyLand() {
    for (int64_t i = 0; i < cells_; ++i) {
      if (isLand(terrain_[i])) terrain_[i] = landTerrain(i);
    }
  }

  void classifyWater() {
    landDist_ = distanceFrom(terrain_, size_, isLand, 30);
    for (int64_t i = 0; i < cells_; ++i) {
      if (!isWater(terrain_[i])) continue;
      const double depth = s_.metres[i];
      const bool shallow = landDist_[i] <= kCoastShallows || depth > kShelfDepth;
      terrain_[i] = shallow ? kShallowWater : kDeepWater;
    }
  }

  // Sand where grassland, steppe or desert meets the water, as on random maps.
  void beaches() {
    waterDist_ = distanceFrom(terrain_, size_, isWater, 2);
    for (int64_t i = 0; i < cells_; ++i) {
      const uint8_t t = terrain_[i];
      if ((t == kGrassland || t == kSteppe || t == kDesert) && waterDist_[i] == 1) terrain_[i] = kBeach;
    }
  }

  // Mountains must not shut land in: every enclosed stretch of walkable land
  // gets a pass to the rest of its landmass (2 cells wide), and slivers too
  // small to matter become mountain.
  void passes() {
    auto walk = [&](int64_t i) { return isLand(terrain_[i]); };
    auto open = [&](int64_t i) { return walkableTerrain(terrain_[i]); };
    auto openUp = [&](int64_t i) {
      terrain_[i] = kHills;
      const int64_t x = i % size_;
      if (x + 1 < size_ && terrain_[i + 1] == kMountains) {
        terrain_[i + 1] = kHills;
        ++stats_.mountainPasses;
      }
    };
    auto seal = [&](int64_t i) {
      terrain_[i] = kMountains;
      ++stats_.sealedPockets;
    };
    stats_.mountainPasses += connectPockets(size_, walk, open, openUp, kSmallestPass, seal);
  }

  // A capital stands where its people built it: if the ground around its
  // start cell has no town site, the mountains nearest to it give way to
  // hills (the valleys they lived in are narrower than a cell).
  void townSite(const Capital& c) {
    const auto [gx, gy] = p_.gridOf(c.lat, c.lon);
    const int64_t start = int64_t(std::floor(gy)) * size_ + int64_t(std::floor(gx));
    if (findTownSite(terrain_, size_, start) >= 0 && walkableTerrain(terrain_[start])) return;
    const int64_t sx = start % size_, sy = start / size_;
    stats_.fixedCapitals.push_back(c.name);
    for (int64_t r = 0; r <= 6; ++r) {
      for (int64_t dy = -r; dy <= r; ++dy) {
        for (int64_t dx = -r; dx <= r; ++dx) {
          const int64_t x = sx + dx, y = sy + dy;
          if (x < 0 || y < 0 || x >= size_ || y >= size_) continue;
          uint8_t& t = terrain_[y * size_ + x];
          if (t == kMountains || (r <= 1 && !walkableTerrain(t))) {
            t = kHills;
            ++stats_.capitalFixes;
          }
        }
      }
      if (findTownSite(terrain_, size_, start) >= 0 && walkableTerrain(terrain_[start])) return;
    }
  }

  // Trees by how green the picture is, thinned by the random generator's
  // noise so that forests have clearings and paths.
  void forests() {
    waterDist_ = distanceFrom(terrain_, size_, isWater, 2);
    for (int64_t y = 0; y < size_; ++y) {
      for (int64_t x = 0; x < size_; ++x) {
        const int64_t i = y * size_ + x;
        const uint8_t t = terrain_[i];
        if (t < kGrassland || t > kHills || waterDist_[i] == 1) continue;
        const double light = brightness(s_, i);
        double density = 0;
        switch (t) {
          case kGrassland: density = 900 * std::clamp((85.0 - light) / 55.0, 0.08, 1.0); break;
          case kSteppe: density = 150 * std::clamp((120.0 - light) / 40.0, 0.1, 1.0); break;
          case kDesert: density = 4; break;
          case kTaiga: density = 800 * std::clamp((75.0 - light) / 40.0, 0.15, 1.0); break;
          case kSnow: density = 12; break;
          case kHills: density = 700 * std::clamp((85.0 - light) / 55.0, 0.02, 1.0); break;
          default: break;
        }
        const int64_t r = std::clamp<int64_t>((noise(x, y, 7, 31) - 430) * 27 / 10, 0, 1280);
        const uint32_t draw = rng_.next();
        if (int64_t(draw % (1u << 20)) < int64_t(density) * r) features_[i] = 1;
      }
    }
  }

  bool openLand(int64_t i) const {
    const uint8_t t = terrain_[i];
    return t >= kBeach && t <= kHills && t != kSnow && waterDist_[i] != 1;
  }

  void deposit(int64_t i, uint8_t f) {
    const int64_t x = i % size_, y = i / size_;
    if (x <= 1 || y <= 1 || x + 3 >= size_ || y + 3 >= size_) return;
    for (int64_t yy = y - 1; yy <= y + 2; ++yy) {
      for (int64_t xx = x - 1; xx <= x + 2; ++xx) {
        const uint8_t g = features_[yy * size_ + xx];
        if (g == 2 || g == 3) return;
      }
    }
    for (int64_t yy = y; yy <= y + 1; ++yy) {
      for (int64_t xx = x; xx <= x + 1; ++xx) {
        const int64_t j = yy * size_ + xx;
        if (!openLand(j) || features_[j] != 0) return;
      }
    }
    for (int64_t yy = y; yy <= y + 1; ++yy) {
      for (int64_t xx = x; xx <= x + 1; ++xx) features_[yy * size_ + xx] = f;
    }
  }

  void cluster(int64_t i, uint8_t f, int64_t count) {
    for (int64_t step = 0; count > 0 && step < 4 * count; ++step) {
      if (openLand(i) && features_[i] == 0) {
        features_[i] = f;
        --count;
      }
      const uint32_t r = rng_.next() & 3u;
      i += r == 0 ? 1 : r == 1 ? -1 : r == 2 ? size_ : -size_;
      if (i < 0 || i >= cells_) return;
    }
  }

  // Fish, deposits, berries and game, drawn cell by cell as on random maps.
  void otherFeatures() {
    for (int64_t i = 0; i < cells_; ++i) {
      if (features_[i] != 0) continue;
      const uint32_t r = rng_.below(100000);
      const uint8_t t = terrain_[i];
      if (t == kShallowWater) {
        if (r < kFishDraw) features_[i] = 5;
      } else if (t >= kGrassland && t <= kTaiga) {
        if (r < kPlainGoldDraw) {
          deposit(i, 2);
        } else if (r < kPlainStoneDraw) {
          deposit(i, 3);
        } else if (t != kDesert && r < kBerryDraw) {
          cluster(i, 4, int64_t(rng_.below(3)) + 4);
        } else if (r < kHuntDraw) {
          if (openLand(i)) features_[i] = 6;
        }
      } else if (t == kHills) {
        if (r < kHillGoldDraw) {
          deposit(i, 2);
        } else if (r < kHillStoneDraw) {
          deposit(i, 3);
        } else if (r >= 90000 && r < 90000 + kHuntDraw / 2) {
          if (openLand(i)) features_[i] = 6;
        }
      } else if (t == kSnow) {
        if (r < kHuntDraw / 3 && openLand(i)) features_[i] = 6;
      }
    }
  }

  // Every clearing of 30 cells or more can be reached on foot.
  void clearings() {
    auto walk = [&](int64_t i) { return walkableTerrain(terrain_[i]); };
    auto open = [&](int64_t i) { return walkableTerrain(terrain_[i]) && (features_[i] == 0 || features_[i] == 5); };
    auto openUp = [&](int64_t i) {
      const uint8_t f = features_[i];
      if (f == 2 || f == 3) {
        // A deposit goes whole: its block is the only ore within a cell.
        const int64_t x = i % size_, y = i / size_;
        for (int64_t yy = std::max<int64_t>(0, y - 1); yy <= std::min(size_ - 1, y + 1); ++yy) {
          for (int64_t xx = std::max<int64_t>(0, x - 1); xx <= std::min(size_ - 1, x + 1); ++xx) {
            if (features_[yy * size_ + xx] == f) features_[yy * size_ + xx] = 0;
          }
        }
      }
      features_[i] = 0;
    };
    auto keep = [](int64_t) {};
    stats_.forestClearings += connectPockets(size_, walk, open, openUp, kSmallestClearing, keep);
  }

  // Heights in steps of 25 m on land (at least 2 m: land below sea level is
  // drawn as low land); depth bands under water.
  void storeElevation() {
    for (int64_t i = 0; i < cells_; ++i) {
      const uint8_t t = terrain_[i];
      if (isLand(t)) {
        const double e = std::max(2.0, double(s_.metres[i]));
        const auto q = int64_t(std::llround(e / double(kLandStep))) * kLandStep;
        elevation_[i] = int16_t(std::clamp<int64_t>(std::max<int64_t>(q, 2), 2, 9000));
      } else if (isWater(t)) {
        // Lakes and the Caspian carry their surface height, not their depth:
        // there the depth grows with the distance from the shore.
        double depth = s_.metres[i];
        if (depth > -45) depth = std::min(-5.0, -5.0 - 15.0 * double(landDist_[i] - 1));
        int16_t band = kDepthBands.front();
        for (int16_t b : kDepthBands) {
          if (depth <= double(b)) band = b;
        }
        elevation_[i] = band;
      }
    }
  }

  const EarthProjection& p_;
  const CellSamples& s_;
  int64_t size_, cells_;
  std::vector<uint8_t> terrain_, features_;
  std::vector<int16_t> elevation_;
  std::vector<float> red_, green_, blue_;
  std::vector<int32_t> landDist_, waterDist_;
  Rng rng_{kRngSeed};
  BuildStats stats_;
};

}  // namespace

EarthLayers buildEarth(const EarthProjection& projection, const CellSamples& samples,
                       const std::vector<Capital>& capitals) {
  return Builder(projection, samples).run(capitals);
}

}  // namespace qv::earthmap
