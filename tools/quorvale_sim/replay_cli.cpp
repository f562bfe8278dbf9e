// quorvale-sim replay FILE: plays a recorded match again, without its
// computer players, and checks every hash it recorded.
#include <iostream>

#include "app/game/replay.h"
#include "tools/common/read_file.h"
#include "tools/quorvale_sim/cli.h"
#include "tools/quorvale_sim/map_choice.h"

namespace qv::cli {

namespace {

constexpr int64_t kMaxReplayBytes = int64_t{512} << 20;
// The replay was played and did not come out as recorded.
constexpr int kExitDiffers = 1;
// The replay could not be played: unreadable, cut short, corrupt, or its map is missing or another.
constexpr int kExitUnplayable = 2;

[[noreturn]] void unplayable(const std::string& file, const std::string& why) {
  std::cerr << "quorvale-sim replay: " << file << ": " << why << '\n';
  throw Exit{kExitUnplayable};
}

void runReplay(const std::string& file) {
  Replay replay;
  try {
    replay = readReplay(readFileBytes(file, kMaxReplayBytes));
  } catch (const ReadError& e) {
    std::cerr << "quorvale-sim replay: " << e.what() << '\n';
    throw Exit{kExitUnplayable};
  } catch (const ReplayError& e) {
    unplayable(file, e.what());
  }
  const ReplaySettings& s = replay.settings;
  const MapChoice choice{s.map, s.flavour, s.size, s.seed};
  std::shared_ptr<const WorldMap> map;
  try {
    map = choice.load(static_cast<int64_t>(s.players.size()), nullptr);
  } catch (const Exit&) {  // the map loader has said what went wrong
    throw Exit{kExitUnplayable};
  }
  ReplayOutcome outcome;
  try {
    outcome = playReplay(replay, map);
  } catch (const ReplayError& e) {
    unplayable(file, e.what());
  }
  if (outcome.mismatch) {
    std::cout << "tick " << outcome.mismatch->tick << ": " << outcome.mismatch->what << '\n';
    throw Exit{kExitDiffers};
  }
  std::cout << "Replayed " << replay.endTick << " ticks: " << outcome.hashesChecked
            << " recorded hashes, all equal; ";
  if (replay.winner >= 0)
    std::cout << "winner " << s.players[static_cast<std::size_t>(replay.winner)].id << '\n';
  else
    std::cout << (replay.over ? "nobody won\n" : "no winner by the end of the recording\n");
}

}  // namespace

void addReplayCommand(CLI::App& root) {
  auto* cmd = root.add_subcommand("replay", "Play a recorded match again and check every recorded hash.");
  static std::string file;
  cmd->add_option("file", file, "Replay written by quorvale-sim match --record")->required()->type_name("FILE");
  cmd->callback([] { runReplay(file); });
}

}  // namespace qv::cli
