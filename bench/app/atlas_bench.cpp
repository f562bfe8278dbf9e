// The sprite atlas is painted at start-up, before the first match can show:
// it must stay well under two seconds on one core.
#include <benchmark/benchmark.h>

#include "app/render/sprite_atlas.h"

namespace {

void BM_SpriteAtlasBuild(benchmark::State& state) {
  std::size_t frames = 0;
  for (auto _ : state) {
    qv::SpriteAtlas atlas;
    atlas.build();
    frames = atlas.frames().size();
    benchmark::DoNotOptimize(atlas.pages().data());
  }
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_SpriteAtlasBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
