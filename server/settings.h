// Everything an operator can set on the relay server, with safe defaults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv::server {

struct ServerSettings {
  std::string bind = "127.0.0.1";  // loopback unless told otherwise
  uint16_t port = 8080;            // 0: any free port (printed when listening)
  std::string tlsCert;             // PEM certificate chain; with tlsKey, every connection is TLS (wss)
  std::string tlsKey;              // PEM private key

  int64_t tickHz = 10;  // turns per second, one tick each

  // Hostile or broken clients.
  std::size_t maxMessageBytes = 16 * 1024;  // a longer message closes the connection
  double messagesPerSecond = 40;            // sustained rate per connection...
  double messageBurst = 120;                // ...and the burst above it; beyond, the connection is closed
  int64_t helloTimeoutMs = 10'000;          // a connection that says no "hello" by then is closed
  int64_t maxConnections = 2000;
  int64_t maxRooms = 1000;
  std::size_t maxPayloadBytes = 4096;       // one input's bytes, after base64
  std::size_t maxInputsPerTurn = 256;       // further inputs of the same turn are dropped
  std::size_t maxSendQueueBytes = 8u << 20; // a client that reads slower than this is dropped

  // Rooms and matches.
  int64_t roomCapacity = 8;
  int64_t loadTimeoutMs = 120'000;  // turns start even if someone never finished loading
  int64_t overTimeoutMs = 15'000;   // after the first end report, the others may take this long
  int64_t awayTimeoutMs = 300'000;  // away members and rooms nobody is in are cleaned up after this
};

}  // namespace qv::server
