/*
 * Checks how loosely typed JSON from the wire becomes typed lockstep messages, and where it is
 * refused. Text first has to decode to an object, and numbers inside it are read as 64-bit
 * integers. Turns and welcomes are then parsed whole: one bad pair or member yields an empty
 * optional instead of a partly filled value. The welcome tests start from one complete message and
 * change members of it.
 */
#include "netcore/protocol.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Json::array keeps this a list; in braces, a list made only of two-element arrays that start with
// a string turns into an object, so {pair("p1", "AQ==")} would become {"p1": "AQ=="}.
Json pair(const Json& a, const Json& b) { return Json::array({a, b}); }

TEST(DecodeEnvelope, AcceptsOnlyJsonObjects) {
  EXPECT_EQ(decodeEnvelope(R"({"t":"turn","n":1})"), (Json{{"t", "turn"}, {"n", 1}}));
  for (std::string_view bad : {"", "null", "[1]", "\"x\"", "5", "{", "{\"t\":}", "{} {}", "\xff\xfe"})
    EXPECT_FALSE(decodeEnvelope(bad).has_value()) << bad;
}

TEST(JsonInt, TruncatesAnyNumberThatFits) {
  EXPECT_EQ(jsonInt(Json(42)), 42);
  EXPECT_EQ(jsonInt(Json(-7)), -7);
  EXPECT_EQ(jsonInt(Json(3.99)), 3);
  EXPECT_EQ(jsonInt(Json(-3.99)), -3);
  // 2^63 - 1 is the largest value that fits; one more must give nothing instead of wrapping to a
  // negative number.
  EXPECT_EQ(jsonInt(Json(uint64_t{9223372036854775807ull})), INT64_MAX);
  EXPECT_FALSE(jsonInt(Json(uint64_t{9223372036854775808ull})).has_value());
  EXPECT_FALSE(jsonInt(Json(1e300)).has_value());
  EXPECT_FALSE(jsonInt(Json(-1e300)).has_value());
  EXPECT_FALSE(jsonInt(Json("5")).has_value());
  EXPECT_FALSE(jsonInt(Json(true)).has_value());
  EXPECT_FALSE(jsonInt(Json()).has_value());
}

TEST(LockstepTurnParse, DecodesPayloadsAndKeepsTheServersOrder) {
  // "AQI=" is the bytes 1, 2 and "Aw==" the byte 3. The two entries of p2 stay apart, and an empty
  // payload is a valid input of no bytes.
  const auto turn = LockstepTurn::parse(7, Json::array({pair("p2", "AQI="), pair("p1", ""), pair("p2", "Aw==")}));
  ASSERT_TRUE(turn.has_value());
  EXPECT_EQ(turn->n, 7);
  EXPECT_EQ(turn->inputs, (std::vector<RelayedInput>{{"p2", {1, 2}}, {"p1", {}}, {"p2", {3}}}));
  EXPECT_EQ(LockstepTurn::parse(0, Json::array())->inputs.size(), 0u);
}

TEST(LockstepTurnParse, OneBadPairSpoilsTheWholeTurn) {
  for (const Json& list : {Json::object(), Json("x"), Json::array({Json::object()}),
                           Json::array({pair("p1", "AQ=="), pair("p2", "not base64")}),
                           Json::array({pair("p1", "AQ=="), Json::array({"p2"})}),
                           Json::array({Json::array({"p1", "AQ==", "extra"})}), Json::array({pair(1, "AQ==")}),
                           Json::array({pair("p1", 5)}), Json::array({"p1"})}) {
    EXPECT_FALSE(LockstepTurn::parse(1, list).has_value()) << list.dump();
  }
}

Json fullWelcome() {
  // The log holds turns 0 to 2, so the next turn is 3; 2.0 shows that a whole number written as a
  // float is read too.
  return {{"t", "welcome"},
          {"lockstep", true},
          {"tickHz", 10},
          {"room", "r1"},
          {"you", "p2"},
          {"settings", {{"seed", 5}}},
          {"seats", {"p1", "p2"}},
          {"names", {{"p1", "Ada"}, {"p2", "Bo"}}},
          {"turn", 3},
          {"log", Json::array({pair(0, Json::array({pair("p1", "AQ==")})), pair(1, Json::array()),
                               pair(2.0, Json::array())})},
          {"desync", 100}};
}

TEST(LockstepWelcomeParse, ReadsEveryMember) {
  const auto w = LockstepWelcome::parse(fullWelcome());
  ASSERT_TRUE(w.has_value());
  EXPECT_EQ(w->room, "r1");
  EXPECT_EQ(w->you, "p2");
  EXPECT_EQ(w->settings, (Json{{"seed", 5}}));
  EXPECT_EQ(w->seats, (std::vector<std::string>{"p1", "p2"}));
  EXPECT_EQ(w->names.at("p1"), "Ada");
  EXPECT_EQ(w->turn, 3);
  ASSERT_EQ(w->log.size(), 3u);
  EXPECT_EQ(w->log[0].inputs, (std::vector<RelayedInput>{{"p1", {1}}}));
  EXPECT_EQ(w->log[2].n, 2);
  EXPECT_EQ(w->desync, 100);
}

TEST(LockstepWelcomeParse, NamesAndDesyncMayBeAbsent) {
  Json e = fullWelcome();
  e.erase("names");
  // An explicit null counts as absent here, just like the erased key above.
  e["desync"] = nullptr;
  const auto w = LockstepWelcome::parse(e);
  ASSERT_TRUE(w.has_value());
  EXPECT_TRUE(w->names.empty());
  EXPECT_FALSE(w->desync.has_value());
}

TEST(LockstepWelcomeParse, AMissingOrMistypedMemberDropsTheWelcome) {
  const std::vector<std::pair<std::string, Json>> breaks = {
      {"room", nullptr}, {"room", 5}, {"you", nullptr}, {"settings", nullptr}, {"settings", "x"},
      {"seats", nullptr}, {"seats", {"p1", 2}}, {"names", {{"p1", 1}}}, {"names", "Ada"}, {"turn", nullptr},
      {"turn", "3"}, {"log", nullptr}, {"log", Json::array({pair("0", Json::array())})},
      {"log", Json::array({Json::array({0})})}, {"log", Json::array({pair(0, Json::array({pair("p1", "A")}))})},
      {"desync", "100"}};
  for (const auto& [key, value] : breaks) {
    Json e = fullWelcome();
    // A null in the table stands for erasing the key, so the message lacks it altogether.
    if (value.is_null())
      e.erase(key);
    else
      e[key] = value;
    EXPECT_FALSE(LockstepWelcome::parse(e).has_value()) << key << " = " << value.dump();
  }
}

}  // namespace
}  // namespace qv
