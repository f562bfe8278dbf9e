// Ships and trade at scale on a 256 map crossed by a sea: four players, each
// with 20 caravans between two markets in two territories, 5 trade ships
// between a dock on either shore and 2 transports ferrying 10 spearmen each
// back and forth. Each iteration is one tick; the second benchmark times
// every phase and reports the share of the trade and transport passes.
#include <benchmark/benchmark.h>

#include <map>
#include <string_view>

#include <memory>
#include <string>

#include "bench/bench_util.h"
#include "sim/civ_sim.h"
#include "sim/fixed.h"

namespace qv {
namespace {

constexpr int64_t kSize = 256;
constexpr int64_t kSeaTop = 120, kSeaBottom = 135;  // rows of water
constexpr int64_t kPlayers = 4;
constexpr int64_t kTicks = 3000;

int64_t column(int64_t p) { return 8 + 62 * p; }

std::shared_ptr<const WorldMap> seaMap() {
  std::vector<uint8_t> terrain(kSize * kSize, kGrassland);
  for (int64_t y = kSeaTop; y <= kSeaBottom; ++y)
    for (int64_t x = 0; x < kSize; ++x) terrain[static_cast<std::size_t>(y * kSize + x)] = kDeepWater;
  return std::make_shared<const WorldMap>(kSize, std::move(terrain), std::vector<uint8_t>(kSize * kSize, 0),
                                          std::vector<int16_t>(kSize * kSize, 0));
}

struct Ferry {
  int64_t ship;
  std::vector<int64_t> troops;
};

struct Harbours {
  std::unique_ptr<CivSim> sim;
  std::vector<Ferry> ferries;
  int64_t crossings = 0;  // loaded transports sent to the other shore
  int64_t owner(const Ferry& f) const { return sim->world.owner[f.ship]; }
};

// Three town centres per player (two on the north shore, one on the south),
// a market in each northern territory, a dock on either shore.
Harbours harbours() {
  Harbours h{std::make_unique<CivSim>(seaMap(), false, 3, VictoryCondition::conquest), {}};
  CivSim& sim = *h.sim;
  World& w = sim.world;
  const auto place = [&](int64_t p, int64_t type, int64_t x, int64_t y) {
    const int64_t b = sim.setup.placeBuilding(p, type, y * kSize + x);
    w.progress[b] = buildingType(type).buildWork;
    return b;
  };
  for (int64_t p = 0; p < kPlayers; ++p) {
    w.players.emplace_back("p" + std::to_string(p), p, Cost{}, kSize);
    const int64_t x0 = column(p);
    place(p, buildings::townCenter, x0 + 2, 104);
    place(p, buildings::townCenter, x0 + 40, 104);
    place(p, buildings::townCenter, x0 + 40, 138);
    const int64_t west = place(p, buildings::market, x0 + 4, 96);
    place(p, buildings::market, x0 + 38, 96);
    place(p, buildings::dock, x0 + 40, 118);
    const int64_t south = place(p, buildings::dock, x0 + 40, 134);
    std::vector<int64_t> caravans, ships;
    for (int64_t k = 0; k < 20; ++k) {
      caravans.push_back(w.spawn(kinds::unit, units::caravan, p, cellCentre(x0 + 6 + k % 10), cellCentre(92 - k / 10),
                                 unitType(units::caravan).hp));
      w.progress[caravans.back()] = 0x1111;
    }
    for (int64_t k = 0; k < 5; ++k) {
      ships.push_back(w.spawn(kinds::unit, units::tradeShip, p, cellCentre(x0 + 30 + 2 * k), cellCentre(125),
                              unitType(units::tradeShip).hp));
      w.progress[ships.back()] = 0x1111;
    }
    sim.territory.rebuildClaims();
    sim.trade.cmdTradeRoute(p, caravans, west);
    sim.trade.cmdTradeRoute(p, ships, south);
    for (int64_t k = 0; k < 2; ++k) {
      Ferry f{w.spawn(kinds::unit, units::transport, p, cellCentre(x0 + 10 + 12 * k), cellCentre(121),
                      unitType(units::transport).hp),
              {}};
      for (int64_t j = 0; j < 10; ++j)
        f.troops.push_back(w.spawn(kinds::unit, units::spearman, p, cellCentre(x0 + 8 + 12 * k + j % 5),
                                   cellCentre(116 - j / 5), unitType(units::spearman).hp));
      h.ferries.push_back(std::move(f));
    }
  }
  return h;
}

// Every 50 ticks each idle transport either loads its troops or, loaded,
// sets out for the other shore.
void runFerries(Harbours& h) {
  CivSim& sim = *h.sim;
  const World& w = sim.world;
  if (w.tick % 50 != 0) return;
  for (const Ferry& f : h.ferries) {
    if (w.kind[f.ship] != kinds::unit || w.group[f.ship] >= 0 || w.order[f.ship] != orders::idle) continue;
    if (sim.garrisons.garrisoned(f.ship) > 0) {
      const int64_t shore = w.y[f.ship] / kCellUnits < (kSeaTop + kSeaBottom) / 2 ? kSeaBottom + 3 : kSeaTop - 4;
      sim.naval.cmdUnload(h.owner(f), f.ship, w.x[f.ship], cellCentre(shore));
      h.crossings += 1;
    } else {
      sim.naval.cmdBoard(h.owner(f), f.troops, f.ship);
    }
  }
}

// Warm: routes under way, the first crossings made.
Harbours warmHarbours() {
  Harbours h = harbours();
  for (int64_t k = 0; k < 500; ++k) {
    runFerries(h);
    h.sim->step();
  }
  return h;
}

void BM_ShipsAndCaravansStep(benchmark::State& state) {
  Harbours h = warmHarbours();
  const Cost before = h.sim->world.players[0].resources;
  const int64_t crossings = h.crossings;
  for (auto _ : state) {
    runFerries(h);
    h.sim->step();
  }
  const double ticks = static_cast<double>(state.iterations());
  state.counters["ticks_per_second"] = benchmark::Counter(ticks, benchmark::Counter::kIsRate);
  state.counters["p0_gold_per_tick"] = static_cast<double>(h.sim->world.players[0].resources[kGold] - before[kGold]) / ticks;
  state.counters["crossings"] = static_cast<double>(h.crossings - crossings);
}
BENCHMARK(BM_ShipsAndCaravansStep)->Unit(benchmark::kMicrosecond)->Iterations(kTicks);

void BM_ShipsAndCaravansPhases(benchmark::State& state) {
  Harbours h = warmHarbours();
  std::map<std::string_view, double> seconds;
  for (auto _ : state) {
    runFerries(h);
    state.SetIterationTime(bench::stepTimingPhases(*h.sim, seconds));
  }
  bench::reportPhases(state, seconds, {"trade", "transports", "movement", "fog"});
}
BENCHMARK(BM_ShipsAndCaravansPhases)->Unit(benchmark::kMicrosecond)->Iterations(kTicks)->UseManualTime();

}  // namespace
}  // namespace qv
