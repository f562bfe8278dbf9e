// The think cycle: when a computer player thinks, for whom, and that two
// runs of the same match are the same match.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ai_fixture.h"

namespace qv {
namespace {

using test::AiMatch;
using test::AiWorld;
using test::blankMap;
using test::countOf;

// A town centre with food to spare: every think trains a villager.
struct Town : AiWorld {
  Town() : AiWorld(blankMap(40), 3) {
    for (int64_t p = 0; p < 3; ++p) {
      building(buildings::townCenter, 4 + 12 * p, 10, p);
      unit(units::villager, 5 + 12 * p, 16, p);
      player(p).resources = {500, 0, 0, 0};
    }
    look(0), look(1), look(2);
  }
};

TEST(SkirmishAi, ThinksOnceEveryTenTicksStaggeredByPlayer) {
  for (const int64_t p : {0, 1, 2}) {
    Town town;
    SkirmishAi ai(p, "p" + std::to_string(p), {}, 1);
    std::vector<int64_t> thinking;
    for (int64_t tick = 0; tick < 30; ++tick) {
      town.w.tick = tick;
      if (!ai.tick(town.sim).empty()) thinking.push_back(tick);
    }
    const int64_t first = (10 - 3 * p % 10) % 10;
    EXPECT_EQ(thinking, (std::vector<int64_t>{first, first + 10, first + 20})) << "player " << p;
  }
}

TEST(SkirmishAi, APlayerThatIsGoneOrNeverJoinedGetsNoCommands) {
  Town town;
  SkirmishAi gone(1, "p1", {}, 1), stranger(5, "p5", {}, 1);
  town.player(1).alive = false;
  EXPECT_TRUE(gone.think(town.sim).empty());
  EXPECT_TRUE(stranger.think(town.sim).empty());
  SkirmishAi alive(2, "p2", {}, 1);
  EXPECT_EQ(countOf<TrainUnit>(alive.think(town.sim)), 1);
}

TEST(SkirmishAi, ItsGeneratorFollowsThePlayerAndTheMatchSeedEvenForHugeSeeds) {
  EXPECT_EQ(SkirmishAi(2, "p2", {}, 5).state().rng, Rng(2 + 5 * 7919));
  // player + seed * 7919 wraps; only its low 32 bits reach the generator.
  const int64_t huge = int64_t{1} << 60;
  EXPECT_EQ(SkirmishAi(1, "p1", {}, huge).state().rng,
            Rng(static_cast<int64_t>(1 + static_cast<uint64_t>(huge) * 7919u)));
  EXPECT_NE(SkirmishAi(1, "p1", {}, 5).state().rng, SkirmishAi(2, "p2", {}, 5).state().rng);
}

TEST(SkirmishAi, TheSameMatchTwiceIsTheSameMatch) {
  const GeneratedMap map = generateMap(MapFlavour::islands, 3, 11, 128);
  AiMatch a(map, 11), b(map, 11);
  for (int64_t tick = 0; tick < 2500; ++tick) {
    a.tick();
    b.tick();
    if (tick % 250 == 0) {
      ASSERT_EQ(a.sim.world.liveHash(), b.sim.world.liveHash()) << "tick " << tick;
    }
  }
  EXPECT_EQ(a.sim.world.liveHash(), b.sim.world.liveHash());
  EXPECT_EQ(a.sim.log.size(), b.sim.log.size());
  std::map<std::string, int64_t> trained;  // they did play: every one trained villagers
  for (const LoggedCommand& c : a.sim.log)
    if (c.command.as<TrainUnit>()) ++trained[c.player];
  EXPECT_EQ(trained.size(), 3u);
  for (const auto& [player, count] : trained) EXPECT_GE(count, 3) << player;
}

}  // namespace
}  // namespace qv
