// Long random command streams of every class, plausible and hostile, from
// several players (and strangers): the simulation must never throw, never
// read out of bounds (the sanitizer build runs this too) and give the same
// hash at every tick when the same stream is played twice.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "map/map_generator.h"
#include "tests/sim/command_stream.h"
#include "tests/sim/mid_game.h"

namespace qv {
namespace {

struct StreamCase {
  int64_t seed;
  bool debug;
  MapFlavour flavour;
};

// Plays `ticks` ticks of a three-player match on a small random map while the
// stream feeds it a few commands per tick; returns the hash after every tick.
std::vector<uint32_t> playStream(const StreamCase& c, int64_t ticks) {
  GeneratedMap generated = generateMap(c.flavour, 3, c.seed, 64);
  auto map = std::make_shared<const WorldMap>(std::move(generated.map));
  CivSim sim(map, c.debug, c.seed, c.seed % 2 == 0 ? VictoryCondition::conquest : VictoryCondition::regicide);
  const std::vector<std::string> ids{"p0", "p1", "p2"};
  for (std::size_t k = 0; k < ids.size(); ++k)
    sim.addPlayer(ids[k], {.name = {}, .civ = static_cast<int64_t>(k * 4), .startCell = generated.starts[k]});

  test::CommandStream stream(static_cast<uint64_t>(c.seed));
  std::vector<uint32_t> hashes;
  for (int64_t t = 0; t < ticks; ++t) {
    const int64_t n = stream.rng().below(6);
    for (int64_t k = 0; k < n; ++k) {
      const int64_t sender = stream.rng().below(8);
      if (sender == 7) {
        // A stranger, or a late join with any civilisation and start.
        const int64_t civ = stream.rng().below(12) - 1;
        if (stream.rng().below(4) == 0) sim.addPlayer("late" + std::to_string(t), {.name = {}, .civ = civ, .startCell = civ * 97});
        else sim.applyInput("stranger", stream.next(sim, -1));
        continue;
      }
      const int64_t p = sender % 3;
      sim.applyInput(ids[static_cast<std::size_t>(p)], stream.next(sim, p));
    }
    sim.step();
    hashes.push_back(sim.world.liveHash());
  }
  return hashes;
}

class CommandStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(CommandStreams, NeverThrowAndReplayIdentically) {
  std::vector<uint32_t> first, second;
  ASSERT_NO_THROW(first = playStream(GetParam(), 1500));
  ASSERT_NO_THROW(second = playStream(GetParam(), 1500));
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t t = 0; t < first.size(); ++t) ASSERT_EQ(first[t], second[t]) << "hashes part at tick " << t + 1;
}

INSTANTIATE_TEST_SUITE_P(Seeds, CommandStreams,
                         ::testing::Values(StreamCase{1, true, MapFlavour::continents},
                                           StreamCase{2, false, MapFlavour::islands},
                                           StreamCase{3, true, MapFlavour::goldRush},
                                           StreamCase{4, true, MapFlavour::highlands},
                                           StreamCase{5, false, MapFlavour::mediterranean}));

// The same stream played with a different seed of the match must not give
// the same hashes: otherwise the check above could pass while the hash
// ignores the state.
TEST(CommandStreamsCheck, DifferentMatchesHashDifferently) {
  const auto a = playStream({6, true, MapFlavour::pangaea}, 50);
  const auto b = playStream({7, true, MapFlavour::pangaea}, 50);
  EXPECT_NE(a, b);
}

// A mid-game where every handler has something to act on (shelters, a
// gate, mines with workers, transports, markets and caravans, a mill and
// farms, priests), fed by the same stream. Each command is applied on its
// own, between steps, and counts as reaching its handler when the state
// hash moves. Returns the hash after every command and step; `reached`
// collects the names of the classes that changed something.
std::vector<uint32_t> playMidGame(int64_t ticks, std::set<std::string_view>& reached) {
  test::MidGame game(256, 2);
  CivSim& sim = game.sim();
  test::CommandStream stream(21);
  std::vector<uint32_t> hashes{sim.world.liveHash()};
  sim.debug = true;
  for (int64_t t = 0; t < ticks; ++t) {
    game.drive();
    for (int64_t n = 1 + stream.rng().below(5); n > 0; --n) {
      const int64_t p = stream.rng().below(2);
      const Command c = stream.next(sim, p);
      // A join only counts from someone not yet in the match. Player 0
      // advances its age the honest way and only player 1 cheats, so that
      // each has an age still to reach.
      std::string sender = "p" + std::to_string(p);
      if (c.as<JoinPlayer>()) sender = "late" + std::to_string(t);
      if (c.as<DebugAge>() || c.as<DebugGrant>()) sender = "p1";
      if (c.as<AdvanceAge>()) sender = "p0";
      sim.apply(sender, c);
      hashes.push_back(sim.world.liveHash());
      if (hashes.back() != hashes[hashes.size() - 2]) {
        std::visit([&]<class T>(const T&) { reached.insert(T::kName); }, c.value());
      }
    }
    sim.step();
    hashes.push_back(sim.world.liveHash());
  }
  return hashes;
}

TEST(CommandStreamsCheck, HostileStreamsInAMidGameReachEveryHandlerAndReplayIdentically) {
  std::set<std::string_view> reached, again;
  std::vector<uint32_t> first, second;
  ASSERT_NO_THROW(first = playMidGame(1500, reached));
  ASSERT_NO_THROW(second = playMidGame(1500, again));
  EXPECT_EQ(first, second);
  forEachCommandClass([&]<class T>(std::type_identity<T>) { EXPECT_TRUE(reached.count(T::kName)) << T::kName; });
}

}  // namespace
}  // namespace qv
