// quorvale-sim: headless matches, command bytes, maps and benchmarks.
#include <iostream>

#include "tools/quorvale_sim/cli.h"

// The subcommands do their work in callbacks that CLI11 calls while parsing, so they must be
// registered before runCli.
int main(int argc, char** argv) {
  CLI::App app{"quorvale-sim: runs Quorvale matches without a window, converts command bytes, "
               "makes and inspects maps, and runs the benchmarks."};
  // Exactly one subcommand has to be given; a bare call is refused.
  app.require_subcommand(1);
  qv::cli::addRunCommand(app);
  qv::cli::addMatchCommand(app);
  qv::cli::addReplayCommand(app);
  qv::cli::addCommandCommands(app);
  qv::cli::addMapCommands(app);
  qv::cli::addArrivalsCommand(app);
  qv::cli::addBenchCommand(app);
  return qv::cli::runCli(app, "quorvale-sim", argc, argv);
}
