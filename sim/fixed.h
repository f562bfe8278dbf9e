// Integer helpers every rule shares. The simulation never touches floating
// point: all clients must compute bit-identical results.
#pragma once

#include <cstdint>

namespace qv {

// Fixed-point positions: 1024 units per cell.
constexpr int64_t kCellUnits = 1024;
constexpr int64_t kHalfCell = 512;

// Floor of the square root, by the Newton iteration every rule uses.
// Throws ArgumentError("x") for negative n.
int64_t isqrt(int64_t n);

// Non-negative remainder for a positive divisor ("mod" in the rules; C++'s %
// truncates like the rules' "div", so only the remainder needs care).
constexpr int64_t mod(int64_t a, int64_t b) {
  int64_t r = a % b;
  return r < 0 ? r + b : r;
}

constexpr int64_t cellCentre(int64_t c) { return c * kCellUnits + kHalfCell; }

}  // namespace qv
