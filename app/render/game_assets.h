#pragma once
// What a match on screen needs: the map, the terrain layer prepared for it,
// the sprite atlas and the running match. Two loads are shared by every match
// of a run: the Earth map is read and decoded at most once, the atlas built
// at most once; a later request gets the same pending or finished result
// (a failure included).

#include "app/render/asset_locator.h"
#include "app/render/event_loop.h"
#include "app/game/game_controller.h"
#include "app/render/sprite_atlas.h"
#include "app/render/terrain_layer.h"
#include "map/world_map.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace qv {

// Reads and decodes a map file. Throws std::runtime_error naming the file
// (missing, a folder, unreadable) or with the decoder's message.
std::shared_ptr<const WorldMap> readMapFile(const std::filesystem::path& path);

class SharedLoads {
 public:
  SharedLoads(EventLoop& loop, AssetLocator assets) : loop_(loop), assets_(std::move(assets)) {}
  SharedLoads(const SharedLoads&) = delete;
  SharedLoads& operator=(const SharedLoads&) = delete;

  // assets/maps/earth.qrvw, decoded.
  Future<std::shared_ptr<const WorldMap>> earthMap();
  // The sprite atlas, with the baked sheet under assets/sprites/ if any.
  Future<std::shared_ptr<const SpriteAtlas>> atlas();
  // Starts building the atlas if nobody has asked for it yet.
  void prefetch() { atlas(); }

  EventLoop& loop() const { return loop_; }
  const AssetLocator& assets() const { return assets_; }
  // How many times each load really ran.
  int earthLoads() const { return earthLoads_; }
  int atlasBuilds() const { return atlasBuilds_; }

 private:
  EventLoop& loop_;
  AssetLocator assets_;
  std::optional<Future<std::shared_ptr<const WorldMap>>> earth_;
  std::optional<Future<std::shared_ptr<const SpriteAtlas>>> atlas_;
  int earthLoads_ = 0;
  int atlasBuilds_ = 0;
};

// The quick start's hooks: run this many ticks at normal speed before the
// match is shown, reveal the whole map, and let a computer player play the
// local seat too (a match to watch).
struct StartHooks {
  int64_t ticks = 0;
  bool reveal = false;
  bool autoplay = false;
};

struct GameAssets {
  std::shared_ptr<const WorldMap> map;
  std::unique_ptr<TerrainLayer> terrain;
  std::shared_ptr<const SpriteAtlas> atlas;
  std::unique_ptr<GameController> controller;

  // Prepares the terrain layer, waits for the atlas, then starts a
  // single-player match: player 0 is the person, the others the computer.
  // Needs the GL context current on the loop's thread. Fails with the first
  // error (an asset missing or broken, a match that cannot start).
  static Future<std::shared_ptr<GameAssets>> load(SharedLoads& shared, std::shared_ptr<const WorldMap> map,
                                                  std::vector<int64_t> civs, std::vector<int64_t> startCells,
                                                  int64_t seed = 7, VictoryCondition victory = VictoryCondition::conquest,
                                                  StartHooks hooks = {});
  // The same preparation for a match that already runs.
  static Future<std::shared_ptr<GameAssets>> forGame(SharedLoads& shared, std::shared_ptr<const WorldMap> map,
                                                     std::unique_ptr<GameController> controller);
};

}  // namespace qv
