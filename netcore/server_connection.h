// One client's conversation with the relay server: sends the hello, the
// local player's inputs, hashes and reports, and turns what the server says
// into typed event streams. Game-independent: inputs are opaque bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "netcore/event_stream.h"
#include "netcore/protocol.h"
#include "netcore/transport.h"

namespace qv {

// A snapshot-mode event; this game reads nothing from it.
struct SnapshotEvent {};

class ServerConnection {
 public:
  ServerConnection(Json params, std::shared_ptr<Transport> transport);
  ~ServerConnection();
  ServerConnection(const ServerConnection&) = delete;
  ServerConnection& operator=(const ServerConnection&) = delete;

  // Listens to the transport, then sends "hello".
  void start();
  // "tick" is `lastTick`: only a hint, the server picks the turn.
  void sendInput(std::span<const uint8_t> bytes);
  void sendHash(int64_t tick, uint32_t hash);
  void sendLoaded();
  void reportOver(const Json& result);
  void say(const std::optional<std::string>& preset);
  void sendRaw(const Json& message);
  // Closes the transport, then every stream still open; `done` runs once
  // the socket is closed.
  void close(std::function<void()> done = nullptr);

  std::shared_ptr<Transport> transport;
  std::string token;  // always empty in this game
  std::string module = "quorvale";
  Json params;
  // Snapshot-mode events; "error" messages arrive here as stream errors.
  EventStream<SnapshotEvent> snapshots;
  OneShot<Json> result;  // the first "over" from the server
  double tickHz = 20;
  int64_t lastTick = 0;  // number of the last turn (or snapshot) received
  EventStream<Json> messages;  // every decoded envelope, whatever its type
  EventStream<LockstepWelcome> lockstepWelcomes;
  EventStream<LockstepTurn> turns;
  EventStream<int64_t> desyncs;  // ticks of reported desyncs
  EventStream<Json> chat;
  EventStream<bool> reports;

 private:
  void onMessage(const std::string& text);
  void handle(const Json& envelope);
  void onSocketEnded();
  void send(const Json& message);

  EventStream<std::string>::Id listener_ = 0;
};

}  // namespace qv
