/*
 * Reads a whole file into a byte vector or a string through one shared template. The path's type
 * and size are checked before the file is opened or memory is set aside. Failures found on the way
 * are thrown as ReadError with the path in the message.
 */
#include "tools/common/read_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace qv::cli {

namespace {

template <class Out>
Out readAll(const std::filesystem::path& path, int64_t maxBytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  // Tested before ec, which a missing path may set too.
  if (status.type() == fs::file_type::not_found) throw ReadError(path.string() + ": no such file");
  if (ec) throw ReadError("cannot read " + path.string() + ": " + ec.message());
  if (status.type() == fs::file_type::directory) throw ReadError(path.string() + " is a folder, not a file");
  // Devices and pipes could be endless (/dev/zero): only plain files are inputs.
  if (status.type() != fs::file_type::regular) throw ReadError(path.string() + " is not a regular file");
  const auto size = fs::file_size(path, ec);
  if (ec) throw ReadError("cannot read " + path.string() + ": " + ec.message());
  // A file of exactly maxBytes passes. The shift rounds the limit down: 1572864 bytes is reported
  // as 1 MB.
  if (static_cast<int64_t>(size) > maxBytes)
    throw ReadError(path.string() + " is larger than " + std::to_string(maxBytes >> 20) + " MB");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ReadError("cannot read " + path.string() + ": " + std::strerror(errno));
  // Parentheses select the count-and-fill constructor; braces would select the initializer-list
  // one.
  Out out(static_cast<std::size_t>(size), 0);
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
  // Catches a file that shrank after it was measured; an empty file passes with 0 equal to 0.
  if (in.gcount() != static_cast<std::streamsize>(size)) throw ReadError("cannot read " + path.string());
  return out;
}

}  // namespace

std::vector<uint8_t> readFileBytes(const std::filesystem::path& path, int64_t maxBytes) {
  return readAll<std::vector<uint8_t>>(path, maxBytes);
}

std::string readFileText(const std::filesystem::path& path, int64_t maxBytes) {
  return readAll<std::string>(path, maxBytes);
}

}  // namespace qv::cli
