// Standard base64 (RFC 4648, with padding), the form binary payloads take
// inside the JSON messages.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

std::string base64Encode(std::span<const uint8_t> bytes);

// None unless `text` is canonical base64: a multiple of four characters from
// the standard alphabet, "=" only as one or two final padding characters, and
// zero bits in the last character's unused low bits (so every byte string
// has exactly one accepted form).
std::optional<std::vector<uint8_t>> base64Decode(std::string_view text);

}  // namespace qv
