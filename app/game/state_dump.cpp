/*
 * Turns the local player's side of a match into one JSON object and saves it as indented text.
 * matchState takes the tick, the result and the entity fields straight from the simulation, and
 * uses a PlayerView of the human seat to find that player's own units and buildings.
 * writeMatchState formats the object and replaces the target file. The controller is only read.
 */
#include "app/game/state_dump.h"

#include <array>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace qv {

namespace {

// The order code is the index into this table, so the names must keep the order of the codes;
// anything outside 0 to 11 gives "unknown".
std::string_view orderName(int64_t order) {
  static constexpr std::array<std::string_view, 12> names = {
      "idle", "move", "gather", "build", "attack", "returnGoods", "attackMove", "trade", "board", "unload", "convert",
      "garrison"};
  return order >= 0 && order < static_cast<int64_t>(names.size()) ? names[static_cast<std::size_t>(order)]
                                                                  : std::string_view("unknown");
}

}  // namespace

nlohmann::json matchState(const GameController& controller) {
  const CivSim& sim = controller.sim();
  const World& w = sim.world;
  const PlayerView mine(sim, controller.human());
  const PlayerState& me = mine.me();
  nlohmann::json out;
  out["tick"] = w.tick;
  out["player"] = me.id;
  out["civ"] = controller.civs()[static_cast<std::size_t>(controller.human())].id;
  out["alive"] = me.alive;
  out["over"] = sim.isOver();
  const auto result = sim.result();
  // The result is optional twice over: no result yet and a result without a winner both come out
  // as null.
  out["winner"] = result && *result ? nlohmann::json(**result) : nlohmann::json(nullptr);
  nlohmann::json stocks = nlohmann::json::object();
  for (int64_t r = 0; r < kResourceCount; ++r) {
    std::string name(resourceName(r));
    // Lowers the first letter by its ASCII offset, which works only for a name starting with A to
    // Z: 'F' is 70, and 70 - 65 + 97 is 102, 'f'.
    name[0] = static_cast<char>(name[0] - 'A' + 'a');
    stocks[name] = me.resources[static_cast<std::size_t>(r)];
  }
  out["resources"] = stocks;
  out["population"] = me.population;
  out["housing"] = me.housing;
  out["age"] = me.age;

  nlohmann::json units = nlohmann::json::array();
  for (int64_t u : mine.own(kinds::unit)) {
    // An entity's id is also its index in the world's arrays.
    const auto i = static_cast<std::size_t>(u);
    units.push_back({{"id", u},
                     {"type", unitType(w.type[i]).key},
                     {"cell", sim.cellAt(w.x[i], w.y[i])},
                     {"order", orderName(w.order[i])},
                     {"hp", w.hp[i]}});
  }
  out["units"] = units;
  nlohmann::json buildingList = nlohmann::json::array();
  for (int64_t b : mine.own(kinds::building)) {
    const auto i = static_cast<std::size_t>(b);
    buildingList.push_back({{"id", b},
                            {"type", buildingType(w.type[i]).key},
                            {"cell", w.footprintOrigin(b)},
                            {"complete", mine.isComplete(b)},
                            {"queue", mine.queue(b).size()},
                            {"hp", w.hp[i]}});
  }
  out["buildings"] = buildingList;
  return out;
}

void writeMatchState(const GameController& controller, const std::filesystem::path& path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << matchState(controller).dump(2) << '\n';
  // Closing flushes what is still buffered, so the test below catches a late write error as well
  // as a file that never opened.
  file.close();
  if (!file) throw std::runtime_error("cannot write the match state to " + path.string());
}

}  // namespace qv
