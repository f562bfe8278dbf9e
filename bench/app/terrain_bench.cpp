// The terrain layer: preparing it for the Earth map sits on the loading path
// of every Earth match (target: under a second), and painting it is the first
// thing of every frame. GL runs on Mesa's software renderer through SDL's
// offscreen driver, so no display is needed; on this machine that is also
// what a player without a GPU gets.
#include <benchmark/benchmark.h>

#include "app/render/asset_locator.h"
#include "app/render/gl_framebuffer.h"
#include "app/render/iso_camera.h"
#include "app/render/terrain_data.h"
#include "app/render/terrain_layer.h"
#include "bench_gl.h"
#include "map/world_map.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

const qv::AssetLocator kAssets({std::string(QV_SOURCE_DIR) + "/assets"});

std::shared_ptr<const qv::WorldMap> earth() {
  static std::shared_ptr<const qv::WorldMap> map = [] {
    std::ifstream in(kAssets.find("maps/earth.qrvw"), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::make_shared<const qv::WorldMap>(qv::WorldMap::decode(bytes));
  }();
  return map;
}

using qv::bench::glWindow;

void settle(qv::EventLoop& loop, const qv::Future<qv::Done>& done) {
  while (!done.ready()) loop.runDue(loop.now());
}

void terrainCellsEarth(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(qv::buildTerrainCells(*earth()).pixels.data());
}
BENCHMARK(terrainCellsEarth)->Unit(benchmark::kMillisecond);

void terrainOverviewEarth(benchmark::State& state) {
  const qv::RectD area = qv::terrainPlayArea(*earth());
  for (auto _ : state) benchmark::DoNotOptimize(qv::buildTerrainOverview(*earth(), area).pixels.data());
}
BENCHMARK(terrainOverviewEarth)->Unit(benchmark::kMillisecond);

void groundAtlasLoad(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(qv::buildTerrainAtlas(kAssets).pixels.data());
}
BENCHMARK(groundAtlasLoad)->Unit(benchmark::kMillisecond);

// Everything TerrainLayer::init does, shaders and texture uploads included.
void terrainLayerInitEarth(benchmark::State& state) {
  if (!glWindow()) return state.SkipWithError("no OpenGL context");
  for (auto _ : state) {
    qv::EventLoop loop;
    qv::TerrainLayer terrain(earth());
    const qv::Future<qv::Done> done = terrain.init(loop, kAssets);
    settle(loop, done);
    glFinish();
    if (done.failed()) return state.SkipWithError(done.errorText().c_str());
  }
}
BENCHMARK(terrainLayerInitEarth)->Unit(benchmark::kMillisecond)->Iterations(3);

// One terrain frame at 1280 x 720 over Rome at `zoom` (argument / 1000).
// CPU: what paint costs the program before the GPU works (uniforms, binds,
// one draw call). Frame: the whole frame including the software renderer's
// rasterisation, the figure that sets the frames per second.
void terrainFrame(benchmark::State& state, bool includeRaster) {
  if (!glWindow()) return state.SkipWithError("no OpenGL context");
  qv::EventLoop loop;
  qv::TerrainLayer terrain(earth());
  settle(loop, terrain.init(loop, kAssets));
  qv::Framebuffer target(1280, 720);
  const std::int64_t rome = earth()->startCellAt(41.9, 12.5);
  qv::IsoCamera camera(terrain.playArea(),
                       qv::Iso::toWorld(rome % earth()->size() + 0.5, rome / earth()->size() + 0.5));
  camera.setViewport({1280, 720});
  camera.lookAt(camera.center(), state.range(0) / 1000.0);
  auto into = target.drawInto();
  double time = 0.0;
  for (auto _ : state) {
    terrain.paint({{1280, 720}, 1280, 720}, camera, time += 1.0 / 60.0);
    if (includeRaster) {
      glFinish();
    } else {
      state.PauseTiming();
      glFinish();
      state.ResumeTiming();
    }
  }
  if (includeRaster) state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// A fixed count: the CPU variant measures microseconds but waits for each
// rasterisation, so time-based iteration counts would run for minutes.
BENCHMARK_CAPTURE(terrainFrame, cpu, false)->Arg(1500)->Arg(500)->Arg(100)->Arg(30)->Unit(benchmark::kMicrosecond)->Iterations(60);
BENCHMARK_CAPTURE(terrainFrame, withRaster, true)->Arg(1500)->Arg(500)->Arg(100)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

}  // namespace
