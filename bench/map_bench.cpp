// Map generation must keep up with the menu, which regenerates the preview as
// the player types a seed; decoding the Earth map is on the loading path.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "map/map_generator.h"
#include "map/world_map.h"

namespace {

constexpr int64_t kSeed = 12345;
constexpr int64_t kPlayers = 4;

// Runs once per registered flavour and size. The seed is fixed, so every iteration asks for the
// same map, and freeing that map falls inside the timed loop too.
void generate(benchmark::State& state, qv::MapFlavour flavour, int64_t size) {
  for (auto _ : state) {
    qv::GeneratedMap generated = qv::generateMap(flavour, kPlayers, kSeed, size);
    benchmark::DoNotOptimize(generated.starts.data());
  }
}

// The initializer runs before main, so these benchmarks are registered by the time the library
// looks for them; the bool exists only to trigger it. The cast needs flavours numbered from 0
// without gaps.
[[maybe_unused]] const bool kGenerateRegistered = [] {
  for (int f = 0; f < qv::kMapFlavourCount; ++f) {
    const auto flavour = static_cast<qv::MapFlavour>(f);
    for (int64_t size : {192, 256, 384}) {
      const std::string name =
          "generateMap/" + std::string(qv::flavourName(flavour)) + "/" + std::to_string(size);
      benchmark::RegisterBenchmark(name.c_str(), generate, flavour, size)->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

void decodeEarthMap(benchmark::State& state) {
  const std::string path = std::string(QV_SOURCE_DIR) + "/assets/maps/earth.qrvw";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    state.SkipWithError(("no Earth map at " + path).c_str());
    return;
  }
  // Read once, outside the loop, so disk time stays out of the result. The extra parentheses stop
  // this parsing as a function declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (auto _ : state) {
    qv::WorldMap map = qv::WorldMap::decode(bytes);
    benchmark::DoNotOptimize(map.terrain().data());
  }
  // Throughput counts encoded file bytes, not decoded cells.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(decodeEarthMap)->Unit(benchmark::kMillisecond);

}  // namespace
