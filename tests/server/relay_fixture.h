// A relay without sockets: connections are numbers, what it sends is kept
// per connection, and the clock is whatever the test says.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "server/relay.h"

namespace qv::server::test {

// Messages go in through say(), which hands them to the relay with the current value of now, and
// the replies land in FakeOutbox, where got(), last() and errors() read them back. A test can
// therefore check an answer on the line after the message that caused it. Changed settings are put
// to use by calling makeRelay() again before opening connections. The helpers build on each other:
// hello() opens a connection, create() and joinCode() call hello(), and startedMatch() chains them
// into a running match.
struct FakeOutbox : Outbox {
  std::map<ConnId, std::vector<Json>> sent;
  std::map<ConnId, std::vector<std::string>> raw;
  std::set<ConnId> closed;
  // The exact text is kept beside the parsed form, because a search for a leaked string has to see
  // what was really sent.
  void send(ConnId conn, const Text& text) override {
    raw[conn].push_back(*text);
    sent[conn].push_back(Json::parse(*text));
  }
  void close(ConnId conn) override { closed.insert(conn); }
};

// The offset keeps the ids equally long: 1 gives g_testguest1000001 and 10 gives
// g_testguest1000010, so a text search for one cannot match inside another.
inline std::string guestId(int n) { return "g_testguest" + std::to_string(1000000 + n); }

class RelayTest : public ::testing::Test {
 protected:
  void SetUp() override { makeRelay(); }
  void makeRelay() {
    relay = std::make_unique<Relay>(settings, out, [this](const Json& line) { logs.push_back(line); });
  }

  ConnId open() {
    const ConnId id = nextConn++;
    relay->opened(id, now);
    return id;
  }
  void say(ConnId conn, const Json& message) { relay->received(conn, message.dump(), now); }
  // The guest in params is overwritten, while a name given there is kept.
  ConnId hello(Json params, int guest) {
    const ConnId id = open();
    params["guest"] = guestId(guest);
    if (!params.contains("name")) params["name"] = "Player " + std::to_string(guest);
    say(id, {{"t", "hello"}, {"token", ""}, {"module", "quorvale"}, {"params", params}});
    return id;
  }
  ConnId create(int guest, bool listed = true) {
    return hello({{"lobby_create", true}, {"lobby_name", "Room"}, {"entry", "open"}, {"listed", listed},
                  {"settings", {{"map", "earth"}, {"seed", 1}}}},
                 guest);
  }
  ConnId joinCode(const std::string& code, int guest) { return hello({{"lobby_code", code}}, guest); }
  ConnId joinId(const std::string& room, int guest) { return hello({{"lobby", room}}, guest); }

  // Messages of one type a connection got, oldest first.
  std::vector<Json> got(ConnId conn, const std::string& type) {
    std::vector<Json> found;
    for (const Json& m : out.sent[conn])
      if (m.value("t", "") == type) found.push_back(m);
    return found;
  }
  // A null Json stands for no such message, so comparing one of its fields fails the check.
  Json last(ConnId conn, const std::string& type) {
    auto all = got(conn, type);
    return all.empty() ? Json() : all.back();
  }
  std::vector<std::string> errors(ConnId conn) {
    std::vector<std::string> texts;
    for (const Json& m : got(conn, "error")) texts.push_back(m.value("msg", ""));
    return texts;
  }
  bool isClosed(ConnId conn) const { return out.closed.count(conn) > 0; }
  // However long the step, the relay gets a single tick at its end.
  void advance(int64_t ms) {
    now += ms;
    relay->tick(now);
  }

  // A room of `players` members, all ready and started; returns their connections.
  std::vector<ConnId> startedMatch(int players, bool load = true) {
    // Connection k belongs to guest k + 1, and the creator at index 0 is the head.
    std::vector<ConnId> conns{create(1)};
    const std::string code = last(conns[0], "lobby")["code"];
    for (int k = 1; k < players; ++k) conns.push_back(joinCode(code, k + 1));
    for (ConnId c : conns) say(c, {{"t", "ready"}, {"ready", true}});
    say(conns[0], {{"t", "start"}});
    if (load)
      for (ConnId c : conns) say(c, {{"t", "loaded"}});
    return conns;
  }

  ServerSettings settings;
  FakeOutbox out;
  std::vector<Json> logs;
  // Declared after out and logs so that it is destroyed before them, as it holds references to
  // both.
  std::unique_ptr<Relay> relay;
  int64_t now = 1000;
  ConnId nextConn = 1;
};

}  // namespace qv::server::test
