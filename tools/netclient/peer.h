// A headless client of the relay server: one connection at a time, and a
// record of what the server said. Tests and the load benchmark drive it
// from the event loop; the match client builds on it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "netcore/event_loop.h"
#include "netcore/io_transport.h"
#include "netcore/server_connection.h"

namespace qv::netclient {

class Peer {
 public:
  Peer(EventLoop& loop, std::string url, std::string guest, std::string name, TransportOptions options = {});
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // Connects and says hello with {"guest", "name"} + `params`; `done` gets
  // an empty string once connected, else why it failed.
  void open(const Json& params, std::function<void(const std::string&)> done = nullptr);
  // The socket goes away at once, without "leave" or a closing handshake,
  // as when the program is killed. Not from inside one of its callbacks.
  void drop();

  ServerConnection* connection() { return connection_.get(); }
  bool connected() const { return connected_; }
  bool ended() const { return ended_; }  // the server's side of the socket ended
  const std::string& guest() const { return guest_; }

  // What the server said on the current connection.
  Json lobby;                        // the latest "lobby"
  std::vector<std::string> errors;   // every "error" text
  std::vector<Json> received;        // every envelope
  std::string connectError;

 private:
  EventLoop& loop_;
  std::string url_, guest_, name_;
  TransportOptions options_;
  std::unique_ptr<ServerConnection> connection_;
  bool connected_ = false;
  bool ended_ = false;
};

// A fresh guest id of the form the server accepts ("g_" + 20 letters).
std::string newGuestId();

// Runs the loop until `done` holds (true) or `limit` has passed (false).
bool runUntil(EventLoop& loop, const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace qv::netclient
