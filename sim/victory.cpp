/*
 * Finds the players who have lost under the match's condition, removes what they own and reports
 * the outcome. checkVictory() judges the living players and passes the fallen to eliminate(),
 * which clears their alive flag. isOver() and result() read nothing but those flags, so they are
 * current only after checkVictory() has run.
 */
#include "sim/victory.h"

#include <algorithm>

#include "sim/civ_sim.h"

namespace qv {

// These strings must stay equal to what parseVictory() compares, or a name written out would be
// read back as another condition.
std::string_view victoryName(VictoryCondition v) {
  return v == VictoryCondition::regicide ? "regicide" : "conquest";
}

std::string_view victoryTitle(VictoryCondition v) {
  return v == VictoryCondition::regicide ? "Regicide" : "Conquest";
}

std::string_view victoryDescription(VictoryCondition v) {
  return v == VictoryCondition::regicide
             ? "Protect your ruler. A player is eliminated when their royal unit dies."
             : "Defeat every opponent by destroying all their units and buildings.";
}

VictoryCondition parseVictory(std::string_view name) {
  return name == "regicide" ? VictoryCondition::regicide : VictoryCondition::conquest;
}

bool CivSim::isOver() const {
  if (world.players.size() < 2) return false;  // a lone player never ends the match by itself
  const auto alive = std::count_if(world.players.begin(), world.players.end(), [](const auto& p) { return p.alive; });
  return alive < 2;
}

// The outer optional is empty while the match is running. Once it is over, the inner one holds the
// survivor's id, or is empty if the last players fell together.
std::optional<std::optional<std::string>> CivSim::result() const {
  if (!isOver()) return std::nullopt;
  for (const PlayerState& p : world.players)
    if (p.alive) return std::optional<std::string>(p.id);
  return std::optional<std::string>();
}

// p must be a valid player index, as it is not checked here. A ruler who now belongs to someone
// else no longer counts for p.
bool CivSim::rulerStands(int64_t p) const {
  const World& w = world;
  const int64_t r = w.players[static_cast<std::size_t>(p)].royal;
  if (r < 0 || r >= w.entityCount() || w.kind[r] == kinds::dead || w.hp[r] < 1 || w.owner[r] != p) return false;
  // A ruler inside a ship that sank is lost with it, even before the
  // passengers are cleared away.
  const int64_t c = w.container[r];
  return c < 0 || (c < w.entityCount() && w.kind[c] != kinds::dead);
}

void CivSim::checkVictory() {
  const auto players = world.players.size();
  // An elimination destroys buildings, which can change what the others
  // own: check again until a pass eliminates nobody.
  for (bool again = true; again;) {
    owns_.assign(players, 0);
    for (int64_t i = 0; i < world.entityCount(); ++i)
      if (world.kind[i] != kinds::dead && world.isPlayer(world.owner[i]))
        owns_[static_cast<std::size_t>(world.owner[i])] = 1;
    fallen_.assign(players, 0);
    // Everyone is judged before anyone is eliminated, so players who fall in the same pass go
    // together, whatever their index. Skipping those already out makes the outer loop end, because
    // each repeat needs a newly fallen player.
    for (std::size_t p = 0; p < players; ++p) {
      if (!world.players[p].alive) continue;
      // Under conquest one entity that is not dead is enough, even an unfinished building.
      const bool stands = world.victory == VictoryCondition::conquest ? owns_[p] != 0
                                                                      : rulerStands(static_cast<int64_t>(p));
      fallen_[p] = !stands;
    }
    again = false;
    for (std::size_t p = 0; p < players; ++p) {
      if (!fallen_[p]) continue;
      eliminate(static_cast<int64_t>(p));
      again = true;
    }
  }
}

void CivSim::eliminate(int64_t p) {
  if (!world.isPlayer(p)) return;
  PlayerState& player = world.players[static_cast<std::size_t>(p)];
  player.alive = false;
  // Removed on the spot, not killed: no corpse is left behind.
  for (int64_t i = 0; i < world.entityCount(); ++i) {
    if (world.kind[i] != kinds::unit || world.owner[i] != p) continue;
    world.kind[i] = kinds::dead;
    world.hp[i] = 0;
    world.container[i] = -1;
    release(i);
  }
  // Buildings go after the units, so this player's units inside one are already dead and out of it
  // when it is destroyed.
  for (int64_t i = 0; i < world.entityCount(); ++i)
    if (world.kind[i] == kinds::building && world.owner[i] == p) economy.destroyBuilding(i);
  player.ageProgress = 0;
}

}  // namespace qv
