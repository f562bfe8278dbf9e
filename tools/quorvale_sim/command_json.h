// Commands as JSON objects: the key "type" (the class name) and exactly the
// command's fields under their own names; formation by name, attackMove as
// a boolean, texts as UTF-8 strings.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "sim/command.h"

namespace qv {

// A JSON command that cannot be turned into a Command; the message names the problem.
struct CommandJsonError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

nlohmann::ordered_json commandToJson(const Command& command);
Command commandFromJson(const nlohmann::json& json);

}  // namespace qv
