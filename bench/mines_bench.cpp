// Mines and shelters at work: four towns on a 256 map, each with four mines
// of 30 diggers (two of them besieged by a few slingers that kill a worker
// now and then), two watchtowers of five archers and 20 spearmen walking
// into their town centre and out again. Each iteration is one tick; the
// second benchmark reports the share of the mines and garrisons phases.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "bench/bench_util.h"
#include "sim/civ_sim.h"
#include "sim/fixed.h"

namespace qv {
namespace {

constexpr int64_t kSize = 256;
constexpr int64_t kPlayers = 4;
constexpr int64_t kTicks = 1000;
constexpr int64_t kMineOffsets[4][2] = {{12, 0}, {0, 12}, {-13, 0}, {0, -13}};  // from the town centre's origin

int64_t townX(int64_t p) { return 50 + (p % 2) * 128; }
int64_t townY(int64_t p) { return 50 + (p / 2) * 128; }

std::shared_ptr<const WorldMap> depositMap() {
  std::vector<uint8_t> terrain(kSize * kSize, kGrassland), features(kSize * kSize, 0);
  for (int64_t p = 0; p < kPlayers; ++p)
    for (const auto& o : kMineOffsets)
      for (int64_t dy = 0; dy < 2; ++dy)
        for (int64_t dx = 0; dx < 2; ++dx)
          features[static_cast<std::size_t>((townY(p) + o[1] + dy) * kSize + townX(p) + o[0] + dx)] = features::gold;
  return std::make_shared<const WorldMap>(kSize, std::move(terrain), std::move(features),
                                          std::vector<int16_t>(kSize * kSize, 0));
}

struct Town {
  int64_t centre;
  std::vector<int64_t> walkers;
};

std::unique_ptr<CivSim> minesAtWork(std::vector<Town>& towns) {
  auto sim = std::make_unique<CivSim>(depositMap(), false, 11, VictoryCondition::conquest);
  World& w = sim->world;
  for (int64_t p = 0; p < kPlayers; ++p) w.players.emplace_back("p" + std::to_string(p), p, Cost{}, kSize);
  const auto spawn = [&](int64_t type, int64_t p, int64_t cx, int64_t cy) {
    const int64_t u = w.spawn(kinds::unit, type, p, cellCentre(cx), cellCentre(cy), unitType(type).hp);
    w.stance[u] = stances::passive;
    return u;
  };
  const auto finished = [&](int64_t p, int64_t type, int64_t cx, int64_t cy) {
    const int64_t b = sim->setup.placeBuilding(p, type, cy * kSize + cx);
    w.progress[b] = buildingType(type).buildWork;
    return b;
  };
  for (int64_t p = 0; p < kPlayers; ++p) {
    const int64_t x = townX(p), y = townY(p);
    Town town{finished(p, buildings::townCenter, x - 2, y - 2), {}};
    for (const auto& o : kMineOffsets) {
      const int64_t mine = finished(p, buildings::mine, x + o[0], y + o[1]);
      w.carryType[mine] = kGold;
      for (int64_t k = 0; k < Mines::kMaxWorkers; ++k) sim->mines.enterMine(spawn(units::villager, p, x, y + 4), mine);
    }
    for (int64_t t = 0; t < 2; ++t) {
      const int64_t tower = finished(p, buildings::tower, x - 8, y + (t == 0 ? -8 : 8));
      for (int64_t k = 0; k < 5; ++k) w.container[spawn(units::archer, p, x, y)] = tower;
    }
    for (int64_t k = 0; k < 20; ++k) town.walkers.push_back(spawn(units::spearman, p, x - 6 + k % 10, y + 5 + k / 10));
    // The next player's slingers stand at the first two mines: a worker
    // falls about every 170 ticks, and with no room in their owner's houses
    // nobody defects, so the sieges last the whole run.
    const int64_t enemy = (p + 1) % kPlayers;
    for (int64_t m = 0; m < 2; ++m)
      for (int64_t k = 0; k < 3; ++k) {
        const int64_t s = spawn(units::slinger, enemy, x + kMineOffsets[m][0] + 3, y + kMineOffsets[m][1] + k);
        w.hp[s] = 10000;  // standing in enemy land for the whole run
      }
    towns.push_back(std::move(town));
  }
  sim->step();
  return sim;
}

// Every 100 ticks the spearmen are let out and sent in again.
void shuttle(CivSim& sim, const std::vector<Town>& towns) {
  if (sim.world.tick % 100 != 0) return;
  for (int64_t p = 0; p < kPlayers; ++p) {
    const Town& town = towns[static_cast<std::size_t>(p)];
    sim.garrisons.ungarrison(town.centre);
    sim.garrisons.cmdGarrison(p, town.walkers, town.centre);
  }
}

int64_t goldOf(const World& w) {
  int64_t sum = 0;
  for (const PlayerState& p : w.players) sum += p.resources[kGold];
  return sum;
}

void BM_MinesAndSheltersFourTowns(benchmark::State& state) {
  std::vector<Town> towns;
  auto sim = minesAtWork(towns);
  const int64_t gold = goldOf(sim->world);
  for (auto _ : state) {
    shuttle(*sim, towns);
    sim->step();
  }
  const auto ticks = static_cast<double>(state.iterations());
  state.counters["ticks_per_second"] = benchmark::Counter(ticks, benchmark::Counter::kIsRate);
  state.counters["gold_per_tick"] = static_cast<double>(goldOf(sim->world) - gold) / ticks;
}
BENCHMARK(BM_MinesAndSheltersFourTowns)->Unit(benchmark::kMicrosecond)->Iterations(kTicks);

void BM_MinesAndSheltersFourTownsPhases(benchmark::State& state) {
  std::vector<Town> towns;
  auto sim = minesAtWork(towns);
  std::map<std::string_view, double> seconds;
  for (auto _ : state) {
    shuttle(*sim, towns);
    state.SetIterationTime(bench::stepTimingPhases(*sim, seconds));
  }
  bench::reportPhases(state, seconds, {"mines", "garrisons", "work", "movement", "combat", "fog"});
}
BENCHMARK(BM_MinesAndSheltersFourTownsPhases)->Unit(benchmark::kMicrosecond)->Iterations(kTicks)->UseManualTime();

}  // namespace
}  // namespace qv
