// Integer helpers every rule shares. The simulation never touches floating
// point: all clients must compute bit-identical results.
#pragma once

#include <cstdint>

#include "map/int_math.h"

namespace qv {

// Fixed-point positions: 1024 units per cell.
constexpr int64_t kCellUnits = 1024;
constexpr int64_t kHalfCell = 512;

// Floor of the square root, by the Newton iteration every rule uses.
// Throws ArgumentError("x") for negative n.
int64_t isqrt(int64_t n);


constexpr int64_t cellCentre(int64_t c) { return c * kCellUnits + kHalfCell; }

}  // namespace qv
