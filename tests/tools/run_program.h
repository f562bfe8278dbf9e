// Runs quorvale-sim as a person would and captures what it prints.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace qv::test {

struct ProgramRun {
  int status;
  std::string out;
};

// `args` is appended to the program path as shell words; stderr is merged
// into the output only when `withErrors` is set.
inline ProgramRun runSim(const std::string& args, bool withErrors = false) {
  const std::string command = std::string("'") + QV_SIM_PROGRAM + "' " + args + (withErrors ? " 2>&1" : " 2>/dev/null");
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, ""};
  std::string out;
  std::array<char, 4096> buffer{};
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  const int raw = pclose(pipe);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out};
}

}  // namespace qv::test
