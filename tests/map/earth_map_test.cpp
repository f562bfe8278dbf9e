// The shipped Earth map: it decodes, it fits its projection, it looks like the
// Earth where everyone knows what the Earth looks like, and every
// civilisation can found its town at its capital.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "map/world_map.h"
#include "map/flood_fill.h"
#include "map/town_site.h"

namespace qv {
namespace {

bool water(uint8_t t) { return t == kDeepWater || t == kShallowWater; }

// One decoded map serves all the tests, which get it as const, because loading millions of cells
// for each test would be slow.
class EarthMap : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string path = std::string(QV_SOURCE_DIR) + "/assets/maps/earth.qrvw";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << path << " (make earth-map builds it)";
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    map_ = new WorldMap(WorldMap::decode(bytes));
  }
  static void TearDownTestSuite() {
    delete map_;
    map_ = nullptr;
  }

  static const WorldMap& map() { return *map_; }
  static int64_t n() { return map_->size(); }
  static uint8_t terrainAt(int64_t x, int64_t y) { return map_->terrain()[static_cast<std::size_t>(y * n() + x)]; }

  // Match setup's start cell: the projected point, floored.
  static int64_t startCell(double lat, double lon) {
    // gridOf gives fractional grid coordinates: (10.7, 3.2) on a 2048-wide map becomes 3 * 2048 +
    // 10 = 6154. Floor, unlike a cast, keeps a point just off the map at -1 instead of moving it
    // to 0. The result is not checked against the map here.
    const auto [gx, gy] = map_->earth()->gridOf(lat, lon);
    return static_cast<int64_t>(std::floor(gy)) * n() + static_cast<int64_t>(std::floor(gx));
  }

  // Negative when no site is found.
  static int64_t townSite(int64_t start) { return findTownSite(map_->terrain(), n(), start); }

  // Labels the 4-connected components of the cells passing `member`.
  template <class Pred>
  static std::vector<int32_t> components(Pred member, std::vector<int64_t>& sizes) {
    // Cells that fail the test get label -1; the others get a label that indexes `sizes`.
    return labelAreas(n(), n() * n(), member, sizes);
  }

  static WorldMap* map_;
};

WorldMap* EarthMap::map_ = nullptr;

struct Capital {
  const char* name;
  double lat, lon;
};

// The civilisations' start points.
constexpr std::array<Capital, 9> kCapitals{{
    {"Rome", 41.9, 12.5},
    {"Egypt", 29.9, 31.2},
    {"Persia", 29.9, 52.9},
    {"Han", 34.3, 108.9},
    {"Saba", 15.4, 45.3},
    {"Akkad", 33.1, 44.5},
    {"Ottomans", 41.01, 28.98},
    {"Nabataeans", 30.33, 35.44},
    {"Mughals", 27.18, 78.04},
}};

TEST_F(EarthMap, IsAtLeast2048CellsWithAMillerRectangleThatFitsTheSquare) {
  ASSERT_TRUE(map().earth().has_value());
  const EarthProjection& p = *map().earth();
  EXPECT_GE(n(), 2048);
  EXPECT_EQ(p.size, n());
  EXPECT_NEAR(p.north, 72, 3);
  EXPECT_NEAR(p.south, -56, 3);
  // A w by h rectangle turned by 45 degrees needs a square of side (w + h) / sqrt(2), so on 2048
  // cells the two spans may add up to about 2896.
  EXPECT_LE(p.spanX + p.spanY, static_cast<double>(n()) * std::numbers::sqrt2);
  auto miller = [](double lat) {
    return 1.25 * std::log(std::tan(std::numbers::pi / 4 + 0.4 * lat * std::numbers::pi / 180));
  };
  // The width stands for all 360 degrees of longitude, 2 pi in Miller's units. For 72 north and 56
  // south the heights are about 1.55 and -1.10, which gives 2.64 / 6.28, or 0.42.
  const double aspect = (miller(p.north) - miller(p.south)) / (2 * std::numbers::pi);
  EXPECT_NEAR(p.spanY / p.spanX, aspect, 0.01) << "degrees of latitude and longitude keep Miller's proportions";
}

TEST_F(EarthMap, CellsOffTheProjectedRectangleAreMapEdgeWithNothingOnThem) {
  const EarthProjection& p = *map().earth();
  int64_t wrong = 0, featuresOnEdge = 0;
  for (int64_t y = 0; y < n(); ++y) {
    for (int64_t x = 0; x < n(); ++x) {
      const bool inside = p.latLonOf(static_cast<double>(x) + 0.5, static_cast<double>(y) + 0.5).has_value();
      const uint8_t t = terrainAt(x, y);
      // Equal means wrong in either direction: a cell on the Earth marked as edge, or one off it
      // that is not. Errors are counted, as a message per cell could run to millions.
      if (inside == (t == kEdge)) ++wrong;
      if (t == kEdge && map().features()[static_cast<std::size_t>(y * n() + x)] != 0) ++featuresOnEdge;
    }
  }
  EXPECT_EQ(wrong, 0) << "cells whose centre is on the Earth must not be map edge, and the others must be";
  EXPECT_EQ(featuresOnEdge, 0);
  EXPECT_EQ(terrainAt(0, 0), kEdge);
  EXPECT_EQ(terrainAt(n() - 1, n() - 1), kEdge);
}

TEST_F(EarthMap, EveryCapitalStartsOnLandWithATownSiteWithin24Rings) {
  for (const Capital& c : kCapitals) {
    SCOPED_TRACE(c.name);
    const int64_t start = startCell(c.lat, c.lon);
    ASSERT_TRUE(start >= 0 && start < n() * n());
    EXPECT_TRUE(walkableTerrain(map().terrain()[static_cast<std::size_t>(start)]));
    EXPECT_GE(townSite(start), 0);
  }
}

// Reachability works both ways and carries over from one capital to the next, so comparing each
// with Rome covers every pair. The labels are taken at the town sites, not at the start cells.
TEST_F(EarthMap, AllCapitalsCanReachEachOtherOnFoot) {
  std::vector<int64_t> sizes;
  const auto area = components([&](int64_t i) { return walkableTerrain(map().terrain()[static_cast<std::size_t>(i)]); }, sizes);
  const int32_t rome = area[static_cast<std::size_t>(townSite(startCell(kCapitals[0].lat, kCapitals[0].lon)))];
  for (const Capital& c : kCapitals) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(area[static_cast<std::size_t>(townSite(startCell(c.lat, c.lon)))], rome);
  }
}

TEST_F(EarthMap, EgyptAndTheNabataeansAreFarEnoughApartForTwoTowns) {
  // These coordinates repeat the Egypt and Nabataeans entries of kCapitals and have to change with
  // them.
  const int64_t a = startCell(29.9, 31.2), b = startCell(30.33, 35.44);
  // The remainder by n is x and the quotient y. At more than 16 cells apart, at least one axis
  // differs by over 11, so 8-wide squares centred on the two points cannot overlap.
  const double d = std::hypot(static_cast<double>(a % n() - b % n()), static_cast<double>(a / n() - b / n()));
  EXPECT_GT(d, 16.0) << "two 8 x 8 sites must fit between the closest pair of capitals";
}

TEST_F(EarthMap, SeasDesertsAndMountainsLieWhereTheyAreOnEarth) {
  struct Place {
    const char* name;
    double lat, lon;
    std::vector<uint8_t> terrain;  // any of these
  };
  const std::vector<Place> places{
      {"Mediterranean", 35.0, 18.0, {kDeepWater}},
      {"Black Sea", 43.5, 34.0, {kDeepWater}},
      {"Caspian Sea", 42.0, 50.5, {kDeepWater, kShallowWater}},
      {"Red Sea", 20.0, 38.5, {kDeepWater, kShallowWater}},
      {"Persian Gulf", 27.0, 51.0, {kShallowWater}},
      {"North Atlantic", 40.0, -40.0, {kDeepWater}},
      {"Sahara", 23.0, 10.0, {kDesert}},
      {"Rub al Khali", 20.0, 50.0, {kDesert}},
      {"Karakum", 39.0, 60.0, {kDesert}},
      {"Kazakh steppe", 48.0, 68.0, {kSteppe}},
      {"Siberian taiga", 60.0, 100.0, {kTaiga}},
      {"Arctic Siberia", 70.0, 120.0, {kSnow}},
      {"Amazon", -5.0, -60.0, {kGrassland}},
      {"Mont Blanc", 45.9, 6.9, {kMountains}},
      {"Himalaya", 28.0, 86.9, {kMountains}},
      {"Aconcagua", -32.6, -70.0, {kMountains}},
      {"Colorado Rockies", 39.1, -106.4, {kMountains}},
      {"Zagros", 33.5, 47.5, {kHills, kMountains}},
      {"Tibet", 33.0, 88.0, {kHills}},
  };
  for (const Place& p : places) {
    const int64_t cell = startCell(p.lat, p.lon);
    const uint8_t t = map().terrain()[static_cast<std::size_t>(cell)];
    // The cast prints the terrain as a number; a uint8_t would go out as a character.
    EXPECT_NE(std::find(p.terrain.begin(), p.terrain.end(), t), p.terrain.end())
        << p.name << " has terrain " << int(t);
  }
}

TEST_F(EarthMap, FeaturesStandOnTheirGround) {
  int64_t misplaced = 0;
  for (std::size_t i = 0; i < map().terrain().size(); ++i) {
    const uint8_t f = map().features()[i], t = map().terrain()[i];
    if (f == 0) continue;
    // Code 5 is fish, the one feature that belongs in water; every other code needs ground a unit
    // can walk on.
    const bool ok = f == 5 ? t == kShallowWater : walkableTerrain(t);
    if (!ok) ++misplaced;
  }
  EXPECT_EQ(misplaced, 0) << "fish only in shallow water; trees, deposits, berries and game only on walkable land";
}

// Flood-fills each deposit over all eight neighbours. Two blocks that touch at a corner merge into
// one group of eight cells, which then fails the size check, so this also proves the gap between
// them.
TEST_F(EarthMap, DepositsAreSeparateTwoByTwoBlocksAwayFromWater) {
  const auto& f = map().features();
  auto deposit = [&](int64_t i) { return f[static_cast<std::size_t>(i)] == 2 || f[static_cast<std::size_t>(i)] == 3; };
  // Diagonal contact counts: blocks need a clear ring between them.
  std::vector<int32_t> id(f.size(), -1);
  int64_t blocks = 0, malformed = 0, byWater = 0;
  for (int64_t s = 0; s < n() * n(); ++s) {
    if (!deposit(s) || id[static_cast<std::size_t>(s)] >= 0) continue;
    std::vector<int64_t> cells{s}, stack{s};
    // Marking a cell when it is pushed, not when popped, keeps it from being pushed twice.
    id[static_cast<std::size_t>(s)] = static_cast<int32_t>(blocks);
    while (!stack.empty()) {
      const int64_t i = stack.back();
      stack.pop_back();
      for (int64_t dy = -1; dy <= 1; ++dy) {
        for (int64_t dx = -1; dx <= 1; ++dx) {
          const int64_t x = i % n() + dx, y = i / n() + dy;
          // Checked on x and y, since an index past the end of a row would name a cell in the next
          // one.
          if (!map().inBounds(x, y)) continue;
          const int64_t j = y * n() + x;
          if (!deposit(j) || id[static_cast<std::size_t>(j)] >= 0) continue;
          id[static_cast<std::size_t>(j)] = static_cast<int32_t>(blocks);
          cells.push_back(j);
          stack.push_back(j);
        }
      }
    }
    ++blocks;
    int64_t minX = n(), minY = n(), maxX = -1, maxY = -1;
    for (int64_t c : cells) {
      minX = std::min(minX, c % n());
      maxX = std::max(maxX, c % n());
      minY = std::min(minY, c / n());
      maxY = std::max(maxY, c / n());
      for (int64_t j : {c - 1, c + 1, c - n(), c + n()}) {
        if (water(map().terrain()[static_cast<std::size_t>(j)])) ++byWater;
      }
    }
    const bool sameOre = f[static_cast<std::size_t>(cells[0])] == f[static_cast<std::size_t>(cells.back())];
    // Four distinct cells within a box two wide and two high have to fill it.
    if (cells.size() != 4 || maxX - minX != 1 || maxY - minY != 1 || !sameOre) ++malformed;
  }
  EXPECT_GT(blocks, 100) << "gold and stone to mine";
  EXPECT_EQ(malformed, 0);
  EXPECT_EQ(byWater, 0);
}

TEST_F(EarthMap, GameIsSparseAndForestsHaveClearings) {
  int64_t hunt = 0, trees = 0, green = 0;
  for (std::size_t i = 0; i < map().terrain().size(); ++i) {
    const uint8_t t = map().terrain()[i];
    hunt += map().features()[i] == 6 ? 1 : 0;
    // Only these two terrains count, for the trees as well as the ground, so trees elsewhere do
    // not shift the ratio.
    if (t == kGrassland || t == kTaiga) {
      ++green;
      trees += map().features()[i] == 1 ? 1 : 0;
    }
  }
  EXPECT_GT(hunt, 500);
  EXPECT_LT(hunt, 30000) << "every hunt marker becomes an animal when the match starts";
  // Whole numbers stand in for percentages: more than 5 trees for 100 green cells, and below that
  // fewer than 60.
  EXPECT_GT(trees * 100, green * 5) << "forests where the land is green";
  EXPECT_LT(trees * 100, green * 60) << "but not a tree on every green cell";
}

TEST_F(EarthMap, MountainsShutNoLandIn) {
  // On every landmass (mountains included) all walkable land belongs to its
  // largest walkable area.
  std::vector<int64_t> massSizes, areaSizes;
  const auto& t = map().terrain();
  // Relies on the terrain codes being ordered, with land from kBeach up.
  const auto mass = components([&](int64_t i) { return t[static_cast<std::size_t>(i)] >= kBeach; }, massSizes);
  const auto area = components([&](int64_t i) { return walkableTerrain(t[static_cast<std::size_t>(i)]); }, areaSizes);
  std::vector<int32_t> largest(massSizes.size(), -1);
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (area[i] < 0) continue;
    // A reference into the table, so the assignment below updates the landmass's entry. On equal
    // sizes the area met first stays.
    int32_t& l = largest[static_cast<std::size_t>(mass[i])];
    if (l < 0 || areaSizes[static_cast<std::size_t>(area[i])] > areaSizes[static_cast<std::size_t>(l)]) l = area[i];
  }
  int64_t enclosed = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    // With walkable areas of 500 and 20 cells on one landmass, the 20 are counted. Walkable cells
    // have to be land in the sense of `mass`, or the lookup has no label to use.
    if (area[i] >= 0 && area[i] != largest[static_cast<std::size_t>(mass[i])]) ++enclosed;
  }
  EXPECT_EQ(enclosed, 0) << "walkable cells cut off from the rest of their landmass by mountains";
}

}  // namespace
}  // namespace qv
