// A room's match: welcomes, loading, inputs numbered into turns, hash
// comparison and the end of the match.
#include <algorithm>

#include "netcore/base64.h"
#include "server/relay.h"

namespace qv::server {

namespace {

constexpr std::size_t kMaxWinners = 16;
constexpr std::size_t kMaxWinnerText = 64;
// Hashes kept for comparison: clients send one every 50 ticks, so this
// covers a client that lags far behind, and bounds what a client that sends
// a hash for every tick can make the server hold.
constexpr std::size_t kHashesKept = 512;

// An end report worth gathering: {"winners": [ids...], "ticks": n}.
bool validResult(const Json& result) {
  if (!result.is_object()) return false;
  const auto winners = result.find("winners");
  if (winners == result.end() || !winners->is_array() || winners->size() > kMaxWinners) return false;
  for (const Json& w : *winners)
    if (!w.is_string() || w.get_ref<const std::string&>().size() > kMaxWinnerText) return false;
  const auto ticks = result.find("ticks");
  return ticks == result.end() || jsonInt(*ticks).has_value();
}

}  // namespace

void Relay::startMatch(Room& room, int64_t nowMs) {
  Match match;
  match.settings = room.settings;
  match.startedAt = nowMs;
  for (Member& m : room.members) {
    m.ready = false;
    if (m.conn && static_cast<int64_t>(match.seats.size()) < settings_.roomCapacity) {
      match.seats.push_back(m.id);
      match.names[m.id] = m.name;
    }
  }
  room.match = std::move(match);
  log_({{"event", "match started"}, {"room", room.id}, {"seats", room.match->seats.size()}});
  pushLobby(room);
  for (const Member& m : room.members)
    if (room.match->seated(m.id)) sendWelcome(room, m);
}

void Relay::sendWelcome(const Room& room, const Member& m) {
  const Match& match = *room.match;
  // The log holds every turn so far, so that a client that lost everything
  // (a restarted program) can replay the match from its start.
  Json log = Json::array();
  auto played = match.played.begin();
  for (int64_t n = 0; n < match.next; ++n) {
    Json inputs = Json::array();
    if (played != match.played.end() && played->first == n) {
      for (const auto& [who, payload] : played->second) inputs.push_back({who, payload});
      ++played;
    }
    log.push_back({n, std::move(inputs)});
  }
  Json welcome{{"t", "welcome"},
               {"lockstep", true},
               {"tickHz", settings_.tickHz},
               {"room", room.id},
               {"you", m.id},
               {"settings", match.settings},
               {"seats", match.seats},
               {"names", match.names},
               {"turn", match.next},
               {"log", std::move(log)}};
  if (match.desync) welcome["desync"] = *match.desync;
  toMember(m, textOf(welcome));
}

void Relay::matchMessage(Room& room, Member& m, const std::string& type, const Json& e, int64_t nowMs) {
  Match& match = *room.match;
  if (type == "input") {
    // The client's "tick" is only a hint: every input goes into the next turn.
    const std::string* payload = jsonString(e, "payload");
    if (!payload || payload->size() > (settings_.maxPayloadBytes + 2) / 3 * 4 || !base64Decode(*payload)) return;
    if (match.pending.size() >= settings_.maxInputsPerTurn) return;
    match.pending.emplace_back(m.id, *payload);
  } else if (type == "loaded") {
    match.loaded.insert(m.id);
    checkLoaded(room);
  } else if (type == "hash") {
    const auto tick = e.contains("tick") ? jsonInt(e["tick"]) : std::nullopt;
    const auto hash = e.contains("h") ? jsonInt(e["h"]) : std::nullopt;
    // A client can only hash a tick whose turn it has.
    if (!tick || !hash || *tick < 1 || *tick > match.next) return;
    const auto [first, isNew] = match.hashes.emplace(*tick, *hash);
    if (!isNew && first->second != *hash && !match.desync) {
      match.desync = *tick;
      log_({{"event", "desync"}, {"room", room.id}, {"tick", *tick}, {"member", m.id}});
      toSeats(room, textOf({{"t", "desync"}, {"tick", *tick}}));
    }
    if (match.hashes.size() > kHashesKept) match.hashes.erase(match.hashes.begin());
  } else if (type == "over") {
    const auto result = e.find("result");
    if (result == e.end() || !validResult(*result)) return;
    const bool again = std::any_of(match.overs.begin(), match.overs.end(), [&](const auto& o) { return o.first == m.id; });
    if (again) return;
    if (match.overs.empty()) match.firstOverAt = nowMs;
    match.overs.emplace_back(m.id, *result);
    checkOver(room);
  }
}

// Turns start once every seat has loaded; a seat whose member left the
// room will never load, and nobody waits for it.
void Relay::checkLoaded(Room& room) {
  if (!room.match || room.match->relaying) return;
  Match& match = *room.match;
  const bool all = std::all_of(match.seats.begin(), match.seats.end(),
                               [&](const std::string& seat) { return match.loaded.count(seat) || !room.member(seat); });
  if (!all) return;
  match.relaying = true;
  log_({{"event", "match loaded"}, {"room", room.id}});
}

void Relay::sendTurn(Room& room) {
  Match& match = *room.match;
  Json inputs = Json::array();
  for (const auto& [who, payload] : match.pending) inputs.push_back({who, payload});
  toSeats(room, textOf({{"t", "turn"}, {"n", match.next}, {"c", std::move(inputs)}}));
  if (!match.pending.empty()) match.played.emplace(match.next, std::move(match.pending));
  match.pending.clear();
  ++match.next;
}

void Relay::toSeats(const Room& room, const Text& text) {
  for (const Member& m : room.members)
    if (room.match->seated(m.id)) toMember(m, text);
}

// The end is agreed once every seated member still here has reported it.
void Relay::checkOver(Room& room) {
  if (!room.match || room.match->overs.empty()) return;
  const Match& match = *room.match;
  for (const std::string& seat : match.seats) {
    const Member* s = room.member(seat);
    const bool reported =
        std::any_of(match.overs.begin(), match.overs.end(), [&](const auto& o) { return o.first == seat; });
    if (s && s->conn && !reported) return;
  }
  finishMatch(room, true);
}

void Relay::finishMatch(Room& room, bool reported) {
  Match& match = *room.match;
  if (reported && !match.overs.empty()) {
    // The clients run the same simulation, so their reports agree unless
    // something diverged; the most common one wins, the earliest on a tie.
    const Json* chosen = &match.overs.front().second;
    std::size_t best = 0;
    for (const auto& [who, result] : match.overs) {
      const auto votes = static_cast<std::size_t>(std::count_if(
          match.overs.begin(), match.overs.end(), [&](const auto& o) { return o.second["winners"] == result["winners"]; }));
      if (votes > best) best = votes, chosen = &result;
    }
    Json result{{"winners", (*chosen)["winners"]}};
    if (chosen->contains("ticks")) result["ticks"] = *jsonInt((*chosen)["ticks"]);
    log_({{"event", "match over"}, {"room", room.id}, {"turns", match.next}, {"winners", result["winners"]}});
    toSeats(room, textOf({{"t", "over"}, {"result", result}}));
  } else {
    log_({{"event", "match ended"}, {"room", room.id}, {"turns", match.next}});
  }
  room.match.reset();
  for (Member& m : room.members) m.ready = false;
  pushLobby(room);
}

}  // namespace qv::server
