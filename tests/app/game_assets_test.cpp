// Preparing a match for the screen: the shared loads of a run and
// GameAssets::load / forGame (GL through the offscreen test context).

#include "app/render/game_assets.h"

#include "gl_test_context.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qv {
namespace {

namespace fs = std::filesystem;

const AssetLocator kShipped({fs::path(QV_SOURCE_DIR) / "assets"});

template <class T>
void settle(EventLoop& loop, const Future<T>& future) {
  // Each turn runs what falls due up to 20 ms ahead. The limit of 200 turns ends the wait for a
  // load that never finishes, so callers must check the future afterwards.
  for (int turn = 0; turn < 200 && !future.ready(); ++turn) loop.runDue(loop.now() + std::chrono::milliseconds(20));
}

using GameAssetsTest = testing::GlTest;

TEST(SharedLoads, TheEarthMapIsDecodedAndTheAtlasBuiltOnceForEveryCaller) {
  EventLoop loop;
  SharedLoads shared(loop, kShipped);
  shared.prefetch();
  const auto firstAtlas = shared.atlas(), secondAtlas = shared.atlas();
  const auto firstEarth = shared.earthMap(), secondEarth = shared.earthMap();
  settle(loop, secondAtlas);
  settle(loop, secondEarth);
  // Only the second futures were waited for. The first must be ready as well, since they stand for
  // the same load.
  ASSERT_TRUE(firstAtlas.ready() && firstEarth.ready());
  EXPECT_EQ(firstAtlas.get(), secondAtlas.get());
  // The futures hold pointers, so equality means one shared map, not two with equal content.
  EXPECT_EQ(firstEarth.get(), secondEarth.get());
  EXPECT_EQ(firstEarth.get()->size(), 2048);
  EXPECT_EQ(shared.atlasBuilds(), 1);
  EXPECT_EQ(shared.earthLoads(), 1);
  // Asked again after they finished: the same results, nothing new.
  EXPECT_EQ(shared.atlas().get(), firstAtlas.get());
  EXPECT_EQ(shared.atlasBuilds(), 1);
}

TEST(SharedLoads, AMissingEarthMapFailsEveryRequestWithItsName) {
  EventLoop loop;
  // An existing but empty folder, so the search for the map has a root and finds nothing in it.
  const fs::path empty = fs::temp_directory_path() / ("qv_no_assets_" + std::to_string(::getpid()));
  fs::create_directories(empty);
  SharedLoads shared(loop, AssetLocator({empty}));
  const auto first = shared.earthMap();
  settle(loop, first);
  ASSERT_TRUE(first.failed());
  EXPECT_NE(first.errorText().find("maps/earth.qrvw"), std::string::npos) << first.errorText();
  // The failure is kept like a result: a later request fails at once and starts no second load.
  EXPECT_TRUE(shared.earthMap().failed());
  EXPECT_EQ(shared.earthLoads(), 1);
  fs::remove_all(empty);
}

TEST_F(GameAssetsTest, ALoadedMatchHasRunItsWarmUpAndTheTicksAskedFor) {
  EventLoop loop;
  SharedLoads shared(loop, kShipped);
  auto map = std::make_shared<const WorldMap>(WorldMap::uniform(64, kGrassland));
  const auto loaded = GameAssets::load(shared, map, {0, 1}, {10 * 64 + 10, 50 * 64 + 50}, 7,
                                       VictoryCondition::conquest, StartHooks{50, true});
  settle(loop, loaded);
  ASSERT_TRUE(loaded.ready());
  ASSERT_FALSE(loaded.failed()) << loaded.errorText();
  const GameAssets& assets = *loaded.get();
  // Two ticks of warm-up and the 50 asked for through StartHooks.
  EXPECT_EQ(assets.controller->view().tick(), 52);
  EXPECT_TRUE(assets.controller->revealAll());
  EXPECT_EQ(assets.controller->ais().size(), 1u) << "the other player is the computer";
  EXPECT_TRUE(assets.terrain->ready());
  EXPECT_EQ(assets.map, map);
  EXPECT_EQ(assets.atlas, shared.atlas().get());

  // A second match reuses the atlas.
  const std::vector<int64_t> civs = {2}, starts = {20 * 64 + 20};
  // forGame() takes a controller already started and is given no ticks to run, so the view stays
  // at the warm-up's tick 2.
  const auto again =
      GameAssets::forGame(shared, map, GameController::start(map, civs, 1, starts, VictoryCondition::regicide));
  settle(loop, again);
  ASSERT_TRUE(again.ready());
  EXPECT_EQ(again.get()->controller->view().tick(), 2);
  EXPECT_EQ(shared.atlasBuilds(), 1);
}

TEST_F(GameAssetsTest, AMatchThatCannotStartFailsTheLoad) {
  EventLoop loop;
  SharedLoads shared(loop, kShipped);
  auto map = std::make_shared<const WorldMap>(WorldMap::uniform(32, kGrassland));
  // Nine civilisations with nine starts, so the lists agree in length and the refusal is about the
  // number of players. The error has to arrive through the future; thrown from load() it would end
  // the test.
  const auto loaded = GameAssets::load(shared, map, {0, 1, 2, 3, 4, 5, 6, 7, 8}, std::vector<int64_t>(9, 100));
  settle(loop, loaded);
  ASSERT_TRUE(loaded.failed());
  EXPECT_NE(loaded.errorText().find("Exceeds match capacity"), std::string::npos) << loaded.errorText();
}

}  // namespace
}  // namespace qv
