/*
 * Reads back the varints that the encoders in the header write, hashes byte spans, and converts
 * text between UTF-8 and UTF-16. In the reader, i, ints and str take their numbers through u,
 * which alone advances the position, so its errors also cover bad counts and elements. The text
 * converters reject nothing: malformed input becomes U+FFFD and the conversion goes on.
 */
#include "sim/bytes.h"

#include "sim/errors.h"

namespace qv {

// Seven bits come from each byte, lowest group first, and a byte below 128 ends the value: AC 02
// gives 44 + (2 << 7) = 300. A ninth byte is refused before it is read, so the result fits in 56
// bits and is never negative.
int64_t ByteReader::u() {
  uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    if (shift >= 56) throw FormatError("varint too long");
    if (pos_ >= bytes_.size()) throw FormatError("truncated varint");
    const uint8_t b = bytes_[pos_++];
    value |= static_cast<uint64_t>(b & 127) << shift;
    if (b < 128) break;
  }
  return static_cast<int64_t>(value);
}

// Undoes zigzag, where odd values stand for negatives: 3 gives 4 / -2 = -2, and 4 gives 2.
int64_t ByteReader::i() {
  const int64_t z = u();
  return (z & 1) ? (z + 1) / -2 : z / 2;
}

std::vector<int64_t> ByteReader::ints() {
  const int64_t n = u();
  std::vector<int64_t> out;
  // The count comes from untrusted bytes: every element takes at least one
  // byte, so never reserve more than what is left.
  out.reserve(static_cast<std::size_t>(std::min<int64_t>(n, static_cast<int64_t>(remaining()))));
  // A count larger than the data ends in the truncated varint error of u, not in a short list.
  for (int64_t k = 0; k < n; ++k) out.push_back(i());
  return out;
}

std::u16string ByteReader::str() {
  const int64_t n = u();
  std::u16string out;
  out.reserve(static_cast<std::size_t>(std::min<int64_t>(n, static_cast<int64_t>(remaining()))));
  for (int64_t k = 0; k < n; ++k) {
    const int64_t unit = u();
    // A code unit is 16 bits; anything wider would not survive a round trip.
    if (unit > 0xFFFF) throw FormatError("code unit out of range");
    out.push_back(static_cast<char16_t>(unit));
  }
  return out;
}

uint32_t fnv1a(std::span<const uint8_t> bytes) {
  uint32_t h = kFnvOffset;
  for (uint8_t b : bytes) h = (h ^ b) * kFnvPrime;
  return h;
}

std::u16string utf8ToUtf16(std::string_view s) {
  std::u16string out;
  std::size_t k = 0;
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(s[at]); };
  while (k < s.size()) {
    const unsigned char c = byte(k);
    uint32_t cp;
    std::size_t len;
    if (c < 0x80) {
      cp = c, len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F, len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F, len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07, len = 4;
    } else {
      out.push_back(u'\uFFFD');
      ++k;
      continue;
    }
    bool ok = k + len <= s.size();
    for (std::size_t j = 1; ok && j < len; ++j) {
      if ((byte(k + j) & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (byte(k + j) & 0x3F);
    }
    // Smallest code point that needs each length, indexed by len: C0 80 decodes to 0, below 0x80,
    // and is rejected as overlong.
    static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(u'\uFFFD');
      // Only the lead byte is skipped, so text right after a broken sequence survives: E2 41 gives
      // U+FFFD, then A.
      ++k;
      continue;
    }
    k += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string utf16ToUtf8(std::u16string_view s) {
  std::string out;
  for (std::size_t k = 0; k < s.size(); ++k) {
    uint32_t cp = s[k];
    if (cp >= 0xD800 && cp <= 0xDBFF && k + 1 < s.size() && s[k + 1] >= 0xDC00 && s[k + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[k + 1] - 0xDC00);
      ++k;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace qv
