// The match's random generator (xorshift128). One per world, drawn from in a
// fixed order by the rules, so every client draws the same numbers.
#pragma once

#include <array>
#include <cstdint>

namespace qv {

class Rng {
 public:
  // Only the low 32 bits of the seed count.
  explicit Rng(int64_t seed);

  uint32_t nextU32();
  // Uniform in [0, bound) by rejection; bound must be 1 to 2^31.
  int64_t nextInt(int64_t bound);
  std::array<int64_t, 4> state() const { return {s0_, s1_, s2_, s3_}; }

  bool operator==(const Rng&) const = default;

 private:
  uint32_t s0_, s1_, s2_, s3_;
};

}  // namespace qv
