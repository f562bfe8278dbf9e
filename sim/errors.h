// The three kinds of failure the simulation raises. Format errors come from
// untrusted bytes and are handled by whoever decodes them; argument and state
// errors are programming errors or exhausted fixed limits that stop a match.
#pragma once

#include <stdexcept>
#include <string>

namespace qv {

// Bytes that do not form a valid value ("truncated varint", "unknown command tag 27").
struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A caller passed a value outside an operation's domain. `name` is the argument's name.
struct ArgumentError : std::invalid_argument {
  ArgumentError(const std::string& name, const std::string& message)
      : std::invalid_argument(name + ": " + message), argument(name) {}
  std::string argument;
};

// A fixed limit of the simulation was exhausted ("more than 65535 standing buildings").
struct StateError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace qv
