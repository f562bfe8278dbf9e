// The top of every command-line tool: parses, runs, and turns every failure
// into one line and an exit status instead of an abort.
//   0  success (and --help)
//   1  the work failed (an error no subcommand caught)
//   2  the command line was wrong (unknown subcommand, bad or missing option)
// Subcommands choose and document their own statuses for bad inputs.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace qv::cli {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Thrown by a subcommand to end the program with this exit code (after it
// has printed what it had to say).
struct Exit {
  int code;
};

// Parses argv into `app` and runs its callbacks. `program` prefixes the
// messages ("quorvale-sim: ...").
int runCli(CLI::App& app, const std::string& program, int argc, char** argv);

}  // namespace qv::cli
