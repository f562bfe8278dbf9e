// The economy at scale: eight towns of 100 villagers each cutting wood,
// building farms and farming them on a 256 map; each iteration is one tick.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "sim/civ_sim.h"
#include "sim/fixed.h"

// Every allocation through operator new is counted, so that the benchmark
// can show how many a warm tick makes.
namespace {
std::atomic<int64_t> gAllocations{0};
}  // namespace

void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
// The replacement new above takes its memory from malloc, so free is right;
// the compiler cannot see that pairing.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace qv {
namespace {

constexpr int64_t kSize = 256;
constexpr int64_t kPlayers = 8;
constexpr int64_t kVillagers = 100;

// Town centres on two rows of four, each with a forest of 24 x 10 trees to
// its north.
int64_t townX(int64_t p) { return 24 + (p % 4) * 64; }
int64_t townY(int64_t p) { return 60 + (p / 4) * 128; }

std::shared_ptr<const WorldMap> forestedMap() {
  std::vector<uint8_t> terrain(kSize * kSize, kGrassland), features(kSize * kSize, 0);
  for (int64_t p = 0; p < kPlayers; ++p)
    for (int64_t y = townY(p) - 26; y < townY(p) - 16; ++y)
      for (int64_t x = townX(p) - 10; x < townX(p) + 14; ++x) features[static_cast<std::size_t>(y * kSize + x)] = 1;
  return std::make_shared<const WorldMap>(kSize, std::move(terrain), std::move(features),
                                          std::vector<int16_t>(kSize * kSize, 0));
}

// 70 villagers per town on wood, 30 building 15 farms in pairs east of the
// town centre: once the farms stand, their builders farm them, and paid
// reseeds keep the fields going.
std::unique_ptr<CivSim> economyAtWork() {
  auto sim = std::make_unique<CivSim>(forestedMap(), false, 9, VictoryCondition::conquest);
  for (int64_t p = 0; p < kPlayers; ++p)
    sim->addPlayer("p" + std::to_string(p), {.name = {}, .civ = p, .startCell = townY(p) * kSize + townX(p)});
  sim->step();
  sim->step();
  World& w = sim->world;
  for (int64_t p = 0; p < kPlayers; ++p) {
    w.players[static_cast<std::size_t>(p)].resources = {0, 5000, 0, 0};
    w.players[static_cast<std::size_t>(p)].reseeds = 40;  // farms last the whole run
    std::vector<int64_t> villagers;
    for (int64_t k = 0; k < kVillagers; ++k) {
      const int64_t x = townX(p) - 10 + k % 20, y = townY(p) + 9 + k / 20;
      villagers.push_back(
          w.spawn(kinds::unit, units::villager, p, cellCentre(x), cellCentre(y), unitType(units::villager).hp));
    }
    for (int64_t k = 0; k < 70; ++k) {
      const int64_t tree = (townY(p) - 17) * kSize + townX(p) - 10 + (k * 7) % 24;
      sim->economy.cmdGather(p, {villagers[static_cast<std::size_t>(k)]}, tree);
    }
    for (int64_t f = 0; f < 15; ++f) {
      const int64_t cell = (townY(p) - 6 + 3 * (f / 3)) * kSize + townX(p) + 4 + 3 * (f % 3);
      sim->economy.cmdPlace(p, {villagers[static_cast<std::size_t>(70 + 2 * f)], villagers[static_cast<std::size_t>(71 + 2 * f)]},
                            buildings::farm, cell);
    }
  }
  return sim;
}

void BM_EconomyEightTownsOf100(benchmark::State& state) {
  auto sim = economyAtWork();
  const World& w = sim->world;
  const auto stock = [&](int64_t r) {
    int64_t sum = 0;
    for (const PlayerState& p : w.players) sum += p.resources[static_cast<std::size_t>(r)];
    return sum;
  };
  // Warm: every villager at work, the farms up, the paths' buffers grown.
  for (int64_t k = 0; k < 2000; ++k) sim->step();
  const int64_t food = stock(kFood), wood = stock(kWood);
  const int64_t allocations = gAllocations.load();
  for (auto _ : state) sim->step();
  const auto ticks = static_cast<double>(state.iterations());
  state.counters["ticks_per_second"] = benchmark::Counter(ticks, benchmark::Counter::kIsRate);
  state.counters["allocs_per_tick"] = static_cast<double>(gAllocations.load() - allocations) / ticks;
  state.counters["food_per_tick"] = static_cast<double>(stock(kFood) - food) / ticks;
  state.counters["wood_per_tick"] = static_cast<double>(stock(kWood) - wood) / ticks;
}
BENCHMARK(BM_EconomyEightTownsOf100)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
}  // namespace qv
