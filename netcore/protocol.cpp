/*
 * Turns received text and parsed JSON into typed values, checking the shape before reading.
 * decodeEnvelope yields the object, jsonInt and jsonString read single members, and the two parse
 * functions build on them: LockstepWelcome::parse hands the inputs of each log entry to
 * LockstepTurn::parse. Both fill a local value and leave at the first bad member, so a caller
 * needs one test and no state is shared.
 */
#include "netcore/protocol.h"

#include <cmath>

#include "netcore/base64.h"

namespace qv {

std::optional<Json> decodeEnvelope(std::string_view text) {
  // With exceptions off, a syntax error gives a discarded value. That is not an object either, so
  // the next check covers broken text as well as arrays and bare numbers.
  Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!value.is_object()) return std::nullopt;
  return value;
}

std::optional<int64_t> jsonInt(const Json& value) {
  // is_number_integer() is also true for unsigned values, so they are excluded here and get their
  // own range check; otherwise 2^63 would come out negative.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<int64_t>();
  if (value.is_number_unsigned()) {
    const auto u = value.get<uint64_t>();
    if (u > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (value.is_number_float()) {
    // Truncation comes before the range test: 2.9 gives 2 and -2.9 gives -2.
    const double d = std::trunc(value.get<double>());
    // 2^63 is exactly representable; anything from there up does not fit.
    if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
    return static_cast<int64_t>(d);
  }
  return std::nullopt;
}

// The pointer refers into `object`, so it is valid only while that object lives unchanged.
const std::string* jsonString(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return nullptr;
  return it->get_ptr<const std::string*>();
}

std::optional<LockstepTurn> LockstepTurn::parse(int64_t n, const Json& list) {
  if (!list.is_array()) return std::nullopt;
  LockstepTurn turn;
  turn.n = n;
  turn.inputs.reserve(list.size());
  for (const Json& pair : list) {
    // The size is tested before pair[0] and pair[1], because indexing a const array past its end
    // is undefined.
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) return std::nullopt;
    auto payload = base64Decode(pair[1].get_ref<const std::string&>());
    if (!payload) return std::nullopt;
    turn.inputs.emplace_back(pair[0].get<std::string>(), std::move(*payload));
  }
  return turn;
}

std::optional<LockstepWelcome> LockstepWelcome::parse(const Json& envelope) {
  LockstepWelcome w;
  const std::string* room = jsonString(envelope, "room");
  const std::string* you = jsonString(envelope, "you");
  if (!room || !you) return std::nullopt;
  w.room = *room;
  w.you = *you;

  const auto settings = envelope.find("settings");
  if (settings == envelope.end() || !settings->is_object()) return std::nullopt;
  w.settings = *settings;

  const auto seats = envelope.find("seats");
  if (seats == envelope.end() || !seats->is_array()) return std::nullopt;
  for (const Json& seat : *seats) {
    if (!seat.is_string()) return std::nullopt;
    w.seats.push_back(seat.get<std::string>());
  }

  // "names" may be absent, but when present it must be an object: null fails the whole welcome,
  // unlike a null "desync" below.
  if (const auto names = envelope.find("names"); names != envelope.end()) {
    if (!names->is_object()) return std::nullopt;
    for (const auto& [id, name] : names->items()) {
      if (!name.is_string()) return std::nullopt;
      w.names.emplace(id, name.get<std::string>());
    }
  }

  const auto turn = envelope.find("turn");
  if (turn == envelope.end()) return std::nullopt;
  const auto next = jsonInt(*turn);
  if (!next) return std::nullopt;
  w.turn = *next;

  const auto log = envelope.find("log");
  if (log == envelope.end() || !log->is_array()) return std::nullopt;
  for (const Json& entry : *log) {
    if (!entry.is_array() || entry.size() != 2) return std::nullopt;
    const auto n = jsonInt(entry[0]);
    if (!n) return std::nullopt;
    auto played = LockstepTurn::parse(*n, entry[1]);
    if (!played) return std::nullopt;
    w.log.push_back(std::move(*played));
  }

  // Absent (or null) means no desync so far.
  if (const auto desync = envelope.find("desync"); desync != envelope.end() && !desync->is_null()) {
    const auto tick = jsonInt(*desync);
    if (!tick) return std::nullopt;
    w.desync = *tick;
  }
  return w;
}

}  // namespace qv
