/*
 * Plays one recorded match between two computer players and checks that the file made from it
 * reads back whole, plays back to the same world hashes, and that playback stops where the two
 * first differ. recording() plays that match on first use and keeps its bytes, commands and
 * hashes; the tests share them and copy before altering. The reader's refusals are tested apart,
 * on short files built byte by byte through withRecords() and on cut or altered copies of the
 * recorded bytes.
 */
#include "app/game/replay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "map/map_generator.h"

namespace qv {
namespace {

constexpr int64_t kSeed = 3;
constexpr int64_t kMapSize = 96;
constexpr int64_t kTicks = 1200;
// 1200 ticks with a hash every 100 give 12 hashes, at ticks 100 to 1200, so the final state is
// hashed too.
constexpr int64_t kHashEvery = 100;

struct MatchMap {
  std::shared_ptr<const WorldMap> map;
  std::vector<int64_t> civs{0, 1};
  std::vector<int64_t> starts;
};

MatchMap twoPlayers() {
  GeneratedMap g = generateMap(MapFlavour::continents, 2, kSeed, kMapSize);
  return {std::make_shared<const WorldMap>(std::move(g.map)), {0, 1}, g.starts};
}

std::unique_ptr<GameController> computersOnly(const MatchMap& s) {
  return GameController::start(s.map, s.civs, kSeed, s.starts, VictoryCondition::conquest,
                               {.computer = std::set<int64_t>{0, 1}});
}

ReplaySettings settingsOf(const MatchMap& s) {
  ReplaySettings out{"random", "continents", kMapSize, kSeed, mapHash(*s.map), VictoryCondition::conquest, kHashEvery, {}};
  // The order must be that of civs: a recorded command names its player by the index in this list.
  out.players = {{"rome", "Rome", 0, s.starts[0], true}, {"egypt", "Egypt", 1, s.starts[1], true}};
  return out;
}

std::vector<uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A match between two computer players, recorded: what the file holds and
// what the match did.
struct Recording {
  std::vector<uint8_t> bytes;
  std::vector<LoggedCommand> applied;  // joins left out
  std::vector<std::pair<int64_t, uint32_t>> hashes;
};

const Recording& recording() {
  static const Recording r = [] {
    const MatchMap s = twoPlayers();
    const auto c = computersOnly(s);
    const std::string path = testing::TempDir() + "/qv_replay_test.qvr";
    Recording out;
    {
      // The recorder's scope closes before readAll() opens the file, so the bytes are read only
      // after finish() and the recorder's destructor have run.
      ReplayRecorder recorder(path, settingsOf(s));
      // Each pass tests the tick for a multiple of 100, so one advance() must not move more than
      // one tick, or a hash could be skipped. A step that left the tick on such a multiple would
      // note its hash twice.
      while (c->sim().world.tick < kTicks) {
        c->advance(0.1);
        recorder.commands(c->sim());
        if (c->sim().world.tick % kHashEvery == 0) {
          out.hashes.emplace_back(c->sim().world.tick, c->sim().world.liveHash());
          recorder.hash(out.hashes.back().first, out.hashes.back().second);
        }
      }
      recorder.finish(c->sim());
    }
    // The replay keeps the players in its settings and no joins among its commands, so the log is
    // compared without them.
    for (const LoggedCommand& l : c->sim().log)
      if (!l.command.as<JoinPlayer>()) out.applied.push_back(l);
    out.bytes = readAll(path);
    std::filesystem::remove(path);
    return out;
  }();
  return r;
}

TEST(Replay, HoldsTheSettingsEveryAppliedCommandAndTheHashes) {
  const Recording& r = recording();
  const Replay replay = readReplay(r.bytes);
  EXPECT_EQ(replay.settings, settingsOf(twoPlayers()));
  EXPECT_EQ(replay.endTick, kTicks);
  EXPECT_EQ(replay.winner, -1);
  EXPECT_FALSE(replay.over);
  EXPECT_EQ(replay.hashes, r.hashes);
  ASSERT_FALSE(r.applied.empty()) << "the computer players gave no orders";
  std::vector<LoggedCommand> read;
  // The file groups commands by tick and stores player indexes, while the log is flat and stores
  // ids such as "rome"; this turns the first form into the second.
  for (const ReplayTick& t : replay.ticks)
    for (const auto& [player, command] : t.commands)
      read.push_back({t.tick, replay.settings.players[static_cast<std::size_t>(player)].id, command});
  EXPECT_EQ(read, r.applied);
}

TEST(Replay, PlaysBackWithoutTheComputerPlayersToTheSameHashes) {
  const Replay replay = readReplay(recording().bytes);
  const ReplayOutcome outcome = playReplay(replay, twoPlayers().map);
  EXPECT_FALSE(outcome.mismatch) << outcome.mismatch->tick << ": " << outcome.mismatch->what;
  EXPECT_EQ(outcome.hashesChecked, kTicks / kHashEvery);
}

TEST(Replay, TheSameMatchPlayedTwiceHashesAlikeAtEveryTick) {
  const MatchMap s = twoPlayers();
  const auto a = computersOnly(s), b = computersOnly(s);
  int64_t differing = 0;
  while (a->sim().world.tick < kTicks) {
    a->advance(0.1);
    b->advance(0.1);
    differing += a->sim().world.liveHash() != b->sim().world.liveHash();
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(a->sim().log, b->sim().log);
}

TEST(Replay, PlaybackStopsAtTheFirstTickThatDiffers) {
  const Replay recorded = readReplay(recording().bytes);
  const auto map = twoPlayers().map;

  Replay badHash = recorded;
  // Changes one bit of the fourth hash, that of tick 400. The hashes of ticks 100, 200 and 300
  // still agree, so three are checked before playback stops.
  badHash.hashes[3].second ^= 1;
  const auto hashOutcome = playReplay(badHash, map);
  ASSERT_TRUE(hashOutcome.mismatch);
  EXPECT_EQ(hashOutcome.mismatch->tick, badHash.hashes[3].first);
  EXPECT_EQ(hashOutcome.hashesChecked, 3);

  // Without the first orders the world parts from the recording at once.
  Replay lostOrders = recorded;
  const int64_t firstOrders = lostOrders.ticks.front().tick;
  lostOrders.ticks.erase(lostOrders.ticks.begin());
  const auto ordersOutcome = playReplay(lostOrders, map);
  ASSERT_TRUE(ordersOutcome.mismatch);
  // The loss shows at the latest at the first hash after those orders. Orders of tick 40 would
  // give (40 / 100 + 1) * 100 = 100, orders of tick 100 would give 200.
  EXPECT_GE(ordersOutcome.mismatch->tick, firstOrders);
  EXPECT_LE(ordersOutcome.mismatch->tick, (firstOrders / kHashEvery + 1) * kHashEvery);

  Replay ended = recorded;
  // The hashes still agree here and only the end differs, so the mismatch carries the final tick.
  ended.over = true;
  const auto endOutcome = playReplay(ended, map);
  ASSERT_TRUE(endOutcome.mismatch);
  EXPECT_EQ(endOutcome.mismatch->tick, kTicks);
}

TEST(Replay, RefusesToPlayOnAnotherMap) {
  const Replay replay = readReplay(recording().bytes);
  const auto other = std::make_shared<const WorldMap>(generateMap(MapFlavour::continents, 2, kSeed + 1, kMapSize).map);
  EXPECT_THROW(playReplay(replay, other), ReplayError);
}

std::string errorOf(const std::vector<uint8_t>& bytes) {
  // Catches ReplayError alone: another type of exception would escape and fail the calling test.
  try {
    readReplay(bytes);
  } catch (const ReplayError& e) {
    return e.what();
  }
  return "(read without error)";
}

// A replay of one player and then the given records.
std::vector<uint8_t> withRecords(std::initializer_list<uint8_t> records, uint8_t version = 1) {
  std::vector<uint8_t> b = {'Q', 'V', 'R', 'P', version};
  const auto text = [&](const std::string& s) {
    b.push_back(static_cast<uint8_t>(s.size()));
    for (char c : s) b.push_back(static_cast<uint8_t>(c));
  };
  text("earth");
  text("continents");
  b.insert(b.end(), {64, 2, 0, 0, 50, 1});  // size, seed, map hash, victory, hash interval, players
  text("p");
  text("P");
  b.insert(b.end(), {0, 0, 1});  // civilisation, start cell, computer
  b.insert(b.end(), records);
  return b;
}

TEST(Replay, BadFilesGetAMessageSayingWhatIsWrong) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string message;
  };
  // In the records, 1 opens the commands of a tick, 2 a hash and 3 the end, each followed by its
  // tick. So {1, 5, 0, 1, 4, 0} is tick 5 with no commands and then tick 4, which goes backwards.
  const std::vector<Case> cases = {
      {"an empty file", {}, "not a Quorvale replay"},
      {"garbage", {'h', 'e', 'l', 'l', 'o', ' ', 'w'}, "not a Quorvale replay"},
      {"a later version", withRecords({}, 2), "replay version 2 is not supported (this program reads version 1)"},
      {"no end record", withRecords({2, 10, 7}), "truncated replay: the file ends without its end record"},
      {"a record cut short", withRecords({2, 10}), "truncated replay: the file ends at byte"},
      {"an unknown record", withRecords({9, 10, 7}), "unknown record"},
      {"a command that does not decode", withRecords({1, 5, 1, 0, 1, 27, 3, 9, 255, 0}), "does not decode (unknown command tag 27)"},
      {"a command longer than its fields", withRecords({1, 5, 1, 0, 2, 11, 11, 3, 9, 255, 0}), "a command longer than its fields"},
      {"a command of a player who is not there", withRecords({1, 5, 1, 1, 1, 11, 3, 9, 255, 0}), "player 1 is out of range"},
      {"commands out of order", withRecords({1, 5, 0, 1, 4, 0, 3, 9, 255, 0}), "commands of tick 4 out of order"},
      {"commands before the match can apply any", withRecords({1, 2, 0, 3, 9, 255, 0}), "commands of tick 2 out of order"},
      {"an end before the last hash", withRecords({2, 10, 7, 3, 8, 255, 0}), "the end of tick 8 out of order"},
      {"a winner who is not a player", withRecords({3, 9, 4, 1}), "winner 2"},
      {"bytes after the end", withRecords({3, 9, 1, 0, 0}), "bytes after the end record"},
      {"an overlong varint", withRecords({2, 255, 255, 255, 255, 255, 255, 255, 255, 1}), "varint too long"},
  };
  for (const Case& c : cases) EXPECT_NE(errorOf(c.bytes).find(c.message), std::string::npos) << c.what << ": " << errorOf(c.bytes);
  // Shows that the header the cases share is readable in itself. The end may fall on tick 10 like
  // the last hash, though tick 8 was refused.
  EXPECT_EQ(errorOf(withRecords({2, 10, 7, 3, 10, 1, 1})), "(read without error)");
}

TEST(Replay, EveryCutOfARealFileIsCalledTruncated) {
  const std::vector<uint8_t>& bytes = recording().bytes;
  // Starts after the four bytes that mark a replay, since a file without them gets another
  // message.
  for (std::size_t n = 4; n < bytes.size(); ++n) {
    const std::string error = errorOf({bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)});
    ASSERT_EQ(error.rfind("truncated replay", 0), 0u) << "cut at " << n << ": " << error;
  }
}

TEST(Replay, FlippedBytesNeverCrashTheReader) {
  const std::vector<uint8_t>& bytes = recording().bytes;
  int64_t refused = 0;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::vector<uint8_t> broken = bytes;
    broken[at] ^= static_cast<uint8_t>(0x5A + at);
    refused += errorOf(broken) != "(read without error)";
  }
  // Not every altered file has to be refused: a changed hash, for one, is still a number that can
  // be read.
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace qv
