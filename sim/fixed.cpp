#include "sim/fixed.h"

#include "sim/errors.h"

namespace qv {

int64_t isqrt(int64_t n) {
  if (n < 0) throw ArgumentError("x", "must be >= 0");
  if (n < 2) return n;
  int64_t r = n;
  int64_t c = n / 2 + (n & 1);  // (n + 1) div 2 without overflowing at the top of the range
  while (c < r) {
    r = c;
    c = (c + n / c) / 2;
  }
  return r;
}

}  // namespace qv
