// Wildlife and priests in a running match. On the Earth map (about 2,000
// wild animals) with eight towns: a tick at the start, when only the cells
// around the capitals are explored, and a tick once every player has
// explored the whole map, so that every animal wanders. On a 256 map:
// four players' priests converting and healing among wounded soldiers,
// with 500 animals wandering and bodies rotting. Each reports ticks per
// second of step() and the share of the wildlife and priest phases.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_util.h"
#include "sim/civ_sim.h"
#include "sim/fixed.h"
#include "tools/quorvale_sim/earth_start.h"

namespace qv {
namespace {

using bench::earthMap;
using bench::reportPhases;
using bench::timePhases;

void exploreAll(World& w) {
  for (PlayerState& p : w.players)
    for (int64_t v = 0; v < w.size; ++v) p.explored.setRow(0, w.size - 1, v, 1);
}

int64_t liveAnimals(const World& w) {
  int64_t n = 0;
  for (int64_t i = 0; i < w.entityCount(); ++i) n += w.kind[i] == kinds::unit && w.type[i] == units::animal;
  return n;
}

// Ticks per second of the whole step, the named phases' shares and the
// animals left.
void report(benchmark::State& state, CivSim& sim, std::initializer_list<const char*> shares) {
  reportPhases(state, timePhases(state, sim), shares);
  state.counters["animals"] = static_cast<double>(liveAnimals(sim.world));
}

std::unique_ptr<CivSim> earthTowns(const std::shared_ptr<const WorldMap>& map) {
  auto sim = std::make_unique<CivSim>(map, false, 3, VictoryCondition::conquest);
  for (int64_t civ = 1; civ <= 8; ++civ)
    sim->addPlayer("c" + std::to_string(civ), {.name = {}, .civ = civ, .startCell = earthStartCell(*map, civ)});
  for (int k = 0; k < 20; ++k) sim->step();
  return sim;
}

void BM_EarthWildlife(benchmark::State& state) {
  const auto map = earthMap();
  if (!map) {
    state.SkipWithError("assets/maps/earth.qrvw is missing");
    return;
  }
  auto sim = earthTowns(map);
  if (state.range(0) == 1) {
    exploreAll(sim->world);
    for (int k = 0; k < 300; ++k) sim->step();  // every countdown has run out once: all are on the move
  }
  report(state, *sim, {"animals", "decayRemains", "movement", "separation"});
}
BENCHMARK(BM_EarthWildlife)->Arg(0)->Arg(1)->ArgName("explored")->Unit(benchmark::kMillisecond)->Iterations(1000)->UseManualTime();

// Four players; each has 30 priests among 60 wounded spearmen at home and 10
// priests converting the next player's villagers; 500 animals spread over
// the map, some already dead as carcasses.
std::unique_ptr<CivSim> priestsAndAnimals() {
  constexpr int64_t kSize = 256;
  auto sim = std::make_unique<CivSim>(std::make_shared<const WorldMap>(WorldMap::uniform(kSize, kGrassland)), false,
                                      5, VictoryCondition::conquest);
  World& w = sim->world;
  const int64_t homes[4][2] = {{40, 40}, {200, 40}, {200, 200}, {40, 200}};
  for (int64_t p = 0; p < 4; ++p) {
    w.players.emplace_back("p" + std::to_string(p), p, Cost{}, kSize);
    const int64_t hx = homes[p][0], hy = homes[p][1];
    for (int64_t h = 0; h < 40; ++h) {  // room for 200
      const int64_t house = sim->setup.placeBuilding(p, buildings::house, (hy - 20) * kSize + hx - 35 + 2 * h);
      w.progress[house] = buildingType(buildings::house).buildWork;
    }
    for (int64_t k = 0; k < 60; ++k)
      w.spawn(kinds::unit, units::spearman, p, cellCentre(hx + k % 10), cellCentre(hy + k / 10), 10 + k % 30);
    for (int64_t k = 0; k < 30; ++k)
      w.spawn(kinds::unit, units::priest, p, cellCentre(hx + k % 10), cellCentre(hy + 7 + k / 10), 30);
  }
  // The villagers to convert stand between the homes, in the open.
  for (int64_t p = 0; p < 4; ++p) {
    const int64_t next = (p + 1) % 4;
    const int64_t mx = (homes[p][0] + homes[next][0]) / 2, my = (homes[p][1] + homes[next][1]) / 2;
    for (int64_t k = 0; k < 10; ++k) {
      const int64_t v = w.spawn(kinds::unit, units::villager, next, cellCentre(mx + k), cellCentre(my), 25);
      w.stance[v] = stances::passive;
      const int64_t priest = w.spawn(kinds::unit, units::priest, p, cellCentre(mx + k), cellCentre(my - 12), 30);
      sim->religion.cmdConvert(p, priest, v);
    }
  }
  for (int64_t k = 0; k < 500; ++k) {
    const int64_t a = sim->wildlife.spawnAnimal((8 + k / 25 * 12) * kSize + 8 + k % 25 * 10);
    if (k % 10 == 0) w.hp[a] = 0;  // carcasses to rot
  }
  exploreAll(w);
  sim->step();
  return sim;
}

void BM_PriestsAndWildlife256(benchmark::State& state) {
  auto sim = priestsAndAnimals();
  report(state, *sim, {"priests", "animals", "decayRemains"});
}
BENCHMARK(BM_PriestsAndWildlife256)->Unit(benchmark::kMillisecond)->Iterations(1000)->UseManualTime();

}  // namespace
}  // namespace qv
