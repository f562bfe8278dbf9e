// Reading a whole input file with messages a person can act on: a folder, a
// device or a missing file is named as such instead of surfacing as a stream
// failure.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::cli {

struct ReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws ReadError "PATH: no such file", "PATH is a folder, not a file",
// "PATH is not a regular file", "PATH is larger than N MB", "cannot read PATH: ...".
std::vector<uint8_t> readFileBytes(const std::filesystem::path& path, int64_t maxBytes);
std::string readFileText(const std::filesystem::path& path, int64_t maxBytes);

}  // namespace qv::cli
