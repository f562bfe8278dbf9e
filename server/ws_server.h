// The relay server on the network: WebSocket connections (and, on the same
// port, GET /health) over plain TCP or TLS, the turn clock, and a clean stop
// on SIGINT or SIGTERM. Asio and Beast stay inside ws_server.cpp.
#pragma once

#include <cstdint>
#include <memory>

#include "server/relay.h"
#include "server/settings.h"

namespace qv::server {

class WsServer {
 public:
  // Binds the port; throws std::runtime_error naming the problem (address
  // in use, unreadable certificate...).
  WsServer(ServerSettings settings, LogSink log);
  ~WsServer();
  WsServer(const WsServer&) = delete;
  WsServer& operator=(const WsServer&) = delete;

  uint16_t port() const;
  // Serves until SIGINT or SIGTERM; then every room hears "room closed" and
  // every connection is closed before it returns.
  void run();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace qv::server
