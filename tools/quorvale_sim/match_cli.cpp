// quorvale-sim match: a whole match between computer players, set up as the
// menu sets one up and played by the game's own controller, then a summary.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/game/game_controller.h"
#include "app/game/match_setup.h"
#include "app/game/match_stats.h"
#include "app/game/replay.h"
#include "sim/errors.h"
#include "tools/common/process_stats.h"
#include "tools/quorvale_sim/cli.h"
#include "tools/quorvale_sim/map_choice.h"

namespace qv::cli {

namespace {

// Filled in by the command-line parser; the initial values double as the defaults shown in the
// help. An empty civs list means the player count decides, and an empty record means no replay is
// written.
struct MatchOptions {
  MapChoice map;
  int64_t players = 4;
  std::vector<int64_t> civs;
  std::string victory = "conquest";
  int64_t ticks = 30000;
  int64_t hashEvery = 0;  // 0: no hash lines
  bool json = false;
  std::string record;
};

// A replay keeps a hash this often when --hash-every does not say.
constexpr int64_t kDefaultReplayHashEvery = 50;
// Used both as the time handed to the controller per call and as the length of a tick in the speed
// figure, so the two stay in step.
constexpr double kTickSeconds = 0.1;

// Ends by throwing, so a caller can use it in the middle of a check without a return after it.
[[noreturn]] void usage(const std::string& message) {
  std::cerr << "quorvale-sim match: " << message << '\n';
  throw Exit{kExitUsage};
}

// The players' civilisations: --civs as given, else the menu's choice for
// civilisation 0 against N - 1 opponents.
std::vector<int64_t> playerCivs(const MatchOptions& o) {
  // The person's seat counts as one of the players: --players 4 asks for 3 opponents.
  if (o.civs.empty()) return MatchSetup().copyWith({.civ = 0, .opponents = o.players - 1}).playerCivs();
  const auto count = static_cast<int64_t>(civDefs().size());
  if (static_cast<int64_t>(o.civs.size()) > GameController::kMaxPlayers)
    usage("--civs: " + std::to_string(o.civs.size()) + " civilisations exceed the match capacity of 8");
  // Only detects repeats. The order of the list is kept, because the position of a civilisation is
  // the player's index in the match.
  std::set<int64_t> seen;
  for (int64_t civ : o.civs) {
    if (civ < 0 || civ >= count)
      usage("--civs: " + std::to_string(civ) + " is not a civilisation (0 to " + std::to_string(count - 1) + ")");
    // insert reports false for a value already present, so 0,3,0 is refused at its third entry.
    if (!seen.insert(civ).second) usage("--civs: civilisation " + std::to_string(civ) + " is given twice");
  }
  return o.civs;
}

// A line on the terminal that redraws itself; nothing when not on one.
class ProgressBar {
 public:
  explicit ProgressBar(int64_t total) : total_(total), on_(isatty(STDERR_FILENO) == 1) {}
  void show(int64_t tick) {
    if (!on_) return;
    const auto now = std::chrono::steady_clock::now();
    // Limits drawing to about ten times a second, since the match loop calls this after each
    // advance.
    if (now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    constexpr int kWidth = 40;
    // Multiplies before dividing, as whole numbers would otherwise give 0 until the end: tick
    // 15000 of 30000 fills 20 of the 40 places.
    const int64_t filled = total_ > 0 ? tick * kWidth / total_ : kWidth;
    std::string bar(static_cast<std::size_t>(filled), '#');
    // Pads a short bar with dots and also cuts it to 40 places should the tick have passed the
    // total.
    bar.resize(kWidth, '.');
    std::fprintf(stderr, "\r[%s] tick %lld / %lld", bar.c_str(), static_cast<long long>(tick),
                 static_cast<long long>(total_));
    std::fflush(stderr);
  }
  void clear() {
    // Overwrites the line with 70 blanks and returns to its start, so that the next message does
    // not begin in the middle of the bar.
    if (on_) std::fprintf(stderr, "\r%*s\r", 70, "");
  }

 private:
  int64_t total_;
  bool on_;
  std::chrono::steady_clock::time_point last_{};
};

std::string lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, which a plain char may hold, hence the cast to
  // unsigned char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// What runMatch measured, handed to either form of summary. The winner is empty both for an
// undecided match and for one that ended without a winner.
struct Outcome {
  int64_t ticks;
  int64_t stepped;  // ticks run after the two warm-up ticks, which the timing leaves out
  std::optional<std::string> winner;
  double wallSeconds;
  double cpuSeconds;  // of the match alone
};

double gameSecondsPerSecond(const Outcome& o) {
  // For example, 6000 ticks in 3 seconds of wall time are 600 game-seconds, a speed of 200. A zero
  // wall time yields 0 instead of a division by zero.
  return o.wallSeconds > 0 ? static_cast<double>(o.stepped) * kTickSeconds / o.wallSeconds : 0;
}

// Uses the ordered JSON type throughout, so keys are printed in the order they are added here and
// not sorted by name.
nlohmann::ordered_json summaryJson(const Outcome& o, const std::vector<PlayerSummary>& players, const MatchStats& stats) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const PlayerSummary& p : players) {
    nlohmann::ordered_json units = nlohmann::ordered_json::object(), buildings = nlohmann::ordered_json::object(),
                   gathered = nlohmann::ordered_json::object();
    for (const auto& [type, n] : p.units) units[std::string(unitType(type).key)] = n;
    for (const auto& [type, n] : p.buildings) buildings[std::string(buildingType(type).key)] = n;
    for (int64_t r = 0; r < kResourceCount; ++r)
      gathered[lower(resourceName(r))] = p.tally.gathered[static_cast<std::size_t>(r)];
    list.push_back({{"id", p.id},
                    {"civ", std::string(civDefs()[static_cast<std::size_t>(p.civ)].name)},
                    {"age", std::string(ageDefs()[static_cast<std::size_t>(p.age)].name)},
                    {"alive", p.alive},
                    {"units", units},
                    {"buildings", buildings},
                    {"gathered", gathered},
                    {"killed", p.tally.killed},
                    {"lost", p.tally.lost}});
  }
  // The slowest single think of any player, not a sum; it stays 0 if none was measured. The
  // nanoseconds are divided by 1e6 below to give milliseconds.
  int64_t worstThink = 0;
  for (const PlayerTally& t : stats.players()) worstThink = std::max(worstThink, t.worstThinkNanos);
  return {{"ticks", o.ticks},
          {"winner", o.winner ? nlohmann::ordered_json(*o.winner) : nlohmann::ordered_json(nullptr)},
          {"players", list},
          {"wallSeconds", o.wallSeconds},
          {"gameSecondsPerSecond", gameSecondsPerSecond(o)},
          {"cpuSeconds", o.cpuSeconds},
          {"worstTickMs", static_cast<double>(stats.worstTickNanos()) / 1e6},
          {"worstThinkMs", static_cast<double>(worstThink) / 1e6},
          {"peakResidentBytes", peakResidentBytes()}};
}

// Joins the entries of a type-to-number map into text such as "3 A, 2 B", in the map's own order.
// The separator goes before each entry but the first, and an empty map reads "none".
template <class Map>
std::string counts(const Map& byType, auto nameOf) {
  std::string out;
  for (const auto& [type, n] : byType) out += (out.empty() ? "" : ", ") + std::to_string(n) + " " + std::string(nameOf(type));
  return out.empty() ? "none" : out;
}

void printSummary(const Outcome& o, int64_t limit, const std::vector<PlayerSummary>& players) {
  std::cout << "Ticks played: " << o.ticks << '\n';
  // Without a winner, the tick tells the cases apart: the match loop stops short of the limit only
  // when the simulation says it is over.
  if (o.winner)
    std::cout << "Winner: " << *o.winner << '\n';
  else if (o.ticks >= limit)
    std::cout << "Nobody won by tick " << limit << '\n';
  else
    std::cout << "Nobody won: the last players fell together\n";
  for (const PlayerSummary& p : players) {
    std::cout << p.id << " (" << civDefs()[static_cast<std::size_t>(p.civ)].name << "): "
              << ageDefs()[static_cast<std::size_t>(p.age)].name << (p.alive ? "" : ", eliminated") << '\n'
              << "  units: " << counts(p.units, [](int64_t t) { return unitType(t).name; }) << '\n'
              << "  buildings: " << counts(p.buildings, [](int64_t t) { return buildingType(t).name; }) << '\n'
              << "  gathered:";
    for (int64_t r = 0; r < kResourceCount; ++r)
      std::cout << (r ? ", " : " ") << lower(resourceName(r)) << ' ' << p.tally.gathered[static_cast<std::size_t>(r)];
    std::cout << "\n  units killed " << p.tally.killed << ", lost " << p.tally.lost << '\n';
  }
  char line[128];
  std::snprintf(line, sizeof line, "Wall time: %.2f s (CPU %.2f s), %.1f game-seconds per second\n", o.wallSeconds,
                o.cpuSeconds, gameSecondsPerSecond(o));
  std::cout << line;
}

// Sets up the match, advances it until it is over or reaches the tick limit, then prints the
// summary. Civilisations are settled first because the map is loaded for their number, and the
// starts may depend on them. Failures are reported on stderr and leave through Exit, so no summary
// follows them.
void runMatch(const MatchOptions& o) {
  const std::vector<int64_t> civs = playerCivs(o);
  const auto players = static_cast<int64_t>(civs.size());
  std::vector<int64_t> starts;
  const auto map = o.map.load(players, &starts);
  // The loader may leave the starts empty; they are then worked out from the map and each player's
  // civilisation.
  if (starts.empty()) starts = earthStarts(*map, civs);
  const VictoryCondition victory = parseVictory(o.victory);

  std::set<int64_t> everyone;
  for (int64_t p = 0; p < players; ++p) everyone.insert(p);
  const auto c = GameController::start(map, civs, o.map.seed, starts, victory, {.computer = everyone});
  MatchStats stats;
  // The controller is given a pointer, so stats must stay in place for as long as the match
  // advances. It is attached before the loop to see each advance.
  c->setProbe(&stats);
  // A reference to the controller's own simulation, not a copy: each read below sees the state
  // after the latest advance.
  const CivSim& sim = c->sim();

  // Never zero, so the remainder in observe is defined even when no interval was given.
  const int64_t hashEvery = o.hashEvery > 0 ? o.hashEvery : kDefaultReplayHashEvery;
  std::optional<ReplayRecorder> recorder;
  if (!o.record.empty()) {
    // Holds what a later run needs to set up the same match: the map choice with a hash of the
    // resulting map, and for each player the civilisation and start cell in match order.
    ReplaySettings s{o.map.map, o.map.flavour, o.map.size, o.map.seed, mapHash(*map), victory, hashEvery, {}};
    for (int64_t p = 0; p < players; ++p)
      s.players.push_back({c->ids()[static_cast<std::size_t>(p)], std::string(c->civs()[static_cast<std::size_t>(p)].name),
                           civs[static_cast<std::size_t>(p)], starts[static_cast<std::size_t>(p)], true});
    try {
      // Opened before the first tick, so a recording that cannot be started ends the command
      // before any time is spent playing.
      recorder.emplace(o.record, s);
    } catch (const ReplayError& e) {
      std::cerr << "quorvale-sim match: " << e.what() << '\n';
      throw Exit{kExitFailed};
    }
  }

  ProgressBar progress(o.ticks);
  // Both clocks start after the map and the recorder are ready, which keeps the set-up out of the
  // speed figures.
  const auto began = std::chrono::steady_clock::now();
  const double cpuBefore = cpuSeconds();
  const auto observe = [&] {
    const int64_t tick = sim.world.tick;
    // Must come before the early return below: commands are recorded after each advance, hashes
    // only at the interval. With an interval of 50, tick 120 passes on its commands but takes no
    // hash.
    if (recorder) recorder->commands(sim);
    if (tick % hashEvery != 0 || (o.hashEvery == 0 && !recorder)) return;
    // Computed once and shared, so the printed hash and the recorded one cannot differ.
    const uint32_t hash = sim.world.liveHash();
    if (o.hashEvery > 0) std::cout << "{\"tick\":" << tick << ",\"hash\":" << hash << "}\n";
    if (recorder) recorder->hash(tick, hash);
  };
  try {
    // Covers the state before the first advance, which the loop would otherwise skip.
    observe();
    while (sim.world.tick < o.ticks && !sim.isOver()) {
      c->advance(kTickSeconds);
      observe();
      progress.show(sim.world.tick);
    }
  } catch (const StateError& e) {
    // The bar has no newline of its own, so it is wiped before the message. This path leaves
    // without calling finish on the recorder.
    progress.clear();
    std::cerr << "quorvale-sim match: the match stopped at tick " << sim.world.tick << ": " << e.what() << '\n';
    throw Exit{kExitFailed};
  }
  // Taken before the recorder finishes, so closing the replay does not count as playing time.
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const double cpu = cpuSeconds() - cpuBefore;
  progress.clear();
  if (recorder) {
    try {
      recorder->finish(sim);
    } catch (const ReplayError& e) {
      std::cerr << "quorvale-sim match: " << e.what() << '\n';
      throw Exit{kExitFailed};
    }
  }

  const auto result = sim.result();
  // The result is an optional within an optional: the outer one is empty while the match is
  // undecided, the inner one when it ended with no winner. Both become an empty winner here.
  const Outcome outcome{sim.world.tick, stats.ticks(), result ? *result : std::nullopt, wall, cpu};
  const auto summaries = stats.summary(sim);
  if (o.json)
    std::cout << summaryJson(outcome, summaries, stats).dump() << '\n';
  else
    printSummary(outcome, o.ticks, summaries);
}

}  // namespace

void addMatchCommand(CLI::App& root) {
  auto* cmd = root.add_subcommand("match", "Play a whole match between computer players and print a summary.");
  // Static because the parser keeps references to these fields and the callback runs after this
  // function has returned.
  static MatchOptions o;
  o.map.addOptions(*cmd);
  auto* players = cmd->add_option("--players", o.players, "Number of players, civilisation 0 and the next ones")
                      ->capture_default_str()
                      ->check(CLI::Range(int64_t{1}, GameController::kMaxPlayers));
  // The length of this list sets the number of players, so giving --players as well is an error.
  // Range and repeats are checked later, in playerCivs.
  cmd->add_option("--civs", o.civs, "Civilisations of the players in order, e.g. 0,3,5")
      ->delimiter(',')
      ->type_name("LIST")
      ->excludes(players);
  cmd->add_option("--victory", o.victory, "conquest or regicide")
      ->capture_default_str()
      ->check(CLI::IsMember({"conquest", "regicide"}));
  cmd->add_option("--ticks", o.ticks, "Stop when the world tick reaches MAX (the two warm-up ticks count)")
      ->capture_default_str()
      ->type_name("MAX")
      ->check(CLI::Range(int64_t{2}, int64_t{1} << 40));
  // The range starts at 1, so 0 in hashEvery can only mean that the option was not given.
  cmd->add_option("--hash-every", o.hashEvery, "Print {\"tick\":T,\"hash\":H} whenever the tick is a multiple of K")
      ->type_name("K")
      ->check(CLI::Range(int64_t{1}, int64_t{1} << 40));
  cmd->add_flag("--json", o.json, "Print the summary as one JSON object");
  cmd->add_option("--record", o.record, "Save the match as a replay")->type_name("FILE");
  cmd->callback([] { runMatch(o); });
}

}  // namespace qv::cli
