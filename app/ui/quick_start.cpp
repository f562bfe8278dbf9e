/*
 * Wraps the loading of a ready-made match in a callback for LoadingScreen. With a random flavour
 * the callback generates the map on the spot and passes it to GameAssets::load; otherwise it waits
 * for the shared Earth map, works out the starting places from it and then loads. Both paths take
 * their players from quickStartCivs() and give back a future of the assets.
 */
#include "app/ui/quick_start.h"

#include "app/game/match_setup.h"
#include "app/ui/app.h"
#include "app/ui/loading_screen.h"

#include <stdexcept>

namespace qv {

namespace {
constexpr int64_t kQuickSeed = 7;
}

std::vector<int64_t> quickStartCivs(int64_t opponents) {
  if (opponents < 1 || opponents > 7) throw std::invalid_argument("a quick start has 1 to 7 opponents");
  return MatchSetup().copyWith({.opponents = opponents}).playerCivs();
}

std::unique_ptr<Screen> quickStartScreen(const QuickStart& options) {
  // The callback needs an App, so it runs after this function and keeps its own copy of the
  // options. A bad opponent count therefore throws when the callback runs, not while the screen is
  // being built.
  LoadingScreen::Start start = [options](App& app) -> Future<std::shared_ptr<GameAssets>> {
    SharedLoads& shared = app.shared();
    const std::vector<int64_t> civs = quickStartCivs(options.opponents);
    if (options.randomFlavour) {
      const MatchSetup setup = MatchSetup().copyWith({.opponents = options.opponents,
                                                      .mapKind = MapKind::random,
                                                      .flavour = *options.randomFlavour,
                                                      .mapSize = options.randomSize,
                                                      .seed = options.randomSeed,
                                                      .victory = options.victory});
      GeneratedMap generated = setup.generate();
      return GameAssets::load(shared, std::make_shared<const WorldMap>(std::move(generated.map)), civs,
                              generated.starts, setup.seed(), setup.victory(), options.hooks);
    }
    // The starting places depend on the loaded map, so the second load is nested in the first
    // one's callback. An error at either stage fails this one promise.
    Promise<std::shared_ptr<GameAssets>> promise(app.loop());
    shared.earthMap().then([&shared, civs, options, promise](const Future<std::shared_ptr<const WorldMap>>& earth) mutable {
      if (earth.failed()) return promise.fail(earth.error());
      const std::shared_ptr<const WorldMap> map = earth.get();
      GameAssets::load(shared, map, civs, earthStarts(*map, civs), kQuickSeed, options.victory, options.hooks)
          .then([promise](const Future<std::shared_ptr<GameAssets>>& loaded) mutable {
            if (loaded.failed()) return promise.fail(loaded.error());
            promise.resolve(loaded.get());
          });
    });
    return promise.future();
  };
  return std::make_unique<LoadingScreen>(std::move(start), options.view);
}

}  // namespace qv
