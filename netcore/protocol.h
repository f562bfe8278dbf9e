// The lockstep protocol's envelopes: one JSON object per text message, its
// type in member "t", binary payloads as base64 strings. Everything here
// reads untrusted text: a message of the wrong shape gives none, never a
// partial value.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace qv {

using Json = nlohmann::json;

// The text parsed as JSON, if it is a JSON object.
std::optional<Json> decodeEnvelope(std::string_view text);

// Any JSON number, truncated toward zero; none for other types and for
// numbers outside the 64-bit range.
std::optional<int64_t> jsonInt(const Json& value);

// The string member `key` of an object, if present and a string.
const std::string* jsonString(const Json& object, std::string_view key);

// A relayed input: the sender's player id and its payload bytes.
using RelayedInput = std::pair<std::string, std::vector<uint8_t>>;

struct LockstepTurn {
  int64_t n = 0;  // the turn number, equal to the network tick it belongs to
  std::vector<RelayedInput> inputs;  // in the server's order, which is the order they apply

  // From a list of [player id, base64 payload] pairs; none if any element is
  // malformed or any payload is not valid base64.
  static std::optional<LockstepTurn> parse(int64_t n, const Json& list);
  bool operator==(const LockstepTurn&) const = default;
};

struct LockstepWelcome {
  std::string room;
  std::string you;                            // this client's player id
  Json settings = Json::object();             // the room's match settings
  std::vector<std::string> seats;             // player ids in seat order
  std::map<std::string, std::string> names;   // player id to display name
  int64_t turn = 0;                           // the next turn the server will send
  std::vector<LockstepTurn> log;              // turns already played
  std::optional<int64_t> desync;              // a desync already recorded for this match

  // From a "welcome" envelope with "lockstep": true (its "tickHz" is read by
  // the connection); none when a member is missing or of the wrong type.
  static std::optional<LockstepWelcome> parse(const Json& envelope);
};

}  // namespace qv
