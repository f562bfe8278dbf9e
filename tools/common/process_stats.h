// What this process has used so far: its peak resident memory and CPU time.
#pragma once

#include <sys/resource.h>

#include <cstdint>

namespace qv {

inline rusage processUsage() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage;
}

inline int64_t peakResidentBytes() {
  return static_cast<int64_t>(processUsage().ru_maxrss) * 1024;  // Linux counts kilobytes
}

// User and system time together: on a shared machine a fairer clock than the wall.
inline double cpuSeconds() {
  const rusage u = processUsage();
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(u.ru_utime) + seconds(u.ru_stime);
}

}  // namespace qv
