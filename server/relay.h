// The relay server's rules, apart from any socket: connections say hello,
// meet in rooms, and a room's match gets its inputs numbered into turns at a
// fixed rate. The network front feeds it connection events and the clock,
// and carries out what it sends and closes. Times are milliseconds since the
// server started. Nothing a client claims about
// who it is goes beyond its own connection: inputs, hashes and reports are
// credited to the member the connection belongs to.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "netcore/protocol.h"
#include "server/settings.h"

namespace qv::server {

using ConnId = uint64_t;
using Text = std::shared_ptr<const std::string>;

// What the relay asks of the network front.
class Outbox {
 public:
  virtual ~Outbox() = default;
  virtual void send(ConnId conn, const Text& text) = 0;
  // Closes the connection once what was sent before has gone out.
  virtual void close(ConnId conn) = 0;
};

// One structured log line, as a JSON object with at least "event".
using LogSink = std::function<void(const Json&)>;

struct Member {
  std::string id;     // public id in the room: what the others see and what inputs are credited to
  std::string guest;  // the client's guest id: proves who rejoins, never shown to anyone else
  std::string name;
  bool ready = false;
  std::optional<ConnId> conn;  // none while away
  int64_t awaySince = 0;
};

// Inputs of one turn: (member id, base64 payload) in arrival order.
using TurnInputs = std::vector<std::pair<std::string, std::string>>;

struct Match {
  Json settings;
  std::vector<std::string> seats;  // member ids in seat order
  std::map<std::string, std::string> names;
  int64_t startedAt = 0;
  std::set<std::string> loaded;
  bool relaying = false;  // every seat has loaded (or the load time ran out)
  int64_t next = 0;       // number of the next turn to send
  TurnInputs pending;     // inputs for turn `next`
  std::map<int64_t, TurnInputs> played;  // the turns sent so far that carried inputs
  std::optional<int64_t> desync;
  std::map<int64_t, int64_t> hashes;     // tick -> the first hash reported for it
  std::vector<std::pair<std::string, Json>> overs;  // (member id, result) in arrival order
  int64_t firstOverAt = 0;

  bool seated(const std::string& id) const;
};

struct Room {
  std::string id, code, name;
  bool listed = false;
  bool inviteOnly = false;  // joining needs the code
  Json settings = Json::object();
  std::vector<Member> members;  // join order; the first is the head
  std::optional<Match> match;
  std::set<std::string> kicked;  // guest ids the head removed
  int64_t nextMember = 1;
  int64_t emptySince = 0;        // when the last present member went away

  Member* member(const std::string& id);
  Member* memberByGuest(const std::string& guest);
  bool anyonePresent() const;
};

class Relay {
 public:
  Relay(ServerSettings settings, Outbox& out, LogSink log);

  void opened(ConnId conn, int64_t nowMs);
  void received(ConnId conn, std::string_view text, int64_t nowMs);
  void closed(ConnId conn, int64_t nowMs);
  // One turn for every running match, then the time limits.
  void tick(int64_t nowMs);
  // Tells every member "room closed" and closes every connection.
  void shutdown();

  Json health(int64_t nowMs) const;
  const std::map<std::string, Room>& rooms() const { return rooms_; }

 private:
  struct Conn {
    int64_t openedAt = 0;
    bool greeted = false;
    bool closing = false;
    std::string guest;
    std::string room;    // empty unless in a room
    std::string member;  // public id in that room
    double tokens = 0;
    int64_t refilledAt = 0;
    int64_t dropped = 0;  // malformed or out-of-place messages
  };

  // --- connections and hello (relay.cpp) ---
  bool withinRate(Conn& c, int64_t nowMs);
  void hello(ConnId id, Conn& c, const Json& e);
  void refuse(ConnId id, const std::string& msg);
  void dropConn(ConnId id, const std::string& reason);
  void sendListing(ConnId id, const std::string& guest);
  void sweep(int64_t nowMs);

  // --- rooms (room.cpp) ---
  void createRoom(ConnId id, Conn& c, const Json& params, const std::string& name);
  void joinRoom(ConnId id, Conn& c, Room& room, bool byCode, const std::string& name);
  void attach(ConnId id, Conn& c, Room& room, Member& m);
  void roomMessage(ConnId id, Conn& c, Room& room, Member& m, const std::string& type, const Json& e, int64_t nowMs);
  void removeMember(Room& room, const std::string& memberId);
  void closeRoom(const std::string& roomId);
  void pushLobby(Room& room);
  void toMember(const Member& m, const Text& text);
  void toPresent(const Room& room, const Text& text);

  // --- matches (match.cpp) ---
  void startMatch(Room& room, int64_t nowMs);
  void sendWelcome(const Room& room, const Member& m);
  void matchMessage(Room& room, Member& m, const std::string& type, const Json& e, int64_t nowMs);
  void checkLoaded(Room& room);
  void sendTurn(Room& room);
  void toSeats(const Room& room, const Text& text);
  void checkOver(Room& room);
  void finishMatch(Room& room, bool reported);

  ServerSettings settings_;
  Outbox& out_;
  LogSink log_;
  std::map<ConnId, Conn> conns_;
  std::map<std::string, Room> rooms_;  // by id; ordered so every sweep walks them the same way
  std::map<std::string, std::string> codes_;  // code -> room id
  int64_t lastSweep_ = 0;
};

// Helpers shared by the relay's files.
Text textOf(const Json& message);
std::string randomToken(std::size_t length, std::string_view alphabet);
// Trimmed, without control characters, at most `maxChars` characters (UTF-8 aware).
std::string cleanName(const std::string& raw, std::size_t maxChars, const std::string& fallback);

}  // namespace qv::server
