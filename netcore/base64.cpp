#include "netcore/base64.h"

#include <openssl/evp.h>

namespace qv {

namespace {

// OpenSSL counts in int; nothing on the wire comes near this.
constexpr std::size_t kMaxText = std::size_t{1} << 30;

// Index of a character in the alphabet, or -1.
int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string base64Encode(std::span<const uint8_t> bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  if (bytes.empty()) return out;
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<std::vector<uint8_t>> base64Decode(std::string_view text) {
  // OpenSSL's decoder accepts "=" inside the text, skips white space and
  // always yields 3 bytes per 4 characters, so the form is checked here.
  if (text.size() % 4 != 0 || text.size() > kMaxText) return std::nullopt;
  if (text.empty()) return std::vector<uint8_t>{};
  std::size_t padding = 0;
  if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  const std::size_t dataChars = text.size() - padding;
  for (std::size_t k = 0; k < dataChars; ++k)
    if (sextet(text[k]) < 0) return std::nullopt;
  const int last = sextet(text[dataChars - 1]);
  if (padding == 1 && (last & 0x3) != 0) return std::nullopt;
  if (padding == 2 && (last & 0xF) != 0) return std::nullopt;

  std::vector<uint8_t> out(text.size() / 4 * 3);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(n) - padding);
  return out;
}

}  // namespace qv
