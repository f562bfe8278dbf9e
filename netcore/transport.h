// The socket under a server connection: text messages in and out. The
// WebSocket (IoTransport) is the real one; tests put their own underneath.
#pragma once

#include <functional>
#include <string>

#include "netcore/event_stream.h"

namespace qv {

class Transport {
 public:
  virtual ~Transport() = default;
  // The socket's incoming text messages, in arrival order; the stream closes
  // when the socket does (whoever closed it).
  virtual EventStream<std::string>& messages() = 0;
  // Sends when the socket is open; otherwise, or if sending fails, the text
  // is dropped without notice: nothing is queued for later or retried.
  virtual void send(const std::string& text) = 0;
  // Closes the socket; `onClosed` runs once it is closed.
  virtual void close(std::function<void()> onClosed = nullptr) = 0;
};

}  // namespace qv
