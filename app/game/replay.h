// Replays: a recorded match that can be played again without its computer
// players, checking at every recorded tick that the world hashes as it did.
//
// The file is a sequence of varints (the command codec's encodings: `u`
// unsigned, `i` zigzag, `str` a count of UTF-16 code units then each unit):
//
//   header   "QVRP", u version (1),
//            str map ("earth", "random" or a map file's path), str flavour,
//            u size, i seed (of the random map and of the match), u map hash
//            (FNV-1a of the map's encoding), u victory (0 conquest,
//            1 regicide), u hashEvery, u player count (1 to 8), then per
//            player: str id, str name, u civilisation, u start cell,
//            u computer (0 or 1)
//   records  u 1 commands: u tick, u count, then per command: u player
//            index, u byte length, the command's bytes (tag and fields)
//            u 2 hash:     u tick, u liveHash at the end of that tick
//            u 3 end:      u tick, i winner (player index, -1 for none),
//                          u over (1 if the match ended, 0 if it was stopped)
//
// Commands are grouped by the tick at which the simulation applied them, in
// the order it applied them; joins are left out (the header has the
// players). Records come in tick order and the file ends with its end record,
// so a file cut short is told apart from a finished one.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/game/game_controller.h"
#include "sim/civ_sim.h"

namespace qv {

constexpr int64_t kReplayVersion = 1;

// A replay that cannot be read, written or played: the message says why.
struct ReplayError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ReplayPlayer {
  std::string id, name;
  int64_t civ = 0;
  int64_t startCell = 0;
  bool computer = true;
  bool operator==(const ReplayPlayer&) const = default;
};

// Everything needed to start the same match again.
struct ReplaySettings {
  std::string map = "earth";  // "earth", "random" or a map file's path
  std::string flavour = "continents";
  int64_t size = 256;
  int64_t seed = 1;
  uint32_t mapHash = 0;
  VictoryCondition victory = VictoryCondition::conquest;
  int64_t hashEvery = 50;
  std::vector<ReplayPlayer> players;
  bool operator==(const ReplaySettings&) const = default;
};

// The commands the simulation applied at one tick, by player index.
struct ReplayTick {
  int64_t tick;
  std::vector<std::pair<int64_t, Command>> commands;
};

struct Replay {
  ReplaySettings settings;
  std::vector<ReplayTick> ticks;                      // ascending
  std::vector<std::pair<int64_t, uint32_t>> hashes;   // (tick, hash), ascending
  int64_t endTick = 0;
  int64_t winner = -1;
  bool over = false;
};

// The hash a replay keeps of its map, so that it never runs on another one.
uint32_t mapHash(const WorldMap& map);

// Writes a replay as the match runs; each record goes out as it is made.
class ReplayRecorder {
 public:
  // Throws ReplayError naming the file when it cannot be created.
  ReplayRecorder(const std::string& path, const ReplaySettings& settings);
  // After each tick: the commands its step applied (the log since the last call).
  void commands(const CivSim& sim);
  void hash(int64_t tick, uint32_t hash);
  // Closes the file; throws ReplayError when not everything could be written.
  void finish(const CivSim& sim);

 private:
  void put(std::span<const uint8_t> bytes);
  std::string path_;
  std::ofstream out_;
  std::size_t logged_ = 0;
};

// Reads a whole replay. Throws ReplayError "not a Quorvale replay",
// "replay version N is not supported ...", "truncated replay ..." or
// "corrupt replay at byte N: ...".
Replay readReplay(std::span<const uint8_t> bytes);

// The first recorded fact the playback did not reproduce, if any.
struct ReplayMismatch {
  int64_t tick;
  std::string what;
};

struct ReplayOutcome {
  int64_t hashesChecked = 0;
  std::optional<ReplayMismatch> mismatch;
};

// Plays the replay on `map` (which must hash as recorded: ReplayError
// otherwise) with every seat driven by its recorded commands alone, and
// checks every recorded hash and the end. Stops at the first difference.
ReplayOutcome playReplay(const Replay& replay, std::shared_ptr<const WorldMap> map);

// The controller for the replay's settings with no computer players, two ticks old.
std::unique_ptr<GameController> startReplay(const ReplaySettings& settings, std::shared_ptr<const WorldMap> map);

}  // namespace qv
