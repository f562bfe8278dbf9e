/*
 * Turns a map file into a decoded map and gathers the pieces of a match through futures on one
 * event loop. The two shared loads store their future before posting the work, so a request made
 * meanwhile finds it and starts nothing new. Both ways to a match go through the same preparation,
 * which fills in map, terrain and atlas and then calls a continuation to supply the controller.
 * Exceptions in the posted work become failed promises, so callers learn of them through the
 * future.
 */
#include "app/render/game_assets.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

namespace qv {

namespace {

// The pause between the last load and the match's first tick, so that the
// loading screen shows its last state once.
constexpr auto kSettle = std::chrono::milliseconds(16);

// Calls `done` once both futures have settled, with the first error if any.
template <class A, class B>
void whenBoth(const Future<A>& a, const Future<B>& b, std::function<void(std::exception_ptr)> done) {
  // A failure of `a` reaches `done` at once, without waiting for `b`. If `a` succeeds, `done` gets
  // the error of `b`, and a null one means that both succeeded.
  a.then([b, done](const Future<A>& first) {
    if (first.failed()) return done(first.error());
    b.then([done](const Future<B>& second) { done(second.error()); });
  });
}

// Prepares the terrain layer and waits for the atlas, then hands the
// assets, with their map, terrain and atlas set, to `next`.
void prepare(SharedLoads& shared, std::shared_ptr<const WorldMap> map, Promise<std::shared_ptr<GameAssets>> promise,
             std::function<void(std::shared_ptr<GameAssets>)> next) {
  // The callback below shares ownership of the assets, so the terrain layer stays alive while its
  // own init is pending.
  auto assets = std::make_shared<GameAssets>();
  // Copied before the next line moves `map` away; swapping the two would store an empty pointer
  // here.
  assets->map = map;
  assets->terrain = std::make_unique<TerrainLayer>(std::move(map));
  const Future<Done> terrain = assets->terrain->init(shared.loop(), shared.assets());
  const Future<std::shared_ptr<const SpriteAtlas>> atlas = shared.atlas();
  whenBoth(terrain, atlas, [assets, atlas, promise, next](std::exception_ptr error) mutable {
    if (error) return promise.fail(error);
    // Read only after the error test, when the atlas is known to have loaded.
    assets->atlas = atlas.get();
    next(assets);
  });
}

}  // namespace

std::shared_ptr<const WorldMap> readMapFile(const std::filesystem::path& path) {
  // With an error code these queries return false instead of throwing, so a path that cannot be
  // examined ends in the "no map file" message.
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) throw std::runtime_error(path.string() + " is a folder, not a file");
  if (!std::filesystem::is_regular_file(path, error)) throw std::runtime_error("no map file at " + path.string());
  // Cleared so that the message below cannot quote a reason left over from some earlier call.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes;
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A failed open sets the fail bit without the end-of-file bit, which is the case caught here. An
  // empty file passes and reaches the decoder as zero bytes.
  if (!in && !in.eof()) {
    throw std::runtime_error("cannot read " + path.string() + (errno ? ": " + std::string(std::strerror(errno)) : ""));
  }
  // Only format errors gain the path; any other exception from decoding passes through unchanged.
  try {
    return std::make_shared<const WorldMap>(WorldMap::decode(bytes));
  } catch (const MapFormatError& e) {
    throw std::runtime_error(path.string() + ": " + e.what());
  }
}

Future<std::shared_ptr<const WorldMap>> SharedLoads::earthMap() {
  if (!earth_) {
    Promise<std::shared_ptr<const WorldMap>> promise(loop_);
    earth_ = promise.future();
    // The task uses `this`, so the SharedLoads object must still exist when the loop runs it.
    loop_.post([this, promise]() mutable {
      ++earthLoads_;
      try {
        promise.resolve(readMapFile(assets_.find("maps/earth.qrvw")));
      } catch (...) {
        promise.fail(std::current_exception());
      }
    });
  }
  return *earth_;
}

Future<std::shared_ptr<const SpriteAtlas>> SharedLoads::atlas() {
  if (!atlas_) {
    Promise<std::shared_ptr<const SpriteAtlas>> promise(loop_);
    atlas_ = promise.future();
    loop_.post([this, promise]() mutable {
      ++atlasBuilds_;
      try {
        SpriteAtlas::Options options;
        std::error_code error;
        // Roots are tried in order and the first with a sprites/sprites.json wins. With none,
        // `bakedDir` keeps its default and the atlas is built without a baked sheet.
        for (const std::filesystem::path& root : assets_.roots()) {
          if (std::filesystem::is_regular_file(root / "sprites" / "sprites.json", error)) {
            options.bakedDir = root / "sprites";
            break;
          }
        }
        auto atlas = std::make_shared<SpriteAtlas>();
        atlas->build(options);
        promise.resolve(std::move(atlas));
      } catch (...) {
        promise.fail(std::current_exception());
      }
    });
  }
  return *atlas_;
}

Future<std::shared_ptr<GameAssets>> GameAssets::load(SharedLoads& shared, std::shared_ptr<const WorldMap> map,
                                                     std::vector<int64_t> civs, std::vector<int64_t> startCells,
                                                     int64_t seed, VictoryCondition victory, StartHooks hooks) {
  Promise<std::shared_ptr<GameAssets>> promise(shared.loop());
  EventLoop& loop = shared.loop();
  // The loop is captured by reference and must outlive the preparation, since the timer is started
  // on it afterwards.
  prepare(shared, map, promise, [&loop, promise, civs, startCells, seed, victory, hooks](std::shared_ptr<GameAssets> assets) mutable {
    // The timer lives in its own callback's capture until it fires.
    auto settle = std::make_shared<Timer>();
    *settle = loop.after(kSettle, [settle, assets, promise, civs, startCells, seed, victory, hooks]() mutable {
      try {
        MatchSeats seats;
        // Every index becomes a computer seat: three civs give {0, 1, 2}. Without autoplay the set
        // stays unset and the controller's own default decides.
        if (hooks.autoplay) {
          seats.computer = std::set<int64_t>{};
          for (int64_t p = 0; p < static_cast<int64_t>(civs.size()); ++p) seats.computer->insert(p);
        }
        assets->controller = GameController::start(assets->map, civs, seed, startCells, victory, seats);
        // The ticks run back to back inside this callback, so 50 of them mean 50 calls of
        // advance(0.1) before the promise resolves, and the loop handles nothing else meanwhile.
        for (int64_t t = 0; t < hooks.ticks; ++t) assets->controller->advance(0.1);
        if (hooks.reveal) assets->controller->toggleReveal();
        promise.resolve(assets);
      } catch (...) {
        promise.fail(std::current_exception());
      }
      // The callback holds the timer that holds the callback; letting go here, after success and
      // failure alike, breaks that ring.
      settle.reset();
    });
  });
  return promise.future();
}

Future<std::shared_ptr<GameAssets>> GameAssets::forGame(SharedLoads& shared, std::shared_ptr<const WorldMap> map,
                                                        std::unique_ptr<GameController> controller) {
  Promise<std::shared_ptr<GameAssets>> promise(shared.loop());
  // A std::function must be copyable and a unique_ptr is not, so the controller travels in a
  // shared box. It is moved out once, when the preparation succeeds.
  auto match = std::make_shared<std::unique_ptr<GameController>>(std::move(controller));
  prepare(shared, std::move(map), promise, [promise, match](std::shared_ptr<GameAssets> assets) mutable {
    assets->controller = std::move(*match);
    promise.resolve(assets);
  });
  return promise.future();
}

}  // namespace qv
