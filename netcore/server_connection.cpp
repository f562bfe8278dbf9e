/*
 * Carries one client's side of the conversation over a Transport. Outgoing calls build a JSON
 * object and pass through send(); incoming text goes through onMessage(), which decodes it, and
 * handle(), which checks it by type, updates tickHz and lastTick and feeds the matching stream.
 * start() must run before anything can arrive. A closed `snapshots` doubles as the mark that the
 * connection has ended.
 */
#include "netcore/server_connection.h"

#include "netcore/base64.h"

namespace qv {

// Params that are not an object become {}, so the hello carries an object in any case.
ServerConnection::ServerConnection(Json p, std::shared_ptr<Transport> t)
    : transport(std::move(t)), params(p.is_object() ? std::move(p) : Json::object()) {}

ServerConnection::~ServerConnection() {
  // The callbacks capture `this`, so they must be cancelled before the object goes. Zero means
  // there is nothing to cancel: start() never ran or the stream has already ended.
  if (listener_) transport->messages().cancel(listener_);
}

void ServerConnection::start() {
  // Listening comes before the hello, so that no reply can arrive unheard.
  listener_ = transport->messages().listen([this](const std::string& text) { onMessage(text); },
                                           [this] { onSocketEnded(); });
  send({{"t", "hello"}, {"token", token}, {"module", module}, {"params", params}});
}

// When the socket ends, the lockstep streams end with it; `chat` and
// `reports` stay open (without further events) until close().
void ServerConnection::onSocketEnded() {
  listener_ = 0;
  snapshots.close();
  messages.close();
  lockstepWelcomes.close();
  turns.close();
  desyncs.close();
}

void ServerConnection::close(std::function<void()> done) {
  transport->close(std::move(done));
  // From here on onMessage() ignores text that still arrives while the socket is closing.
  snapshots.close();
  chat.close();
  reports.close();
  messages.close();
  lockstepWelcomes.close();
  turns.close();
  desyncs.close();
}

void ServerConnection::send(const Json& message) { transport->send(message.dump()); }

void ServerConnection::sendInput(std::span<const uint8_t> bytes) {
  send({{"t", "input"}, {"tick", lastTick}, {"payload", base64Encode(bytes)}});
}

void ServerConnection::sendHash(int64_t tick, uint32_t hash) { send({{"t", "hash"}, {"tick", tick}, {"h", hash}}); }

void ServerConnection::sendLoaded() { send({{"t", "loaded"}}); }

void ServerConnection::reportOver(const Json& r) { send({{"t", "over"}, {"result", r}}); }

void ServerConnection::say(const std::optional<std::string>& preset) {
  Json message{{"t", "chat"}};
  if (preset) message["preset"] = *preset;
  send(message);
}

void ServerConnection::sendRaw(const Json& message) { send(message); }

void ServerConnection::onMessage(const std::string& text) {
  if (snapshots.isClosed()) return;  // the connection has ended
  auto envelope = decodeEnvelope(text);
  if (!envelope) return;  // not a JSON object: dropped
  // Listeners here see the envelope before the typed streams do, even when handle() then rejects
  // it.
  messages.add(*envelope);
  handle(*envelope);
}

void ServerConnection::handle(const Json& e) {
  const std::string* type = jsonString(e, "t");
  if (!type) return;
  const auto member = [&](const char* key) -> const Json* {
    const auto it = e.find(key);
    return it == e.end() ? nullptr : &*it;
  };
  const auto intMember = [&](const char* key) -> std::optional<int64_t> {
    const Json* v = member(key);
    return v ? jsonInt(*v) : std::nullopt;
  };

  if (*type == "welcome") {
    const Json* hz = member("tickHz");
    if (!hz || !hz->is_number()) return;
    const Json* lockstep = member("lockstep");
    if (lockstep && lockstep->is_boolean() && lockstep->get<bool>()) {
      auto welcome = LockstepWelcome::parse(e);
      if (!welcome) return;
      // Set only after the whole welcome has parsed, and before the event, so that a listener
      // already reads the new rate.
      tickHz = hz->get<double>();
      lockstepWelcomes.add(*welcome);
      return;
    }
    // Snapshot mode: "tick" defaults to 0; "full" must decode.
    std::optional<int64_t> tick = 0;
    // An absent "tick" keeps 0, but one that is present and not a usable number empties the
    // optional, and the welcome is dropped below.
    if (member("tick")) tick = intMember("tick");
    const std::string* full = jsonString(e, "full");
    if (!tick || !full || !base64Decode(*full)) return;
    tickHz = hz->get<double>();
    lastTick = *tick;
    snapshots.add(SnapshotEvent{});
  } else if (*type == "turn") {
    const auto n = intMember("n");
    const Json* list = member("c");
    if (!n || !list) return;
    auto turn = LockstepTurn::parse(*n, *list);
    if (!turn) return;
    // Updated before the event goes out: an input sent from a listener of turn 7 already carries
    // tick 7.
    lastTick = *n;
    turns.add(*turn);
  } else if (*type == "desync") {
    if (const auto tick = intMember("tick")) desyncs.add(*tick);
  } else if (*type == "snap") {
    const auto tick = intMember("tick");
    const std::string* delta = jsonString(e, "delta");
    // The decoded bytes are thrown away; decoding serves only to reject a bad delta, which then
    // gets no ack.
    if (!tick || !delta || !base64Decode(*delta)) return;
    lastTick = *tick;
    snapshots.add(SnapshotEvent{});
    send({{"t", "ack"}, {"tick", *tick}});
  } else if (*type == "over") {
    const Json* r = member("result");
    // A missing result completes with {}, while one of the wrong type is ignored, so a later
    // "over" can still complete it.
    if (r && !r->is_object()) return;
    result.complete(r ? *r : Json::object());  // later "over" messages change nothing
  } else if (*type == "chat") {
    chat.add(e);
  } else if (*type == "report") {
    const Json* ok = member("ok");
    // Only a literal true counts as success; a missing or non-boolean "ok" is reported as false.
    reports.add(ok && ok->is_boolean() && ok->get<bool>());
  } else if (*type == "error") {
    const std::string* msg = jsonString(e, "msg");
    snapshots.addError(msg ? *msg : "server error");
  }
  // "pong" and the lobby messages have no effect here: they were on `messages`.
}

}  // namespace qv
