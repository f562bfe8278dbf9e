// The entry points the fuzzers drive. Each takes untrusted bytes, expects the
// decoders' own errors (which it swallows) and lets anything else escape: an
// uncaught exception, a sanitizer report or a broken round trip is a finding.
// The same functions replay the stored corpus in the ordinary test run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace qv::fuzz {

// A property the entry point checks on decoded data did not hold.
struct Finding : std::logic_error {
  using std::logic_error::logic_error;
};

// Command bytes decoded one after another and applied to a small live match,
// which steps after each of them. The first byte chooses the sender and
// whether debug commands are allowed.
void commandBytes(const uint8_t* data, std::size_t size);

// A map file: decoded, and when it decodes, written and decoded again to the
// same map.
void mapFile(const uint8_t* data, std::size_t size);

// A scenario document: read, and when it is valid and small, run.
void scenarioJson(const uint8_t* data, std::size_t size);

// A message from the relay server, handled twice by a live server
// connection with a listener on every stream; any member of it that is a
// list is also read as a turn's inputs, whose payloads must be canonical.
void envelope(const uint8_t* data, std::size_t size);

}  // namespace qv::fuzz
