// A WebSocket client ("ws://" or "wss://") on the event loop. For "wss" the
// server's certificate and host name are checked against the system's trusted
// certificates, or against `caFile` when one is named.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "netcore/event_loop.h"
#include "netcore/transport.h"

namespace qv {

struct TransportOptions {
  std::string caFile;  // PEM file of trusted certificates; empty: the system store
  std::chrono::milliseconds connectTimeout{10000};
  // A longer incoming message ends the connection. A welcome carries the
  // whole log of a running match, so this is generous.
  std::size_t maxMessageBytes = std::size_t{64} << 20;
  // Once this much is waiting to be written the connection is given up.
  std::size_t maxQueuedBytes = std::size_t{16} << 20;
};

class IoTransport final : public Transport {
 public:
  explicit IoTransport(EventLoop& loop, TransportOptions options = {});
  // Drops the socket at once, without the closing handshake (as when the
  // program is killed); pending callbacks never run.
  ~IoTransport() override;
  IoTransport(const IoTransport&) = delete;
  IoTransport& operator=(const IoTransport&) = delete;

  // Opens the WebSocket; `done` gets an empty string on success, else the
  // reason ("timed out", "connection refused", a certificate problem...).
  // Call once per transport.
  void connect(const std::string& url, std::function<void(const std::string& error)> done);
  bool isOpen() const;

  EventStream<std::string>& messages() override;
  void send(const std::string& text) override;
  void close(std::function<void()> onClosed = nullptr) override;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace qv
