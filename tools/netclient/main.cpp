// quorvale-netclient: headless clients of the relay server. "match" plays a
// whole match as several clients; "load" holds hundreds of clients in dozens
// of rooms and measures how late the turns arrive.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <optional>

#include "tools/netclient/load_bench.h"
#include "tools/netclient/match_run.h"
#include "tools/netclient/server_process.h"

namespace {

// "SEAT@TICK", as in "1@5000".
std::optional<std::pair<int, int64_t>> seatAt(const std::string& text) {
  // Only the first '@' splits the text. Text without one gives no value, which the match callback
  // turns into a usage error.
  const auto at = text.find('@');
  if (at == std::string::npos) return std::nullopt;
  // std::stoi and std::stoll throw when there is no number to read or it doesn't fit, so "@5000"
  // ends in the catch below and gives the same empty result as a missing '@'.
  try {
    return std::make_pair(std::stoi(text.substr(0, at)), static_cast<int64_t>(std::stoll(text.substr(at + 1))));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The server to use: --url, or a fresh --server program on a free port.
struct Target {
  // Empty until --url or resolve() sets it; the callbacks read it only after resolve() has
  // returned true.
  std::string url;
  std::string program;
  int64_t tickHz = 10;
  // Stays null when --url is given, which is how the load callback tells whether it has a process
  // to measure. Held here, the process object lasts as long as the target in main.
  std::unique_ptr<qv::netclient::ServerProcess> spawned;

  // A given --url wins, and then --server is not started even if it was named too. On false the
  // reason is already on stderr, and the callers just set status 2.
  bool resolve() {
    if (!url.empty()) return true;
    if (program.empty()) {
      std::cerr << "quorvale-netclient: give --url or --server\n";
      return false;
    }
    try {
      // The clients' hashes and orders come with the turns, so a faster
      // server lets each connection send proportionally more.
      const std::string rate = std::to_string(40 * std::max<int64_t>(1, tickHz / 10));
      // At 10 Hz the rate is 40 and at 100 Hz it is 400. The division drops the remainder, so 25
      // Hz gives 80, and the max keeps tick rates under 10 at 40 instead of 0. The burst gets the
      // same number.
      spawned = std::make_unique<qv::netclient::ServerProcess>(
          program, std::vector<std::string>{"--tick-hz", std::to_string(tickHz), "--rate", rate, "--burst", rate});
    } catch (const std::exception& e) {
      std::cerr << "quorvale-netclient: " << e.what() << '\n';
      return false;
    }
    url = spawned->url();
    return true;
  }
};

// The options keep references to the target's fields and write to them during parsing, so the
// target must outlive app.parse().
void addTargetOptions(CLI::App* cmd, Target& target) {
  cmd->add_option("--url", target.url, "server address (ws:// or wss://)");
  cmd->add_option("--server", target.program, "start this quorvale-server on a free loopback port instead");
  cmd->add_option("--tick-hz", target.tickHz, "tick rate of the started server")->capture_default_str();
}

}  // namespace

// The work happens in the subcommand callbacks, which run inside app.parse(). The exit status is 0
// for a good run, 1 for a run that failed, and 2 when the options are bad or no server could be
// used.
int main(int argc, char** argv) {
  CLI::App app{"quorvale-netclient: headless clients of quorvale-server, for tests and benchmarks."};
  // Exactly one subcommand is accepted, so one callback runs and a single status variable is
  // enough.
  app.require_subcommand(1);
  int status = 0;

  // The options and the callbacks refer to these locals, so they are declared in main itself and
  // stay alive until parsing is over.
  Target matchTarget;
  qv::netclient::MatchPlan plan;
  std::string kill, wrongHash;
  auto* match = app.add_subcommand("match", "Play a whole match through the server as several clients; print a JSON report.");
  addTargetOptions(match, matchTarget);
  match->add_option("--seats", plan.seats, "clients, one seated player each")->check(CLI::Range(1, 8))->capture_default_str();
  // MatchClient::build() further limits this to 8 minus the seats: with --seats 6 and --computers
  // 7, the match gets 2 computer players.
  match->add_option("--computers", plan.computers, "computer players run on every client")
      ->check(CLI::Range(0, 7))
      ->capture_default_str();
  match->add_option("--ticks", plan.ticks, "network ticks to play")->check(CLI::PositiveNumber)->capture_default_str();
  // build() reads any size it doesn't know as 256, so a wrong value is refused here instead of
  // quietly changing the map.
  match->add_option("--map-size", plan.mapSize, "side of the random map: 192, 256 or 384")
      ->check(CLI::IsMember({192, 256, 384}))
      ->capture_default_str();
  // The same limits as build() applies to the seed, so the number given is the number played.
  match->add_option("--seed", plan.seed, "match seed")->check(CLI::Range(1, 999999999))->capture_default_str();
  match->add_option("--kill", kill, "SEAT@TICK: that client is killed at that tick and comes back");
  match->add_option("--wrong-hash", wrongHash, "SEAT@TICK: that client sends a wrong hash for that tick");
  match->add_option("--ca-file", plan.transport.caFile, "trusted certificates for wss://");
  match->callback([&] {
    // The assignment inside the condition stores the parsed pair in the plan. ValidationError is a
    // kind of ParseError, so it leaves app.parse() and ends in the catch at the bottom of main
    // with status 2.
    if (!kill.empty() && !(plan.killAt = seatAt(kill))) throw CLI::ValidationError("--kill", "expected SEAT@TICK");
    if (!wrongHash.empty() && !(plan.wrongHashAt = seatAt(wrongHash)))
      throw CLI::ValidationError("--wrong-hash", "expected SEAT@TICK");
    if (!matchTarget.resolve()) {
      status = 2;
      return;
    }
    plan.url = matchTarget.url;
    const auto r = qv::netclient::playMatch(plan);
    nlohmann::json seats = nlohmann::json::array();
    // Only the number of hashes is printed, not the pairs. A seat without a desync or an outcome
    // shows null there.
    for (const auto& s : r.seats)
      seats.push_back({{"id", s.id},
                       {"ticks", s.ticks},
                       {"finalHash", s.finalHash},
                       {"hashes", s.hashes.size()},
                       {"orders", s.ordersSent},
                       {"startPopulation", s.startPopulation},
                       {"population", s.population},
                       {"desync", s.desync ? nlohmann::json(*s.desync) : nlohmann::json()},
                       {"outcome", s.outcome ? *s.outcome : nlohmann::json()}});
    std::cout << nlohmann::json{{"finished", r.finished}, {"failure", r.failure}, {"seconds", r.seconds}, {"seats", seats}}.dump()
              << '\n';
    status = r.finished ? 0 : 1;
  });

  Target loadTarget;
  qv::netclient::LoadPlan load;
  int seconds = 60;
  auto* bench = app.add_subcommand("load", "Hold many clients in many rooms; print turn lateness, server CPU and memory as JSON.");
  addTargetOptions(bench, loadTarget);
  bench->add_option("--rooms", load.rooms, "rooms, each with a running match")->check(CLI::Range(1, 1000))->capture_default_str();
  bench->add_option("--per-room", load.perRoom, "players per room")->check(CLI::Range(1, 8))->capture_default_str();
  bench->add_option("--browsers", load.browsers, "further clients refreshing the room list")
      ->check(CLI::Range(0, 10000))
      ->capture_default_str();
  bench->add_option("--seconds", seconds, "length of the measurement")->check(CLI::Range(1, 3600))->capture_default_str();
  bench->callback([&] {
    if (!loadTarget.resolve()) {
      status = 2;
      return;
    }
    load.url = loadTarget.url;
    // With --url no server is started, yet --tick-hz still sets the rate the plan works with, 10
    // unless given.
    load.tickHz = static_cast<double>(loadTarget.tickHz);
    load.duration = std::chrono::seconds(seconds);
    // With --url the pid stays at -1, the plan's value for an unknown process.
    if (loadTarget.spawned) load.serverPid = loadTarget.spawned->pid();
    const auto r = qv::netclient::runLoad(load);
    std::cout << nlohmann::json{{"failure", r.failure},
                                {"clients", r.clients},
                                {"playing", r.playing},
                                {"rooms", load.rooms},
                                {"seconds", r.seconds},
                                {"turnsMeasured", r.turns},
                                {"inputsSent", r.inputs},
                                {"desyncs", r.desyncs},
                                {"turnLatencyMs", {{"p50", r.p50Ms}, {"p99", r.p99Ms}, {"max", r.maxMs}}},
                                {"serverCpuPercentOfOneCore", r.serverCpuPercent},
                                {"serverRssMb", r.serverRssMb},
                                {"serverPeakRssMb", r.serverPeakRssMb}}
                     .dump(2)
              << '\n';
    status = r.failure.empty() ? 0 : 1;
  });

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit() prints the help or the error and returns 0 for --help. Every other code becomes
    // 2, which keeps 1 for runs that started and then failed.
    return app.exit(e) == 0 ? 0 : 2;  // --help, or a bad option named on one line
  }
  return status;
}
