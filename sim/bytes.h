// Deterministic byte encoding shared by the command codec and the state
// hash: little-endian base-128 varints, zigzag for signed values.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class ByteWriter {
 public:
  ByteWriter() { bytes_.reserve(256); }

  // Unsigned varint; v must be >= 0 (ArgumentError "v").
  void u(int64_t v);
  // Zigzag then varint.
  void i(int64_t v);
  void ints(std::span<const int64_t> list);
  // Count of UTF-16 code units, then each unit as a varint.
  void str(std::u16string_view s);

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> takeBytes() { return std::move(bytes_); }

  // The raw varint of an unsigned 64-bit value (for zigzagged values past 2^63).
  void varint(uint64_t v) {
    while (v > 127) {
      bytes_.push_back(static_cast<uint8_t>((v & 127) | 128));
      v >>= 7;
    }
    bytes_.push_back(static_cast<uint8_t>(v));
  }

 private:
  std::vector<uint8_t> bytes_;
};

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // At most 8 bytes (56 bits); FormatError "truncated varint" / "varint too long".
  int64_t u();
  int64_t i();
  std::vector<int64_t> ints();
  std::u16string str();

  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return bytes_.size() - pos_; }

 private:
  std::span<const uint8_t> bytes_;
  std::size_t pos_ = 0;
};

constexpr uint64_t zigzag(int64_t v) {
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}

// Run-length packed integer list: length, then packets with an even header
// 2r followed by one value repeated r >= 3 times, or an odd header 2n+1
// followed by n literal values.
void writePacked(ByteWriter& w, std::span<const int64_t> list);

// 32-bit FNV-1a.
uint32_t fnv1a(std::span<const uint8_t> bytes);

// UTF-8 <-> UTF-16 for texts that travel as code units. Malformed UTF-8 and
// lone surrogates become U+FFFD.
std::u16string utf8ToUtf16(std::string_view s);
std::string utf16ToUtf8(std::u16string_view s);

}  // namespace qv
