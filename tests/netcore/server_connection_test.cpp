/*
 * Plays the server against a ServerConnection through an in-memory socket. Text put on the fake's
 * stream goes through the connection's decoding and comes out on its typed streams, which the
 * fixture records; what the connection sends is parsed back and kept in order. Delivery happens
 * within the call, so the tests check results right after speaking. The connection is started
 * before the listeners are attached, and messages it refuses must leave its tick and tick rate
 * untouched.
 */
#include "netcore/server_connection.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A socket that the test plays the server on.
struct FakeTransport : Transport {
  EventStream<std::string> incoming;
  std::vector<Json> sent;
  bool open = true;
  int closes = 0;
  EventStream<std::string>& messages() override { return incoming; }
  // Acts as a socket that ignores writes after closing. Parsing throws on invalid JSON, so text
  // the connection garbled fails the test here.
  void send(const std::string& text) override {
    if (open) sent.push_back(Json::parse(text));
  }
  // Marks the socket closed before ending the stream, so whatever is sent while the end is being
  // handled is already dropped. onClosed runs last and may be empty.
  void close(std::function<void()> onClosed) override {
    ++closes;
    open = false;
    incoming.close();
    if (onClosed) onClosed();
  }
  void serverSays(const Json& message) { incoming.add(message.dump()); }
};

Json pair(const Json& a, const Json& b) { return Json::array({a, b}); }

Json lockstepWelcome() {
  return {{"t", "welcome"}, {"lockstep", true}, {"tickHz", 10},   {"room", "r"},
          {"you", "p1"},    {"settings", Json::object()}, {"seats", {"p1"}}, {"turn", 0},
          {"log", Json::array()}};
}

class ServerConnectionTest : public ::testing::Test {
 protected:
  // start() sends the hello, so `sent` holds one message when a test begins and lastSent() has
  // something to return.
  void SetUp() override {
    conn.start();
    conn.turns.listen([this](const LockstepTurn& t) { turns.push_back(t); });
    conn.lockstepWelcomes.listen([this](const LockstepWelcome& w) { welcomes.push_back(w); });
    conn.messages.listen([this](const Json& m) { messages.push_back(m); }, [this] { messagesEnded = true; });
    conn.desyncs.listen([this](int64_t t) { desyncs.push_back(t); });
    conn.chat.listen([this](const Json& m) { chat.push_back(m); }, [this] { chatEnded = true; });
    // Server errors arrive through this stream's third callback; the second, for its end, is not
    // used.
    conn.snapshots.listen([this](const SnapshotEvent&) { ++snapshots; }, nullptr,
                          [this](const std::string& e) { snapshotErrors.push_back(e); });
    conn.reports.listen([this](bool ok) { reports.push_back(ok); });
  }
  Json lastSent() const { return transport->sent.back(); }

  // Declared before conn because members are initialised in that order and conn is built from it.
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
  ServerConnection conn{{{"guest", "g_x"}, {"lobby", "r"}}, transport};
  std::vector<LockstepTurn> turns;
  std::vector<LockstepWelcome> welcomes;
  std::vector<Json> messages, chat;
  std::vector<int64_t> desyncs;
  std::vector<std::string> snapshotErrors;
  std::vector<bool> reports;
  int snapshots = 0;
  bool messagesEnded = false, chatEnded = false;
};

TEST_F(ServerConnectionTest, StartSaysHelloWithTheParameters) {
  ASSERT_EQ(transport->sent.size(), 1u);
  EXPECT_EQ(transport->sent[0], (Json{{"t", "hello"}, {"token", ""}, {"module", "quorvale"},
                                      {"params", {{"guest", "g_x"}, {"lobby", "r"}}}}));
}

TEST_F(ServerConnectionTest, SendsEachClientMessageInItsForm) {
  // The first three bytes make the group AgIG; the last, 20, makes FA and two padding signs.
  conn.sendInput(std::vector<uint8_t>{2, 2, 6, 20});
  EXPECT_EQ(lastSent(), (Json{{"t", "input"}, {"tick", 0}, {"payload", "AgIGFA=="}}));  // first input: tick 0
  // The largest 32-bit hash has to go out as a positive number, not as -1.
  conn.sendHash(50, 4294967295u);
  EXPECT_EQ(lastSent(), (Json{{"t", "hash"}, {"tick", 50}, {"h", 4294967295u}}));
  conn.sendLoaded();
  EXPECT_EQ(lastSent(), (Json{{"t", "loaded"}}));
  conn.reportOver({{"winners", {"p1"}}, {"ticks", 900}});
  EXPECT_EQ(lastSent(), (Json{{"t", "over"}, {"result", {{"winners", {"p1"}}, {"ticks", 900}}}}));
  conn.say("gg");
  EXPECT_EQ(lastSent(), (Json{{"t", "chat"}, {"preset", "gg"}}));
  // Without a preset the key is left out, not sent as null.
  conn.say(std::nullopt);
  EXPECT_EQ(lastSent(), (Json{{"t", "chat"}}));
  conn.sendRaw({{"t", "ready"}, {"ready", true}});
  EXPECT_EQ(lastSent(), (Json{{"t", "ready"}, {"ready", true}}));
}

TEST_F(ServerConnectionTest, TurnsUpdateLastTickAndEmptyOnesStillGoOut) {
  transport->serverSays({{"t", "turn"}, {"n", 0}, {"c", Json::array()}});
  transport->serverSays({{"t", "turn"}, {"n", 1}, {"c", Json::array({pair("p2", "AQ=="), pair("p1", "Ag==")})}});
  ASSERT_EQ(turns.size(), 2u);
  EXPECT_TRUE(turns[0].inputs.empty());
  EXPECT_EQ(turns[1].inputs, (std::vector<RelayedInput>{{"p2", {1}}, {"p1", {2}}}));
  EXPECT_EQ(conn.lastTick, 1);
  conn.sendInput(std::vector<uint8_t>{11});
  // An input carries the number of the last turn received, here 1.
  EXPECT_EQ(lastSent()["tick"], 1);
}

TEST_F(ServerConnectionTest, MalformedTurnsAreDroppedWholeAndTheConnectionStaysOpen) {
  // The number and the first pair are good, yet lastTick stays 0: it moves only once the whole
  // turn has been read.
  transport->serverSays({{"t", "turn"}, {"n", 4}, {"c", Json::array({pair("p1", "AQ=="), pair("p2", "%%%")})}});
  transport->serverSays({{"t", "turn"}, {"c", Json::array()}});
  transport->serverSays({{"t", "turn"}, {"n", "5"}, {"c", Json::array()}});
  transport->serverSays({{"t", "turn"}, {"n", 5}});
  transport->incoming.add("{not json");
  EXPECT_TRUE(turns.empty());
  EXPECT_EQ(conn.lastTick, 0);
  EXPECT_EQ(messages.size(), 4u);  // the JSON objects still reached `messages`; the broken text did not
  transport->serverSays({{"t", "turn"}, {"n", 6.7}, {"c", Json::array()}});
  EXPECT_EQ(turns.size(), 1u);
  EXPECT_EQ(conn.lastTick, 6);
  EXPECT_EQ(transport->closes, 0);
}

TEST_F(ServerConnectionTest, EveryEnvelopeGoesOutOnMessagesBeforeItsOwnStream) {
  std::vector<std::string> order;
  // These listeners come on top of the fixture's. A turn is logged twice, lobby and listing once,
  // since nothing else here listens for them.
  conn.messages.listen([&](const Json& m) { order.push_back("message " + m.value("t", "?")); });
  conn.turns.listen([&](const LockstepTurn&) { order.push_back("turn"); });
  transport->serverSays({{"t", "turn"}, {"n", 0}, {"c", Json::array()}});
  transport->serverSays({{"t", "lobby"}, {"id", "r"}});
  transport->serverSays({{"t", "listing"}, {"open", Json::array()}});
  EXPECT_EQ(order, (std::vector<std::string>{"message turn", "turn", "message lobby", "message listing"}));
}

TEST_F(ServerConnectionTest, LockstepWelcomeNeedsItsTickRate) {
  Json w = lockstepWelcome();
  w.erase("tickHz");
  transport->serverSays(w);
  EXPECT_TRUE(welcomes.empty());
  // 20 is the rate held until a welcome has been accepted.
  EXPECT_EQ(conn.tickHz, 20);
  w["tickHz"] = "10";
  transport->serverSays(w);
  EXPECT_TRUE(welcomes.empty());
  transport->serverSays(lockstepWelcome());
  ASSERT_EQ(welcomes.size(), 1u);
  EXPECT_EQ(conn.tickHz, 10);
  EXPECT_EQ(welcomes[0].you, "p1");
}

TEST_F(ServerConnectionTest, WelcomeWithABadLogPayloadIsDroppedWhole) {
  Json w = lockstepWelcome();
  // 30 is a valid rate, so finding 20 afterwards shows that the rate is set only after the log has
  // been read.
  w["tickHz"] = 30;
  w["log"] = Json::array({pair(0, Json::array({pair("p1", "bad!")}))});
  transport->serverSays(w);
  EXPECT_TRUE(welcomes.empty());
  EXPECT_EQ(conn.tickHz, 20);
}

TEST_F(ServerConnectionTest, SnapshotModeMessagesAreReadAndEverySnapIsAcked) {
  // Without "lockstep" a welcome is a snapshot one: it sets the rate and the tick and feeds the
  // snapshot stream.
  transport->serverSays({{"t", "welcome"}, {"tickHz", 30}, {"tick", 12}, {"full", "AAEC"}});
  EXPECT_EQ(snapshots, 1);
  EXPECT_EQ(conn.tickHz, 30);
  EXPECT_EQ(conn.lastTick, 12);
  transport->serverSays({{"t", "welcome"}, {"tickHz", 30}, {"full", "AAEC"}});  // "tick" defaults to 0
  EXPECT_EQ(conn.lastTick, 0);
  // The repeated 14 is acknowledged and passed on again; with the two welcomes that makes 5
  // snapshots.
  for (int tick : {13, 14, 14}) {
    transport->serverSays({{"t", "snap"}, {"tick", tick}, {"delta", "AQ=="}});
    EXPECT_EQ(lastSent(), (Json{{"t", "ack"}, {"tick", tick}}));
  }
  EXPECT_EQ(snapshots, 5);
  EXPECT_EQ(conn.lastTick, 14);
  // A snap whose delta cannot be decoded is not taken, so not acknowledged.
  const auto sent = transport->sent.size();
  transport->serverSays({{"t", "snap"}, {"tick", 15}, {"delta", "*"}});
  transport->serverSays({{"t", "welcome"}, {"tickHz", 30}, {"full", "*"}});
  EXPECT_EQ(transport->sent.size(), sent);
  EXPECT_EQ(snapshots, 5);
}

TEST_F(ServerConnectionTest, FirstOverCompletesTheResultAndLaterOnesAreIgnored) {
  // A result that is present but no object leaves the future open for a proper one.
  transport->serverSays({{"t", "over"}, {"result", "not an object"}});
  EXPECT_FALSE(conn.result.isCompleted());
  transport->serverSays({{"t", "over"}, {"result", {{"winners", {"p1"}}}}});
  transport->serverSays({{"t", "over"}, {"result", {{"winners", {"p2"}}}}});
  ASSERT_TRUE(conn.result.isCompleted());
  EXPECT_EQ(conn.result.value(), (Json{{"winners", {"p1"}}}));

  // A result completes only once, so the case of a missing one needs a fresh connection; it counts
  // as an empty object.
  ServerConnection other({}, std::make_shared<FakeTransport>());
  other.start();
  static_cast<FakeTransport&>(*other.transport).serverSays({{"t", "over"}});
  EXPECT_EQ(other.result.value(), Json::object());
}

TEST_F(ServerConnectionTest, DesyncChatReportErrorAndPongReachTheirStreams) {
  transport->serverSays({{"t", "desync"}, {"tick", 150}});
  transport->serverSays({{"t", "desync"}});
  EXPECT_EQ(desyncs, std::vector<int64_t>{150});
  const Json line{{"t", "chat"}, {"from", "p2"}, {"name", "Bo"}, {"preset", "gg"}};
  transport->serverSays(line);
  EXPECT_EQ(chat, std::vector<Json>{line});
  transport->serverSays({{"t", "report"}, {"ok", true}});
  // Only a literal true counts as success; a string or a missing member reads as false.
  transport->serverSays({{"t", "report"}, {"ok", "yes"}});
  transport->serverSays({{"t", "report"}});
  EXPECT_EQ(reports, (std::vector<bool>{true, false, false}));
  transport->serverSays({{"t", "error"}, {"msg", "room full"}});
  transport->serverSays({{"t", "error"}});
  // An error does not end the stream, as the second still arrives, with a default text for the
  // missing msg.
  EXPECT_EQ(snapshotErrors, (std::vector<std::string>{"room full", "server error"}));
  const auto before = transport->sent.size();
  transport->serverSays({{"t", "pong"}, {"ts", 5}});
  EXPECT_EQ(transport->sent.size(), before);
  EXPECT_EQ(messages.back()["t"], "pong");
}

TEST_F(ServerConnectionTest, WhenTheSocketEndsMessagesEndButChatStaysOpen) {
  // Only the incoming stream ends here; the connection's close() is not called, which is why chat
  // and reports stay open.
  transport->incoming.close();  // the server closed the socket
  EXPECT_TRUE(messagesEnded);
  EXPECT_TRUE(conn.turns.isClosed() && conn.lockstepWelcomes.isClosed() && conn.desyncs.isClosed() &&
              conn.snapshots.isClosed());
  EXPECT_FALSE(chatEnded);
  EXPECT_FALSE(conn.chat.isClosed());
  EXPECT_FALSE(conn.reports.isClosed());
  // Nothing more is heard, even if something still arrived.
  transport->incoming.add(Json{{"t", "chat"}, {"preset", "gg"}}.dump());
  EXPECT_TRUE(chat.empty());
}

TEST_F(ServerConnectionTest, CloseClosesTheSocketAndEveryStream) {
  bool closed = false;
  conn.close([&] { closed = true; });
  EXPECT_TRUE(closed);
  // Ending the incoming stream during close must not lead to a second close of the socket.
  EXPECT_EQ(transport->closes, 1);
  EXPECT_TRUE(messagesEnded);
  EXPECT_TRUE(chatEnded);
  EXPECT_TRUE(conn.reports.isClosed());
  // Sending afterwards is dropped without notice.
  const auto sent = transport->sent.size();
  conn.sendLoaded();
  EXPECT_EQ(transport->sent.size(), sent);
}

}  // namespace
}  // namespace qv
