// Costs of the simulation spine: the state hash, the command codec and an
// idle tick.
#include <benchmark/benchmark.h>

#include <memory>

#include "sim/civ_sim.h"
#include "sim/fixed.h"

namespace qv {
namespace {

std::shared_ptr<const WorldMap> blankMap(int64_t size) {
  return std::make_shared<const WorldMap>(WorldMap::uniform(size, kGrassland));
}

// `count` units one per cell in a square block, as a crowded match would
// have them: varied positions and hit points, mostly default fields. None
// overlaps another, so separation has nothing to push.
std::unique_ptr<CivSim> populated(int64_t size, int64_t count) {
  auto sim = std::make_unique<CivSim>(blankMap(size), false, 7, VictoryCondition::conquest);
  sim->addPlayer("a", {.name = {}, .civ = 0, .startCell = 20 * size + 20});
  sim->addPlayer("b", {.name = {}, .civ = 1, .startCell = (size - 20) * size + size - 20});
  sim->step();
  sim->step();
  World& w = sim->world;
  const int64_t side = isqrt(count - 1) + 1;
  for (int64_t k = 0; k < count; ++k) {
    const int64_t cx = 30 + k % side, cy = 30 + k / side;
    const int64_t id = w.spawn(kinds::unit, k % 5 == 4 ? 1 : k % 5, k % 2, cellCentre(cx), cellCentre(cy), 20 + k % 17);
    if (k % 7 == 0) w.stance[id] = 1;
  }
  return sim;
}

void BM_LiveHash100k(benchmark::State& state) {
  auto sim = populated(512, 100000);
  for (auto _ : state) benchmark::DoNotOptimize(sim->world.liveHash());
  state.SetItemsProcessed(state.iterations() * sim->world.entityCount());
}
BENCHMARK(BM_LiveHash100k)->Unit(benchmark::kMillisecond);

std::vector<Command> mixedCommands(int64_t count) {
  std::vector<Command> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int64_t k = 0; k < count; ++k) {
    const std::vector<int64_t> units{k % 300, k % 300 + 1, k % 300 + 7, 1000 + k % 50};
    switch (k % 8) {
      case 0: out.emplace_back(MoveUnits{units, k * 37 % 200000, k * 91 % 200000, Formation::box, k % 3 == 0}); break;
      case 1: out.emplace_back(GatherAt{units, k % 65536}); break;
      case 2: out.emplace_back(TrainUnit{k % 400, k % 20}); break;
      case 3: out.emplace_back(StopUnits{units}); break;
      case 4: out.emplace_back(AttackTarget{units, k % 5000}); break;
      case 5: out.emplace_back(SetRally{k % 400, -k % 9000, k % 9000}); break;
      case 6: out.emplace_back(PlaceBuilding{units, k % 17, k % 65536}); break;
      default: out.emplace_back(AdvanceAge{}); break;
    }
  }
  return out;
}

void BM_EncodeDecode1M(benchmark::State& state) {
  const auto commands = mixedCommands(1000000);
  for (auto _ : state) {
    int64_t same = 0;
    for (const Command& c : commands) {
      const auto bytes = CommandCodec::encode(c);
      same += CommandCodec::decode(bytes).tag() == c.tag();
    }
    benchmark::DoNotOptimize(same);
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_EncodeDecode1M)->Unit(benchmark::kMillisecond);

void BM_StepIdle10k(benchmark::State& state) {
  auto sim = populated(256, 10000);
  // The two players' units stand mixed: passive, they leave each other be
  // and the tick stays idle (the battle benchmark measures fighting).
  for (int64_t& stance : sim->world.stance) stance = stances::passive;
  for (auto _ : state) sim->step();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StepIdle10k)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv
