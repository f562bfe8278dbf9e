// The world renderer's frame. The CPU builds every frame's sprite batch and
// shapes from the match: with 1,000 units and 3,000 trees in view that must
// stay under 4 ms. The batch is drawn with one call (the atlas pages are one
// array texture). Then whole frames on the software renderer at 1280 x 720:
// the synthetic scene, and a mid-game view of the Earth match.
#include <benchmark/benchmark.h>

#include "app/game/game_controller.h"
#include "app/game/match_setup.h"
#include "app/render/game_assets.h"
#include "app/render/gl_framebuffer.h"
#include "app/render/iso_camera.h"
#include "app/render/match_source.h"
#include "app/render/sprite_pages.h"
#include "app/render/terrain_data.h"
#include "app/render/terrain_layer.h"
#include "app/render/world_renderer.h"
#include "bench_gl.h"
#include "bench_ui.h"

#include <memory>
#include <set>
#include <string>

namespace {

const qv::AssetLocator kAssets({std::string(QV_SOURCE_DIR) + "/assets"});

const qv::SpriteAtlas& atlas() { return qv::bench::sharedAtlas(); }

void settle(qv::EventLoop& loop, const qv::Future<qv::Done>& done) {
  while (!done.ready()) loop.runDue(loop.now());
}

constexpr int64_t kSide = 160;
constexpr int64_t kCentre = 80;

// A 160-cell grass map with a wood of 3,000 trees around its centre and,
// among them, 1,000 soldiers and villagers of four players, all in sight.
struct Crowd {
  Crowd() {
    std::vector<uint8_t> features(kSide * kSide, 0);
    // Trees on the cells of a 64 x 64 square but one in four, which the
    // units take.
    int trees = 0, placed = 0;
    std::vector<int64_t> unitCells;
    for (int64_t y = kCentre - 32; y < kCentre + 32; ++y) {
      for (int64_t x = kCentre - 32; x < kCentre + 32; ++x) {
        if ((x + 2 * y) % 4 == 0 && placed < 1000) {
          unitCells.push_back(y * kSide + x);
          ++placed;
        } else if (trees < 3000) {
          features[static_cast<std::size_t>(y * kSide + x)] = 1;
          ++trees;
        }
      }
    }
    map = std::make_shared<const qv::WorldMap>(kSide, std::vector<uint8_t>(kSide * kSide, qv::kGrassland), features,
                                               std::vector<int16_t>(kSide * kSide, 0));
    const std::vector<int64_t> civs = {0, 1, 2, 3};
    const std::vector<int64_t> starts = {10 * kSide + 10, 10 * kSide + 150, 150 * kSide + 10, 150 * kSide + 150};
    controller = qv::GameController::start(map, civs, 1, starts, qv::VictoryCondition::conquest,
                                           qv::MatchSeats{.computer = std::set<int64_t>{}});
    qv::World& w = controller->sim().world;
    const int64_t types[] = {qv::units::villager, qv::units::spearman, qv::units::archer, qv::units::cavalry};
    for (std::size_t k = 0; k < unitCells.size(); ++k) {
      const int64_t cell = unitCells[k];
      const int64_t type = types[k % 4];
      w.spawn(qv::kinds::unit, type, static_cast<int64_t>(k % 4), (cell % kSide) * 1024 + 512,
              (cell / kSide) * 1024 + 512, qv::unitType(type).hp);
    }
    controller->toggleReveal();
    source = std::make_unique<qv::ControllerSource>(*controller);
    terrain = std::make_unique<qv::TerrainLayer>(map);
    camera = std::make_unique<qv::IsoCamera>(qv::terrainPlayArea(*map), qv::Iso::toWorld(kCentre, kCentre));
    camera->setViewport({1280, 720});
    camera->lookAt(camera->center(), 0.31);
    renderer = std::make_unique<qv::WorldRenderer>(*source, *terrain, atlas(), *camera, kAssets);
  }

  std::shared_ptr<const qv::WorldMap> map;
  std::unique_ptr<qv::GameController> controller;
  std::unique_ptr<qv::ControllerSource> source;
  std::unique_ptr<qv::TerrainLayer> terrain;
  std::unique_ptr<qv::IsoCamera> camera;
  std::unique_ptr<qv::WorldRenderer> renderer;
};

// What the last frame drew: sprites, the buildings, units and animals among
// them, the atlas pages they come from and the runs of consecutive sprites
// on one page (the draw calls a texture per page would need; the array
// texture draws them all with one).
void countScene(benchmark::State& state, const qv::WorldRenderer& renderer) {
  const qv::SpriteBatch& batch = renderer.sprites();
  std::set<int> pages;
  int runs = 0;
  for (int i = 0; i < batch.count(); ++i) {
    pages.insert(batch.page(i));
    runs += i == 0 || batch.page(i) != batch.page(i - 1);
  }
  state.counters["sprites"] = batch.count();
  state.counters["entities"] = static_cast<double>(renderer.drawOrder().size());
  state.counters["pages"] = static_cast<double>(pages.size());
  state.counters["pageRuns"] = runs;
}

// Everything up to the GPU submit: the sprite pass, markings, bars and fog,
// and the sprites' vertices as they are uploaded.
void BM_WorldFrameBuild(benchmark::State& state) {
  Crowd crowd;
  std::vector<qv::SpriteVertex> vertices;
  for (auto _ : state) {
    crowd.renderer->buildFrame();
    qv::spriteVertices(crowd.renderer->sprites(), 2048, 4096, vertices);
    benchmark::DoNotOptimize(vertices.data());
  }
  countScene(state, *crowd.renderer);
}
BENCHMARK(BM_WorldFrameBuild)->Unit(benchmark::kMillisecond);

// The whole frame of the same scene drawn into a 1280 x 720 image on the
// software renderer (terrain shader included).
void BM_WorldFrameDrawn(benchmark::State& state) {
  if (!qv::bench::glWindow()) return state.SkipWithError("no OpenGL context");
  Crowd crowd;
  qv::EventLoop loop;
  settle(loop, crowd.terrain->init(loop, kAssets));
  qv::Framebuffer target(1280, 720);
  auto into = target.drawInto();
  for (auto _ : state) {
    crowd.renderer->paint({{1280, 720}, 1280, 720});
    glFinish();
  }
  countScene(state, *crowd.renderer);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WorldFrameDrawn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// A mid-game view: the Earth match of the quick start after five minutes
// of play, looking at Egypt's town with the map revealed.
void BM_EarthMidGameFrame(benchmark::State& state) {
  if (!qv::bench::glWindow()) return state.SkipWithError("no OpenGL context");
  qv::EventLoop loop;
  qv::SharedLoads shared(loop, kAssets);
  const auto earth = shared.earthMap();
  while (!earth.ready()) loop.runDue(loop.now());
  const std::vector<int64_t> civs = qv::MatchSetup().playerCivs();
  auto controller =
      qv::GameController::start(earth.get(), civs, 7, qv::earthStarts(*earth.get(), civs), qv::VictoryCondition::conquest);
  for (int t = 0; t < 3000; ++t) controller->advance(0.1);
  controller->toggleReveal();
  qv::ControllerSource source(*controller);
  qv::TerrainLayer terrain(earth.get());
  settle(loop, terrain.init(loop, kAssets));
  const qv::PlayerView egypt(controller->sim(), 1);
  const int64_t town = egypt.own(qv::kinds::building, qv::buildings::townCenter).at(0);
  qv::IsoCamera camera(terrain.playArea(), qv::Iso::toWorld(egypt.x(town) / 1024.0, egypt.y(town) / 1024.0));
  camera.setViewport({1280, 720});
  camera.lookAt(camera.center(), 0.7);
  qv::WorldRenderer renderer(source, terrain, atlas(), camera, kAssets);
  qv::Framebuffer target(1280, 720);
  auto into = target.drawInto();
  for (auto _ : state) {
    controller->advance(1.0 / 60);
    renderer.paint({{1280, 720}, 1280, 720});
    glFinish();
  }
  countScene(state, renderer);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EarthMidGameFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

}  // namespace
