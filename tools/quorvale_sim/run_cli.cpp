// quorvale-sim run SCENARIO.json
#include <iostream>

#include "tools/quorvale_sim/cli.h"
#include "tools/quorvale_sim/scenario.h"

namespace qv::cli {

void addRunCommand(CLI::App& root) {
  auto* run = root.add_subcommand("run", "Run a scenario and print JSON lines: state hashes, then the final state.");
  static std::string file;
  run->add_option("scenario", file, "Scenario file (JSON)")->required();
  run->callback([] {
    Scenario scenario;
    try {
      scenario = loadScenario(file);
    } catch (const ScenarioError& e) {
      std::cerr << "quorvale-sim run: " << e.what() << '\n';
      throw Exit{2};
    }
    try {
      runScenario(scenario, std::cout);
    } catch (const std::exception& e) {
      // A fixed limit of the simulation ran out: the match stops here.
      std::cerr << "quorvale-sim run: the match stopped: " << e.what() << '\n';
      throw Exit{1};
    }
  });
}

}  // namespace qv::cli
