/*
 * Forwards the framework's game calls to one wrapped simulation, turning the JSON join settings
 * into a PlayerInfo and the outcome back into JSON.
 */
#include "tools/netclient/civ_sim_game.h"

namespace qv::netclient {

// A networked match never allows the debug commands.
CivSimGame::CivSimGame(std::shared_ptr<const WorldMap> map, int64_t seed, VictoryCondition victory)
    : sim_(std::move(map), /*debug=*/false, seed, victory) {}

void CivSimGame::addPlayer(const std::string& player, const Json& settings) {
  PlayerInfo info;
  // A key that is absent or of the wrong type is skipped, so the PlayerInfo default stands.
  if (settings.contains("name") && settings["name"].is_string()) info.name = settings["name"].get<std::string>();
  if (const auto civ = settings.contains("civ") ? jsonInt(settings["civ"]) : std::nullopt) info.civ = *civ;
  if (const auto cell = settings.contains("startCell") ? jsonInt(settings["startCell"]) : std::nullopt)
    info.startCell = *cell;
  sim_.addPlayer(player, info);
}

void CivSimGame::applyInput(const std::string& player, const Command& input) { sim_.applyInput(player, input); }

void CivSimGame::step() { sim_.step(); }

bool CivSimGame::isOver() const { return sim_.isOver(); }

Json CivSimGame::result() const {
  // The outer optional says whether there is a result yet, the inner one who won; no winner gives
  // an empty array.
  const auto r = sim_.result();
  if (!r) return nullptr;
  return {{"winners", *r ? Json::array({**r}) : Json::array()}};
}

}  // namespace qv::netclient
