// The event loop and the WebSocket client: the only place of the client side
// that sees Asio and Beast (they are slow to compile; keep them here).
#include "netcore/io_transport.h"

#include <deque>
#include <optional>

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace qv {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

struct EventLoop::Impl {
  asio::io_context io{1};
  // Without pending work a context stops and would need a restart; the
  // guard keeps it ready between frames.
  asio::executor_work_guard<asio::io_context::executor_type> guard{io.get_executor()};
};

EventLoop::EventLoop() : impl_(std::make_unique<Impl>()) {}
EventLoop::~EventLoop() = default;

std::size_t EventLoop::poll(std::chrono::microseconds budget) {
  // poll() could run for as long as work keeps arriving; one handler at a
  // time keeps a frame within its budget.
  const auto end = Clock::now() + budget;
  // The budget is checked after each handler, so a ready handler runs even with a budget of zero,
  // and a slow one can overrun it.
  std::size_t ran = 0;
  while (impl_->io.poll_one() > 0) {
    ++ran;
    if (Clock::now() >= end) break;
  }
  return ran;
}

std::size_t EventLoop::runFor(std::chrono::microseconds wait) {
  const std::size_t first = impl_->io.run_one_for(wait);
  // poll() gets a fresh budget of the same length, so a call can last about twice `wait`. If
  // nothing arrived in time, it returns 0 without polling.
  return first == 0 ? 0 : first + poll(wait);
}

namespace {

struct Url {
  bool secure = false;
  std::string host;  // without brackets
  std::string port;
  std::string target;
};

// Splits a WebSocket address or returns none. After the scheme, "host:9000?room" gives host
// "host", port "9000" and target "/?room", since a request target must begin with a slash.
std::optional<Url> parseUrl(const std::string& text) {
  Url url;
  std::string rest;
  if (text.rfind("ws://", 0) == 0) {
    rest = text.substr(5);
  } else if (text.rfind("wss://", 0) == 0) {
    url.secure = true;
    rest = text.substr(6);
  } else {
    return std::nullopt;
  }
  const std::size_t slash = rest.find_first_of("/?");
  const std::string authority = rest.substr(0, slash);
  url.target = slash == std::string::npos ? "/" : rest.substr(slash);
  if (url.target[0] == '?') url.target = "/" + url.target;
  std::string hostPart = authority;
  // In the bracket form the host itself holds colons, so the port is looked for only after the
  // closing bracket, where nothing but a colon may follow.
  if (!authority.empty() && authority[0] == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    url.host = authority.substr(1, close - 1);
    hostPart = authority.substr(close + 1);
    if (!hostPart.empty() && hostPart[0] != ':') return std::nullopt;
    url.port = hostPart.empty() ? "" : hostPart.substr(1);
  } else {
    const std::size_t colon = authority.rfind(':');
    url.host = authority.substr(0, colon);
    url.port = colon == std::string::npos ? "" : authority.substr(colon + 1);
  }
  if (url.host.empty() || url.host.find('@') != std::string::npos) return std::nullopt;
  if (url.port.empty()) url.port = url.secure ? "443" : "80";
  // Digits and length are checked first so that std::stoi cannot throw; a value such as 99999 gets
  // through to the last test and fails there.
  if (url.port.find_first_not_of("0123456789") != std::string::npos || url.port.size() > 5 ||
      std::stoi(url.port) > 65535)
    return std::nullopt;
  return url;
}

using PlainSocket = websocket::stream<beast::tcp_stream>;
using SecureSocket = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

}  // namespace

// The connection itself, shared with its pending socket and timer handlers: they hold `self`, so
// the object outlives the IoTransport until they have run. The state only moves forward, from idle
// through connecting, open and closing to closed, skipping steps on failure, so one transport
// makes one connection at most.
struct IoTransport::Impl : std::enable_shared_from_this<IoTransport::Impl> {
  enum class State { idle, connecting, open, closing, closed };

  Impl(asio::io_context& io, TransportOptions opts)
      : io(io), options(std::move(opts)), resolver(io), deadline(io) {}

  asio::io_context& io;
  TransportOptions options;
  State state = State::idle;
  bool abandoned = false;  // the IoTransport is gone: no callback may run
  Url url;
  std::optional<asio::ssl::context> tls;
  tcp::resolver resolver;
  asio::steady_timer deadline;
  std::unique_ptr<PlainSocket> plain;
  std::unique_ptr<SecureSocket> secure;
  beast::flat_buffer readBuffer;
  // A deque, because push_back leaves the front string in place while async_write still reads its
  // bytes.
  std::deque<std::string> outbox;
  std::size_t queuedBytes = 0;
  bool writing = false;
  std::function<void(const std::string&)> onConnected;
  std::vector<std::function<void()>> onClosed;
  EventStream<std::string> messages;

  template <class F> void withSocket(F&& f) {
    if (plain) f(*plain);
    if (secure) f(*secure);
  }
  tcp::socket* rawSocket() {
    if (plain) return &beast::get_lowest_layer(*plain).socket();
    if (secure) return &beast::get_lowest_layer(*secure).socket();
    return nullptr;
  }

  void connect(const std::string& text, std::function<void(const std::string&)> done) {
    if (state != State::idle) {
      // Posted, not called, so `done` does not run before connect() has returned.
      asio::post(io, [done = std::move(done)] { done("already used"); });
      return;
    }
    onConnected = std::move(done);
    state = State::connecting;
    auto parsed = parseUrl(text);
    if (!parsed) {
      asio::post(io, [self = shared_from_this()] { self->failConnect("not a ws:// or wss:// address"); });
      return;
    }
    url = *parsed;
    if (url.secure) {
      tls.emplace(asio::ssl::context::tls_client);
      beast::error_code ec;
      if (options.caFile.empty())
        tls->set_default_verify_paths(ec);
      else
        tls->load_verify_file(options.caFile, ec);
      if (ec) {
        asio::post(io, [self = shared_from_this(), why = "cannot read the trusted certificates: " + ec.message()] {
          self->failConnect(why);
        });
        return;
      }
      // Checks the certificate chain; the callback set in connectTcp() ties the certificate to the
      // host name. Both are needed, since a valid certificate may belong to another host.
      tls->set_verify_mode(asio::ssl::verify_peer);
      secure = std::make_unique<SecureSocket>(io, *tls);
    } else {
      plain = std::make_unique<PlainSocket>(io);
    }
    // One time limit for name lookup, TCP, TLS and the WebSocket handshake together; upgrade()
    // cancels it on success.
    deadline.expires_after(options.connectTimeout);
    deadline.async_wait([self = shared_from_this()](beast::error_code ec) {
      // The state is tested as well, because a timer that has already expired cannot be cancelled
      // and its handler arrives without an error.
      if (!ec && self->state == State::connecting) self->failConnect("timed out");
    });
    resolver.async_resolve(url.host, url.port,
                           [self = shared_from_this()](beast::error_code ec, tcp::resolver::results_type found) {
                             // A timeout or close() may have ended the attempt while this handler
                             // was on its way, so nothing more may start.
                             if (self->state != State::connecting) return;
                             if (ec) return self->failConnect(ec.message());
                             self->withSocket([&](auto& ws) { self->connectTcp(ws, found); });
                           });
  }

  template <class Ws> void connectTcp(Ws& ws, const tcp::resolver::results_type& found) {
    // `ws` may be captured by reference because `self` owns the socket and never replaces it.
    beast::get_lowest_layer(ws).async_connect(found, [self = shared_from_this(), &ws](beast::error_code ec, auto) {
      if (self->state != State::connecting) return;
      if (ec) return self->failConnect(ec.message());
      if constexpr (std::is_same_v<Ws, SecureSocket>) {
        SSL* ssl = ws.next_layer().native_handle();
        if (!SSL_set_tlsext_host_name(ssl, self->url.host.c_str())) return self->failConnect("bad host name");
        ws.next_layer().set_verify_callback(asio::ssl::host_name_verification(self->url.host));
        ws.next_layer().async_handshake(asio::ssl::stream_base::client, [self, &ws](beast::error_code ec2) {
          if (self->state != State::connecting) return;
          if (ec2) return self->failConnect(ec2.message());
          self->upgrade(ws);
        });
      } else {
        self->upgrade(ws);
      }
    });
  }

  template <class Ws> void upgrade(Ws& ws) {
    beast::get_lowest_layer(ws).expires_never();  // the WebSocket keeps its own time limits
    // Pings when the line is quiet, so that a server gone without a word
    // (a cable pulled) ends the connection instead of leaving it hanging.
    websocket::stream_base::timeout limits;
    limits.handshake_timeout = std::chrono::seconds(10);
    limits.idle_timeout = std::chrono::seconds(30);
    limits.keep_alive_pings = true;
    ws.set_option(limits);
    ws.read_message_max(options.maxMessageBytes);
    // parseUrl() strips the brackets of an IPv6 host; they are put back here, or its colons could
    // not be told from the one before the port.
    const std::string host = url.host.find(':') != std::string::npos ? "[" + url.host + "]:" + url.port
                                                                        : url.host + ":" + url.port;
    ws.async_handshake(host, url.target, [self = shared_from_this(), &ws](beast::error_code ec) {
      if (self->state != State::connecting) return;
      if (ec) return self->failConnect(ec.message());
      // The state is open and the first read is pending before the callback runs, so it can send
      // or close at once. Taking it out of onConnected keeps it from running twice.
      self->state = State::open;
      self->deadline.cancel();
      ws.text(true);
      self->read(ws);
      if (auto done = std::exchange(self->onConnected, nullptr)) done("");
    });
  }

  template <class Ws> void read(Ws& ws) {
    ws.async_read(readBuffer, [self = shared_from_this(), &ws](beast::error_code ec, std::size_t) {
      if (self->abandoned) return;
      if (ec) return self->finish();
      const bool text = ws.got_text();
      std::string message = beast::buffers_to_string(self->readBuffer.data());
      self->readBuffer.consume(self->readBuffer.size());
      // Every message of the protocol is text; anything else is not one.
      if (text) self->messages.add(message);
      // A listener may have closed or destroyed the transport, so both are tested again. Reading
      // goes on while closing, because the end of the connection is noticed here.
      if (!self->abandoned && (self->state == State::open || self->state == State::closing)) self->read(ws);
    });
  }

  void send(const std::string& text) {
    if (state != State::open) return;
    // The message being written counts too. Going over the limit ends the connection rather than
    // dropping one message and leaving a gap in the stream.
    if (queuedBytes + text.size() > options.maxQueuedBytes) return abort();
    queuedBytes += text.size();
    outbox.push_back(text);
    // Beast allows one write at a time; while one is running, its handler picks up the new
    // message.
    if (!writing) withSocket([&](auto& ws) { write(ws); });
  }

  template <class Ws> void write(Ws& ws) {
    writing = true;
    ws.async_write(asio::buffer(outbox.front()), [self = shared_from_this(), &ws](beast::error_code ec, std::size_t) {
      self->writing = false;
      if (self->abandoned) return;
      if (ec) {
        self->outbox.clear();
        self->queuedBytes = 0;
        return;  // the read side sees the broken socket and ends the stream
      }
      self->queuedBytes -= self->outbox.front().size();
      // Popped only now, since the write used this string's memory. The last one out starts the
      // closing handshake if close() was called meanwhile.
      self->outbox.pop_front();
      if (!self->outbox.empty())
        self->write(ws);
      else if (self->state == State::closing)
        self->closeHandshake(ws);
    });
  }

  void close(std::function<void()> done) {
    // Registered in any state; finish() runs the whole list, so repeated calls to close() each get
    // their callback.
    if (done) onClosed.push_back(std::move(done));
    switch (state) {
      case State::idle:
      case State::closed:
        state = State::closed;
        asio::post(io, [self = shared_from_this()] { self->finish(); });
        return;
      case State::connecting:
        failConnect("closed");
        return;
      case State::closing:
        return;
      case State::open:
        state = State::closing;
        // Whatever was sent before close() still goes out first.
        if (!writing) withSocket([&](auto& ws) { closeHandshake(ws); });
        // Covers both the queued messages and the closing handshake; the connect timer is free for
        // reuse once open.
        deadline.expires_after(std::chrono::seconds(5));
        deadline.async_wait([self = shared_from_this()](beast::error_code ec) {
          if (!ec && self->state == State::closing) self->abort();
        });
        return;
    }
  }

  template <class Ws> void closeHandshake(Ws& ws) {
    ws.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code ec) {
      // The pending read ends with the close and finishes the transport.
      if (ec && !self->abandoned) self->abort();
    });
  }

  void failConnect(const std::string& why) {
    if (state != State::connecting) return;
    closeSocket();
    // Taken out first, because finish() runs close callbacks, and one of them may destroy the
    // owner; `abandoned` is therefore read afterwards.
    auto done = std::exchange(onConnected, nullptr);
    finish();
    if (done && !abandoned) done(why);
  }

  void closeSocket() {
    beast::error_code ignored;
    resolver.cancel();
    if (tcp::socket* s = rawSocket(); s && s->is_open()) s->close(ignored);
  }

  // Ends the connection at once, without the closing handshake.
  void abort() {
    closeSocket();
    finish();
  }

  // Runs once per transport in effect: the stream closes and the close
  // callbacks run, unless the owner is already gone.
  void finish() {
    // Can be entered again, as when abort() closes the socket and the pending read then fails. The
    // second pass finds the stream closed and the list empty, so nothing runs twice. The state is
    // set before the callbacks so that isOpen() is already false in them.
    state = State::closed;
    deadline.cancel();
    if (abandoned) return;
    messages.close();
    for (auto& f : std::exchange(onClosed, {})) f();
  }
};

IoTransport::IoTransport(EventLoop& loop, TransportOptions options)
    : impl_(std::make_shared<Impl>(loop.impl().io, std::move(options))) {}

IoTransport::~IoTransport() {
  // Set before the socket is closed. The handlers that this wakes run later on the loop, still
  // holding the Impl; the closed state stops the connecting steps, and `abandoned` stops reads,
  // writes and close callbacks.
  impl_->abandoned = true;
  impl_->closeSocket();
  impl_->state = Impl::State::closed;
  impl_->deadline.cancel();
}

void IoTransport::connect(const std::string& url, std::function<void(const std::string&)> done) {
  impl_->connect(url, std::move(done));
}
bool IoTransport::isOpen() const { return impl_->state == Impl::State::open; }
EventStream<std::string>& IoTransport::messages() { return impl_->messages; }
void IoTransport::send(const std::string& text) { impl_->send(text); }
void IoTransport::close(std::function<void()> onClosed) { impl_->close(std::move(onClosed)); }

}  // namespace qv
