/*
 * Checks base64 encoding and decoding against known pairs, by round trip, and with malformed text
 * that the decoder must refuse.
 */
#include "netcore/base64.h"

#include <gtest/gtest.h>

#include <random>

namespace qv {
namespace {

std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  const std::pair<std::string_view, std::string_view> vectors[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}, {"\xff\xfe\xfd", "//79"}, {"\xfb\xff", "+/8="}};
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(base64Encode(bytesOf(plain)), encoded);
    EXPECT_EQ(base64Decode(encoded), bytesOf(plain)) << encoded;
  }
}

TEST(Base64, RoundTripsEveryLength) {
  std::mt19937 rng(3);
  // Consecutive lengths cover all three remainders modulo 3, and so each form of padding.
  for (std::size_t n = 0; n < 300; ++n) {
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes) << n;
  }
}

TEST(Base64, RejectsAnythingButCanonicalPaddedText) {
  // "Zh==" and "Zm9=" are well formed, but the unused low bits of their last character are not
  // zero; the canonical spellings are "Zg==" and "Zm8=".
  for (std::string_view bad : {"Zg", "Zg=", "Zm9", "Z===", "====", "Zg==Zg==", "Zm=v", "Zm9v\n", " Zm9v", "Zm9v ",
                               "Zm-v", "Zm_v", "Zh==", "Zm9=", "Zm8/=", "ZÃ=="}) {
    EXPECT_FALSE(base64Decode(bad).has_value()) << bad;
  }
  // The explicit length keeps the embedded NUL, which would otherwise end the text after a valid
  // "Zm9v".
  EXPECT_FALSE(base64Decode(std::string_view("Zm9v\0AAA", 8)).has_value());
}

}  // namespace
}  // namespace qv
