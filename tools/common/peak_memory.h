// The most memory this process has held resident so far.
#pragma once

#include <sys/resource.h>

#include <cstdint>

namespace qv {

inline int64_t peakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<int64_t>(usage.ru_maxrss) * 1024;  // Linux counts kilobytes
}

}  // namespace qv
