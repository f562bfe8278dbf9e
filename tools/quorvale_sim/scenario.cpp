/*
 * Reads a scenario from JSON, checks it and plays it on the simulation, writing JSON lines.
 * loadScenario reads the text and parseScenario turns it into a Scenario, with scenarioMap
 * building the map; runScenario then feeds players, spawns and commands to a CivSim around its
 * steps and closes with finalState. Errors from reading, decoding and parsing are rethrown as
 * ScenarioError with the place they occurred, so a caller needs to catch one type for bad input.
 * The map is built before the players and the players before the spawns, because each is checked
 * against the one before.
 */
#include "tools/quorvale_sim/scenario.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <ostream>

#include "map/map_generator.h"
#include "sim/fixed.h"
#include "tools/common/read_file.h"
#include "tools/quorvale_sim/command_json.h"
#include "tools/quorvale_sim/earth_start.h"

namespace qv {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Reads a whole number from obj. The fallback replaces a missing key only: a value that is present
// but not an integer, such as null or 2.0, throws even when there is a fallback. Passing nullopt
// makes the key required. The where text only serves the message.
int64_t intField(const json& obj, const char* key, const std::string& where, std::optional<int64_t> fallback) {
  const auto it = obj.find(key);
  if (it == obj.end()) {
    if (fallback) return *fallback;
    throw ScenarioError("missing \"" + std::string(key) + "\" in " + where);
  }
  if (!it->is_number_integer()) throw ScenarioError("\"" + std::string(key) + "\" in " + where + " must be an integer");
  return it->get<int64_t>();
}

// Larger than any map file of the largest map, or any scenario a person writes.
constexpr int64_t kMaxMapFileBytes = int64_t{128} << 20;
constexpr int64_t kMaxScenarioBytes = int64_t{64} << 20;

// Changes the error type because the run command catches only ScenarioError while loading.
std::vector<uint8_t> readMapFile(const fs::path& path) {
  try {
    return cli::readFileBytes(path, kMaxMapFileBytes);
  } catch (const cli::ReadError& e) {
    throw ScenarioError(std::string("map file ") + e.what());
  }
}

}  // namespace

// Builds the map from the first of "file", "random" and "blank" that is present, in that order;
// the others are then ignored. Only a random map fills starts, which may be null; in the other
// cases it is left as it was.
std::shared_ptr<const WorldMap> scenarioMap(const json& map, const fs::path& baseDir, std::vector<int64_t>* starts) {
  if (!map.is_object()) throw ScenarioError("\"map\" must be an object");
  if (const auto file = map.find("file"); file != map.end()) {
    if (!file->is_string()) throw ScenarioError("\"map\".\"file\" must be a path");
    fs::path path = file->get<std::string>();
    // A relative path is tried from the working directory first and from the scenario's folder
    // second. If neither exists it stays as written, so the error shows the path the scenario
    // gave.
    if (path.is_relative() && !fs::exists(path) && fs::exists(baseDir / path)) path = baseDir / path;
    const auto bytes = readMapFile(path);
    try {
      return std::make_shared<const WorldMap>(WorldMap::decode(bytes));
    } catch (const MapFormatError& e) {
      throw ScenarioError("map file " + path.string() + ": " + e.what());
    }
  }
  if (const auto random = map.find("random"); random != map.end()) {
    const std::string where = "\"map\".\"random\"";
    if (!random->is_object()) throw ScenarioError(where + " must be an object");
    const auto flavourIt = random->find("flavour");
    if (flavourIt == random->end() || !flavourIt->is_string())
      throw ScenarioError("missing \"flavour\" name in " + where);
    const auto flavour = flavourFromName(flavourIt->get<std::string>());
    if (!flavour) throw ScenarioError("unknown map flavour \"" + flavourIt->get<std::string>() + "\"");
    // With none of the three given, this is a map of 192 cells a side for two players from seed 1.
    // The number of players here is separate from the length of the scenario's player list.
    const int64_t size = intField(*random, "size", where, 192);
    const int64_t seed = intField(*random, "seed", where, 1);
    const int64_t players = intField(*random, "players", where, 2);
    if (size < 16 || size > 4096) throw ScenarioError("random map size must be 16 to 4096 cells");
    if (players < 1 || players > 8) throw ScenarioError("random map players must be 1 to 8");
    GeneratedMap generated = generateMap(*flavour, players, seed, size);
    // Handed back seat by seat; parseScenario uses them for players that name no start cell.
    if (starts) *starts = generated.starts;
    return std::make_shared<const WorldMap>(std::move(generated.map));
  }
  if (const auto blank = map.find("blank"); blank != map.end()) {
    const std::string where = "\"map\".\"blank\"";
    if (!blank->is_object()) throw ScenarioError(where + " must be an object");
    const int64_t size = intField(*blank, "size", where, std::nullopt);
    const int64_t terrain = intField(*blank, "terrain", where, kGrassland);
    if (size < 1 || size > 4096) throw ScenarioError("blank map size must be 1 to 4096 cells");
    // Checked while still 64 bits wide: after the cast to uint8_t below, 256 would pass as terrain
    // 0.
    if (terrain < 0 || terrain >= kTerrainCount) throw ScenarioError("blank map terrain must be a code from 0 to 10");
    return std::make_shared<const WorldMap>(WorldMap::uniform(size, static_cast<uint8_t>(terrain)));
  }
  throw ScenarioError("\"map\" needs one of \"file\", \"random\" or \"blank\"");
}

// Checks the sections in the order they depend on each other and throws at the first fault, naming
// the entry by its position from 0. Keys it does not look for are ignored. The map's own "file"
// path is resolved with baseDir.
Scenario parseScenario(const json& in, const fs::path& baseDir) {
  if (!in.is_object()) throw ScenarioError("a scenario must be a JSON object");
  Scenario s;
  const auto mapIt = in.find("map");
  if (mapIt == in.end()) throw ScenarioError("missing \"map\" in the scenario");
  std::vector<int64_t> starts;
  s.map = scenarioMap(*mapIt, baseDir, &starts);
  s.seed = intField(in, "seed", "the scenario", 1);
  if (const auto v = in.find("victory"); v != in.end()) {
    if (!v->is_string() || (*v != "conquest" && *v != "regicide"))
      throw ScenarioError("\"victory\" must be \"conquest\" or \"regicide\"");
    s.victory = parseVictory(v->get<std::string>());
  }
  if (const auto d = in.find("debug"); d != in.end()) {
    if (!d->is_boolean()) throw ScenarioError("\"debug\" must be true or false");
    s.debug = d->get<bool>();
  }
  // Both default to 0: no ticks means that only the final state is printed, and no interval means
  // no hash lines.
  s.ticks = intField(in, "ticks", "the scenario", 0);
  s.hashEvery = intField(in, "hashEvery", "the scenario", 0);
  if (s.ticks < 0) throw ScenarioError("\"ticks\" must be >= 0");
  if (s.hashEvery < 0) throw ScenarioError("\"hashEvery\" must be >= 0");

  const auto playersIt = in.find("players");
  if (playersIt == in.end() || !playersIt->is_array()) throw ScenarioError("missing \"players\" list in the scenario");
  for (std::size_t k = 0; k < playersIt->size(); ++k) {
    const json& p = (*playersIt)[k];
    const std::string where = "player " + std::to_string(k);
    if (!p.is_object()) throw ScenarioError(where + " must be an object");
    Scenario::Player player;
    const auto id = p.find("id");
    if (id == p.end()) throw ScenarioError("missing \"id\" in " + where);
    if (!id->is_string()) throw ScenarioError("\"id\" in " + where + " must be a string");
    player.id = id->get<std::string>();
    // Spawns and commands refer to players by id, so ids must be unique. The plain search also
    // finds the earlier player's position for the message.
    for (std::size_t j = 0; j < s.players.size(); ++j)
      if (s.players[j].id == player.id)
        throw ScenarioError(where + " has the same \"id\" as player " + std::to_string(j));
    if (const auto name = p.find("name"); name != p.end()) {
      if (!name->is_string()) throw ScenarioError("\"name\" in " + where + " must be a string");
      player.info.name = name->get<std::string>();
    }
    // Tested with contains so that a missing civilisation stays unset in the player's info instead
    // of turning into 0.
    if (p.contains("civ")) {
      player.info.civ = intField(p, "civ", where, std::nullopt);
      const int64_t civs = static_cast<int64_t>(civDefs().size());
      if (*player.info.civ < 0 || *player.info.civ >= civs)
        throw ScenarioError("\"civ\" in " + where + " must be 0 to " + std::to_string(civs - 1));
    }
    // The start cell comes from the first source that applies: the scenario itself, the random
    // map's start for this seat, or on an earth map the place of the civilisation, with 0 standing
    // in for an unset one. Otherwise it stays unset. If a random map has two starts, the player at
    // k = 2 gets none from it.
    if (p.contains("startCell")) {
      player.info.startCell = intField(p, "startCell", where, std::nullopt);
      // Cells are numbered row by row, so a map of 100 cells a side accepts 0 to 9999.
      const int64_t cells = s.map->size() * s.map->size();
      if (*player.info.startCell < 0 || *player.info.startCell >= cells)
        throw ScenarioError("\"startCell\" in " + where + " must be a cell of the map, 0 to " +
                            std::to_string(cells - 1));
    } else if (k < starts.size()) {
      player.info.startCell = starts[k];  // a random map's own start for this seat
    } else if (s.map->earth()) {
      player.info.startCell = earthStartCell(*s.map, player.info.civ.value_or(0));
    }
    s.players.push_back(std::move(player));
  }

  if (const auto spawns = in.find("spawn"); spawns != in.end()) {
    if (!spawns->is_array()) throw ScenarioError("\"spawn\" must be a list");
    for (std::size_t k = 0; k < spawns->size(); ++k) {
      const json& e = (*spawns)[k];
      const std::string where = "spawn " + std::to_string(k);
      if (!e.is_object()) throw ScenarioError(where + " must be an object");
      Scenario::Spawn spawn;
      const auto player = e.find("player");
      if (player == e.end() || !player->is_string()) throw ScenarioError("missing \"player\" string in " + where);
      spawn.player = player->get<std::string>();
      const bool known =
          std::any_of(s.players.begin(), s.players.end(), [&](const auto& p) { return p.id == spawn.player; });
      // "nature" names the wild animals, unless a player of the scenario has that id.
      spawn.wild = !known && spawn.player == "nature";
      if (!known && !spawn.wild) throw ScenarioError(where + " names no player of the scenario");
      // Only nature may leave the type out. If it does give one, the next check demands that it be
      // the animal type.
      spawn.unitType = intField(e, "unitType", where, spawn.wild ? std::optional<int64_t>(units::animal) : std::nullopt);
      if (spawn.wild && spawn.unitType != units::animal)
        throw ScenarioError(where + ": nature spawns only wild animals (unit type 5)");
      spawn.x = intField(e, "x", where, std::nullopt);
      spawn.y = intField(e, "y", where, std::nullopt);
      spawn.count = intField(e, "count", where, 1);
      spawn.stance = intField(e, "stance", where, 0);
      // Must hold before the run, where spawnUnits looks up the type's hit points by this number.
      if (spawn.unitType < 0 || spawn.unitType >= static_cast<int64_t>(unitTypes().size()))
        throw ScenarioError(where + ": no unit type " + std::to_string(spawn.unitType));
      if (spawn.count < 1 || spawn.count > 10000) throw ScenarioError(where + ": \"count\" must be 1 to 10000");
      if (spawn.stance < 0 || spawn.stance > 3) throw ScenarioError(where + ": \"stance\" must be 0 to 3");
      // The side of the smallest square that holds the units, which is the square root rounded up:
      // 9 units give isqrt(8) + 1 = 3, and 10 give 3 + 1 = 4. Rows are filled in turn, so 10 units
      // take three rows of the four, the last being row 9 / 4 = 2. spawnUnits must use the same
      // formula, or the block checked here is not the one placed.
      const int64_t side = isqrt(spawn.count - 1) + 1;
      const int64_t size = s.map->size();
      if (spawn.x < 0 || spawn.y < 0 || spawn.x + side > size || spawn.y + (spawn.count - 1) / side >= size)
        throw ScenarioError(where + ": the block does not fit on the map");
      s.spawns.push_back(std::move(spawn));
    }
  }

  if (const auto cmds = in.find("commands"); cmds != in.end()) {
    if (!cmds->is_array()) throw ScenarioError("\"commands\" must be a list");
    for (std::size_t k = 0; k < cmds->size(); ++k) {
      const json& c = (*cmds)[k];
      const std::string where = "command " + std::to_string(k);
      if (!c.is_object()) throw ScenarioError(where + " must be an object");
      // Required, but with no lower limit: runScenario applies commands for tick 1 or earlier
      // before the first step.
      const int64_t tick = intField(c, "tick", where, std::nullopt);
      const auto player = c.find("player");
      if (player == c.end() || !player->is_string()) throw ScenarioError("missing \"player\" string in " + where);
      const auto command = c.find("command");
      if (command == c.end()) throw ScenarioError("missing \"command\" in " + where);
      try {
        s.commands.push_back({tick, player->get<std::string>(), commandFromJson(*command)});
      } catch (const CommandJsonError& e) {
        // Adds the position in the list, which the command parser does not know.
        throw ScenarioError(where + ": " + e.what());
      }
    }
  }
  return s;
}

// Reads, parses and checks a scenario file. Unreadable files, text that is not JSON and wrong
// content all end in ScenarioError, each with its own wording.
Scenario loadScenario(const fs::path& file) {
  std::string text;
  try {
    text = cli::readFileText(file, kMaxScenarioBytes);
  } catch (const cli::ReadError& e) {
    throw ScenarioError(std::string("scenario ") + e.what());
  }
  json j;
  try {
    j = json::parse(text);
  } catch (const json::parse_error& e) {
    throw ScenarioError("scenario " + file.string() + " is not valid JSON: " + e.what());
  }
  // The file's folder goes along so that a map can be named relative to the scenario.
  return parseScenario(j, file.parent_path());
}

// Describes the world as one JSON object without changing it. The local alias hides the file's
// json with the ordered kind, so keys keep the order in which they are added.
nlohmann::ordered_json finalState(const CivSim& sim) {
  using json = nlohmann::ordered_json;
  const World& w = sim.world;
  json out;
  out["tick"] = w.tick;
  out["over"] = sim.isOver();
  // There are three forms: null while the match is undecided, a null winner when it ended with
  // nobody left to win, and otherwise the winner's id.
  if (const auto result = sim.result()) {
    out["result"] = {{"winner", *result ? json(**result) : json(nullptr)}};
  } else {
    out["result"] = nullptr;
  }
  json players = json::array();
  for (const PlayerState& p : w.players) {
    json techs = json::array();
    // Walks the table of technologies, so the list follows the table's order and not the order in
    // which the player gained them.
    for (const TechDef& t : techDefs())
      if (p.hasTech(t.id)) techs.push_back(t.id);
    players.push_back({{"id", p.id},
                       {"civ", p.civ},
                       {"resources", p.resources},
                       {"age", p.age},
                       {"alive", p.alive},
                       {"population", p.population},
                       {"housing", p.housing},
                       {"techs", techs}});
  }
  out["players"] = players;
  json entities = json::array();
  for (int64_t i = 0; i < w.entityCount(); ++i) {
    // The id is the slot's index, so skipping the dead leaves gaps in the ids and does not
    // renumber the living.
    if (w.kind[i] == kinds::dead) continue;
    entities.push_back({{"id", i},
                        {"kind", w.kind[i]},
                        {"type", w.type[i]},
                        {"owner", w.owner[i]},
                        {"x", w.x[i]},
                        {"y", w.y[i]},
                        {"hp", w.hp[i]},
                        {"order", w.order[i]},
                        {"target", w.target[i]},
                        {"container", w.container[i]},
                        {"progress", w.progress[i]},
                        {"queue", w.queue[static_cast<std::size_t>(i)]}});
  }
  out["entities"] = entities;
  return out;
}

namespace {

// Places one spawn entry as a block with its corner at x, y: unit k goes to column k % side and
// row k / side. Five units at (10, 20) have a side of 3, so the last one, k = 4, stands at (11,
// 21). The loader has already checked that the block fits.
void spawnUnits(CivSim& sim, const Scenario::Spawn& spawn) {
  World& w = sim.world;
  const int64_t side = isqrt(spawn.count - 1) + 1;
  if (spawn.wild) {
    // Each animal's species follows from its cell's habitat and its id.
    for (int64_t k = 0; k < spawn.count; ++k) sim.wildlife.spawnAnimal((spawn.y + k / side) * w.size + spawn.x + k % side);
    // Animals have no owner to look up, and the entry's stance is not applied to them.
    return;
  }
  // The index exists only once the join has been applied, which is why runScenario waits for tick
  // 2 before calling this.
  const int64_t owner = w.playerIndex(spawn.player);
  if (owner < 0) return;  // its join was refused
  for (int64_t k = 0; k < spawn.count; ++k) {
    const int64_t id = w.spawn(kinds::unit, spawn.unitType, owner, cellCentre(spawn.x + k % side),
                               cellCentre(spawn.y + k / side), unitType(spawn.unitType).hp);
    // spawn takes no stance, so it is written afterwards through the id it returned.
    w.stance[id] = spawn.stance;
  }
}

}  // namespace

// Plays the scenario and writes a hash line at each interval, then the final state as the last
// line. Exceptions from the simulation pass through to the caller, in which case that last line is
// not written. The simulation is returned so that the caller can go on to inspect it.
std::unique_ptr<CivSim> runScenario(const Scenario& s, std::ostream& out) {
  auto owned = std::make_unique<CivSim>(s.map, s.debug, s.seed, s.victory);
  CivSim& sim = *owned;
  // Only queues the joins; their order here is the order of the scenario's list.
  for (const auto& p : s.players) sim.addPlayer(p.id, p.info);
  // Each round places spawns, applies commands and then steps. Units placed at tick 2 are
  // therefore there for the commands of tick 3, and a scenario of two ticks or fewer ends before
  // any spawn. The whole command list is searched each time, so it need not be sorted; commands
  // for the same tick go in as listed.
  for (int64_t k = 0; k < s.ticks; ++k) {
    // The joins are applied by the first two steps; the spawned units follow.
    if (sim.world.tick == 2)
      for (const auto& spawn : s.spawns) spawnUnits(sim, spawn);
    // A command for tick T goes in while the world is at T - 1, so that the
    // step starting at T applies it; early ones all go in before the first step.
    for (const auto& c : s.commands)
      if (c.tick - 1 == sim.world.tick || (sim.world.tick == 0 && c.tick <= 1)) sim.applyInput(c.player, c.command);
    // Comes after the inputs, so a command for tick 5, handed over while the world is at 4, takes
    // part in this step.
    sim.step();
    // The test for a positive interval also keeps the remainder from dividing by zero.
    if (s.hashEvery > 0 && sim.world.tick % s.hashEvery == 0)
      out << nlohmann::ordered_json{{"tick", sim.world.tick}, {"hash", sim.world.liveHash()}}.dump() << '\n';
    // Checked after the hash, so the tick that ends the match still gets its line when it falls on
    // the interval.
    if (sim.isOver()) break;
  }
  out << finalState(sim).dump() << '\n';
  return owned;
}

}  // namespace qv
