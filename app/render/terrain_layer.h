#pragma once
// The ground under everything: water with depth and shores, land textured by
// terrain kind, forest floor, light and shade from the land's height. Close
// up a fragment shader (assets/shaders/terrain.frag) draws it from two
// textures: the per-cell data texture built from the map and the ground
// texture atlas (assets/terrain/ground.png). Far out (zoom below 0.06) the
// prepared overview picture is drawn instead.
//
// The layer shows the map as generated or loaded: forests cut down during a
// match keep their forest floor, and nothing is rebuilt after init.

#include "app/render/draw_target.h"
#include "app/render/event_loop.h"
#include "app/render/gl_shader.h"
#include "app/render/gl_texture.h"
#include "app/render/gl_vertex_buffer.h"
#include "app/render/iso.h"
#include "app/render/quad_batch.h"
#include "app/render/set_once.h"
#include "map/world_map.h"

#include <memory>

namespace qv {

class AssetLocator;
class IsoCamera;

inline constexpr int kGroundAtlasWidth = 2080;
inline constexpr int kGroundAtlasHeight = 1560;

// Loads assets/terrain/ground.png and checks its size; throws AssetError
// ("Terrain atlas must be 2080 × 1560" for a picture of another size).
RgbaImage buildTerrainAtlas(const AssetLocator& assets);

class TerrainLayer {
 public:
  explicit TerrainLayer(std::shared_ptr<const WorldMap> map);
  TerrainLayer(const TerrainLayer&) = delete;
  TerrainLayer& operator=(const TerrainLayer&) = delete;

  // Prepares everything, one step per turn of the event loop so that a
  // loading screen keeps drawing; the future settles when the layer can
  // paint, or with the first error (a missing asset, a shader that does not
  // compile, a ground atlas of the wrong size). Call once, with the GL
  // context current on the loop's thread. The layer must outlive neither
  // the loop nor the context; destroying it early abandons the preparation.
  Future<Done> init(EventLoop& loop, const AssetLocator& assets);

  // Draws the ground over the whole target through the camera; `time` in
  // seconds drives the water. Needs init to have completed.
  void paint(const DrawTarget& target, const IsoCamera& camera, double time);

  const WorldMap& map() const { return *map_; }
  int size() const { return size_; }
  const RectD& playArea() const { return playArea_.get(); }
  const Texture& overview() const { return overview_.get(); }
  bool ready() const { return overview_.has(); }

 private:
  void paintShader(const DrawTarget& target, const IsoCamera& camera, double time);
  void paintOverview(const IsoCamera& camera);

  std::shared_ptr<const WorldMap> map_;
  int size_;
  SetOnce<RectD> playArea_{"the terrain's play area"};
  SetOnce<ShaderProgram> shader_{"the terrain shader"};
  SetOnce<Texture> cells_{"the terrain's cell data"};
  SetOnce<Texture> atlas_{"the ground atlas"};
  SetOnce<Texture> overview_{"the terrain overview"};
  // What paint needs besides: an empty vertex array for the full-screen
  // triangle, and the quad drawer for the overview.
  std::unique_ptr<VertexBuffer> screenTriangle_;
  std::unique_ptr<QuadBatch> overviewQuad_;
  // Steps still queued when the layer is destroyed see this expire.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace qv
