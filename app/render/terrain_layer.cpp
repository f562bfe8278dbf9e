#include "app/render/terrain_layer.h"

#include "app/render/asset_locator.h"
#include "app/render/iso_camera.h"
#include "app/render/terrain_data.h"

#include <deque>
#include <functional>

namespace qv {

namespace {

// Runs one step per turn of the loop, so that a loading screen redraws in
// between; the first exception fails the promise and drops the rest.
void runSteps(EventLoop& loop, std::weak_ptr<int> alive, std::shared_ptr<std::deque<std::function<void()>>> steps,
              Promise<Done> promise) {
  loop.post([&loop, alive, steps, promise]() mutable {
    if (alive.expired()) return;
    try {
      steps->front()();
    } catch (...) {
      promise.fail(std::current_exception());
      return;
    }
    steps->pop_front();
    if (steps->empty()) {
      promise.resolve(Done{});
    } else {
      runSteps(loop, alive, steps, promise);
    }
  });
}

}  // namespace

RgbaImage buildTerrainAtlas(const AssetLocator& assets) {
  const std::string name = "terrain/ground.png";
  RgbaImage atlas = decodeImage(assets.read(name), assets.find(name).string());
  if (atlas.width != kGroundAtlasWidth || atlas.height != kGroundAtlasHeight) {
    throw AssetError("Terrain atlas must be 2080 × 1560");
  }
  return atlas;
}

TerrainLayer::TerrainLayer(std::shared_ptr<const WorldMap> map)
    : map_(std::move(map)), size_(static_cast<int>(map_->size())) {}

Future<Done> TerrainLayer::init(EventLoop& loop, const AssetLocator& assets) {
  Promise<Done> promise(loop);
  playArea_.set(terrainPlayArea(*map_));
  // The three pictures are made first and uploaded together, so a failure in
  // any of them leaves no texture half set.
  struct Pictures {
    RgbaImage cells, atlas, overview;
  };
  auto pictures = std::make_shared<Pictures>();
  auto steps = std::make_shared<std::deque<std::function<void()>>>();
  steps->push_back([this, assets] {
    shader_.set(ShaderProgram::fromAssets(assets, "shaders/fullscreen.vert", "shaders/terrain.frag"));
    screenTriangle_ = std::make_unique<VertexBuffer>(0, std::initializer_list<VertexAttribute>{});
    overviewQuad_ = std::make_unique<QuadBatch>(assets);
  });
  steps->push_back([this, pictures] { pictures->cells = buildTerrainCells(*map_); });
  steps->push_back([pictures, assets] { pictures->atlas = buildTerrainAtlas(assets); });
  steps->push_back([this, pictures] { pictures->overview = buildTerrainOverview(*map_, playArea_.get()); });
  steps->push_back([this, pictures] {
    // Linear: the shader reads terrain codes with texelFetch, which ignores
    // filtering, and depth and shade smoothly between cell centres.
    Texture cells(pictures->cells, {TextureFilter::linear, TextureWrap::clamp});
    // Mip level 3 is the last whose texels (8 atlas pixels) stay within a
    // tile and its 4-pixel gutter.
    Texture atlas(pictures->atlas, {TextureFilter::mipmapped, TextureWrap::clamp, PixelOrder::rgba, 3});
    Texture overview(pictures->overview, {TextureFilter::mipmapped, TextureWrap::clamp});
    cells_.set(std::move(cells));
    atlas_.set(std::move(atlas));
    overview_.set(std::move(overview));
  });
  runSteps(loop, alive_, steps, promise);
  return promise.future();
}

void TerrainLayer::paint(const DrawTarget& target, const IsoCamera& camera, double time) {
  if (camera.zoom() >= kOverviewZoom) {
    paintShader(target, camera, time);
  } else {
    paintOverview(camera);
  }
}

void TerrainLayer::paintShader(const DrawTarget& target, const IsoCamera& camera, double time) {
  const ShaderProgram& shader = shader_.get();
  shader.use();
  // The shader works in framebuffer pixels: on a high-density display the
  // camera's logical zoom is scaled by the pixel ratio.
  shader.set("uWidth", static_cast<float>(target.pixelWidth));
  shader.set("uHeight", static_cast<float>(target.pixelHeight));
  shader.set("uCenterX", static_cast<float>(camera.center().x));
  shader.set("uCenterY", static_cast<float>(camera.center().y));
  shader.set("uZoom", static_cast<float>(camera.zoom() * target.pixelRatio()));
  shader.set("uTime", static_cast<float>(time));
  shader.set("uMapSize", static_cast<float>(size_));
  shader.set("uCells", 0);
  shader.set("uGround", 1);
  cells_.get().bind(0);
  atlas_.get().bind(1);
  glDisable(GL_BLEND);
  screenTriangle_->draw(GL_TRIANGLES, 0, 3);
}

void TerrainLayer::paintOverview(const IsoCamera& camera) {
  overviewQuad_->clear();
  overviewQuad_->addRect(playArea_.get(), {0.0, 0.0, 1.0, 1.0}, 0xFFFFFFFFu);
  overviewQuad_->draw(overview_.get(), clipTransform(camera));
}

}  // namespace qv
