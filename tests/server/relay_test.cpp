// Connections: hello, limits, hostile input, clean-up, shutdown, health.
#include <random>

#include "tests/server/relay_fixture.h"

namespace qv::server::test {
namespace {

// Exercises the relay's handling of single connections: which hellos it accepts, when it closes a
// connection and what it merely ignores. A typical test sends something wrong and then looks at
// three places: the errors sent back, whether the outbox was told to close, and whether another
// member or the room list noticed anything. Time moves only when a test changes now, so limits are
// checked just before and just after they run out. The last test calls cleanName() directly and
// needs no relay.
TEST_F(RelayTest, HelloWithoutAValidGuestIdIsRefusedAndClosed) {
  const std::vector<Json> hellos = {
      {{"t", "hello"}, {"params", {{"browse", true}}}},
      {{"t", "hello"}, {"params", {{"guest", "g_short"}, {"browse", true}}}},
      {{"t", "hello"}, {"params", {{"guest", "g_has spaces in it!!"}, {"browse", true}}}},
      {{"t", "hello"}, {"params", {{"guest", 12345}, {"browse", true}}}},
      {{"t", "hello"}, {"params", "g_testguest1000001"}},
      {{"t", "hello"}},
  };
  for (const Json& h : hellos) {
    const ConnId c = open();
    // Sent with say() because the fixture's hello() would replace the broken guest id with a valid
    // one.
    say(c, h);
    EXPECT_EQ(errors(c), std::vector<std::string>{"bad hello"}) << h.dump();
    EXPECT_TRUE(isClosed(c)) << h.dump();
  }
}

// Both hellos carry a valid guest id, so the refusal must come from the module in the first and
// from the missing purpose in the second, which neither browses, creates nor joins.
TEST_F(RelayTest, HelloForAnotherModuleOrWithoutAPurposeIsRefused) {
  ConnId c = open();
  say(c, {{"t", "hello"}, {"module", "chess"}, {"params", {{"guest", guestId(1)}, {"browse", true}}}});
  EXPECT_EQ(errors(c), std::vector<std::string>{"unknown module"});
  c = hello(Json::object(), 2);
  EXPECT_EQ(errors(c), std::vector<std::string>{"bad hello"});
}

TEST_F(RelayTest, MessagesBeforeHelloAndASecondHelloChangeNothing) {
  const ConnId c = open();
  say(c, {{"t", "start"}, {"force", true}});
  say(c, {{"t", "chat"}, {"preset", "gg"}});
  EXPECT_TRUE(out.sent[c].empty());
  say(c, {{"t", "hello"}, {"params", {{"guest", guestId(1)}, {"browse", true}}}});
  // The second hello asks for a room, so obeying it would show up in rooms(); a second listing
  // would show that it was answered as a browse.
  say(c, {{"t", "hello"}, {"params", {{"guest", guestId(1)}, {"lobby_create", true}}}});
  EXPECT_EQ(got(c, "listing").size(), 1u);
  EXPECT_TRUE(relay->rooms().empty());
  EXPECT_FALSE(isClosed(c));
}

TEST_F(RelayTest, PingIsAnsweredWithPong) {
  const ConnId c = open();
  say(c, {{"t", "ping"}, {"ts", 1234.5}});
  EXPECT_EQ(last(c, "pong")["ts"], 1234.5);
}

TEST_F(RelayTest, ConnectionThatNeverSaysHelloIsClosedAfterTheTimeLimit) {
  settings.helloTimeoutMs = 2000;
  makeRelay();
  const ConnId silent = open();
  const ConnId greeted = hello({{"browse", true}}, 1);
  // Both connections opened at the same moment. After 1500 ms the silent one is within its 2000
  // ms, and after 2500 ms it is past them, while the greeted one of the same age stays.
  advance(1500);
  EXPECT_FALSE(isClosed(silent));
  advance(1000);
  EXPECT_TRUE(isClosed(silent));
  EXPECT_FALSE(isClosed(greeted));
}

TEST_F(RelayTest, FloodAboveTheRateClosesTheConnection) {
  settings.messagesPerSecond = 10;
  settings.messageBurst = 20;
  makeRelay();
  const ConnId steady = create(1);
  const ConnId flood = joinCode(last(steady, "lobby")["code"], 2);
  // 10 a second for 5 seconds stays within the rate.
  for (int k = 0; k < 50; ++k) {
    // Fifty pings are more than the burst of 20, so this passes only because the allowance refills
    // as now moves on.
    say(steady, {{"t", "ping"}, {"ts", k}});
    now += 100;
  }
  EXPECT_FALSE(isClosed(steady));
  // The clock stands still here, so nothing refills and 30 messages must exceed the burst of 20.
  for (int k = 0; k < 30 && !isClosed(flood); ++k) say(flood, {{"t", "chat"}, {"preset", "gg"}});
  EXPECT_TRUE(isClosed(flood));
  // Once closing, the connection is not heard any more.
  const auto before = out.sent[steady].size();
  say(flood, {{"t", "chat"}, {"preset", "hi"}});
  EXPECT_EQ(out.sent[steady].size(), before);
}

TEST_F(RelayTest, OversizedMessageClosesTheConnection) {
  settings.maxMessageBytes = 1024;
  makeRelay();
  const ConnId c = create(1);
  // The preset alone is 2000 bytes, which puts the message over the limit of 1024.
  say(c, {{"t", "chat"}, {"preset", std::string(2000, 'x')}});
  EXPECT_TRUE(isClosed(c));
}

TEST_F(RelayTest, MalformedMessagesAreDroppedAndTheConnectionStaysOpen) {
  const ConnId a = create(1);
  const ConnId b = joinCode(last(a, "lobby")["code"], 2);
  // Counted after the join, so that the pushes caused by joining are not taken for a reaction to
  // the bad messages.
  const auto before = out.sent[b].size();
  for (const std::string& text :
       {std::string("not json"), std::string("[1,2,3]"), std::string("\"hello\""), std::string("{\"t\":5}"),
        std::string("{}"), std::string("{\"t\":\"settings\",\"settings\":[1]}"), std::string("{\"t\":\"ready\"}"),
        std::string("{\"t\":\"ready\",\"ready\":\"yes\"}"), std::string("{\"t\":\"chat\",\"preset\":7}"),
        std::string("{\"t\":\"input\",\"payload\":\"AAAA\"}"), std::string("{\"t\":\"nonsense\"}"),
        std::string("{\"t\":\"settings\",\"settings\":{\"a\":{\"deep\":1}}}"), std::string(1000, '['),
        std::string("{\"t\":\"hello\"")}) {
    // These go to received() as plain text, because say() can only send what a Json value can
    // express.
    relay->received(a, text, now);
  }
  EXPECT_FALSE(isClosed(a));
  EXPECT_EQ(out.sent[b].size(), before);  // nothing reached the other member
}

TEST_F(RelayTest, RandomBytesAndWrongShapesNeverBreakTheRelay) {
  // The loop sends 10,000 messages; with an ordinary burst the rate limit would close the
  // connections and the rest would go unheard.
  settings.messageBurst = 1e9;
  makeRelay();
  auto conns = startedMatch(2);
  // A fixed seed gives the same sequence on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  const std::vector<std::string> types = {"hello", "settings", "ready", "start", "leave", "chat", "kick", "input",
                                          "hash", "loaded", "over", "ping", "ack", "snap"};
  const std::vector<Json> values = {nullptr,        true, -1, 1e300,        "x",        Json::array(),
                                    Json::object(), {1, "a"}, {{"k", 1}}, "AAAA", "!!!!", 18446744073709551615ull};
  const std::vector<std::string> keys = {"t", "tick", "h", "payload", "result", "ready", "force", "preset",
                                         "settings", "id", "params", "winners", "ts"};
  for (int k = 0; k < 5000; ++k) {
    Json m{{"t", types[rng() % types.size()]}};
    // The keys include "t" itself, so the type chosen above is sometimes replaced by a number, a
    // list or null.
    for (int f = 0; f < 3; ++f) m[keys[rng() % keys.size()]] = values[rng() % values.size()];
    relay->received(conns[rng() % 2], m.dump(), now);
    // The length runs from 0 to 39, so empty messages occur too.
    std::string bytes(rng() % 40, '\0');
    for (char& ch : bytes) ch = static_cast<char>(rng());
    relay->received(conns[rng() % 2], bytes, now);
    // Ticks are mixed in so that the relay also has to run on whatever state the messages left;
    // 100 of them add up to 10 seconds.
    if (k % 50 == 0) advance(100);
  }
  // Still a working relay: a new room can be made and answered.
  const ConnId fresh = create(9);
  EXPECT_EQ(last(fresh, "lobby")["members"].size(), 1u);
}

TEST_F(RelayTest, ShutdownTellsEveryMemberTheRoomClosedAndClosesEveryone) {
  const ConnId a = create(1);
  const ConnId b = joinCode(last(a, "lobby")["code"], 2);
  const ConnId browser = hello({{"browse", true}}, 3);
  relay->shutdown();
  EXPECT_EQ(errors(a), std::vector<std::string>{"room closed"});
  EXPECT_EQ(errors(b), std::vector<std::string>{"room closed"});
  // The browser is in no room, so it is closed without being told of one.
  EXPECT_TRUE(errors(browser).empty());
  EXPECT_TRUE(isClosed(a) && isClosed(b) && isClosed(browser));
  EXPECT_TRUE(relay->rooms().empty());
}

TEST_F(RelayTest, HealthCountsRoomsMatchesPlayersAndConnections) {
  startedMatch(2);
  create(5);
  // This connection says no hello and raises only the connection count: 2 in the match, 1 in the
  // second room and this one make 4 connections but 3 players.
  open();
  const Json h = relay->health(now);
  EXPECT_EQ(h["status"], "ok");
  EXPECT_EQ(h["rooms"], 2);
  EXPECT_EQ(h["matches"], 1);
  EXPECT_EQ(h["players"], 3);
  EXPECT_EQ(h["connections"], 4);
}

TEST_F(RelayTest, RoomNobodyIsInIsRemovedAfterTheAwayTime) {
  settings.awayTimeoutMs = 10'000;
  makeRelay();
  const ConnId a = create(1);
  const std::string room = last(a, "lobby")["id"];
  relay->closed(a, now);
  // The member has been away 5 seconds of the allowed 10 here, and 11 after the next step.
  advance(5000);
  EXPECT_EQ(relay->rooms().size(), 1u);
  advance(6000);
  EXPECT_TRUE(relay->rooms().empty());
  // The same guest returns, so not even a former member can bring the room back.
  const ConnId late = joinId(room, 1);
  EXPECT_EQ(errors(late), std::vector<std::string>{"room not found"});
}

TEST_F(RelayTest, GuestIdsNeverReachOtherClients) {
  auto conns = startedMatch(3);
  say(conns[1], {{"t", "chat"}, {"preset", "gg"}});
  relay->closed(conns[2], now);
  const ConnId back = joinId(last(conns[0], "lobby")["id"], 3);
  const ConnId browser = hello({{"browse", true}}, 7);
  advance(100);
  // The search covers what each guest was sent itself, so an id must not even be echoed to its
  // owner.
  for (const auto& [conn, texts] : out.raw)
    for (const std::string& text : texts)
      for (int g = 1; g <= 3; ++g)
        EXPECT_EQ(text.find(guestId(g)), std::string::npos) << "conn " << conn << ": " << text;
  // Without messages to these two the search above would prove nothing about rejoining or
  // browsing.
  EXPECT_FALSE(out.sent[back].empty());
  EXPECT_FALSE(out.sent[browser].empty());
}

TEST(CleanName, TrimsDropsControlsAndCountsCharactersNotBytes) {
  EXPECT_EQ(cleanName("  Ada  ", 24, "Player"), "Ada");
  // Control characters vanish without leaving a space, and the delete character 0x7F counts as
  // one.
  EXPECT_EQ(cleanName("A\nd\ta\x7f", 24, "Player"), "Ada");
  // The fallback is used when nothing is left after trimming, not just for empty input.
  EXPECT_EQ(cleanName("   ", 24, "Player"), "Player");
  EXPECT_EQ(cleanName("", 24, "Player"), "Player");
  EXPECT_EQ(cleanName("abcdef", 3, "Player"), "abc");
  // Each of these characters takes two bytes, so a limit of 3 keeps 6 bytes; cutting by bytes
  // would split the second one.
  EXPECT_EQ(cleanName("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3, "Player"), "\xC3\xA9\xC3\xA9\xC3\xA9");
  EXPECT_EQ(cleanName("\xF0\x9F\x98\x80x", 1, "Player"), "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace qv::server::test
