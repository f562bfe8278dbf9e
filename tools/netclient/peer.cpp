/*
 * Holds one connection to the server and records what arrives on it. open() clears the record and
 * starts connecting; once that succeeds it attaches the listeners and starts the connection, and
 * running the event loop then fills the record. A failed connect, a closed connection and drop()
 * all leave ended() true.
 */
#include "tools/netclient/peer.h"

#include <random>

namespace qv::netclient {

std::string newGuestId() {
  static std::mt19937_64 rng(std::random_device{}());
  static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string id = "g_";
  for (int k = 0; k < 20; ++k) id += letters[rng() % letters.size()];
  return id;
}

bool runUntil(EventLoop& loop, const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    // The condition is tested first, so one met during the last slice still counts.
    if (std::chrono::steady_clock::now() > deadline) return false;
    loop.runFor(std::chrono::milliseconds(2));
  }
  return true;
}

Peer::Peer(EventLoop& loop, std::string url, std::string guest, std::string name, TransportOptions options)
    : loop_(loop), url_(std::move(url)), guest_(std::move(guest)), name_(std::move(name)), options_(std::move(options)) {}

void Peer::open(const Json& params, std::function<void(const std::string&)> done) {
  auto transport = std::make_shared<IoTransport>(loop_, options_);
  Json hello = params;
  // Written after the copy, so they replace any "guest" or "name" in the params.
  hello["guest"] = guest_;
  hello["name"] = name_;
  connection_ = std::make_unique<ServerConnection>(hello, transport);
  lobby = Json();
  errors.clear();
  received.clear();
  connectError.clear();
  connected_ = false;
  ended_ = false;
  ServerConnection* conn = connection_.get();
  transport->connect(url_, [this, conn, done = std::move(done)](const std::string& error) {
    // The captured pointer is only compared until this test passes, so a late callback can't touch
    // the newer connection's record.
    if (conn != connection_.get()) return;  // superseded by a later open()
    if (!error.empty()) {
      connectError = error;
      ended_ = true;
      if (done) done(error);
      return;
    }
    connected_ = true;
    // Listening begins before start(), so messages that follow it are recorded.
    conn->messages.listen(
        [this](const Json& m) {
          received.push_back(m);
          const std::string type = m.value("t", "");
          if (type == "lobby") lobby = m;
          if (type == "error" && m.contains("msg") && m["msg"].is_string()) errors.push_back(m["msg"]);
        },
        [this] {
          connected_ = false;
          ended_ = true;
        });
    conn->start();
    if (done) done("");
  });
}

void Peer::drop() {
  connection_.reset();  // the transport goes with it: the socket closes at once
  connected_ = false;
  ended_ = true;
}

}  // namespace qv::netclient
