/*
 * Pins down how a match is described before it starts: a MatchSetup value is built from defaults,
 * changed through copyWith, and then turned into a list of civilisations, a map comparison or a
 * generated map. The earthStarts tests take a finished WorldMap instead and turn civilisations
 * into start cells, with and without an Earth projection. The last test covers the one piece of
 * shared state, the remembered setup, and puts the default back when it is done.
 */
#include "app/game/match_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "sim/content.h"

namespace qv {
namespace {

TEST(MatchSetup, DefaultIsRomeAgainstThreeOpponentsOnTheEarthByConquest) {
  const MatchSetup s;
  EXPECT_EQ(s.civ(), 0);
  EXPECT_EQ(s.opponents(), 3);
  EXPECT_EQ(s.mapKind(), MapKind::earth);
  EXPECT_EQ(s.flavour(), MapFlavour::continents);
  EXPECT_EQ(s.mapSize(), 256);
  EXPECT_EQ(s.seed(), 1);
  EXPECT_EQ(s.victory(), VictoryCondition::conquest);
}

TEST(MatchSetup, CopyWithReplacesTheNamedFieldsAndKeepsTheOthers) {
  // Designated initialisers name just the fields to replace. The base differs from the defaults in
  // two fields, so the checks below can tell "kept from base" from "fell back to the default".
  const MatchSetup base = MatchSetup().copyWith({.civ = 2, .mapSize = 192});
  const MatchSetup changed = base.copyWith({.opponents = 6,
                                            .mapKind = MapKind::random,
                                            .flavour = MapFlavour::goldRush,
                                            .seed = 123456789,
                                            .victory = VictoryCondition::regicide});
  EXPECT_EQ(changed.civ(), 2);
  EXPECT_EQ(changed.mapSize(), 192);
  EXPECT_EQ(changed.opponents(), 6);
  EXPECT_EQ(changed.mapKind(), MapKind::random);
  EXPECT_EQ(changed.flavour(), MapFlavour::goldRush);
  EXPECT_EQ(changed.seed(), 123456789);
  EXPECT_EQ(changed.victory(), VictoryCondition::regicide);
  // The original is a value: copying changed nothing in it.
  EXPECT_EQ(base.opponents(), 3);
  EXPECT_EQ(base.mapKind(), MapKind::earth);
  EXPECT_EQ(base.copyWith({}), base);
}

TEST(MatchSetup, CopyWithRefusesACivilisationOutsideTheTable) {
  const MatchSetup s;
  // Valid civilisations are 0 to 8, so -1 and 9 are the nearest misses. The third value, 2^40, has
  // all its low 32 bits clear: a check made after narrowing to 32 bits would see 0 and let it
  // through.
  for (int64_t civ : {int64_t{-1}, int64_t{9}, int64_t{1} << 40}) {
    EXPECT_THROW(s.copyWith({.civ = civ}), std::invalid_argument) << civ;
  }
  EXPECT_EQ(s.copyWith({.civ = 8}).civ(), 8);
}

TEST(MatchSetup, PlayerCivsPutTheLocalCivilisationFirstThenTheLowestFreeOnes) {
  struct Case {
    int64_t civ, opponents;
    std::vector<int64_t> players;
  };
  // The local civilisation comes first and is then skipped while the rest are filled in from 0
  // upwards. With civ 3 and 100 opponents the count is cut to eight players, giving 3, then 0, 1,
  // 2, 4, 5, 6, 7. A negative opponent count still leaves the local player.
  const Case cases[] = {
      {0, 3, {0, 1, 2, 3}},
      {4, 3, {4, 0, 1, 2}},
      {8, 8, {8, 0, 1, 2, 3, 4, 5, 6}},  // eight players at most
      {3, 100, {3, 0, 1, 2, 4, 5, 6, 7}},
      {0, 7, {0, 1, 2, 3, 4, 5, 6, 7}},
      {5, 0, {5}},
      {6, -4, {6}},  // at least the local player
      {8, 1, {8, 0}},
  };
  for (const Case& c : cases) {
    const MatchSetup s = MatchSetup().copyWith({.civ = c.civ, .opponents = c.opponents});
    EXPECT_EQ(s.playerCivs(), c.players) << "civ " << c.civ << ", " << c.opponents << " opponents";
  }
}

// On the Earth the seed, size and opponents make no difference to the comparison. On a random map
// those three and the flavour do, while the civilisation and the victory condition still do not.
// Opponents matter there because generate passes the player count to the generator.
TEST(MatchSetup, SameMapDependsOnlyOnWhatShapesTheMap) {
  const MatchSetup earth;
  const MatchSetup random = earth.copyWith({.mapKind = MapKind::random});
  struct Case {
    const char* what;
    MatchSetup a, b;
    bool same;
  };
  const Case cases[] = {
      {"earth, other seed", earth, earth.copyWith({.seed = 99}), true},
      {"earth, other opponents and size", earth, earth.copyWith({.opponents = 7, .mapSize = 384}),
       true},
      {"random, other civ", random, random.copyWith({.civ = 5}), true},
      {"random, other victory", random, random.copyWith({.victory = VictoryCondition::regicide}),
       true},
      {"random, other opponents", random, random.copyWith({.opponents = 4}), false},
      {"random, other seed", random, random.copyWith({.seed = 2}), false},
      {"random, other size", random, random.copyWith({.mapSize = 384}), false},
      {"random, other flavour", random, random.copyWith({.flavour = MapFlavour::islands}), false},
      {"earth and random", earth, random, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.sameMap(c.b), c.same) << c.what;
    // The relation has to be symmetric, so each pair is compared both ways round.
    EXPECT_EQ(c.b.sameMap(c.a), c.same) << c.what << " (reversed)";
  }
}

TEST(MatchSetup, GenerateMakesTheRandomMapWithAStartForEveryPlayer) {
  const MatchSetup s = MatchSetup().copyWith(
      {.civ = 7, .opponents = 2, .mapKind = MapKind::random, .flavour = MapFlavour::islands,
       .mapSize = 64, .seed = 42});
  const GeneratedMap made = s.generate();
  // Two opponents plus the local player make the 3 passed here. Comparing with a direct call shows
  // that generate hands over flavour, player count, seed and size unchanged.
  const GeneratedMap expected = generateMap(MapFlavour::islands, 3, 42, 64);
  ASSERT_EQ(made.starts.size(), 3u);
  EXPECT_EQ(made.starts, expected.starts);
  EXPECT_EQ(made.map.size(), 64);
  EXPECT_EQ(made.map.terrain(), expected.map.terrain());
  EXPECT_FALSE(made.map.earth().has_value());
  // The local civilisation does not change the map; the seed does.
  EXPECT_EQ(s.copyWith({.civ = 0}).generate().map.terrain(), made.map.terrain());
  EXPECT_NE(s.copyWith({.seed = 43}).generate().map.terrain(), made.map.terrain());
}

TEST(MatchSetup, GenerateRefusesASizeTheGeneratorCannotShape) {
  // The copy itself must succeed with size 8, since it stands outside the EXPECT_THROW; the
  // refusal comes when the map is generated.
  const MatchSetup s = MatchSetup().copyWith({.mapKind = MapKind::random, .mapSize = 8});
  EXPECT_THROW(s.generate(), MapFormatError);
}

TEST(EarthStarts, AMapWithoutProjectionPutsEveryStartAtTheCentre) {
  const std::vector<int64_t> civs = {0, 4, 8};
  // Cells are numbered row * side + column, so the centre of a 64-cell side is 32 * 64 + 32 =
  // 2080. All three civilisations share that cell; the starts are not spread apart.
  EXPECT_EQ(earthStarts(WorldMap::uniform(64, kGrassland), civs),
            (std::vector<int64_t>{32 * 64 + 32, 32 * 64 + 32, 32 * 64 + 32}));
  // An odd side: the centre (32.5, 32.5) rounds down.
  EXPECT_EQ(earthStarts(WorldMap::uniform(65, kGrassland), civs).front(), 32 * 65 + 32);
}

// Both ends of the table are checked, and here the error is std::out_of_range, not the
// std::invalid_argument that copyWith throws. One bad entry is enough to refuse the list, even
// after a valid one, while an empty list gives an empty result.
TEST(EarthStarts, RefusesACivilisationOutsideTheTable) {
  const WorldMap map = WorldMap::uniform(16, kGrassland);
  const std::vector<int64_t> civs = {0, 9};
  EXPECT_THROW(earthStarts(map, civs), std::out_of_range);
  const std::vector<int64_t> negative = {-1};
  EXPECT_THROW(earthStarts(map, negative), std::out_of_range);
  EXPECT_TRUE(earthStarts(map, {}).empty());
}

TEST(EarthStarts, EachCivilisationStartsAtItsCapitalOnTheEarthMap) {
  std::ifstream in(QV_SOURCE_DIR "/assets/maps/earth.qrvw", std::ios::binary);
  ASSERT_TRUE(in) << "the Earth map asset is missing";
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const WorldMap map = WorldMap::decode(bytes);
  ASSERT_TRUE(map.earth().has_value());

  // Listed backwards so that a result in table order would fail: starts[i] has to belong to
  // civs[i].
  const std::vector<int64_t> civs = {8, 7, 6, 5, 4, 3, 2, 1, 0};
  const std::vector<int64_t> starts = earthStarts(map, civs);
  ASSERT_EQ(starts.size(), civs.size());
  for (std::size_t i = 0; i < civs.size(); ++i) {
    const CivDef& def = civDefs()[static_cast<std::size_t>(civs[i])];
    // Going back from the middle of the start cell lands within a cell of
    // the capital's latitude and longitude.
    const double gx = static_cast<double>(starts[i] % map.size()) + 0.5;
    // Division by the side gives the row and the remainder above gives the column; adding 0.5
    // moves from the cell's corner to its middle.
    const double gy = static_cast<double>(starts[i] / map.size()) + 0.5;
    const auto latLon = map.earth()->latLonOf(gx, gy);
    ASSERT_TRUE(latLon.has_value()) << def.id;
    EXPECT_NEAR(latLon->first, def.lat, 0.3) << def.id;
    EXPECT_NEAR(latLon->second, def.lon, 0.3) << def.id;
  }
}

// The remembered setup outlives a test, so the first check needs nothing earlier in the process to
// have changed it. For the same reason the last statement restores the default.
TEST(LastMatchSetup, StartsAsTheDefaultAndKeepsWhatWasStarted) {
  EXPECT_EQ(lastMatchSetup(), MatchSetup());
  const MatchSetup started =
      MatchSetup().copyWith({.civ = 3, .mapKind = MapKind::random, .seed = 77});
  setLastMatchSetup(started);
  EXPECT_EQ(lastMatchSetup(), started);
  setLastMatchSetup(MatchSetup());
}

}  // namespace
}  // namespace qv
