// Deterministic byte encoding shared by the command codec and the state
// hash: little-endian base-128 varints, zigzag for signed values.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/errors.h"

namespace qv {

constexpr uint64_t zigzag(int64_t v) {
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}

constexpr uint32_t kFnvOffset = 0x811C9DC5u;
constexpr uint32_t kFnvPrime = 16777619u;

// The value encodings, written once for every byte sink: a sink provides
// varint(uint64_t) and gets u, i, ints and str from here.
template <class Sink>
class VarintEncoder {
 public:
  // Unsigned varint; v must be >= 0 (ArgumentError "v").
  void u(int64_t v) {
    if (v < 0) throw ArgumentError("v", "must be >= 0");
    sink().varint(static_cast<uint64_t>(v));
  }
  // Zigzag then varint.
  void i(int64_t v) { sink().varint(zigzag(v)); }
  void ints(std::span<const int64_t> list) {
    u(static_cast<int64_t>(list.size()));
    for (int64_t v : list) i(v);
  }
  // Count of UTF-16 code units, then each unit as a varint.
  void str(std::u16string_view s) {
    u(static_cast<int64_t>(s.size()));
    for (char16_t c : s) u(static_cast<int64_t>(c));
  }

 private:
  Sink& sink() { return static_cast<Sink&>(*this); }
};

// Collects the bytes (initial capacity 256, doubled when full).
class ByteWriter : public VarintEncoder<ByteWriter> {
 public:
  ByteWriter() : buf_(256) {}

  std::span<const uint8_t> bytes() const { return {buf_.data(), len_}; }
  std::vector<uint8_t> takeBytes() {
    buf_.resize(len_);
    len_ = 0;
    return std::move(buf_);
  }

  // The raw varint of an unsigned 64-bit value (for zigzagged values past 2^63).
  void varint(uint64_t v) {
    if (buf_.size() - len_ < 10) buf_.resize(buf_.size() * 2);
    uint8_t* out = buf_.data() + len_;
    while (v > 127) {
      *out++ = static_cast<uint8_t>((v & 127) | 128);
      v >>= 7;
    }
    *out++ = static_cast<uint8_t>(v);
    len_ = static_cast<std::size_t>(out - buf_.data());
  }

 private:
  std::vector<uint8_t> buf_;  // only the first len_ bytes are written
  std::size_t len_ = 0;
};

// Hashes the bytes with 32-bit FNV-1a as they are produced, without keeping
// them: the state hash of a large world is a megabyte of bytes, and hashing
// while encoding lets the two overlap instead of running one after the other.
class HashWriter : public VarintEncoder<HashWriter> {
 public:
  void varint(uint64_t v) {
    while (v > 127) {
      h_ = (h_ ^ static_cast<uint32_t>((v & 127) | 128)) * kFnvPrime;
      v >>= 7;
    }
    h_ = (h_ ^ static_cast<uint32_t>(v)) * kFnvPrime;
  }
  uint32_t hash() const { return h_; }

 private:
  uint32_t h_ = kFnvOffset;
};

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // At most 8 bytes (56 bits); FormatError "truncated varint" / "varint too long".
  int64_t u();
  int64_t i();
  std::vector<int64_t> ints();
  std::u16string str();

  std::size_t remaining() const { return bytes_.size() - pos_; }

 private:
  std::span<const uint8_t> bytes_;
  std::size_t pos_ = 0;
};

// Run-length packed integer list: length, then packets with an even header
// 2r followed by one value repeated r >= 3 times, or an odd header 2n+1
// followed by n literal values.
template <class Writer>
void writePacked(Writer& w, std::span<const int64_t> list) {
  const std::size_t n = list.size();
  w.u(static_cast<int64_t>(n));
  std::size_t p = 0;
  while (p < n) {
    std::size_t r = 1;
    while (p + r < n && list[p + r] == list[p]) ++r;
    if (r >= 3) {
      w.u(static_cast<int64_t>(2 * r));
      w.i(list[p]);
      p += r;
      continue;
    }
    // A literal runs up to the next place where three equal values begin.
    std::size_t q = p;
    while (q + 2 < n && !(list[q] == list[q + 1] && list[q + 1] == list[q + 2])) ++q;
    if (q + 2 >= n) q = n;
    w.u(static_cast<int64_t>(2 * (q - p) + 1));
    for (std::size_t k = p; k < q; ++k) w.i(list[k]);
    p = q;
  }
}

// 32-bit FNV-1a.
uint32_t fnv1a(std::span<const uint8_t> bytes);

// UTF-8 <-> UTF-16 for texts that travel as code units. Malformed UTF-8 and
// lone surrogates become U+FFFD.
std::u16string utf8ToUtf16(std::string_view s);
std::string utf16ToUtf8(std::u16string_view s);

}  // namespace qv
