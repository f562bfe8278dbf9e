// The network front of the relay: the only server file that sees Asio and
// Beast (they are slow to compile; keep them here).
#include "server/ws_server.h"

#include <deque>
#include <optional>
#include <stdexcept>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace qv::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using PlainStream = beast::tcp_stream;
using SecureStream = beast::ssl_stream<beast::tcp_stream>;

namespace {

// Limits the TLS handshake and HTTP request together, and is also the WebSocket's own handshake
// limit.
constexpr auto kHandshakeTime = std::chrono::seconds(10);
constexpr auto kIdleTime = std::chrono::seconds(60);  // pings go out at half of it
constexpr auto kShutdownGrace = std::chrono::seconds(2);
constexpr std::size_t kMaxRequestHeader = 8192;

// Counts a socket as open for as long as one of these owns it.
class SocketSlot {
 public:
  // Taking a slot raises the count, and destroying its last owner lowers it, so every early return
  // in the connection path gives the place back by itself.
  explicit SocketSlot(std::shared_ptr<int64_t> open) : open_(std::move(open)) { ++*open_; }
  // Moving empties the source, whose destructor then leaves the count alone: one socket stays
  // counted once however often its slot is handed on.
  SocketSlot(SocketSlot&& other) noexcept : open_(std::move(other.open_)) {}
  SocketSlot(const SocketSlot&) = delete;
  ~SocketSlot() {
    if (open_) --*open_;
  }

 private:
  std::shared_ptr<int64_t> open_;
};

// Hides the stream type, so plain and TLS sessions can share one map.
class Session {
 public:
  virtual ~Session() = default;
  virtual void send(const Text& text) = 0;
  virtual void closeSoon() = 0;
};

}  // namespace

// Connects the sockets to the relay: sessions feed it events, and it answers through send() and
// close(). All handlers run on the single thread inside run(), which is why nothing here is
// locked. Member order matters, as the relay's initialiser uses the settings and log declared
// before it.
struct WsServer::Impl : Outbox {
  Impl(ServerSettings s, LogSink l)
      : settings(std::move(s)),
        log(std::move(l)),
        acceptor(io),
        retry(io),
        signals(io, SIGINT, SIGTERM),
        ticker(io),
        grace(io),
        relay(settings, *this, log) {}

  asio::io_context io{1};  // first: destroyed last, after everything that waits on it
  ServerSettings settings;
  LogSink log;
  std::optional<asio::ssl::context> tls;
  tcp::acceptor acceptor;
  asio::steady_timer retry;
  asio::signal_set signals;
  asio::steady_timer ticker;
  asio::steady_timer grace;
  Clock::time_point started = Clock::now();
  Clock::time_point nextTick;
  Relay relay;
  std::map<ConnId, std::shared_ptr<Session>> sessions;
  // Shared because handlers still waiting in `io` may own slots, and `io` is destroyed after this
  // member.
  std::shared_ptr<int64_t> openSockets = std::make_shared<int64_t>(0);
  ConnId nextId = 1;
  bool stopping = false;

  // Counted from construction on a steady clock, so changes to the system time don't disturb the
  // relay's time limits.
  int64_t nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
  }

  // An id whose session has already ended is ignored.
  void send(ConnId conn, const Text& text) override {
    if (auto it = sessions.find(conn); it != sessions.end()) it->second->send(text);
  }
  void close(ConnId conn) override {
    if (auto it = sessions.find(conn); it != sessions.end()) it->second->closeSoon();
  }

  void sessionOpened(ConnId id, std::shared_ptr<Session> session) {
    // Registered first, so that anything the relay sends while handling opened() finds the
    // session.
    sessions.emplace(id, std::move(session));
    relay.opened(id, nowMs());
  }
  void sessionEnded(ConnId id) {
    // Erasing doubles as the check that the session was still registered, so the relay hears of
    // each end once.
    if (!sessions.erase(id)) return;
    relay.closed(id, nowMs());
    // The last session to go ends a shutdown early, without waiting out the grace time.
    if (stopping && sessions.empty()) io.stop();
  }

  void listen();
  void accept();
  void serve(tcp::socket socket);
  template <class Stream> void readRequest(std::shared_ptr<Stream> stream, SocketSlot slot);
  void scheduleTick();
  void shutdown();
};

namespace {

// One WebSocket connection. After the upgrade it keeps one read pending and writes queued texts
// one by one; any read or write error leads to end(). Each pending handler holds a shared pointer
// to the session, which keeps it alive even after the server's map has let go of it.
template <class Stream>
class WsSession final : public Session, public std::enable_shared_from_this<WsSession<Stream>> {
 public:
  WsSession(WsServer::Impl& server, ConnId id, Stream&& stream, SocketSlot slot)
      : server_(server), id_(id), ws_(std::move(stream)), slot_(std::move(slot)) {}

  void start(http::request<http::empty_body> request) {
    beast::get_lowest_layer(ws_).expires_never();  // the WebSocket keeps its own time limits
    websocket::stream_base::timeout limits;
    limits.handshake_timeout = kHandshakeTime;
    limits.idle_timeout = kIdleTime;
    limits.keep_alive_pings = true;
    ws_.set_option(limits);
    // A longer message makes the read fail, which ends the session.
    ws_.read_message_max(server_.settings.maxMessageBytes);
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& res) { res.set(http::field::server, "quorvale-server"); }));
    ws_.async_accept(request, [self = this->shared_from_this()](beast::error_code ec) {
      if (ec) return;  // never registered: nothing to tell the relay
      self->ws_.text(true);
      self->server_.sessionOpened(self->id_, self);
      self->read();
    });
  }

  void send(const Text& text) override {
    if (ended_) return;
    // Counts waiting bytes including the message being written. The default limit is 8 << 20 =
    // 8388608 bytes, so with 8388600 waiting, a 10-byte text closes the connection.
    queued_ += text->size();
    if (queued_ > server_.settings.maxSendQueueBytes) {
      server_.log({{"event", "closing"}, {"conn", id_}, {"reason", "reads too slowly"}});
      return abort();
    }
    queue_.push_back(text);
    // Beast allows one write at a time on a stream; while one is running, its handler picks up the
    // new text.
    if (!writing_) write();
  }

  // With nothing being written the handshake starts at once; otherwise the write handler starts it
  // when the queue is empty. That is how texts sent earlier still go out.
  void closeSoon() override {
    if (closing_ || ended_) return;
    closing_ = true;
    if (!writing_) closeHandshake();
  }

 private:
  void read() {
    ws_.async_read(buffer_, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->end();
      // A binary frame is no message of the protocol: it counts against the
      // rate like any other and is dropped as malformed.
      const std::string text = self->ws_.got_text() ? beast::buffers_to_string(self->buffer_.data()) : std::string();
      self->buffer_.consume(self->buffer_.size());
      self->server_.relay.received(self->id_, text, self->server_.nowMs());
      // Handling the message may have ended this session, for example by overfilling its send
      // queue, so this is checked before reading on.
      if (!self->ended_) self->read();
    });
  }

  void write() {
    writing_ = true;
    ws_.async_write(asio::buffer(*queue_.front()), [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
      self->writing_ = false;
      if (ec) return self->abort();
      self->queued_ -= self->queue_.front()->size();
      self->queue_.pop_front();
      if (!self->queue_.empty())
        self->write();
      else if (self->closing_)
        self->closeHandshake();
    });
  }

  void closeHandshake() {
    // The pending read ends once the peer answers (or the handshake time runs out).
    ws_.async_close(websocket::close_code::normal, [self = this->shared_from_this()](beast::error_code ec) {
      if (ec) self->abort();
    });
  }

  // Ends without a closing handshake. Closing the TCP socket makes pending operations finish with
  // an error, and their handlers may come back here or to end().
  void abort() {
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    end();
  }

  void end() {
    // A failed read and a failed write can both arrive here; the first one does the work.
    if (ended_) return;
    ended_ = true;
    queue_.clear();
    server_.sessionEnded(id_);
  }

  WsServer::Impl& server_;
  ConnId id_;
  websocket::stream<Stream> ws_;
  SocketSlot slot_;
  beast::flat_buffer buffer_;
  std::deque<Text> queue_;
  std::size_t queued_ = 0;
  bool writing_ = false;
  bool closing_ = false;
  bool ended_ = false;
};

}  // namespace

// Prepares TLS and the listening socket, and throws with a readable message if either fails, so a
// bad setup shows before the server runs.
void WsServer::Impl::listen() {
  if (!settings.tlsCert.empty() || !settings.tlsKey.empty()) {
    if (settings.tlsCert.empty() || settings.tlsKey.empty())
      throw std::runtime_error("--tls-cert and --tls-key go together");
    tls.emplace(asio::ssl::context::tls_server);
    // Leaves TLS 1.2 and newer.
    tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                     asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
    beast::error_code ec;
    tls->use_certificate_chain_file(settings.tlsCert, ec);
    if (ec) throw std::runtime_error("cannot read the TLS certificate " + settings.tlsCert + ": " + ec.message());
    tls->use_private_key_file(settings.tlsKey, asio::ssl::context::pem, ec);
    if (ec) throw std::runtime_error("cannot read the TLS key " + settings.tlsKey + ": " + ec.message());
  }
  beast::error_code ec;
  // Takes a literal address; host names are not looked up.
  const auto address = asio::ip::make_address(settings.bind, ec);
  if (ec) throw std::runtime_error("not an IP address: " + settings.bind);
  const tcp::endpoint endpoint(address, settings.port);
  acceptor.open(endpoint.protocol(), ec);
  // Each step runs only if the one before succeeded, so `ec` keeps the first failure for the
  // message below. Reusing the address lets a restarted server bind while old connections are
  // still timing out.
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec)
    throw std::runtime_error("cannot listen on " + settings.bind + ":" + std::to_string(settings.port) + ": " +
                             ec.message());
}

// Keeps one accept pending: each handler starts the next, either directly or through the retry
// timer after an error.
void WsServer::Impl::accept() {
  acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (stopping) return;
    if (ec) {
      // Out of file descriptors, most likely: try again shortly rather than spin.
      log({{"event", "accept failed"}, {"error", ec.message()}});
      retry.expires_after(std::chrono::milliseconds(100));
      retry.async_wait([this](beast::error_code e) {
        if (!e && !stopping) accept();
      });
      return;
    }
    // The count includes sockets still in a handshake or an HTTP request. At the default of 2000
    // open, the next one is closed straight away and accepting goes on.
    if (*openSockets >= settings.maxConnections) {
      log({{"event", "refused"}, {"reason", "too many connections"}});
      socket.close(ec);
    } else {
      serve(std::move(socket));
    }
    accept();
  });
}

void WsServer::Impl::serve(tcp::socket socket) {
  SocketSlot slot(openSockets);
  auto plain = std::make_shared<PlainStream>(std::move(socket));
  // Set once and not renewed for the request, so a slow TLS handshake uses up time that reading
  // the request would have had.
  plain->expires_after(kHandshakeTime);
  if (!tls) return readRequest(plain, std::move(slot));
  auto secure = std::make_shared<SecureStream>(std::move(*plain), *tls);
  // The slot travels in a shared pointer because a slot can't be copied and the lambda's captures
  // are const, yet it must be moved out. If the handshake fails, the handler just lets go of
  // stream and slot, which closes the socket and frees its place.
  secure->async_handshake(asio::ssl::stream_base::server,
                          [this, secure, slot = std::make_shared<SocketSlot>(std::move(slot))](beast::error_code ec) {
                            if (!ec) readRequest(secure, std::move(*slot));
                          });
}

// One HTTP request: a WebSocket upgrade becomes a session; GET /health is
// answered; anything else gets 404. Either way the request must arrive
// within the handshake time and fit in a small header.
template <class Stream>
void WsServer::Impl::readRequest(std::shared_ptr<Stream> stream, SocketSlot slot) {
  // Asynchronous reads and writes need these to outlive the function, so the handlers share
  // ownership of them.
  struct Request {
    beast::flat_buffer buffer;
    http::request_parser<http::empty_body> parser;
    http::response<http::string_body> response;
  };
  auto req = std::make_shared<Request>();
  req->parser.header_limit(kMaxRequestHeader);
  auto held = std::make_shared<SocketSlot>(std::move(slot));
  http::async_read(*stream, req->buffer, req->parser, [this, stream, req, held](beast::error_code ec, std::size_t) {
    if (ec || stopping) return;
    auto request = req->parser.release();
    if (websocket::is_upgrade(request)) {
      // The session takes over the stream and the slot, so the socket remains counted without a
      // gap. The number is used up even if the upgrade then fails, so ids may skip.
      auto session = std::make_shared<WsSession<Stream>>(*this, nextId++, std::move(*stream), std::move(*held));
      return session->start(std::move(request));
    }
    auto& res = req->response;
    res.version(request.version());
    res.keep_alive(false);
    res.set(http::field::server, "quorvale-server");
    res.set(http::field::cache_control, "no-store");
    // The target must match exactly; "/health?x=1" gets the 404.
    if (request.method() == http::verb::get && request.target() == "/health") {
      res.result(http::status::ok);
      res.set(http::field::content_type, "application/json");
      res.body() = relay.health(nowMs()).dump();
    } else {
      res.result(http::status::not_found);
      res.set(http::field::content_type, "text/plain");
      res.body() = "not found\n";
    }
    // Sets the content length from the body, so the body has to be filled in before.
    res.prepare_payload();
    // Capturing `req` keeps the response alive during the write, and `held` keeps the socket
    // counted until then.
    http::async_write(*stream, res, [stream, req, held](beast::error_code, std::size_t) {
      beast::error_code ignored;
      beast::get_lowest_layer(*stream).socket().shutdown(tcp::socket::shutdown_both, ignored);
    });
  });
}

void WsServer::Impl::scheduleTick() {
  // At 10 turns a second this is 100000000 ns, or 100 ms. The division needs a rate of at least 1,
  // which the constructor checks.
  const auto period = std::chrono::nanoseconds(1'000'000'000 / settings.tickHz);
  // Counted from the last due time, not from now, so delays don't add up: a tick due at 100 ms
  // that runs at 103 ms is still followed by one at 200 ms. Lags of up to a second are caught up
  // with quicker ticks.
  nextTick += period;
  // After a stall (a suspended process) the clock restarts rather than
  // sending a burst of turns.
  if (Clock::now() - nextTick > std::chrono::seconds(1)) nextTick = Clock::now();
  ticker.expires_at(nextTick);
  ticker.async_wait([this](beast::error_code ec) {
    if (ec || stopping) return;
    relay.tick(nowMs());
    scheduleTick();
  });
}

void WsServer::Impl::shutdown() {
  // Set before anything is cancelled, so handlers that still run don't accept, tick or answer
  // requests again.
  stopping = true;
  log({{"event", "shutting down"}, {"connections", sessions.size()}});
  beast::error_code ignored;
  acceptor.close(ignored);
  ticker.cancel();
  retry.cancel();
  // The relay says goodbye and asks for the closes while `io` is still running, which the sessions
  // need to send their last texts.
  relay.shutdown();
  if (sessions.empty()) return io.stop();
  grace.expires_after(kShutdownGrace);
  // The fallback for peers that don't finish closing within the two seconds.
  grace.async_wait([this](beast::error_code) { io.stop(); });
}

WsServer::WsServer(ServerSettings settings, LogSink log) {
  if (settings.tickHz < 1) throw std::runtime_error("the tick rate must be at least 1");
  impl_ = std::make_unique<Impl>(std::move(settings), std::move(log));
  impl_->listen();
}

WsServer::~WsServer() = default;

// The port really bound, which matters when the settings ask for 0 and the system picks one.
uint16_t WsServer::port() const { return impl_->acceptor.local_endpoint().port(); }

// Blocks until shutdown() or the last session stops `io`.
void WsServer::run() {
  Impl& s = *impl_;
  s.log({{"event", "listening"},
         {"bind", s.settings.bind},
         {"port", port()},
         {"tls", s.tls.has_value()},
         {"tickHz", s.settings.tickHz}});
  // Asio delivers the signal as an ordinary handler on this loop, so shutdown() may log and touch
  // the sessions freely.
  s.signals.async_wait([&s](beast::error_code ec, int) {
    if (!ec) s.shutdown();
  });
  s.accept();
  // Starting from now puts the first tick one full period after the start, however long ago the
  // server was constructed.
  s.nextTick = Clock::now();
  s.scheduleTick();
  s.io.run();
  s.log({{"event", "stopped"}});
}

}  // namespace qv::server
