// Shared pieces of the quorvale-sim command line.
#pragma once

#include <CLI/CLI.hpp>

#include "tools/common/cli_main.h"

namespace qv::cli {

// Subcommand registration, one function per group.
void addRunCommand(CLI::App& root);
void addCommandCommands(CLI::App& root);
void addMapCommands(CLI::App& root);
void addBenchCommand(CLI::App& root);
void addArrivalsCommand(CLI::App& root);
void addMatchCommand(CLI::App& root);
void addReplayCommand(CLI::App& root);

}  // namespace qv::cli
