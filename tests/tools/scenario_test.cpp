// Scenarios: parsing, the timing of their commands and whole runs through
// the quorvale-sim program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include "run_program.h"
#include "sim/fixed.h"
#include "tools/quorvale_sim/scenario.h"

namespace qv {
namespace {

using nlohmann::json;

const std::string kScenarioDir = std::string(QV_SOURCE_DIR) + "/tests/tools/scenarios";

json blankScenario() {
  return json::parse(R"({
    "map": {"blank": {"size": 40, "terrain": 4}},
    "seed": 5, "debug": true,
    "players": [{"id": "a", "civ": 1, "startCell": 410}, {"id": "b", "startCell": 1230}],
    "ticks": 10
  })");
}

std::string errorOf(const json& j) {
  try {
    parseScenario(j, ".");
  } catch (const ScenarioError& e) {
    return e.what();
  }
  return "";
}

TEST(Scenario, ParsesPlayersAndDefaults) {
  const Scenario s = parseScenario(blankScenario(), ".");
  EXPECT_EQ(s.map->size(), 40);
  EXPECT_EQ(s.seed, 5);
  EXPECT_TRUE(s.debug);
  EXPECT_EQ(s.victory, VictoryCondition::conquest);
  ASSERT_EQ(s.players.size(), 2u);
  EXPECT_EQ(s.players[0].info.civ, 1);
  EXPECT_EQ(s.players[1].info.civ, std::nullopt);
  EXPECT_EQ(s.players[1].info.startCell, 1230);
  EXPECT_EQ(s.hashEvery, 0);
}

TEST(Scenario, ACommandForTickTIsAppliedInTheStepStartingAtT) {
  json j = blankScenario();
  j["commands"] = json::parse(R"([
    {"tick": 0, "player": "a", "command": {"type": "DebugGrant", "amount": 1}},
    {"tick": 1, "player": "a", "command": {"type": "DebugGrant", "amount": 2}},
    {"tick": 2, "player": "b", "command": {"type": "DebugGrant", "amount": 3}},
    {"tick": 7, "player": "a", "command": {"type": "DebugGrant", "amount": 4}}
  ])");
  std::ostringstream out;
  const auto sim = runScenario(parseScenario(j, "."), out);
  std::vector<std::pair<int64_t, int64_t>> applied;  // (tick, amount)
  for (const auto& l : sim->log)
    if (const auto* g = l.command.as<DebugGrant>()) applied.emplace_back(l.tick, g->amount);
  EXPECT_EQ(applied, (std::vector<std::pair<int64_t, int64_t>>{{1, 1}, {1, 2}, {2, 3}, {7, 4}}));
  EXPECT_EQ(sim->world.players[0].resources[0], 207);
  EXPECT_EQ(sim->world.players[1].resources[0], 203);
}

TEST(Scenario, ReportsWhatIsWrong) {
  const auto with = [](const char* key, json value) {
    json j = blankScenario();
    j[key] = std::move(value);
    return j;
  };
  const auto command = [](json c) {
    json j = blankScenario();
    j["commands"] = json::array({{{"tick", 2}, {"player", "a"}, {"command", std::move(c)}}});
    return j;
  };
  struct Case {
    json scenario;
    std::string message;
  };
  const Case cases[] = {
      {command(json::parse(R"({"type":"Teleport"})")), "unknown command type \"Teleport\""},
      {command(json::parse(R"({"type":"StopUnits"})")), "missing field \"units\" in StopUnits"},
      {command(json::parse(R"({"type":"TrainUnit","building":3,"unitType":-1})")), "field \"unitType\" of TrainUnit"},
      {command(json::parse(R"({"type":"StopUnits","units":[1],"unit":[2]})")), "unknown field \"unit\" in StopUnits"},
      {command(json::parse(R"({"type":"MoveUnits","units":[],"x":0,"y":0,"formation":"wedge","attackMove":false})")),
       "field \"formation\" of MoveUnits"},
      {with("map", json::parse(R"({"file":"/nonexistent/world.qrvw"})")), "map file /nonexistent/world.qrvw: no such file"},
      {with("map", json::parse(R"({"file":"/tmp"})")), "map file /tmp is a folder, not a file"},
      {with("map", json::parse(R"({"file":"/dev/zero"})")), "map file /dev/zero is not a regular file"},
      {with("players", json::parse(R"([{"id":"a","civ":9}])")), "\"civ\" in player 0 must be 0 to 8"},
      {with("players", json::parse(R"([{"id":"a","civ":-1}])")), "\"civ\" in player 0 must be 0 to 8"},
      {with("players", json::parse(R"([{"id":"a","startCell":1600}])")),
       "\"startCell\" in player 0 must be a cell of the map, 0 to 1599"},
      {with("players", json::parse(R"([{"id":"a","startCell":-1}])")), "\"startCell\" in player 0 must be a cell"},
      {with("players", json::parse(R"([{"id":7}])")), "\"id\" in player 0 must be a string"},
      {with("players", json::parse(R"([{"civ":1}])")), "missing \"id\" in player 0"},
      {with("players", json::parse(R"([{"id":"a"},{"id":"a"}])")), "player 1 has the same \"id\" as player 0"},
      {with("map", json::parse(R"({"random":{"flavour":"moon"}})")), "unknown map flavour \"moon\""},
      {with("map", json::parse(R"({"lake":{}})")), "\"map\" needs one of"},
      {with("victory", "Regicide"), "\"victory\" must be"},
      {with("spawn", json::parse(R"([{"player": "c", "unitType": 1, "x": 1, "y": 1}])")), "spawn 0 names no player"},
      {with("spawn", json::parse(R"([{"player": "a", "unitType": 21, "x": 1, "y": 1}])")), "no unit type 21"},
      {with("spawn", json::parse(R"([{"player": "nature", "unitType": 12, "x": 1, "y": 1}])")),
       "nature spawns only wild animals (unit type 5)"},
      {with("spawn", json::parse(R"([{"player": "a", "unitType": 1, "x": 38, "y": 1, "count": 9}])")),
       "the block does not fit on the map"},
      {with("spawn", json::parse(R"([{"player": "a", "unitType": 1, "x": 1, "y": 1, "count": 0}])")),
       "\"count\" must be 1 to 10000"},
      {with("spawn", json::parse(R"([{"player": "a", "unitType": 1, "y": 1}])")), "missing \"x\" in spawn 0"},
      {with("players", 3), "missing \"players\" list"},
      {with("ticks", "many"), "\"ticks\" in the scenario must be an integer"},
  };
  for (const auto& c : cases) {
    const std::string error = errorOf(c.scenario);
    EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error << "\nwanted: " << c.message;
  }
}

TEST(Scenario, AMapFileThatFailsToDecodeNamesTheFileAndTheFault) {
  const std::string path = testing::TempDir() + "/broken.qrvw";
  {
    std::ofstream f(path, std::ios::binary);
    f << "QRVX";
  }
  json j = blankScenario();
  j["map"] = {{"file", path}};
  const std::string error = errorOf(j);
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find("not a Quorvale map"), std::string::npos) << error;
}

TEST(Scenario, RandomMapsGiveEachSeatItsGeneratedStart) {
  json j = blankScenario();
  j["map"] = json::parse(R"({"random": {"flavour": "pangaea", "size": 96, "seed": 3, "players": 2}})");
  j["players"] = json::parse(R"([{"id": "a"}, {"id": "b"}, {"id": "c"}])");
  const Scenario s = parseScenario(j, ".");
  EXPECT_EQ(s.map->size(), 96);
  ASSERT_TRUE(s.players[0].info.startCell.has_value());
  ASSERT_TRUE(s.players[1].info.startCell.has_value());
  EXPECT_NE(*s.players[0].info.startCell, *s.players[1].info.startCell);
  EXPECT_FALSE(s.players[2].info.startCell.has_value());  // more seats than starts: the default
}

TEST(SimProgram, RunPrintsHashLinesThenTheFinalState) {
  const auto run = test::runSim("run '" + kScenarioDir + "/two_players_move.json'");
  ASSERT_EQ(run.status, 0);
  std::istringstream lines(run.out);
  std::string line;
  std::vector<json> parsed;
  while (std::getline(lines, line)) parsed.push_back(json::parse(line));
  ASSERT_EQ(parsed.size(), 9u);  // 400 ticks, a hash every 50, then the final line
  for (std::size_t k = 0; k < 8; ++k) {
    EXPECT_EQ(parsed[k]["tick"], 50 * (k + 1));
    EXPECT_TRUE(parsed[k]["hash"].is_number_unsigned());
  }
  const json& last = parsed.back();
  EXPECT_EQ(last["tick"], 400);
  EXPECT_EQ(last["over"], false);
  EXPECT_TRUE(last["result"].is_null());
  ASSERT_EQ(last["players"].size(), 2u);
  EXPECT_EQ(last["players"][0]["id"], "north");
  EXPECT_EQ(last["players"][0]["population"], 5);  // three villagers, a scout, the ruler
  EXPECT_EQ(last["players"][1]["housing"], 5);
  // The northern villagers and scout walked to the point they were sent to.
  for (const json& e : last["entities"]) {
    if (e["owner"] != 0 || e["kind"] != 1 || e["type"] == 20) continue;
    EXPECT_LT(std::abs(e["x"].get<int64_t>() - 30000), 2000) << e.dump();
    EXPECT_LT(std::abs(e["y"].get<int64_t>() - 30000), 2000) << e.dump();
    EXPECT_EQ(e["order"], 0);
  }
}

// The final line of a scenario run through the program.
json finalLine(const std::string& scenario) {
  const auto run = test::runSim("run '" + kScenarioDir + "/" + scenario + "'");
  EXPECT_EQ(run.status, 0) << run.out;
  std::istringstream lines(run.out);
  std::string line, last;
  while (std::getline(lines, line)) last = line;
  return json::parse(last);
}

// Live units of a player by unit type.
std::map<int64_t, int64_t> unitsOf(const json& state, int64_t owner) {
  std::map<int64_t, int64_t> count;
  for (const json& e : state["entities"])
    if (e["kind"] == 1 && e["owner"] == owner) count[e["type"].get<int64_t>()] += 1;
  return count;
}

TEST(SimProgram, SwordsmenAndArchersBeatSpearmenAndScouts) {
  const json last = finalLine("army_fight.json");
  EXPECT_EQ(last["over"], false);  // both towns still stand
  auto red = unitsOf(last, 0), blue = unitsOf(last, 1);
  EXPECT_EQ(blue[units::spearman], 0);
  EXPECT_EQ(blue[units::scout], 1);  // only the one that stayed home
  EXPECT_GE(red[units::swordsman] + red[units::archer], 12);
}

TEST(SimProgram, ATownCentreShootsIntrudersDead) {
  const json last = finalLine("town_centre_shoots.json");
  EXPECT_EQ(unitsOf(last, 1)[units::villager], 3);  // blue's own three, at home
  for (const json& e : last["entities"]) {
    if (e["kind"] == 2 && e["owner"] == 0) {
      EXPECT_EQ(e["hp"], 2400);
    }
    if (e["owner"] == 1) {
      EXPECT_GT(e["y"].get<int64_t>(), 40 * 1024) << e.dump();  // nobody left near red's town
    }
  }
}

TEST(SimProgram, ARegicideMatchEndsWhenARulerDiesAndTheRunStopsThere) {
  const json last = finalLine("regicide_ruler_falls.json");
  EXPECT_EQ(last["over"], true);
  EXPECT_EQ(last["result"]["winner"], "red");
  EXPECT_LT(last["tick"].get<int64_t>(), 1000);
  EXPECT_EQ(last["players"][1]["alive"], false);
  EXPECT_TRUE(unitsOf(last, 1).empty());  // an eliminated player's units are gone
}

// The final line of a scenario run through the program, stopped after `ticks`.
json finalLineAt(const std::string& scenario, int64_t ticks) {
  json j;
  std::ifstream(kScenarioDir + "/" + scenario) >> j;
  j["ticks"] = ticks;
  const std::string path = testing::TempDir() + "/" + std::to_string(ticks) + "_" + scenario;
  std::ofstream(path) << j.dump();
  const auto run = test::runSim("run '" + path + "'");
  EXPECT_EQ(run.status, 0) << run.out;
  return json::parse(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1));
}

json entity(const json& state, int64_t id) {
  for (const json& e : state["entities"])
    if (e["id"] == id) return e;
  return nullptr;
}

TEST(SimProgram, APriestConvertsASoldierOnceItsSideHasRoomForIt) {
  // Red's priest (18) is ordered at blue's swordsman (19) at once, while
  // red's town is full (5 of 5): it stands its 80 ticks and gives up. Red's
  // villagers build a house meanwhile; ordered again at tick 400, the
  // priest wins the swordsman over.
  const json early = finalLineAt("priest_converts_soldier.json", 350);
  EXPECT_EQ(entity(early, 19)["owner"], 1);
  EXPECT_EQ(entity(early, 18)["order"], 0);
  EXPECT_EQ(early["players"][0]["housing"], 10);

  const json last = finalLine("priest_converts_soldier.json");
  EXPECT_EQ(entity(last, 19)["owner"], 0);
  EXPECT_EQ(entity(last, 19)["hp"], 60);
  EXPECT_EQ(entity(last, 18)["order"], 0);
  EXPECT_EQ(last["players"][0]["population"], 6);
  EXPECT_EQ(last["players"][1]["population"], 4);
}

TEST(SimProgram, ABearFightsBackChasesItsTormentorThenWalksHomeWhileVillagersHuntADeer) {
  // Eight wild animals on hills from (22, 24): the one with id 19 (3 mod 8)
  // is a bear, the others game. Red's scout (26) strikes the bear, which
  // turns on it; at tick 150 the scout rides off north-east, and the bear
  // gives up the chase and walks back to its den. Red's villagers kill the
  // deer (18) and carry its meat home.
  const json fight = finalLineAt("bear_fights_back.json", 150);
  EXPECT_EQ(entity(fight, 19)["order"], 4);
  EXPECT_EQ(entity(fight, 19)["target"], 26);
  EXPECT_LT(entity(fight, 26)["hp"], 45);
  EXPECT_LT(entity(fight, 19)["hp"], 45);

  const json last = finalLine("bear_fights_back.json");
  const json bear = entity(last, 19), scout = entity(last, 26);
  ASSERT_TRUE(bear.is_object());
  ASSERT_TRUE(scout.is_object());
  EXPECT_EQ(bear["order"], 0);
  const int64_t homeX = cellCentre(23), homeY = cellCentre(24);
  EXPECT_LE(std::abs(bear["x"].get<int64_t>() - homeX), 3 * 1024 + 512) << bear.dump();
  EXPECT_LE(std::abs(bear["y"].get<int64_t>() - homeY), 3 * 1024 + 512) << bear.dump();
  EXPECT_LT(scout["hp"], 45);
  EXPECT_GT(scout["y"].get<int64_t>(), 0);
  EXPECT_LT(scout["y"].get<int64_t>(), 8 * 1024);  // far off, where it was sent
  EXPECT_TRUE(entity(last, 18).is_null());  // the deer is eaten
  EXPECT_GT(last["players"][0]["resources"][0], 200);
}

TEST(SimProgram, ASiegeKillsMinersUntilTheLastOneDefectsWithTheMine) {
  const auto run = test::runSim("run '" + kScenarioDir + "/mine_siege.json'");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.out, test::runSim("run '" + kScenarioDir + "/mine_siege.json'").out);
  const json last = json::parse(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1));
  // Red's three builders went into the mine they built and dug gold, until
  // blue's swordsmen stood at it: two fell, and with room in blue's houses
  // the last one went over to blue with the mine and digs on for it.
  std::map<int64_t, json> byId;
  for (const json& e : last["entities"]) byId[e["id"].get<int64_t>()] = e;
  int64_t mine = -1;
  for (const auto& [id, e] : byId)
    if (e["kind"] == 2 && e["type"] == buildings::mine) mine = id;
  ASSERT_GE(mine, 0);
  EXPECT_EQ(byId[mine]["owner"], 1);
  EXPECT_EQ(byId[5]["owner"], 1);
  EXPECT_EQ(byId[5]["container"], mine);
  EXPECT_EQ(byId.count(6), 0u);  // fell inside, no body left
  EXPECT_EQ(byId.count(7), 0u);
  EXPECT_GT(last["players"][0]["resources"][3].get<int64_t>(), 100);  // red's gold before the siege
  EXPECT_GT(last["players"][1]["resources"][3].get<int64_t>(), 100);  // blue's since
  EXPECT_EQ(last["players"][1]["population"], 11);
}

TEST(Scenario, VillagersShelterFromARaidAndGoBackToTheirTreesAndTheGateEndsOpen) {
  json j = json::parse(std::ifstream(kScenarioDir + "/town_shelters.json"));
  const auto at = [&](int64_t ticks) {
    j["ticks"] = ticks;
    std::ostringstream out;
    return runScenario(parseScenario(j, kScenarioDir), out);
  };
  const int64_t gate = 21, raiders[] = {18, 19, 20}, villagers[] = {5, 6, 7};
  // Mid-raid: the villagers are inside the town centre, adding their arrows,
  // and the gate, toggled twice in one order and then once, is closed.
  const auto raid = at(600);
  const World& r = raid->world;
  ASSERT_EQ(r.type[gate], buildings::gate);
  EXPECT_EQ(r.carryAmount[gate], 0);
  for (int64_t v : villagers) EXPECT_EQ(r.container[v], 0) << v;
  EXPECT_EQ(raid->garrisons.garrisonArrows().at(0), 3);
  EXPECT_EQ(r.kind[8], kinds::dead);  // the scout could not go in, being cavalry
  // After: the raiders fell to the arrows, the villagers came out and cut
  // wood again, and the gate was opened.
  const auto after = at(1300);
  const World& w = after->world;
  for (int64_t u : raiders) EXPECT_EQ(w.kind[u], kinds::dead) << u;
  for (int64_t v : villagers) {
    EXPECT_EQ(w.kind[v], kinds::unit) << v;
    EXPECT_EQ(w.container[v], -1) << v;
    EXPECT_TRUE(w.order[v] == orders::gather || w.order[v] == orders::returnGoods) << v;
    EXPECT_EQ(w.gatherFeature[v], features::tree) << v;
  }
  EXPECT_EQ(w.carryAmount[gate], 1);
  EXPECT_TRUE(after->passable(after->world.footprintOrigin(gate)));
  EXPECT_GT(w.players[0].resources[kWood], 200);
  const auto first = test::runSim("run '" + kScenarioDir + "/town_shelters.json'");
  ASSERT_EQ(first.status, 0);
  EXPECT_EQ(first.out, test::runSim("run '" + kScenarioDir + "/town_shelters.json'").out);
}

TEST(SimProgram, TheSameScenarioRunTwiceGivesTheSameLines) {
  const auto first = test::runSim("run '" + kScenarioDir + "/two_players_move.json'");
  const auto second = test::runSim("run '" + kScenarioDir + "/two_players_move.json'");
  ASSERT_EQ(first.status, 0);
  EXPECT_EQ(first.out, second.out);
}

TEST(SimProgram, ATownCutsWoodBuildsTrainsResearchesAndReachesTheClassicalAge) {
  const auto run = test::runSim("run '" + kScenarioDir + "/town_economy.json'");
  ASSERT_EQ(run.status, 0);
  const json last = json::parse(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1));
  ASSERT_EQ(last["tick"], 7000);
  const json& town = last["players"][0];
  EXPECT_EQ(town["age"], 1);
  EXPECT_EQ(town["techs"], json::array({0}));  // woven baskets
  EXPECT_EQ(town["population"], 8);  // 3 + 2 villagers, the scout, 2 spearmen
  EXPECT_EQ(town["housing"], 10);
  std::map<std::pair<int64_t, int64_t>, int> count;  // (kind, type) -> entities
  for (const json& e : last["entities"]) {
    if (e["owner"] != 0) continue;
    count[{e["kind"], e["type"]}] += 1;
    if (e["kind"] == 2) {
      EXPECT_EQ(e["progress"], e["type"] == 0 ? 1500 : e["type"] == 1 ? 250 : 500) << e.dump();
      EXPECT_TRUE(e["queue"].empty()) << e.dump();
    }
    // Every villager is back at work: wood, or the berries the rally point named.
    if (e["kind"] == 1 && e["type"] == 0) {
      EXPECT_EQ(e["order"], 2) << e.dump();
    }
  }
  EXPECT_EQ((count[{2, 1}]), 1);  // a house
  EXPECT_EQ((count[{2, 5}]), 1);  // a barracks
  EXPECT_EQ((count[{1, 0}]), 5);
  EXPECT_EQ((count[{1, 1}]), 2);  // spearmen
  // Start 200/200/200/100, a debug grant of 50 each; spent: 2 villagers,
  // a house, baskets, a barracks, 2 spearmen and the age (bought once of
  // three orders). The rest is what the villagers brought home.
  const auto stock = town["resources"].get<std::vector<int64_t>>();
  EXPECT_EQ(stock[2], 250);
  EXPECT_EQ(stock[3], 0);
  EXPECT_GT(stock[0], 0);
  EXPECT_GT(stock[1], 0);
  const auto again = test::runSim("run '" + kScenarioDir + "/town_economy.json'");
  EXPECT_EQ(run.out, again.out);
}

TEST(SimProgram, ATransportCarriesTenSpearmenAcrossTheStrait) {
  // The map: land, a beach at column 19, water in columns 20 to 27, a beach
  // at 28 and land again.
  std::ifstream file(kScenarioDir + "/strait.qrvw", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const WorldMap map = WorldMap::decode(bytes);
  for (int64_t x = 0; x < map.size(); ++x)
    EXPECT_EQ(walkableTerrain(map.terrain()[static_cast<std::size_t>(8 * map.size() + x)]), x < 20 || x > 27) << x;

  // Ten spearmen (18 to 27) spawned on the west shore board the transport
  // (28); at tick 200 it is sent to unload beside a point on the east shore.
  const json last = finalLine("transport_crosses_strait.json");
  int64_t spearmen = 0;
  std::set<std::pair<int64_t, int64_t>> cells;
  for (const json& e : last["entities"]) {
    if (e["id"] == 28) {
      EXPECT_EQ(e["order"], 0);
      EXPECT_LT(e["x"].get<int64_t>(), 28 * 1024) << e.dump();  // afloat by the east shore
      EXPECT_GE(e["x"].get<int64_t>(), 26 * 1024) << e.dump();
    }
    if (e["type"] != units::spearman) continue;
    spearmen += 1;
    EXPECT_EQ(e["container"], -1) << e.dump();
    EXPECT_EQ(e["order"], 0) << e.dump();
    EXPECT_GE(e["x"].get<int64_t>(), 28 * 1024) << e.dump();  // ashore on the east side
    cells.insert({e["x"].get<int64_t>() / 1024, e["y"].get<int64_t>() / 1024});
  }
  EXPECT_EQ(spearmen, 10);
  EXPECT_EQ(cells.size(), 10u);  // each on a cell of its own
}

TEST(SimProgram, TwoMarketsTradeAndEveryTripPaysByItsRatio) {
  // Red builds a second town centre, a market in each territory (20 cells
  // apart) and houses, trains two caravans and sends both on the route, the
  // second with food 9 and gold 1.
  const auto run = test::runSim("run '" + kScenarioDir + "/markets_trade.json'");
  ASSERT_EQ(run.status, 0);
  const json last = json::parse(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1));
  for (const json& e : last["entities"]) {
    if (e["type"] == units::caravan && e["kind"] == 1) {
      EXPECT_EQ(e["order"], orders::trade) << e.dump();
    }
  }
  // Start 200/200/200/100 and a grant of 2000 each; spent: a town centre
  // (275 wood, 100 stone), two markets (150 wood each), three houses (25
  // wood each), two caravans (60 food, 40 gold each). Nobody gathers.
  const auto stock = last["players"][0]["resources"].get<std::vector<int64_t>>();
  const int64_t food = stock[0] - 2080, wood = stock[1] - 1550, stone = stock[2] - 2100, gold = stock[3] - 2020;
  // Each trip brings 20 + 400 / 32 = 32 goods: 8 of each at equal shares,
  // 29 food and 3 gold at 9 to 1.
  EXPECT_EQ(wood, stone);
  EXPECT_EQ(wood % 8, 0);
  const int64_t evenTrips = wood / 8, foodTrips = (food - wood) / 29;
  EXPECT_GE(evenTrips, 5);
  EXPECT_GE(foodTrips, 5);
  EXPECT_EQ(food, 8 * evenTrips + 29 * foodTrips);
  EXPECT_EQ(gold, 8 * evenTrips + 3 * foodTrips);
  const auto again = test::runSim("run '" + kScenarioDir + "/markets_trade.json'");
  EXPECT_EQ(run.out, again.out);
}

TEST(SimProgram, ALongMatchUsingEveryCommandClassRunsTwiceToTheSameHashes) {
  // On a coast: red builds a mine, a second town, markets, a mill and farm,
  // a tower, walls and a gate, a dock and houses; trains, cancels and
  // researches; ferries four spearmen east; shelters its archers and lets
  // them out; opens and closes the gate; pays reseeds and takes one back;
  // calls its miners out; sends caravans trading. Blue advances its age and
  // its priest wins red's swordsman over.
  const auto first = test::runSim("run '" + kScenarioDir + "/every_command.json'");
  ASSERT_EQ(first.status, 0) << first.out;
  EXPECT_EQ(first.out, test::runSim("run '" + kScenarioDir + "/every_command.json'").out);

  std::ostringstream out;
  const auto sim = runScenario(loadScenario(kScenarioDir + "/every_command.json"), out);
  EXPECT_EQ(out.str(), first.out);
  std::set<std::string_view> used;
  for (const LoggedCommand& l : sim->log) std::visit([&]<class T>(const T&) { used.insert(T::kName); }, l.command.value());
  forEachCommandClass([&]<class T>(std::type_identity<T>) { EXPECT_TRUE(used.count(T::kName)) << T::kName; });

  const World& w = sim->world;
  ASSERT_EQ(w.tick, 3000);
  const int64_t mine = 44, mill = 47, tower = 49, gate = 53, house = 54, swordsman = 39;
  EXPECT_EQ(w.owner[swordsman], 1);
  EXPECT_EQ(w.players[1].age, 1);
  EXPECT_TRUE(w.players[0].hasTech(0));
  EXPECT_EQ(w.players[0].reseeds, 1);
  EXPECT_EQ(w.kind[house], kinds::dead);  // deleted as a foundation
  EXPECT_EQ(w.type[gate], buildings::gate);
  EXPECT_EQ(w.carryAmount[gate], 0);  // toggled once, then twice in one order
  EXPECT_EQ(w.type[mill], buildings::mill);
  EXPECT_EQ(sim->garrisons.garrisoned(mine), 0);
  EXPECT_EQ(sim->garrisons.garrisoned(tower), 0);
  for (int64_t archer : {40, 41, 42}) EXPECT_EQ(w.container[archer], -1);
  for (int64_t spear : {34, 35, 36, 37}) {
    EXPECT_EQ(w.container[spear], -1);
    EXPECT_GT(w.x[spear], 50 * kCellUnits) << spear;  // landed on the far side of the bay
  }
  for (int64_t caravan : {64, 65}) EXPECT_EQ(w.order[caravan], orders::trade) << caravan;
}

TEST(SimProgram, EightCivilisationsFoundTheirTownsAtTheirCapitalsOnTheEarth) {
  const std::string path = testing::TempDir() + "/earth_start.json";
  {
    json scenario = {{"map", {{"file", std::string(QV_SOURCE_DIR) + "/assets/maps/earth.qrvw"}}},
                     {"seed", 8},
                     {"victory", "regicide"},
                     {"ticks", 20}};
    for (int civ = 1; civ <= 8; ++civ) scenario["players"].push_back({{"id", "c" + std::to_string(civ)}, {"civ", civ}});
    std::ofstream(path) << scenario.dump();
  }
  const auto run = test::runSim("run '" + path + "'", true);
  ASSERT_EQ(run.status, 0) << run.out;
  const json last = json::parse(run.out);
  ASSERT_EQ(last["players"].size(), 8u);
  std::vector<int> towns(8, 0), units(8, 0);
  for (const json& e : last["entities"]) {
    const int64_t owner = e["owner"];
    if (owner == 255) continue;
    if (e["kind"] == 2 && e["type"] == 0) towns[static_cast<std::size_t>(owner)] += 1;
    if (e["kind"] == 1) units[static_cast<std::size_t>(owner)] += 1;
  }
  for (std::size_t p = 0; p < 8; ++p) {
    EXPECT_EQ(towns[p], 1) << last["players"][p]["id"];
    EXPECT_EQ(units[p], 5) << last["players"][p]["id"];  // three villagers, a scout, the ruler
    EXPECT_EQ(last["players"][p]["housing"], 5);
  }
}

TEST(SimProgram, ABadScenarioExitsWithTwoAndSaysWhy) {
  const std::string path = testing::TempDir() + "/bad_scenario.json";
  {
    std::ofstream f(path);
    f << R"({"map":{"blank":{"size":16}},"players":[],"commands":[{"tick":1,"player":"x","command":{"type":"Fly"}}]})";
  }
  const auto run = test::runSim("run '" + path + "'", true);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.out.find("unknown command type \"Fly\""), std::string::npos) << run.out;
  const auto missing = test::runSim("run /nonexistent/scenario.json", true);
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.out.find("scenario /nonexistent/scenario.json: no such file"), std::string::npos) << missing.out;
  const auto folder = test::runSim("run /tmp", true);
  EXPECT_EQ(folder.status, 2);
  EXPECT_NE(folder.out.find("scenario /tmp is a folder, not a file"), std::string::npos) << folder.out;
}

TEST(SimProgram, CommandDecodeAndEncode) {
  struct Case {
    std::string args;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {"command decode 02020614", 0, "{\"type\":\"StopUnits\",\"units\":[3,10]}\n"},
      {"command decode 0b", 0, "{\"type\":\"AdvanceAge\"}\n"},
      {"command decode 010102ff0780200101", 0,
       "{\"type\":\"MoveUnits\",\"units\":[1],\"x\":-512,\"y\":2048,\"formation\":\"box\",\"attackMove\":true}\n"},
      {"command decode 1b", 1, "unknown command tag 27\n"},
      {"command decode 63", 1, "unknown command tag 99\n"},
      {"command decode 0680", 1, "truncated varint\n"},
      {"command decode 01000000040", 2, ""},
      {"command decode 0100000004", 1, ""},
      {"command encode '{\"type\":\"AdvanceAge\"}'", 0, "0b\n"},
      {"command encode '{\"type\":\"MoveUnits\",\"units\":[1],\"x\":-512,\"y\":2048,\"formation\":\"box\",\"attackMove\":true}'",
       0, "010102ff0780200101\n"},
      {"command encode '{\"type\":\"JoinPlayer\",\"name\":\"\u00c9\",\"civ\":3,\"startCell\":77}'", 0, "6401c901034d\n"},
      {"command encode '{\"type\":\"Warp\"}'", 2, ""},
  };
  for (const auto& c : cases) {
    const auto run = test::runSim(c.args, c.status == 1);
    EXPECT_EQ(run.status, c.status) << c.args;
    if (!c.out.empty()) {
      EXPECT_EQ(run.out, c.out) << c.args;
    }
  }
}

TEST(SimProgram, DecodedJsonEncodesBackToTheSameBytes) {
  for (const std::string hex : {"110000", "1603020406020608", "640361626308b903", "1a05", "120203058008"}) {
    const auto decoded = test::runSim("command decode " + hex);
    ASSERT_EQ(decoded.status, 0) << hex;
    std::string jsonText = decoded.out.substr(0, decoded.out.size() - 1);
    const auto encoded = test::runSim("command encode '" + jsonText + "'");
    EXPECT_EQ(encoded.out, hex + "\n") << jsonText;
  }
}

}  // namespace
}  // namespace qv
