// quorvale-sim bench [--benchmark_filter=...]: the benchmarks of bench/.
#include <iostream>
#include <string>
#include <vector>

#include "tools/quorvale_sim/cli.h"

#ifdef QV_HAVE_BENCH
#include <benchmark/benchmark.h>
#endif

namespace qv::cli {

void addBenchCommand(CLI::App& root) {
  auto* bench = root.add_subcommand("bench", "Run the benchmarks and print their table (Google Benchmark "
                                             "options such as --benchmark_filter=REGEX pass through).");
  bench->allow_extras();
  // With prefix_command, CLI11 stops at the first argument this subcommand does not know and puts
  // it and what follows into remaining(), so a --benchmark_ option is not refused here.
  bench->prefix_command();
  bench->callback([bench] {
#ifdef QV_HAVE_BENCH
    std::vector<std::string> args{"quorvale-sim bench"};
    for (const auto& a : bench->remaining()) args.push_back(a);
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must be complete before this loop and
    // stay alive while the library runs.
    for (auto& a : args) argv.push_back(a.data());
    int argc = static_cast<int>(argv.size());
    // Initialize takes out the flags it knows and lowers argc, so what is left for the next check
    // is unknown and ends with code 2.
    benchmark::Initialize(&argc, argv.data());
    if (benchmark::ReportUnrecognizedArguments(argc, argv.data())) throw Exit{2};
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
#else
    (void)bench;
    std::cerr << "quorvale-sim bench: this build has no benchmarks (configure with QV_BUILD_BENCH=ON)\n";
    throw Exit{1};
#endif
  });
}

}  // namespace qv::cli
