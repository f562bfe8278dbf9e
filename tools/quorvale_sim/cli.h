// Shared pieces of the quorvale-sim command line.
#pragma once

#include <CLI/CLI.hpp>

namespace qv::cli {

// Thrown by a subcommand to end the program with this exit code (after it
// has printed what it had to say).
struct Exit {
  int code;
};

// Subcommand registration, one function per group.
void addRunCommand(CLI::App& root);
void addCommandCommands(CLI::App& root);
void addMapCommands(CLI::App& root);
void addBenchCommand(CLI::App& root);

}  // namespace qv::cli
