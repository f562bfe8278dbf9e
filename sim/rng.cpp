/*
 * Seeds four 32-bit words, steps them with xorshift and maps the raw output to bounded integers.
 */
#include "sim/rng.h"

#include "sim/errors.h"

namespace qv {

Rng::Rng(int64_t seed)
    : s0_(static_cast<uint32_t>(static_cast<uint64_t>(seed)) ^ 0x9E3779B9u),
      s1_(0x243F6A88u),
      s2_(0xB7E15162u),
      s3_(0x6A09E667u) {
  // The first outputs of xorshift from such a structured state are poor.
  for (int k = 0; k < 16; ++k) nextU32();
}

uint32_t Rng::nextU32() {
  uint32_t t = s0_ ^ (s0_ << 11);
  s0_ = s1_;
  s1_ = s2_;
  s2_ = s3_;
  s3_ = s3_ ^ (s3_ >> 19) ^ t ^ (t >> 8);
  return s3_;
}

int64_t Rng::nextInt(int64_t bound) {
  if (bound < 1 || bound > (int64_t{1} << 31)) throw ArgumentError("bound", "must be 1 to 2^31");
  const uint64_t range = uint64_t{1} << 32;
  // The largest multiple of bound up to 2^32; draws at or past it are repeated, as they would
  // favour low results. For bound 3 only 4294967295 is rejected.
  const uint64_t limit = range - range % static_cast<uint64_t>(bound);
  uint64_t v;
  do {
    v = nextU32();
  } while (v >= limit);
  return static_cast<int64_t>(v % static_cast<uint64_t>(bound));
}

}  // namespace qv
