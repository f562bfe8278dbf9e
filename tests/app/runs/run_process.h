#pragma once
// Runs a program the way a person or a script would, for tests of the whole
// quorvale binary: captures its output and exit status, with a time limit.

#include <chrono>
#include <string>
#include <vector>

namespace qv::testing {

struct ProcessResult {
  bool started = false;   // false when the program could not be executed
  bool timedOut = false;  // killed (with everything it started) at the limit
  int exitCode = -1;      // -1 when it did not exit normally
  std::string out;
  std::string err;
};

struct ProcessRequest {
  std::vector<std::string> argv;       // argv[0] is looked up in PATH
  std::vector<std::string> unsetEnv;   // removed from the inherited environment
  std::chrono::seconds timeout{30};
};

ProcessResult runProcess(const ProcessRequest& request);

}  // namespace qv::testing
