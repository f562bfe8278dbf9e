// Commands: one binary form each, and value semantics built on it.
#include <gtest/gtest.h>

#include "sim/command.h"
#include "sim/errors.h"

namespace qv {
namespace {

// Checks the binary form of commands by encoding them, decoding the bytes and comparing in both
// directions. A command is its tag followed by its fields in wire order: signed fields and list
// elements are zigzag varints, unsigned fields are plain varints, and lists and text start with
// their count. Equality and hashes are tested against those same bytes, so bytesOf serves the
// round trips, the literal byte vectors and the comparisons, while samples feeds the round trip.
std::vector<uint8_t> bytesOf(const Command& c) { return CommandCodec::encode(c); }

// One sample of every class, with fields away from their defaults.
std::vector<Command> samples() {
  // The samples below must stay in tag order, because the round trip test compares the collected
  // tags with 1 to 26 and then 100. The ids are unsorted, so a codec that reordered them would
  // fail, and 900 becomes 1800 in zigzag, which takes two varint bytes.
  const std::vector<int64_t> units{5, 3, 900};
  return {
      MoveUnits{units, -512, 70000, Formation::column, true},
      StopUnits{units},
      GatherAt{units, 65535},
      PlaceBuilding{units, 16, 4000},
      HelpBuild{units, 12},
      TrainUnit{7, 19},
      CancelTrain{7},
      SetRally{7, -1, 300},
      AttackTarget{units, 44},
      SetStance{units, 3},
      AdvanceAge{},
      ReleaseWorkers{88},
      DebugGrant{100000},
      QueueReseed{3},
      CancelReseed{},
      DeleteBuildings{{1, 2}},
      TradeRoute{units, 9},
      TradeRatio{units, 0x4321},
      Board{units, 10},
      Unload{10, 5000, -6000},
      Research{0, 15},
      PlaceWall{units, {10, 11, 12}},
      ToggleGates{{4}},
      DebugAge{},
      Garrison{units, 2},
      Ungarrison{2},
      JoinPlayer{u"Ada \u00e9\u4e2d\U0001F600", 8, 123456},
  };
}

TEST(Commands, EveryClassHasItsTagAndSurvivesARoundTrip) {
  const auto all = samples();
  std::vector<int64_t> tags;
  for (const Command& c : all) {
    SCOPED_TRACE(std::string(c.className()));
    const auto bytes = bytesOf(c);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], c.tag());  // all tags fit one byte
    const Command back = CommandCodec::decode(bytes);
    EXPECT_EQ(back, c);
    EXPECT_EQ(back.className(), c.className());
    EXPECT_EQ(bytesOf(back), bytes);
    EXPECT_EQ(back.hash(), c.hash());
    tags.push_back(c.tag());
  }
  std::vector<int64_t> expected;
  for (int64_t t = 1; t <= 26; ++t) expected.push_back(t);
  expected.push_back(100);
  EXPECT_EQ(tags, expected);
}

TEST(Commands, EncodeToTheDocumentedBytes) {
  EXPECT_EQ(bytesOf(StopUnits{{3, 10}}), (std::vector<uint8_t>{2, 2, 6, 20}));
  EXPECT_EQ(bytesOf(AdvanceAge{}), (std::vector<uint8_t>{11}));
  // Zigzag maps -512 to 1023, which as a varint is 255, 7, and 2048 to 4096, which is 128, 32. The
  // unit id 1 becomes 2 for the same reason, while the formation and the flag are written as they
  // are.
  EXPECT_EQ(bytesOf(MoveUnits{{1}, -512, 2048, Formation::box, true}),
            (std::vector<uint8_t>{1, 1, 2, 255, 7, 128, 32, 1, 1}));
  EXPECT_EQ(bytesOf(JoinPlayer{u"Ab", 3, 200}), (std::vector<uint8_t>{100, 2, 65, 98, 3, 200, 1}));
}

TEST(Commands, FieldsAreReadInWireOrder) {
  // SetRally: building u, x i, y i.
  const Command c = CommandCodec::decode(std::vector<uint8_t>{8, 5, 3, 4});
  ASSERT_NE(c.as<SetRally>(), nullptr);
  EXPECT_EQ(c.as<SetRally>()->building, 5);
  EXPECT_EQ(c.as<SetRally>()->x, -2);
  EXPECT_EQ(c.as<SetRally>()->y, 2);
}

TEST(Commands, UnknownTagsAreFormatErrors) {
  for (uint8_t tag : {0, 27, 99, 101, 127}) {
    try {
      // Two spare bytes follow the tag, so the error can only come from the tag and not from a
      // body that ends too early.
      CommandCodec::decode(std::vector<uint8_t>{tag, 0, 0});
      FAIL() << int(tag);
    } catch (const FormatError& e) {
      EXPECT_EQ(std::string(e.what()), "unknown command tag " + std::to_string(tag));
    }
  }
}

TEST(Commands, TruncatedBodiesAndBadFormationsFail) {
  EXPECT_THROW(CommandCodec::decode(std::vector<uint8_t>{}), FormatError);
  EXPECT_THROW(CommandCodec::decode(std::vector<uint8_t>{6, 5}), FormatError);        // TrainUnit without a type
  EXPECT_THROW(CommandCodec::decode(std::vector<uint8_t>{2, 3, 2, 4}), FormatError);  // three units announced, two sent
  // The bytes are the tag, an empty unit list, x, y, the formation and the flag. Formation 4 is
  // one past the last value and is refused with IndexError rather than FormatError; the next line
  // shows that 3 still passes.
  EXPECT_THROW(CommandCodec::decode(std::vector<uint8_t>{1, 0, 0, 0, 4, 0}), IndexError);
  EXPECT_NO_THROW(CommandCodec::decode(std::vector<uint8_t>{1, 0, 0, 0, 3, 0}));
  // A text code unit wider than 16 bits cannot be a UTF-16 unit.
  EXPECT_THROW(CommandCodec::decode(std::vector<uint8_t>{100, 1, 0x80, 0x80, 0x04, 0, 0}), FormatError);
}

TEST(Commands, TrailingBytesAreNotExamined) {
  const Command c = CommandCodec::decode(std::vector<uint8_t>{11, 99, 98});
  EXPECT_NE(c.as<AdvanceAge>(), nullptr);
}

TEST(Commands, AttackMoveReadsOnlyOneAsTrue) {
  // Decoding accepts a flag byte of 2 but reads it as false, so encoding again writes 0 and the
  // bytes differ from those received.
  const Command two = CommandCodec::decode(std::vector<uint8_t>{1, 0, 0, 0, 0, 2});
  EXPECT_FALSE(two.as<MoveUnits>()->attackMove);
  EXPECT_EQ(bytesOf(two).back(), 0);
}

TEST(Commands, EqualityFollowsTheEncoding) {
  EXPECT_NE(Command(MoveUnits{{1, 2}, 0, 0, Formation::box, false}), Command(MoveUnits{{2, 1}, 0, 0, Formation::box, false}));
  EXPECT_EQ(Command(StopUnits{{4}}), Command(StopUnits{{4}}));
  // Same bytes after the tag, different class.
  EXPECT_NE(Command(CancelTrain{7}), Command(Ungarrison{7}));
  EXPECT_NE(Command(CancelTrain{7}).hash(), Command(Ungarrison{7}).hash());
  EXPECT_EQ(Command(AdvanceAge{}).hash(), fnv1a(std::vector<uint8_t>{11}));
}

TEST(Commands, EmptyWallEncodesAndDecodes) {
  const Command wall = PlaceWall{{}, {}};
  EXPECT_EQ(bytesOf(wall), (std::vector<uint8_t>{22, 0, 0}));
  EXPECT_EQ(CommandCodec::decode(bytesOf(wall)), wall);
}

TEST(Commands, NamesBeyondLatinOneRoundTripUnitByUnit) {
  // Five Greek letters, a space and the pair make 8 code units, few enough for the count to fit in
  // the single byte compared below.
  const std::u16string name = u"\u0391\u03b8\u03ae\u03bd\u03b1 \U0001F3DB";  // includes a surrogate pair
  const Command join = JoinPlayer{name, 2, 7};
  const auto bytes = bytesOf(join);
  EXPECT_EQ(bytes[1], name.size());  // counted in UTF-16 code units
  EXPECT_EQ(CommandCodec::decode(bytes).as<JoinPlayer>()->name, name);
}

TEST(Commands, NegativeUnsignedFieldsCannotBeEncoded) {
  EXPECT_THROW(bytesOf(TrainUnit{-1, 0}), ArgumentError);
}

TEST(LoggedCommands, CompareTickPlayerAndCommand) {
  const LoggedCommand a{5, "p0", StopUnits{{1}}};
  // The outer parentheses keep the commas inside the braces from being taken as separators of
  // macro arguments.
  EXPECT_EQ(a, (LoggedCommand{5, "p0", StopUnits{{1}}}));
  EXPECT_NE(a, (LoggedCommand{6, "p0", StopUnits{{1}}}));
  EXPECT_NE(a, (LoggedCommand{5, "p1", StopUnits{{1}}}));
  EXPECT_NE(a, (LoggedCommand{5, "p0", StopUnits{{2}}}));
  EXPECT_EQ(a.hash(), (LoggedCommand{5, "p0", StopUnits{{1}}}).hash());
  EXPECT_NE(a.hash(), (LoggedCommand{6, "p0", StopUnits{{1}}}).hash());
}

TEST(Formations, NamesAndIndices) {
  EXPECT_EQ(formationName(Formation::loose), "loose");
  EXPECT_EQ(formationFromName("column"), 2);
  EXPECT_EQ(formationFromName("Column"), -1);
}

}  // namespace
}  // namespace qv
