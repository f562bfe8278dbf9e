#include "ai/skirmish_ai.h"

#include <utility>

#include "ai/economy.h"
#include "ai/gatherers.h"
#include "ai/military.h"
#include "ai/naval.h"
#include "ai/places.h"
#include "ai/think.h"
#include "sim/civ_sim.h"

namespace qv {

namespace {

// player + seed * 7919; only the low 32 bits reach the generator, so the sum
// wraps instead of overflowing for any match seed.
int64_t aiSeed(int64_t player, int64_t seed) {
  return static_cast<int64_t>(static_cast<uint64_t>(player) + static_cast<uint64_t>(seed) * 7919u);
}

// A hunter running after an animal that stands where nobody can step (on a
// bush, a tree or under a building) may never reach it and never give up:
// it is as good as idle.
bool chasingTheUnreachable(const Think& t, int64_t v) {
  if (t.view.order(v) != orders::attack || !t.view.moving(v)) return false;
  const int64_t prey = t.view.target(v);
  if (!t.view.isUnit(prey) || !t.view.isGaia(prey)) return false;
  const int64_t cell = t.cellOf(prey);
  return t.view.feature(cell) != features::none || t.view.occupant(cell) >= 0;
}

void think(Think& t) {
  protectRoyal(t);
  const std::vector<int64_t> centres = t.ownBuildings(buildings::townCenter);
  if (centres.empty()) {
    allOut(t);
    return;
  }
  t.tc = centres.front();
  t.home = homeCell(t, t.tc);
  t.homeLand = t.landOf(t.home);
  t.villagers = t.ownUnits(units::villager);
  for (const int64_t v : t.villagers)
    if (!t.insideBuilding(v) && t.onHome(t.cellOf(v))) t.homeVillagers.push_back(v);
  for (const int64_t v : t.homeVillagers)
    if ((t.view.order(v) == orders::idle && !t.view.moving(v)) || chasingTheUnreachable(t, v)) t.idle.push_back(v);

  advanceAge(t);
  saveForDock(t);
  trainVillagers(t);
  sendBuilders(t);
  buildHouse(t);
  buildCamps(t);
  buildProduction(t);
  trainSoldiers(t);
  research(t);
  naval(t);
  assignGatherers(t);
  military(t);
}

}  // namespace

AiState::AiState(int64_t p, std::vector<int64_t> starts, int64_t seed)
    : player(p), enemyStarts(std::move(starts)), rng(aiSeed(p, seed)) {}

SkirmishAi::SkirmishAi(int64_t player, std::string id, std::vector<int64_t> enemyStarts, int64_t seed)
    : id_(std::move(id)), state_(player, std::move(enemyStarts), seed) {}

std::vector<Command> SkirmishAi::tick(CivSim& sim) {
  // One think a second, spread over the ten ticks by player.
  if ((PlayerView(sim, player(), false).tick() + 3 * player()) % 10 != 0) return {};
  return think(sim);
}

std::vector<Command> SkirmishAi::think(CivSim& sim) {
  // Everything but the seas (the water path finder's bodies) is read through
  // this player's own view, so nothing hidden by the fog can leak in.
  const PlayerView view(sim, player(), false);
  if (player() < 0 || player() >= static_cast<int64_t>(view.players().size()) || !view.me().alive) return {};
  Think t(view, sim.map.size, sim.hpaWater().components(), state_);
  qv::think(t);
  return std::move(t.commands);
}

}  // namespace qv
