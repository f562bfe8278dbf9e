/*
 * Exercises map generation through its public interface: the flavour name tables, the inputs it
 * rejects, how the seed is used, and the structure of the finished maps. The structural tests
 * share twelve maps, six flavours at two seeds each, which the GeneratedMaps fixture builds once
 * and the tests only read. They walk the map layers by row-major index, y * size + x, and several
 * use distanceTo to relate a cell to nearby water or land. Failures there mostly report flavour,
 * seed and position through where, which is enough to generate the same map again.
 */
#include "map/map_generator.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace qv {
namespace {

// Kept by hand: the tests that loop over flavours cover just what is listed here, so a new flavour
// has to be added for them to see it.
constexpr MapFlavour kAllFlavours[] = {MapFlavour::continents, MapFlavour::pangaea,
                                       MapFlavour::islands,    MapFlavour::mediterranean,
                                       MapFlavour::highlands,  MapFlavour::goldRush};

// Map edge cells belong neither here nor in isLand. The ring test demands elevation 0 on them,
// while the elevation test demands -5 or lower on water and 2 or higher on land.
bool isWater(uint8_t t) { return t == kDeepWater || t == kShallowWater; }
// Depends on the numeric order of the terrain codes: whatever lies from beach to mountains counts
// as land, snow included. Renumbering the codes changes the meaning of this test.
bool isLand(uint8_t t) { return t >= kBeach && t <= kMountains; }
bool isDeposit(uint8_t f) { return f == 2 || f == 3; }

// Smallest city-block distance from (x, y) to a cell passing `test`, or
// limit + 1 when none is that close.
template <typename Test>
int64_t distanceTo(const WorldMap& map, int64_t x, int64_t y, int64_t limit, Test test) {
  const int64_t size = map.size();
  // Starting one past the limit does two jobs: it is the answer when nothing matches, and it makes
  // the loop skip the corners of the scanned square. With limit 2, the offset (2, 2) has d = 4,
  // which is not below 3, so only the diamond of city-block distance 2 is tested.
  int64_t best = limit + 1;
  for (int64_t dy = -limit; dy <= limit; ++dy) {
    for (int64_t dx = -limit; dx <= limit; ++dx) {
      const int64_t d = std::abs(dx) + std::abs(dy);
      // The bounds check must come before the terrain lookup, since an x past the right side would
      // otherwise read a cell of the next row. The centre cell takes part too, so a cell that
      // passes the test itself gives 0.
      if (d >= best || !map.inBounds(x + dx, y + dy)) continue;
      if (test(map.terrain()[(y + dy) * size + x + dx])) best = d;
    }
  }
  return best;
}

std::string where(MapFlavour flavour, int64_t seed, int64_t cell, int64_t size) {
  // Turns the row-major index back into coordinates: cell 325 on a map of size 160 prints as (5,
  // 2).
  return std::string(flavourName(flavour)) + " seed " + std::to_string(seed) + " at (" +
         std::to_string(cell % size) + ", " + std::to_string(cell / size) + ")";
}

TEST(MapFlavourTable, NamesLabelsAndDescriptionsFollowTheMenu) {
  struct Row {
    MapFlavour flavour;
    const char* name;
    const char* label;
    const char* description;
  };
  const Row rows[] = {
      {MapFlavour::continents, "continents", "Continents", "Two or three landmasses across open sea."},
      {MapFlavour::pangaea, "pangaea", "Pangaea", "One great landmass: war comes overland."},
      {MapFlavour::islands, "islands", "Islands", "An archipelago, one island per player."},
      {MapFlavour::mediterranean, "mediterranean", "Mediterranean", "Land ringing an inland sea."},
      {MapFlavour::highlands, "highlands", "Highlands", "Rugged land, mountain ranges and passes."},
      {MapFlavour::goldRush, "goldRush", "Gold Rush",
       "Land round a great lake, with a gold-rich island in the middle. Take to the water and fight for the "
       "gold."},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(flavourName(r.flavour), r.name);
    EXPECT_EQ(flavourLabel(r.flavour), r.label);
    EXPECT_EQ(flavourDescription(r.flavour), r.description);
    // Closes the round trip, so a name has to lead back to the flavour it came from.
    EXPECT_EQ(flavourFromName(r.name), r.flavour);
  }
  // Pins the last enum value. The rejection test below uses 6 as the first value that is no
  // flavour, so adding a flavour means changing both.
  EXPECT_EQ(static_cast<int>(MapFlavour::goldRush), 5);
}

TEST(MapFlavourTable, FromNameTakesOnlyEnumNames) {
  // Matching is exact and case-sensitive: labels such as "Gold Rush" and the lower-case "goldrush"
  // fail, although "goldRush" is accepted.
  for (const char* text : {"Gold Rush", "goldrush", "Continents", "", "desert"}) {
    EXPECT_FALSE(flavourFromName(text).has_value()) << text;
  }
  // A value outside the enum gives an empty label here, whereas generateMap throws for one.
  EXPECT_EQ(flavourLabel(static_cast<MapFlavour>(9)), "");
}

TEST(GenerateMap, RejectsInputsOutsideItsDomain) {
  struct Case {
    MapFlavour flavour;
    int64_t players, size;
    const char* message;
  };
  const Case cases[] = {
      {MapFlavour::continents, 2, 15, "map size must be 16 to 4096, got 15"},
      {MapFlavour::continents, 2, 4097, "map size must be 16 to 4096, got 4097"},
      {MapFlavour::islands, 0, 96, "players must be 1 to 1024, got 0"},
      {MapFlavour::islands, -3, 96, "players must be 1 to 1024, got -3"},
      {static_cast<MapFlavour>(6), 2, 96, "unknown map flavour 6"},
  };
  for (const Case& c : cases) {
    try {
      generateMap(c.flavour, c.players, 1, c.size);
      // Reached only if generateMap returns normally. It records the failure without leaving the
      // loop, so the remaining cases still run.
      ADD_FAILURE() << c.message << ": accepted";
    } catch (const MapFormatError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(GenerateMap, SmallestSizeWorksForEveryFlavour) {
  for (MapFlavour flavour : kAllFlavours) {
    // On a 16 x 16 map all three players get the same cell, 8 * 16 + 8 = 136, so callers cannot
    // assume that starts are distinct.
    const GeneratedMap g = generateMap(flavour, 3, 5, kMinGeneratedMapSize);
    EXPECT_EQ(g.map.size(), kMinGeneratedMapSize);
    // No room for a start away from the margin: everyone at the centre.
    EXPECT_EQ(g.starts, (std::vector<int64_t>(3, 8 * 16 + 8))) << flavourName(flavour);
  }
}

TEST(GenerateMap, SameInputsGiveByteIdenticalMaps) {
  for (MapFlavour flavour : kAllFlavours) {
    // Both maps are made in the same process, so state carried over from one call to the next
    // would show up as a difference.
    const GeneratedMap a = generateMap(flavour, 3, 4242, 128);
    const GeneratedMap b = generateMap(flavour, 3, 4242, 128);
    EXPECT_EQ(a.map.encode(), b.map.encode()) << flavourName(flavour);
    EXPECT_EQ(a.starts, b.starts) << flavourName(flavour);
  }
}

TEST(GenerateMap, OnlyTheLow31BitsOfTheSeedCount) {
  // 987654 is below 2^20, so bits 30 and up are clear and each sum below changes only higher bits.
  // Subtracting 2^31 makes the seed negative, but in two's complement its low 31 bits stay the
  // same.
  const int64_t seed = 987654;
  const GeneratedMap base = generateMap(MapFlavour::continents, 4, seed, 96);
  for (int64_t other : {seed + (int64_t{1} << 31), seed | (int64_t{1} << 40), seed - (int64_t{1} << 31),
                        seed + (int64_t{7} << 33)}) {
    const GeneratedMap g = generateMap(MapFlavour::continents, 4, other, 96);
    EXPECT_EQ(g.map.encode(), base.map.encode()) << other;
    EXPECT_EQ(g.starts, base.starts) << other;
  }
  // Bit 30 still counts.
  const GeneratedMap flipped = generateMap(MapFlavour::continents, 4, seed + (int64_t{1} << 30), 96);
  EXPECT_NE(flipped.map.encode(), base.map.encode());
}

TEST(GenerateMap, DifferentSeedsGiveDifferentMaps) {
  for (MapFlavour flavour : kAllFlavours) {
    // Compares terrain alone, which is stricter than comparing encoded maps: a difference only in
    // features or starts would not be enough.
    EXPECT_NE(generateMap(flavour, 2, 1, 96).map.terrain(), generateMap(flavour, 2, 2, 96).map.terrain())
        << flavourName(flavour);
  }
}

// Every flavour at two seeds, generated once for the structural checks.
class GeneratedMaps : public ::testing::Test {
 protected:
  struct Sample {
    MapFlavour flavour;
    int64_t seed;
    int64_t players;
    GeneratedMap generated;
  };

  // Runs once before the first test of the suite. googletest creates a new fixture object for each
  // test, so the maps are held in a static member to avoid generating them again every time.
  static void SetUpTestSuite() {
    samples_ = new std::vector<Sample>();
    for (MapFlavour flavour : kAllFlavours) {
      for (int64_t seed : {11, 31337}) {
        const int64_t players = seed == 11 ? 4 : 7;
        // The starts test expects its lattice to begin at 16, which goes with this map size; a
        // 64-cell map begins at 10. Change the size here and that test needs checking too.
        samples_->push_back({flavour, seed, players, generateMap(flavour, players, seed, 160)});
      }
    }
  }
  static void TearDownTestSuite() {
    delete samples_;
    // Clearing the pointer leaves nothing dangling if the suite is set up again in the same
    // process.
    samples_ = nullptr;
  }

  static std::vector<Sample>* samples_;
};

std::vector<GeneratedMaps::Sample>* GeneratedMaps::samples_ = nullptr;

TEST_F(GeneratedMaps, OuterRingIsMapEdgeWithoutFeatures) {
  for (const Sample& s : *samples_) {
    const WorldMap& map = s.generated.map;
    const int64_t size = map.size();
    for (int64_t i = 0; i < size; ++i) {
      // Takes one cell from each side per step: top, bottom, left, right. For size 160 and i = 3
      // these are 3, 25443, 480 and 639. Corners are visited twice, which does no harm.
      for (int64_t cell : {i, (size - 1) * size + i, i * size, i * size + size - 1}) {
        ASSERT_EQ(map.terrain()[cell], kEdge) << where(s.flavour, s.seed, cell, size);
        ASSERT_EQ(map.features()[cell], 0) << where(s.flavour, s.seed, cell, size);
        ASSERT_EQ(map.elevation()[cell], 0) << where(s.flavour, s.seed, cell, size);
      }
    }
    // ...and nowhere else.
    for (int64_t y = 1; y < size - 1; ++y) {
      for (int64_t x = 1; x < size - 1; ++x) ASSERT_NE(map.terrain()[y * size + x], kEdge);
    }
  }
}

TEST_F(GeneratedMaps, ElevationIsNegativeUnderWaterAndPositiveOnLand) {
  for (const Sample& s : *samples_) {
    const WorldMap& map = s.generated.map;
    for (std::size_t i = 0; i < map.terrain().size(); ++i) {
      const uint8_t t = map.terrain()[i];
      const int16_t e = map.elevation()[i];
      ASSERT_LE(t, kMountains);
      if (isWater(t)) {
        ASSERT_TRUE(e >= -3000 && e <= -5) << where(s.flavour, s.seed, i, map.size()) << " " << e;
      } else if (isLand(t)) {
        ASSERT_TRUE(e >= 2 && e <= 4000) << where(s.flavour, s.seed, i, map.size()) << " " << e;
      }
    }
  }
}

TEST_F(GeneratedMaps, ShallowsAndBeachesFollowTheShore) {
  for (const Sample& s : *samples_) {
    const WorldMap& map = s.generated.map;
    const int64_t size = map.size();
    for (int64_t y = 1; y < size - 1; ++y) {
      for (int64_t x = 1; x < size - 1; ++x) {
        const int64_t cell = y * size + x;
        const uint8_t t = map.terrain()[cell];
        const std::string at = where(s.flavour, s.seed, cell, size);
        if (isWater(t)) {
          const int64_t toLand = distanceTo(map, x, y, 2, isLand);
          // Holds in both directions: water within two steps of land must be shallow, and all
          // other water must be deep. Land one cell away diagonally is at distance 2 and still
          // counts, while an offset of (1, 2) is 3 and does not.
          ASSERT_EQ(t == kShallowWater, toLand <= 2) << at;
        }
        const int64_t toWater = distanceTo(map, x, y, 1, isWater);
        if (t == kBeach) {
          // Water that touches only at a corner is at distance 2, so a beach needs water directly
          // beside it on one of four sides.
          ASSERT_EQ(toWater, 1) << at;
        }
        // These three may not border water directly. The test asks nothing of the other land
        // types, so hills, for instance, may reach the shore.
        if (t == kGrassland || t == kSteppe || t == kDesert) {
          ASSERT_GT(toWater, 1) << at;
        }
      }
    }
  }
}

TEST_F(GeneratedMaps, FeaturesSitOnTheirTerrain) {
  for (const Sample& s : *samples_) {
    const WorldMap& map = s.generated.map;
    const int64_t size = map.size();
    std::map<int, int64_t> counts;
    for (int64_t y = 1; y < size - 1; ++y) {
      for (int64_t x = 1; x < size - 1; ++x) {
        const int64_t cell = y * size + x;
        const uint8_t t = map.terrain()[cell];
        const uint8_t f = map.features()[cell];
        const std::string at = where(s.flavour, s.seed, cell, size);
        ++counts[f];
        // A water cell measures 0 and so counts as not near water; the terrain checks in the cases
        // below rule that out separately.
        const bool nearWater = distanceTo(map, x, y, 1, isWater) == 1;
        switch (f) {
          case 1:  // forests grow on grass, steppe, desert, taiga and hills, off the shore
            ASSERT_TRUE(t == kGrassland || t == kSteppe || t == kDesert || t == kTaiga || t == kHills) << at;
            ASSERT_FALSE(nearWater) << at;
            break;
          case 4:  // berry clusters wander over open land
            // The range admits beach, but every beach cell borders water by the shore test, so the
            // next check in effect keeps berries off beaches.
            ASSERT_TRUE(t != kSnow && t >= kBeach && t <= kHills) << at;
            ASSERT_FALSE(nearWater) << at;
            break;
          case 5: ASSERT_EQ(t, kShallowWater) << at; break;
          case 6: ASSERT_TRUE(t >= kGrassland && t <= kTaiga) << at; break;
          default: break;
        }
      }
    }
    // Codes 2 and 3 have no case above because the deposit test covers their placement, but they
    // must still occur on each map. Indexing the map with a missing code yields 0, so an absent
    // feature fails the check.
    for (int f = 1; f <= 6; ++f) EXPECT_GT(counts[f], 0) << flavourName(s.flavour) << " feature " << f;
  }
}

TEST_F(GeneratedMaps, DepositsAreSeparateAndAwayFromWater) {
  for (const Sample& s : *samples_) {
    const WorldMap& map = s.generated.map;
    const int64_t size = map.size();
    // Group deposit cells into 8-connected pieces: each piece must fit in a
    // 2 x 2 block of one resource (opening a pocket may take a cell away).
    std::vector<int8_t> seen(map.features().size(), 0);
    for (int64_t start = 0; start < size * size; ++start) {
      if (!isDeposit(map.features()[start]) || seen[start]) continue;
      std::vector<int64_t> piece{start};
      seen[start] = 1;
      for (std::size_t q = 0; q < piece.size(); ++q) {
        // Copied by value because push_back below may reallocate the vector while the loop is
        // still walking it as a queue.
        const int64_t c = piece[q];
        for (int64_t dy = -1; dy <= 1; ++dy) {
          for (int64_t dx = -1; dx <= 1; ++dx) {
            // Needs no bounds check as long as the outer ring holds no features, which the ring
            // test asserts: a neighbour of an inner cell is then always on the map.
            const int64_t nb = c + dy * size + dx;
            // Accepts either resource, so a gold block touching a stone one joins the same piece
            // and fails the comparison with the first cell.
            if (isDeposit(map.features()[nb]) && !seen[nb]) {
              seen[nb] = 1;
              piece.push_back(nb);
            }
          }
        }
      }
      int64_t minX = size, minY = size, maxX = -1, maxY = -1;
      for (int64_t c : piece) {
        const std::string at = where(s.flavour, s.seed, c, size);
        ASSERT_EQ(map.features()[c], map.features()[start]) << at;
        const int64_t x = c % size, y = c / size;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
        const uint8_t t = map.terrain()[c];
        ASSERT_TRUE(t == kBeach || (t >= kGrassland && t <= kTaiga) || t == kHills) << at;
        ASSERT_GT(distanceTo(map, x, y, 1, isWater), 1) << at;
      }
      // Two blocks that touch would merge and span too far: columns 10 to 11 and 12 to 13 give 13
      // - 10 = 3. A block that has lost a cell still passes.
      ASSERT_LE(maxX - minX, 1) << where(s.flavour, s.seed, start, size);
      ASSERT_LE(maxY - minY, 1) << where(s.flavour, s.seed, start, size);
    }
  }
}

TEST_F(GeneratedMaps, StartsAreRoomyDryAndSpreadOut) {
  for (const Sample& s : *samples_) {
    const WorldMap& map = s.generated.map;
    const int64_t size = map.size();
    const auto& starts = s.generated.starts;
    ASSERT_EQ(static_cast<int64_t>(starts.size()), s.players) << flavourName(s.flavour);
    for (int64_t cell : starts) {
      const std::string at = where(s.flavour, s.seed, cell, size);
      const int64_t x = cell % size, y = cell / size;
      // On the candidate lattice inside the margin.
      ASSERT_EQ((x - 16) % 3, 0) << at;
      ASSERT_EQ((y - 16) % 3, 0) << at;
      ASSERT_GT(distanceTo(map, x, y, 2, isWater), 2) << at;
      // Samples 36 cells at odd offsets across an 11 x 11 square around the start. Snow and
      // mountains are excluded by name because isLand accepts them.
      for (int64_t dy : {-5, -3, -1, 1, 3, 5}) {
        for (int64_t dx : {-5, -3, -1, 1, 3, 5}) {
          const uint8_t t = map.terrain()[(y + dy) * size + x + dx];
          ASSERT_TRUE(t != kSnow && t != kMountains && isLand(t)) << at << " sample " << dx << "," << dy;
        }
      }
    }
    if (s.flavour == MapFlavour::goldRush) continue;  // gold rush places by angle instead
    std::set<int64_t> distinct(starts.begin(), starts.end());
    EXPECT_EQ(static_cast<int64_t>(distinct.size()), s.players) << flavourName(s.flavour);
  }
}

TEST(GenerateMap, FourStartsOnPangaeaKeepTheirDistance) {
  const int64_t size = 192;
  const GeneratedMap g = generateMap(MapFlavour::pangaea, 4, 99, size);
  // Distances stay squared to keep to integers. The bound is 48 * 48 = 2304, so each pair must be
  // more than 48 cells apart; the initial 36864 is far above that and cannot cause a failure.
  int64_t closest = size * size;
  for (std::size_t i = 0; i < g.starts.size(); ++i) {
    for (std::size_t j = i + 1; j < g.starts.size(); ++j) {
      const int64_t dx = g.starts[i] % size - g.starts[j] % size;
      const int64_t dy = g.starts[i] / size - g.starts[j] / size;
      closest = std::min(closest, dx * dx + dy * dy);
    }
  }
  // Farthest-point spreading on one big landmass: no two players share a quarter.
  EXPECT_GT(closest, (size / 4) * (size / 4));
}

}  // namespace
}  // namespace qv
