// Commands as JSON objects and back.
#include <gtest/gtest.h>

#include "tools/quorvale_sim/command_json.h"

namespace qv {
namespace {

TEST(CommandJson, EveryClassRoundTripsThroughJson) {
  // The lambda receives a tag whose nested type is the command class, so a class added to
  // forEachCommandClass is tested without an edit here.
  forEachCommandClass([](auto type) {
    using T = typename decltype(type)::type;
    const Command c = T{};
    const auto json = commandToJson(c);
    EXPECT_EQ(json["type"], std::string(T::kName));
    // Going through dump and parse tests the text form, not just the object in memory.
    EXPECT_EQ(commandFromJson(nlohmann::json::parse(json.dump())), c) << json.dump();
  });
  // Default values could hide a field that is dropped on the way, so this command sets its fields
  // to other values.
  const Command filled = MoveUnits{{9, 4}, -77, 123456, Formation::loose, true};
  EXPECT_EQ(commandFromJson(nlohmann::json::parse(commandToJson(filled).dump())), filled);
  const Command join = JoinPlayer{u"Z\u00e9\U0001F600", 8, 99};
  // The name is held as UTF-16, where the emoji takes two code units, but JSON carries UTF-8, so
  // this checks the conversion itself.
  EXPECT_EQ(commandToJson(join)["name"], "Z\u00e9\U0001F600");
  EXPECT_EQ(commandFromJson(nlohmann::json::parse(commandToJson(join).dump())), join);
}

TEST(CommandJson, ListsExactlyTheFieldsInWireOrder) {
  const auto json = commandToJson(MoveUnits{{1}, -512, 2048, Formation::box, true});
  // Comparing text makes field order count. A JSON object that sorts its keys would put attackMove
  // first and fail.
  EXPECT_EQ(json.dump(),
            R"({"type":"MoveUnits","units":[1],"x":-512,"y":2048,"formation":"box","attackMove":true})");
}

TEST(CommandJson, FormationsMayBeNamesOrIndices) {
  const auto c = commandFromJson(nlohmann::json::parse(
      R"({"type":"MoveUnits","units":[],"x":0,"y":0,"formation":2,"attackMove":false})"));
  // Index 2 reads as column, while 4 is already out of range and throws.
  EXPECT_EQ(c.as<MoveUnits>()->formation, Formation::column);
  EXPECT_THROW(commandFromJson(nlohmann::json::parse(
                   R"({"type":"MoveUnits","units":[],"x":0,"y":0,"formation":4,"attackMove":false})")),
               CommandJsonError);
}

TEST(CommandJson, RejectsWrongShapes) {
  const char* bad[] = {
      R"([1,2])",
      R"({"units":[1]})",
      R"({"type":"StopUnits","units":"all"})",
      R"({"type":"StopUnits","units":[1.5]})",
      R"({"type":"GatherAt","units":[1],"cell":-3})",
      R"({"type":"MoveUnits","units":[],"x":0,"y":0,"formation":"box","attackMove":1})",
      R"({"type":"JoinPlayer","name":7,"civ":0,"startCell":0})",
  };
  for (const char* text : bad) EXPECT_THROW(commandFromJson(nlohmann::json::parse(text)), CommandJsonError) << text;
}

}  // namespace
}  // namespace qv
