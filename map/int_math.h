// Integer helpers shared by the map generator and the simulation: both must
// compute bit-identical results on every machine.
#pragma once

#include <cstdint>

namespace qv {

// Non-negative remainder for a positive divisor ("mod" in the rules; C++'s %
// truncates like the rules' "div", so only the remainder needs care).
constexpr int64_t mod(int64_t a, int64_t b) {
  const int64_t r = a % b;
  return r < 0 ? r + b : r;
}

}  // namespace qv
