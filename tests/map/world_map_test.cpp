/*
 * Pins down the binary map format, the constructor's checks, the projection between grid and
 * globe, and the rules for animal habitats. Decode tests join a header and hand-written layer
 * bytes into a file, then check either the layers or the exact error text. Encode tests go the
 * other way, comparing exact bytes or decoding the result again. The projection fixture holds one
 * projection, and the habitat fixture extends it with a map that carries the same one. Habitat
 * follows latitude and longitude when a map has a projection, and otherwise the terrain at the
 * centre of the cell's 32 x 32 region.
 */
#include "map/world_map.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "map/map_generator.h"

namespace qv {
namespace {

using Bytes = std::vector<uint8_t>;

// The left operand is taken by value, so a chain of + appends to a copy and shared pieces such as
// kOneCellLayers stay unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Magic, version 1, a one-byte size varint and the projection flag.
Bytes header(uint8_t size, uint8_t flag = 0) { return {'Q', 'R', 'V', 'W', 1, size, flag}; }

// Writes the lowest byte first by shifting, so the result does not depend on the byte order of the
// machine running the test. 1.0 has the bits 0x3FF0000000000000 and becomes six zero bytes, 0xF0,
// 0x3F.
Bytes doubleBytes(double d) {
  Bytes out;
  const auto bits = std::bit_cast<uint64_t>(d);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  return out;
}

// A valid one-cell body: one-element runs of grassland, no feature, elevation 16.
const Bytes kOneCellLayers = {2, 4, 2, 0, 2, 16, 0};

// Turns the outcome into a string, so a table row needs a single comparison. An accepted file
// yields "(decoded)", which matches none of the expected messages. Exceptions other than
// MapFormatError pass through and fail the calling test.
std::string decodeError(const Bytes& bytes) {
  try {
    WorldMap::decode(bytes);
  } catch (const MapFormatError& e) {
    return e.what();
  }
  return "(decoded)";
}

// Feature 0 and elevation 10 everywhere, so only the size and the terrain differ between callers.
// The size must not be negative, because it is squared before the constructor sees it.
WorldMap uniformMap(int64_t size, uint8_t terrain) {
  const auto cells = static_cast<std::size_t>(size * size);
  return WorldMap(size, std::vector<uint8_t>(cells, terrain), std::vector<uint8_t>(cells, 0),
                  std::vector<int16_t>(cells, 10));
}

TEST(WorldMapDecode, OneCellMapWithThreeRunsDecodes) {
  const WorldMap map = WorldMap::decode(header(1) + kOneCellLayers);
  EXPECT_EQ(map.size(), 1);
  EXPECT_EQ(map.terrain(), Bytes{kGrassland});
  EXPECT_EQ(map.features(), Bytes{0});
  EXPECT_EQ(map.elevation(), std::vector<int16_t>{16});
  EXPECT_FALSE(map.earth().has_value());
}

TEST(WorldMapDecode, OnlyFlagOneCarriesAProjection) {
  for (uint8_t flag : {0, 2, 255}) {
    // Were the flag read as "present", the layers would be eaten as doubles.
    const WorldMap map = WorldMap::decode(header(1, flag) + kOneCellLayers);
    // The cast makes the failure text show a number; a bare uint8_t would be printed as a
    // character.
    EXPECT_FALSE(map.earth().has_value()) << "flag " << int{flag};
  }
  // The doubles are stored in the order spanX, spanY, north, south. All four differ, so two
  // swapped fields would show up below.
  const Bytes projection = doubleBytes(300.5) + doubleBytes(150.25) + doubleBytes(83.0) + doubleBytes(-58.5);
  const WorldMap map = WorldMap::decode(header(1, 1) + projection + kOneCellLayers);
  ASSERT_TRUE(map.earth().has_value());
  // The projection block has no size of its own; this 1 comes from the size varint in the header.
  EXPECT_EQ(map.earth()->size, 1);
  EXPECT_EQ(map.earth()->spanX, 300.5);
  EXPECT_EQ(map.earth()->spanY, 150.25);
  EXPECT_EQ(map.earth()->north, 83.0);
  EXPECT_EQ(map.earth()->south, -58.5);
}

TEST(WorldMapDecode, ElevationElementsAreSignedLittleEndian) {
  // Elevation elements take two bytes, low byte first: 0x18, 0xFC is 0xFC18 = 64536, which as a
  // signed 16-bit value is 64536 - 65536 = -1000.
  const WorldMap map = WorldMap::decode(header(1) + Bytes{2, 4, 2, 0} + Bytes{3, 0x18, 0xFC});
  EXPECT_EQ(map.elevation(), std::vector<int16_t>{-1000});
}

// A packet header holds twice the element count, plus one for a literal. So 4 is a run of two with
// one value after it, and 7 is a literal of three with all three values after it. A layer ends
// once it has size * size elements, here four, and the next byte starts the following layer.
TEST(WorldMapDecode, RunsAndLiteralsFillTheArrayInOrder) {
  // terrain: literal [4], run 2 x 5, literal [6]; features: run 4 x 1;
  // elevation: literal [-1, 2, 300], run 1 x -5.
  const Bytes layers =
      Bytes{3, 4, 4, 5, 3, 6} + Bytes{8, 1} + Bytes{7, 0xFF, 0xFF, 2, 0, 0x2C, 0x01, 2, 0xFB, 0xFF};
  const WorldMap map = WorldMap::decode(header(2) + layers);
  EXPECT_EQ(map.terrain(), (Bytes{4, 5, 5, 6}));
  EXPECT_EQ(map.features(), (Bytes{1, 1, 1, 1}));
  EXPECT_EQ(map.elevation(), (std::vector<int16_t>{-1, 2, 300, -5}));
}

// Each varint byte carries seven bits of the value, lowest first, and its high bit says that
// another byte follows. Padding with 0x80 and a final 0x00 adds only zero bits, so such an
// overlong form is valid up to six bytes.
TEST(WorldMapDecode, VarintsMayUseAllSixBytes) {
  // Size 1 written with five redundant continuation bytes; run header 2 the same way.
  const Bytes bytes = Bytes{'Q', 'R', 'V', 'W', 1, 0x81, 0x80, 0x80, 0x80, 0x80, 0x00, 0} +
                      Bytes{0x82, 0x80, 0x80, 0x80, 0x80, 0x00, 4} + Bytes{2, 0, 2, 0, 0};
  const WorldMap map = WorldMap::decode(bytes);
  EXPECT_EQ(map.size(), 1);
  EXPECT_EQ(map.terrain(), Bytes{4});
}

// With zero cells each layer is complete before its first packet, so the seven header bytes are
// the whole file.
TEST(WorldMapDecode, EmptyMapHasNoPackets) {
  const WorldMap map = WorldMap::decode(header(0));
  EXPECT_EQ(map.size(), 0);
  EXPECT_TRUE(map.terrain().empty());
}

// The message is compared in full, so rewording an error in the decoder means changing it here
// too. The what text only labels a failing row.
struct BadFile {
  const char* what;
  Bytes bytes;
  std::string message;
};

TEST(WorldMapDecode, RejectsBadFilesWithTheFormatMessages) {
  // The sixth byte still has its continuation bit set, which already breaks the six-byte limit,
  // whatever the seventh holds.
  const Bytes sevenByteVarint = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01};
  // Most rows damage one spot of an otherwise sound file. In "literal past the array" three of
  // four cells are filled when header 5 announces two more. The oversized map is 9 + 32 * 128 =
  // 4105 and stops after the flag, so the size has to be refused before any layer is read. In
  // "feature code 8" a literal fills cells 0 and 1 and a run of 8 covers cells 2 and 3; the
  // message names the first bad cell.
  const BadFile cases[] = {
      {"empty input", {}, "truncated map"},
      {"half a magic", {'Q', 'R'}, "truncated map"},
      {"wrong first magic byte", Bytes{'X', 'R', 'V', 'W', 1, 1, 0} + kOneCellLayers, "not a Quorvale map"},
      {"wrong last magic byte", Bytes{'Q', 'R', 'V', 'X', 1, 1, 0} + kOneCellLayers, "not a Quorvale map"},
      {"version 0", Bytes{'Q', 'R', 'V', 'W', 0, 1, 0} + kOneCellLayers, "unsupported map version 0"},
      {"version 2", Bytes{'Q', 'R', 'V', 'W', 2, 1, 0} + kOneCellLayers, "unsupported map version 2"},
      {"no version", {'Q', 'R', 'V', 'W'}, "truncated map"},
      {"7-byte size varint", Bytes{'Q', 'R', 'V', 'W', 1} + sevenByteVarint + Bytes{0} + kOneCellLayers,
       "corrupt map varint"},
      {"size varint cut off", {'Q', 'R', 'V', 'W', 1, 0x81}, "truncated map"},
      {"no projection flag", {'Q', 'R', 'V', 'W', 1, 1}, "truncated map"},
      {"projection cut off", header(1, 1) + doubleBytes(1.0) + Bytes{0, 0}, "truncated map"},
      {"7-byte packet header", header(1) + sevenByteVarint + Bytes{4, 2, 0, 2, 0, 0}, "corrupt map varint"},
      {"run header 0", header(1) + Bytes{0, 4, 2, 0, 2, 0, 0}, "corrupt map packet"},
      {"literal header 1", header(1) + Bytes{1, 2, 4, 2, 0, 2, 0, 0}, "corrupt map packet"},
      {"run past the array", header(1) + Bytes{4, 4, 2, 0, 2, 0, 0}, "corrupt map packet"},
      {"literal past the array", header(2) + Bytes{7, 4, 4, 4, 5, 4, 4}, "corrupt map packet"},
      {"feature run past the array", header(1) + Bytes{2, 4, 4, 0, 2, 0, 0}, "corrupt map packet"},
      {"literal cut off", header(2) + Bytes{9, 4, 4}, "truncated map"},
      {"elevation element cut off", header(1) + Bytes{2, 4, 2, 0, 2, 16}, "truncated map"},
      {"no elevation layer", header(1) + Bytes{2, 4, 2, 0}, "truncated map"},
      {"trailing zero byte", header(1) + kOneCellLayers + Bytes{0}, "corrupt map: trailing bytes"},
      {"size above the limit", Bytes{'Q', 'R', 'V', 'W', 1, 0x89, 0x20, 0},
       "corrupt map: size 4105 is larger than 4096"},
      {"terrain code 11", header(1) + Bytes{2, 11, 2, 0, 2, 0, 0}, "corrupt map: terrain code 11 at cell 0"},
      {"feature code 8", header(2) + Bytes{8, 4} + Bytes{5, 0, 0, 4, 8} + Bytes{8, 0, 0},
       "corrupt map: feature code 8 at cell 2"},
      {"NaN span", header(1, 1) + doubleBytes(NAN) + doubleBytes(1) + doubleBytes(72) + doubleBytes(-56) + kOneCellLayers,
       "corrupt map: the projection holds a number that is not finite"},
      {"infinite south",
       header(1, 1) + doubleBytes(4) + doubleBytes(1) + doubleBytes(72) + doubleBytes(-INFINITY) + kOneCellLayers,
       "corrupt map: the projection holds a number that is not finite"},
  };
  // EXPECT rather than ASSERT, so one failing row does not hide the rows after it.
  for (const BadFile& c : cases) EXPECT_EQ(decodeError(c.bytes), c.message) << c.what;
}

TEST(WorldMapConstructor, RejectsLayersOfTheWrongLength) {
  const std::vector<uint8_t> nine(9, 4), eight(8, 4);
  const std::vector<int16_t> nineElev(9, 0), tenElev(10, 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> terrain, features;
    std::vector<int16_t> elevation;
  };
  // A 3 x 3 map needs nine elements in each layer. Each row gets one layer wrong by a single
  // element, so all three lengths have to be checked.
  const Case cases[] = {
      {"short terrain", eight, nine, nineElev},
      {"short features", nine, eight, nineElev},
      {"long elevation", nine, nine, tenElev},
  };
  for (const Case& c : cases) {
    try {
      WorldMap(3, c.terrain, c.features, c.elevation);
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), "array sizes do not match 3\u00D73") << c.what;
    }
  }
  // (-3) * (-3) is also 9, so the layer lengths match and only a check on the sign of the size can
  // refuse this map.
  EXPECT_THROW(WorldMap(-3, nine, nine, nineElev), std::invalid_argument);
  EXPECT_NO_THROW(WorldMap(3, nine, nine, nineElev));
}

TEST(WorldMapEncode, WritesRunsForThreeOrMoreAndLiteralsOtherwise) {
  const std::vector<uint8_t> terrain = {4, 4, 5, 5, 5, 5, 6, 4, 4};
  const WorldMap map(3, terrain, std::vector<uint8_t>(9, 0), std::vector<int16_t>(9, -1000));
  // The two leading 4s are too short for a run and become a literal (header 5), the four 5s a run
  // (header 8). The final 6, 4, 4 shares one literal (header 7), since its pair of 4s is again
  // below three. Header 18 is a run of nine, and 0x18, 0xFC is -1000.
  const Bytes expected = header(3) + Bytes{5, 4, 4, 8, 5, 7, 6, 4, 4} + Bytes{18, 0} + Bytes{18, 0x18, 0xFC};
  EXPECT_EQ(map.encode(), expected);
}

TEST(WorldMapEncode, UniformLayersShrinkToOneRunEach) {
  WorldMap map = uniformMap(64, kGrassland);
  // A run of 4096 has the header 8192, too large for one varint byte. The elevation run is a byte
  // longer than the other two because its value takes two bytes.
  const Bytes bytes = map.encode();
  // 7 header bytes + three runs of 4096 (2-byte header 0x80 0x40, then the value).
  EXPECT_EQ(bytes.size(), 7u + 3 + 3 + 4);
  EXPECT_EQ(WorldMap::decode(bytes).terrain(), map.terrain());
}

TEST(WorldMapEncode, RoundTripKeepsEveryLayerAndTheProjection) {
  const GeneratedMap generated = generateMap(MapFlavour::highlands, 3, 77, 96);
  const WorldMap& original = generated.map;
  // 140.0 / 3.0 and 70.1 have no exact binary form, so the exact comparisons below hold only if
  // the doubles travel bit for bit, without rounding.
  const EarthProjection projection{96, 140.0 / 3.0, 70.1, 82.5, -56.25};
  const WorldMap withEarth(96, original.terrain(), original.features(), original.elevation(), projection);

  for (const WorldMap* map : {&original, &withEarth}) {
    const Bytes bytes = map->encode();
    const WorldMap back = WorldMap::decode(bytes);
    EXPECT_EQ(back.size(), map->size());
    EXPECT_EQ(back.terrain(), map->terrain());
    EXPECT_EQ(back.features(), map->features());
    EXPECT_EQ(back.elevation(), map->elevation());
    // Has to be an ASSERT: the block below dereferences back.earth() on the strength of
    // map->earth() alone.
    ASSERT_EQ(back.earth().has_value(), map->earth().has_value());
    if (map->earth()) {
      EXPECT_EQ(back.earth()->size, 96);
      EXPECT_EQ(back.earth()->spanX, projection.spanX);
      EXPECT_EQ(back.earth()->spanY, projection.spanY);
      EXPECT_EQ(back.earth()->north, projection.north);
      EXPECT_EQ(back.earth()->south, projection.south);
    }
    // A generated map is mostly runs: far below the 4 bytes a cell of raw layers.
    EXPECT_LT(bytes.size(), static_cast<std::size_t>(96 * 96 * 4 / 2));
  }
}

class EarthProjectionTest : public ::testing::Test {
 protected:
  // A 1000-cell grid with a projected rectangle narrower than the square, so
  // the grid's corners fall outside it.
  EarthProjection p{1000, 1200.0, 600.0, 80.0, -60.0};
};

// Checks the inverse from both sides, as one direction alone could hide a clamped or collapsed
// range. The places reach to within 0.1 degree of the projection's limits and of the 180th
// meridian; the grid points stay near the centre, well inside the rectangle. Note the order:
// latitude comes first on the globe, x first on the grid.
TEST_F(EarthProjectionTest, GridOfAndLatLonOfAreInverse) {
  const std::pair<double, double> points[] = {{0, 0},         {51.5, -0.1},  {-33.9, 151.2}, {79.9, -179.9},
                                              {-59.9, 179.9}, {35.7, 139.7}, {-22.9, -43.2}};
  for (const auto& [lat, lon] : points) {
    const auto [gx, gy] = p.gridOf(lat, lon);
    const auto back = p.latLonOf(gx, gy);
    ASSERT_TRUE(back.has_value()) << lat << ", " << lon;
    EXPECT_NEAR(back->first, lat, 1e-9);
    EXPECT_NEAR(back->second, lon, 1e-9);
  }
  for (double gx : {380.0, 420.5, 500.0, 620.75}) {
    for (double gy : {390.0, 500.0, 610.75}) {
      const auto ll = p.latLonOf(gx, gy);
      ASSERT_TRUE(ll.has_value()) << gx << ", " << gy;
      const auto [bx, by] = p.gridOf(ll->first, ll->second);
      EXPECT_NEAR(bx, gx, 1e-9);
      EXPECT_NEAR(by, gy, 1e-9);
    }
  }
}

// The globe lies diagonally on the grid: going south raises x + y, going east raises x - y. The
// top corner is therefore cell (0, 0), and the centre of this grid is at (500, 500).
TEST_F(EarthProjectionTest, NorthPointsToTheTopCornerAndEastToTheRight) {
  const auto [cx, cy] = p.gridOf(p.north, 0);
  EXPECT_NEAR(cx, cy, 1e-9);  // on the diagonal through the top corner
  EXPECT_LT(cx, 500.0);
  const auto [sx, sy] = p.gridOf(p.south, 0);
  EXPECT_GT(sx + sy, 1000.0);
  const auto [ex, ey] = p.gridOf(0, 90);
  const auto [wx, wy] = p.gridOf(0, -90);
  EXPECT_GT(ex - ey, wx - wy);
}

TEST_F(EarthProjectionTest, CornersOutsideTheRectangleHaveNoLatitude) {
  // Only the first pair is spelled out: the list's element type is deduced from it, and the bare
  // braces then convert to that type.
  for (const auto& [gx, gy] : {std::pair{0.0, 0.0}, {1000.0, 0.0}, {0.0, 1000.0}, {1000.0, 1000.0}}) {
    EXPECT_FALSE(p.latLonOf(gx, gy).has_value()) << gx << ", " << gy;
  }
  // A projection wide enough to cover the square keeps its corners.
  const EarthProjection wide{100, 400.0, 400.0, 80.0, -60.0};
  EXPECT_TRUE(wide.latLonOf(0, 0).has_value());
}

TEST_F(EarthProjectionTest, DegenerateProjectionsGiveNoPlaceInsteadOfNaN) {
  // Zero spans: 0/0 at the centre.
  const EarthProjection flat{100, 0.0, 0.0, 80.0, -60.0};
  // (50, 50) is the exact centre, where the offset and the span are both zero.
  EXPECT_FALSE(flat.latLonOf(50, 50).has_value());
  // Equal limits: every latitude's grid position is NaN, so no cell is in a band.
  const EarthProjection sliver{100, 200.0, 200.0, 30.0, 30.0};
  const WorldMap map(100, std::vector<uint8_t>(10000, 4), std::vector<uint8_t>(10000, 0),
                     std::vector<int16_t>(10000, 0), sliver);
  // The first cell, the centre (50, 50) and the last cell. Terrain 4 is grassland, which would
  // make them elephant country on a map without a projection, so this also shows that a useless
  // projection does not bring the terrain rule back.
  for (int64_t cell : {0, 5050, 9999}) {
    EXPECT_FALSE(map.bearHabitat(cell));
    EXPECT_FALSE(map.elephantHabitat(cell));
    EXPECT_FALSE(map.rhinoHabitat(cell));
  }
}

class EarthHabitatTest : public EarthProjectionTest {
 protected:
  // Uniform grassland means elephants everywhere and bears nowhere under the terrain rule, so the
  // expected answers can only come from the projection. The base class is constructed first, so p
  // is ready to be used here.
  WorldMap map{1000, std::vector<uint8_t>(1000000, kGrassland), std::vector<uint8_t>(1000000, 0),
               std::vector<int16_t>(1000000, 10), p};

  int64_t cellAt(int64_t x, int64_t y) const { return y * 1000 + x; }
  // Latitude alone decides x + y, so the tests may pass any longitude; likewise diffAt depends
  // only on the longitude.
  double sumAt(double lat, double lon) const {
    const auto [gx, gy] = p.gridOf(lat, lon);
    return gx + gy;
  }
  double diffAt(double lat, double lon) const {
    const auto [gx, gy] = p.gridOf(lat, lon);
    return gx - gy;
  }
  // A cell with the given x + y and x - y (same parity).
  int64_t cellWith(int64_t sum, int64_t diff) const { return cellAt((sum + diff) / 2, (sum - diff) / 2); }
};

TEST_F(EarthHabitatTest, BearsLiveBetween38And66DegreesNorthInclusive) {
  // x + y grows southwards, so the northern limit gives the lower sum. Rounding down here and up
  // at 38 degrees widens the band to whole sums, and both end values belong to it.
  const auto lo = static_cast<int64_t>(std::floor(sumAt(66, 0)));
  const auto hi = static_cast<int64_t>(std::ceil(sumAt(38, 0)));
  ASSERT_LT(lo, hi);
  for (int64_t sum : {lo, (lo + hi) / 2, hi}) {
    // Halving and taking the rest keeps odd sums exact: 7 becomes x = 3, y = 4.
    EXPECT_TRUE(map.bearHabitat(cellAt(sum / 2, sum - sum / 2))) << sum;
  }
  for (int64_t sum : {lo - 1, hi + 1}) EXPECT_FALSE(map.bearHabitat(cellAt(sum / 2, sum - sum / 2))) << sum;
  // Longitude does not matter: the band follows x + y only.
  EXPECT_TRUE(map.bearHabitat(cellAt(lo / 2 + 100, lo - lo / 2 - 100 + 5)));
}

TEST_F(EarthHabitatTest, ElephantsAndRhinosShareTheAfricanBox) {
  // The box reaches from 15 degrees north to 35 south and from 20 degrees west to 52 east. These
  // four values are the outermost sums and diffs that still count as inside, and the rounding is
  // not the same on each side: sumLo is the rounded-down edge itself, while sumHi lies two below
  // the rounded-up one.
  const auto sumLo = static_cast<int64_t>(std::floor(sumAt(15, 0)));
  const auto sumHi = static_cast<int64_t>(std::ceil(sumAt(-35, 0))) - 2;
  const auto diffLo = static_cast<int64_t>(std::floor(diffAt(0, -20))) + 1;
  const auto diffHi = static_cast<int64_t>(std::ceil(diffAt(0, 52))) - 1;
  // Pick a diff of the right parity for each sum, so the cell exists.
  auto cell = [&](int64_t sum, int64_t diff) {
    // x and y are whole only if sum and diff are both even or both odd. The nudge goes towards the
    // middle, which is why the outside cases start two steps out: diffLo - 2 becomes at most
    // diffLo - 1 and stays outside.
    if ((sum - diff) % 2 != 0) diff += (diff < (diffLo + diffHi) / 2) ? 1 : -1;
    return cellWith(sum, diff);
  };
  const int64_t midDiff = (diffLo + diffHi) / 2;
  const int64_t midSum = (sumLo + sumHi) / 2;
  struct Case {
    int64_t sum, diff;
    bool inside;
  };
  const Case cases[] = {
      {midSum, midDiff, true},     {sumLo, midDiff, true},      {sumHi, midDiff, true},
      {sumLo - 1, midDiff, false}, {sumHi + 1, midDiff, false}, {midSum, diffLo - 2, false},
      {midSum, diffHi + 2, false},
  };
  for (const Case& c : cases) {
    const int64_t at = cell(c.sum, c.diff);
    EXPECT_EQ(map.elephantHabitat(at), c.inside) << "sum " << c.sum << " diff " << c.diff;
    EXPECT_EQ(map.rhinoHabitat(at), c.inside) << "sum " << c.sum << " diff " << c.diff;
  }
  // The exact inclusive diff limits, with a sum of matching parity.
  for (int64_t diff : {diffLo, diffHi}) {
    // Here the sum gives way instead of the diff, because the diff is the value under test and
    // must stay exact.
    const int64_t sum = midSum + ((midSum - diff) % 2 != 0 ? 1 : 0);
    EXPECT_TRUE(map.elephantHabitat(cellWith(sum, diff))) << diff;
  }
  for (int64_t diff : {diffLo - 1, diffHi + 1}) {
    const int64_t sum = midSum + ((midSum - diff) % 2 != 0 ? 1 : 0);
    EXPECT_FALSE(map.elephantHabitat(cellWith(sum, diff))) << diff;
  }
}

TEST(WorldMapHabitat, WithoutProjectionTheRegionCentreTerrainDecides) {
  // 64 x 64 of desert with only the four region centres set: a cell's own
  // terrain never matters.
  std::vector<uint8_t> terrain(64 * 64, kDesert);
  // Cells are indexed as y * 64 + x and regions are 32 cells wide, so the centres lie at 16 and 48
  // on each axis. 16 * 64 + 48 is x = 48, y = 16, the upper right region.
  terrain[16 * 64 + 16] = kTaiga;
  terrain[16 * 64 + 48] = kSteppe;
  terrain[48 * 64 + 16] = kGrassland;
  terrain[48 * 64 + 48] = kHills;
  terrain[40 * 64 + 40] = kSteppe;  // not a centre
  const WorldMap map(64, terrain, std::vector<uint8_t>(64 * 64, 0), std::vector<int16_t>(64 * 64, 0));
  struct Case {
    int64_t x, y;
    bool bear, elephant, rhino;
  };
  // Two cells from each region, mostly opposite corners, to catch a region border that is off by
  // one. Cell (40, 40) is steppe itself but lies in the hills region, so it has bears and no
  // rhinos.
  const Case cases[] = {
      {0, 0, true, false, false},   {31, 31, true, false, false},  // taiga region
      {32, 0, false, true, true},   {63, 31, false, true, true},   // steppe region
      {0, 32, false, true, false},  {31, 63, false, true, false},  // grassland region
      {32, 32, true, false, false}, {40, 40, true, false, false},  // hills region
  };
  for (const Case& c : cases) {
    const int64_t cell = c.y * 64 + c.x;
    EXPECT_EQ(map.bearHabitat(cell), c.bear) << c.x << "," << c.y;
    EXPECT_EQ(map.elephantHabitat(cell), c.elephant) << c.x << "," << c.y;
    EXPECT_EQ(map.rhinoHabitat(cell), c.rhino) << c.x << "," << c.y;
  }
}

TEST(WorldMapHabitat, RegionCentresAreClampedToTheMap) {
  // On a 40-cell map the second column of regions has its centre at x = 48,
  // which is clamped to the last column.
  std::vector<uint8_t> terrain(40 * 40, kDesert);
  // Cell (35, 5) is in region column 1, row 0. Its centre (48, 16) is clamped to (39, 16), the one
  // steppe cell. Cell (5, 5) looks at (16, 16), which is desert.
  terrain[16 * 40 + 39] = kSteppe;
  const WorldMap map(40, terrain, std::vector<uint8_t>(1600, 0), std::vector<int16_t>(1600, 0));
  EXPECT_TRUE(map.rhinoHabitat(5 * 40 + 35));
  EXPECT_FALSE(map.rhinoHabitat(5 * 40 + 5));
}

TEST(WorldMapHabitat, CellsOffTheMapAreNoHabitat) {
  // Steppe throughout, so a missing range check would show: -1 / 32 is 0 in integer division, and
  // cell -1 would be taken for part of the first region and count as elephant and rhino country.
  const WorldMap map = uniformMap(32, kSteppe);
  for (int64_t cell : {int64_t{-1}, int64_t{32 * 32}}) {
    EXPECT_FALSE(map.bearHabitat(cell));
    EXPECT_FALSE(map.elephantHabitat(cell));
    EXPECT_FALSE(map.rhinoHabitat(cell));
  }
}

TEST(WorldMapHabitat, RhinosOnRandomMapsLiveOnlyInSteppeRegions) {
  int64_t rhinoCells = 0;
  for (MapFlavour flavour : {MapFlavour::continents, MapFlavour::goldRush}) {
    const WorldMap map = generateMap(flavour, 2, 2024, 192).map;
    const int64_t size = map.size();
    for (int64_t cell = 0; cell < size * size; ++cell) {
      // Works out the region centre independently of the map's own code: x = 50 gives 50 / 32 * 32
      // + 16 = 48.
      const int64_t rx = std::min<int64_t>((cell % size) / 32 * 32 + 16, size - 1);
      const int64_t ry = std::min<int64_t>((cell / size) / 32 * 32 + 16, size - 1);
      const bool steppeRegion = map.terrain()[ry * size + rx] == kSteppe;
      // ASSERT stops at the first mismatch; a wrong rule could otherwise report thousands of
      // cells.
      ASSERT_EQ(map.rhinoHabitat(cell), steppeRegion) << "cell " << cell;
      rhinoCells += steppeRegion;
    }
  }
  // Without any steppe region the loop would pass while proving nothing about where rhinos do
  // live.
  EXPECT_GT(rhinoCells, 0);
}

TEST(WorldMapInBounds, AcceptsExactlyTheGrid) {
  const WorldMap map = uniformMap(5, kGrassland);
  EXPECT_TRUE(map.inBounds(0, 0));
  EXPECT_TRUE(map.inBounds(4, 4));
  EXPECT_FALSE(map.inBounds(5, 0));
  EXPECT_FALSE(map.inBounds(0, -1));
}

}  // namespace
}  // namespace qv
