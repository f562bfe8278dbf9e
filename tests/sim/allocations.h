// Counting heap allocations, to show that a warm pass reuses its storage.
// The program's replacement operator new, which does the counting, is
// defined once for the whole test program, in hpa_test.cpp.
#pragma once

#include <cstdint>

namespace qv::test {

extern bool gCountAllocations;
extern int64_t gAllocations;

}  // namespace qv::test
