/*
 * Checks the JSON description of a running match, first in memory and then written to a file. Both
 * tests start the same small match on plain grass with no computer players. Where it can, the
 * first reads the expected values from the simulation itself, so that it tests the translation
 * into JSON and not the rules of the game.
 */
#include "app/game/state_dump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <unistd.h>

namespace qv {
namespace {

std::unique_ptr<GameController> twoPlayers() {
  // A cell index is row * 96 + column, so the players start at (12, 12) and (70, 70).
  const std::vector<int64_t> civs{0, 1}, starts{12 * 96 + 12, 70 * 96 + 70};
  return GameController::start(std::make_shared<const WorldMap>(WorldMap::uniform(96, kGrassland)), civs, 7, starts,
                               VictoryCondition::conquest, {.computer = std::set<int64_t>{}});
}

TEST(StateDump, DescribesTheLocalPlayersSideOfTheMatch) {
  const auto c = twoPlayers();
  // Four different amounts, so two resources swapped in the output would show.
  c->sim().world.players[0].resources = {1, 2, 3, 4};
  const nlohmann::json state = matchState(*c);
  // A match just started has already run two ticks.
  EXPECT_EQ(state["tick"], 2);
  EXPECT_EQ(state["player"], "rome");
  EXPECT_EQ(state["over"], false);
  EXPECT_TRUE(state["winner"].is_null());
  EXPECT_EQ(state["resources"], (nlohmann::json{{"food", 1}, {"wood", 2}, {"stone", 3}, {"gold", 4}}));
  EXPECT_EQ(state["age"], 0);
  EXPECT_EQ(state["population"], c->sim().world.players[0].population);
  EXPECT_EQ(state["housing"], c->sim().world.players[0].housing);

  // Its own entities only: three villagers and a scout, one town centre.
  const PlayerView mine(c->sim(), 0);
  ASSERT_EQ(state["units"].size(), mine.own(kinds::unit).size());
  const nlohmann::json& first = state["units"][0];
  // The id doubles as the index into the world's x and y arrays.
  const int64_t id = first["id"];
  EXPECT_EQ(first["type"], "villager");
  EXPECT_EQ(first["order"], "idle");
  EXPECT_EQ(first["hp"], unitType(units::villager).hp);
  EXPECT_EQ(first["cell"], c->sim().cellAt(c->sim().world.x[static_cast<std::size_t>(id)],
                                           c->sim().world.y[static_cast<std::size_t>(id)]));
  ASSERT_EQ(state["buildings"].size(), 1u);
  EXPECT_EQ(state["buildings"][0]["type"], "town_center");
  EXPECT_EQ(state["buildings"][0]["complete"], true);
}

TEST(StateDump, WritesTheFileAndNamesOneItCannotWrite) {
  const auto c = twoPlayers();
  // The process id keeps apart the files of test programs running at the same time.
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("quorvale_state_dump_" + std::to_string(::getpid()) + ".json");
  writeMatchState(*c, path);
  std::ifstream in(path);
  EXPECT_EQ(nlohmann::json::parse(in)["player"], "rome");
  std::filesystem::remove(path);
  try {
    // Opening a folder for writing fails, which gives a dependable error without changing any
    // permissions.
    writeMatchState(*c, std::filesystem::temp_directory_path());  // a folder
    ADD_FAILURE() << "a folder was written";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("cannot write the match state to"), std::string::npos);
  }
}

}  // namespace
}  // namespace qv
