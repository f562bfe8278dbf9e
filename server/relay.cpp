// Connections: hello, rate limits, routing of messages, time limits.
#include "server/relay.h"

#include <algorithm>
#include <regex>

#include <openssl/rand.h>

namespace qv::server {

namespace {

// The whole string must match: "g_" and 14 to 60 more characters, so 16 to 62 in all. The static
// pattern is compiled once, on first use.
bool validGuest(const std::string& guest) {
  static const std::regex pattern("^g_[A-Za-z0-9_-]{14,60}$");
  return std::regex_match(guest, pattern);
}

// Time limits are checked only in sweeps at least this far apart, so one that runs out just after
// a sweep is noticed about 250 ms late.
constexpr int64_t kSweepEveryMs = 250;

}  // namespace

// The text is serialized once and shared, so sending it to a whole room needs no copy for each
// member.
Text textOf(const Json& message) { return std::make_shared<const std::string>(message.dump()); }

std::string randomToken(std::size_t length, std::string_view alphabet) {
  // Room ids and codes are what keeps an unlisted room private, so they come
  // from the secure generator. The alphabets have 32 letters: no bias.
  std::vector<unsigned char> bytes(length);
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) throw std::runtime_error("no secure random bytes");
  std::string out;
  // With 32 letters each one stands for exactly 8 of the 256 byte values; byte 37 picks index 5. A
  // length that does not divide 256 would favour the first letters.
  for (unsigned char b : bytes) out += alphabet[b % alphabet.size()];
  return out;
}

// Drops control characters, cuts to `maxChars` characters (not bytes) and then trims spaces.
// Leading spaces still count toward the limit, because the trimming comes last.
std::string cleanName(const std::string& raw, std::size_t maxChars, const std::string& fallback) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t k = 0; k < raw.size();) {
    // The text came through the JSON parser, so it is valid UTF-8: a lead
    // byte tells the length of its character.
    const auto lead = static_cast<unsigned char>(raw[k]);
    // For example, lead byte 0xC3 starts a character of 2 bytes and 0xE2 one of 3. Whole
    // characters are copied or skipped, so the cut never splits one.
    const std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const bool control = lead < 0x20 || lead == 0x7F;
    if (!control) {
      if (chars == maxChars) break;
      out.append(raw, k, len);
      ++chars;
    }
    k += len;
  }
  const auto first = out.find_first_not_of(' ');
  // True for an empty result as well as for one made of spaces alone.
  if (first == std::string::npos) return fallback;
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

Relay::Relay(ServerSettings settings, Outbox& out, LogSink log)
    : settings_(std::move(settings)), out_(out), log_(std::move(log)) {}

void Relay::opened(ConnId id, int64_t nowMs) {
  Conn& c = conns_[id];
  c.openedAt = nowMs;
  // The allowance starts full, so a new client can send its whole burst at once.
  c.tokens = settings_.messageBurst;
  c.refilledAt = nowMs;
}

void Relay::closed(ConnId id, int64_t nowMs) {
  const auto it = conns_.find(id);
  if (it == conns_.end()) return;
  // A copy, because erasing the entry destroys the original and its room and member are still
  // needed below.
  const Conn c = it->second;
  conns_.erase(it);
  log_({{"event", "closed"}, {"conn", id}, {"dropped", c.dropped}});
  const auto room = rooms_.find(c.room);
  if (room == rooms_.end()) return;
  Member* m = room->second.member(c.member);
  // The member may already be attached to a newer connection; the late end of the old one must not
  // mark them as away.
  if (!m || m->conn != id) return;
  // Gone without "leave": the member stays (and keeps a seat in a running
  // match) and can come back with the room's id.
  m->conn.reset();
  m->awaySince = nowMs;
  if (!room->second.anyonePresent()) room->second.emptySince = nowMs;
  pushLobby(room->second);
  // The end of a match waits only for connected seats, so this departure may have removed the last
  // one still to report.
  checkOver(room->second);
}

// A token bucket: time adds tokens up to messageBurst and each message takes one. At 20 messages
// per second, 150 ms add 3 tokens and 30 ms add 0.6; fractions are kept for the next call.
bool Relay::withinRate(Conn& c, int64_t nowMs) {
  c.tokens = std::min(settings_.messageBurst,
                      c.tokens + static_cast<double>(nowMs - c.refilledAt) * settings_.messagesPerSecond / 1000.0);
  c.refilledAt = nowMs;
  if (c.tokens < 1) return false;
  c.tokens -= 1;
  return true;
}

void Relay::received(ConnId id, std::string_view text, int64_t nowMs) {
  const auto it = conns_.find(id);
  if (it == conns_.end() || it->second.closing) return;
  Conn& c = it->second;
  // Size and rate are checked before parsing, so text over a limit costs no JSON work. Pings and
  // malformed messages use up tokens too.
  if (text.size() > settings_.maxMessageBytes) return dropConn(id, "message too large");
  if (!withinRate(c, nowMs)) return dropConn(id, "message rate");

  const auto envelope = decodeEnvelope(text);
  const std::string* type = envelope ? jsonString(*envelope, "t") : nullptr;
  if (!type) {
    ++c.dropped;
    return;
  }
  const Json& e = *envelope;
  if (*type == "ping") {
    const auto ts = e.find("ts");
    // Pings are answered even before the hello. One without a numeric "ts" gets no reply and is
    // not counted as dropped.
    if (ts != e.end() && ts->is_number()) out_.send(id, textOf({{"t", "pong"}, {"ts", *ts}}));
    return;
  }
  if (!c.greeted) {
    if (*type == "hello") return hello(id, c, e);
    ++c.dropped;
    return;
  }
  // A connection stores ids rather than pointers, so room and member are looked up for every
  // message and a room closed meanwhile is simply not found.
  const auto room = rooms_.find(c.room);
  Member* m = room == rooms_.end() ? nullptr : room->second.member(c.member);
  if (!m || m->conn != id) {
    ++c.dropped;  // browsing, or no longer in a room
    return;
  }
  roomMessage(id, c, room->second, *m, *type, e, nowMs);
}

void Relay::hello(ConnId id, Conn& c, const Json& e) {
  const auto params = e.find("params");
  const std::string* guest = params != e.end() ? jsonString(*params, "guest") : nullptr;
  // A guest that was found also proves that `params` exists and is an object, which the
  // dereference below relies on.
  if (!guest || !validGuest(*guest)) return refuse(id, "bad hello");
  const std::string* module = jsonString(e, "module");
  // A hello without "module" is accepted; only a different name is refused.
  if (module && *module != "quorvale") return refuse(id, "unknown module");
  c.greeted = true;
  c.guest = *guest;
  const Json& p = *params;
  const std::string* rawName = jsonString(p, "name");
  const std::string name = cleanName(rawName ? *rawName : "", 24, "Player");
  const auto flag = [&](const char* key) {
    const auto it = p.find(key);
    return it != p.end() && it->is_boolean() && it->get<bool>();
  };

  // The first kind that matches wins, in this order: browse, create, join by id, join by code.
  if (flag("browse")) {
    log_({{"event", "hello"}, {"conn", id}, {"kind", "browse"}});
    return sendListing(id, c.guest);
  }
  if (flag("lobby_create")) return createRoom(id, c, p, name);
  if (const std::string* roomId = jsonString(p, "lobby")) {
    const auto room = rooms_.find(*roomId);
    if (room == rooms_.end()) return refuse(id, "room not found");
    return joinRoom(id, c, room->second, false, name);
  }
  if (const std::string* code = jsonString(p, "lobby_code")) {
    std::string upper = *code;
    // The lambda takes unsigned char because toupper is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return std::toupper(ch); });
    const auto room = codes_.find(upper);
    if (room == codes_.end()) return refuse(id, "room not found");
    // at() throws if a code names a room that no longer exists, so codes_ and rooms_ must be
    // changed together.
    return joinRoom(id, c, rooms_.at(room->second), true, name);
  }
  refuse(id, "bad hello");
}

// A final error: the client gives up, so the connection ends with it.
void Relay::refuse(ConnId id, const std::string& msg) {
  // Sent before the close is requested, so that the client can still learn the reason.
  out_.send(id, textOf({{"t", "error"}, {"msg", msg}}));
  dropConn(id, msg);
}

void Relay::dropConn(ConnId id, const std::string& reason) {
  const auto it = conns_.find(id);
  if (it == conns_.end() || it->second.closing) return;
  // The flag makes a second call do nothing and has received() ignore further text. The entry
  // itself stays until closed() erases it, so a Conn reference held by a caller remains valid.
  it->second.closing = true;
  log_({{"event", "closing"}, {"conn", id}, {"reason", reason}});
  out_.close(id);
}

void Relay::sendListing(ConnId id, const std::string& guest) {
  Json open = Json::array();
  for (const auto& [roomId, room] : rooms_) {
    const bool mine = std::any_of(room.members.begin(), room.members.end(),
                                  [&](const Member& m) { return m.guest == guest; });
    // An unlisted room is shown only to guests who are members of it, which lets them find their
    // way back.
    if (!room.listed && !mine) continue;
    const auto present = std::count_if(room.members.begin(), room.members.end(),
                                       [](const Member& m) { return m.conn.has_value(); });
    open.push_back({{"room", roomId},
                    {"name", room.name},
                    {"players", present},
                    {"capacity", settings_.roomCapacity},
                    {"live", room.match.has_value()},
                    {"member", mine}});
  }
  out_.send(id, textOf({{"t", "listing"}, {"open", open}}));
}

// Each call sends one turn to every relaying room, even when no input is pending, so the caller's
// pace is the turn rate.
void Relay::tick(int64_t nowMs) {
  for (auto& [id, room] : rooms_)
    if (room.match && room.match->relaying) sendTurn(room);
  if (nowMs - lastSweep_ >= kSweepEveryMs) {
    lastSweep_ = nowMs;
    sweep(nowMs);
  }
}

void Relay::sweep(int64_t nowMs) {
  for (auto& [id, c] : conns_)
    if (!c.greeted && !c.closing && nowMs - c.openedAt > settings_.helloTimeoutMs) {
      c.closing = true;
      log_({{"event", "closing"}, {"conn", id}, {"reason", "no hello"}});
      out_.close(id);
    }

  // Rooms are collected first and closed after the loop, since erasing one from rooms_ here would
  // break the iteration.
  std::vector<std::string> abandoned;
  for (auto& [id, room] : rooms_) {
    if (room.match) {
      Match& match = *room.match;
      if (!match.relaying && nowMs - match.startedAt > settings_.loadTimeoutMs) {
        // Turns start with the next tick(), whoever is still loading.
        match.relaying = true;
        log_({{"event", "load timeout"}, {"room", id}, {"loaded", match.loaded.size()}, {"seats", match.seats.size()}});
      }
      // A match whose players are all gone for good ends without a result,
      // so that whoever waits in the room can play the next one.
      const bool deserted = std::all_of(match.seats.begin(), match.seats.end(), [&](const std::string& seat) {
        // A seat is gone when its member has left the room or has been away past the limit; a
        // short disconnect does not count.
        const Member* m = room.member(seat);
        return !m || (!m->conn && nowMs - m->awaySince > settings_.awayTimeoutMs);
      });
      // Reports already gathered take precedence over a deserted match. finishMatch() resets
      // room.match, so `match` must not be used after this.
      if (!match.overs.empty() && nowMs - match.firstOverAt > settings_.overTimeoutMs)
        finishMatch(room, true);
      else if (deserted)
        finishMatch(room, false);
    }
    // A room with nobody connected is kept or closed as a whole; its members are not removed one
    // by one.
    if (!room.anyonePresent()) {
      if (nowMs - room.emptySince > settings_.awayTimeoutMs) abandoned.push_back(id);
      continue;
    }
    // Outside a match, members who stay away too long are let go; in a
    // match they keep their seat for as long as it runs.
    std::vector<std::string> gone;
    // The ids are gathered first because removeMember() changes the list being walked. room.match
    // is tested again, as the match may have ended just above, and its seats then protect nobody.
    for (const Member& m : room.members)
      if (!m.conn && nowMs - m.awaySince > settings_.awayTimeoutMs && !(room.match && room.match->seated(m.id)))
        gone.push_back(m.id);
    for (const std::string& m : gone) removeMember(room, m);
    if (!gone.empty()) pushLobby(room);
  }
  for (const std::string& id : abandoned) {
    log_({{"event", "room abandoned"}, {"room", id}});
    closeRoom(id);
  }
}

void Relay::shutdown() {
  const Text closedText = textOf({{"t", "error"}, {"msg", "room closed"}});
  // The notice goes out while the rooms still know their members; only then are connections closed
  // and the maps cleared. A later closed() finds no room and stops there.
  for (const auto& [id, room] : rooms_) toPresent(room, closedText);
  for (auto& [id, c] : conns_)
    if (!c.closing) {
      c.closing = true;
      out_.close(id);
    }
  rooms_.clear();
  codes_.clear();
}

// "players" counts connected members of all rooms, in a match or not; someone who only browses
// appears just in "connections", which also includes those still closing.
Json Relay::health(int64_t nowMs) const {
  int64_t matches = 0, players = 0;
  for (const auto& [id, room] : rooms_) {
    matches += room.match ? 1 : 0;
    for (const Member& m : room.members) players += m.conn ? 1 : 0;
  }
  return {{"status", "ok"},
          {"rooms", rooms_.size()},
          {"matches", matches},
          {"players", players},
          {"connections", conns_.size()},
          {"uptimeSeconds", nowMs / 1000}};
}

}  // namespace qv::server
