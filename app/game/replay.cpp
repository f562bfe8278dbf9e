/*
 * Records a match as a compact binary log, reads it back and replays it to check that the
 * simulation does the same again. ReplayRecorder writes the settings when constructed, then
 * command and hash records, and finish adds the end record. readReplay takes the fields in exactly
 * the order they were written and throws ReplayError for a file that does not fit. playReplay
 * starts the match from the settings, feeds in the recorded commands tick by tick and returns the
 * first difference it finds instead of throwing.
 */
#include "app/game/replay.h"

#include <algorithm>

#include "map/map_generator.h"
#include "sim/bytes.h"
#include "sim/errors.h"

namespace qv {

namespace {

constexpr char kMagic[] = {'Q', 'V', 'R', 'P'};
// These numbers open each record in the file, so changing one makes existing replays unreadable.
enum Record : int64_t { kCommands = 1, kHash = 2, kEnd = 3 };
// The first tick whose commands a match can apply: the controller starts two
// ticks old and queues for the next tick.
constexpr int64_t kFirstCommandTick = 3;
constexpr int64_t kStartTick = 2;
constexpr std::size_t kMaxText = 256;  // code units of an id, a name or a path

void writeText(ByteWriter& w, const std::string& s) { w.str(utf8ToUtf16(s)); }

// Gives -1 both while there is no result and when the result names no winner, which is why the
// value is written signed.
int64_t winnerIndex(const CivSim& sim) {
  const auto result = sim.result();
  return result && *result ? sim.world.playerIndex(**result) : -1;
}

// Reads with the position in every message; running out of bytes anywhere
// is a truncated file, anything else that does not fit is corruption.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  std::size_t at() const { return pos_; }
  bool done() const { return pos_ == bytes_.size(); }
  [[noreturn]] void corrupt(std::size_t where, const std::string& what) const {
    throw ReplayError("corrupt replay at byte " + std::to_string(where) + ": " + what);
  }
  [[noreturn]] void truncated() const {
    throw ReplayError("truncated replay: the file ends at byte " + std::to_string(bytes_.size()) +
                      " inside a record");
  }

  int64_t u() {
    return read([](ByteReader& r) { return r.u(); });
  }
  int64_t i() {
    return read([](ByteReader& r) { return r.i(); });
  }
  // An unsigned value no larger than `max`.
  int64_t u(int64_t max, const std::string& what) {
    // The position is taken before reading, so the message points at the first byte of the value
    // and not past it.
    const std::size_t where = pos_;
    const int64_t v = u();
    if (v > max) corrupt(where, what + " " + std::to_string(v) + " is out of range");
    return v;
  }
  std::string text(const std::string& what) {
    const std::size_t where = pos_;
    const std::u16string s = read([](ByteReader& r) { return r.str(); });
    if (s.size() > kMaxText) corrupt(where, what + " is longer than " + std::to_string(kMaxText));
    return utf16ToUtf8(s);
  }
  std::span<const uint8_t> take(std::size_t n) {
    // Compared with the bytes left rather than by adding n to pos_, since a huge length from the
    // file could make the sum wrap around.
    if (n > bytes_.size() - pos_) truncated();
    pos_ += n;
    return bytes_.subspan(pos_ - n, n);
  }

 private:
  // Runs one read on a fresh ByteReader over the remaining bytes. pos_ moves only after success,
  // so an error is reported at the start of the value that failed.
  template <class F> auto read(F&& f) -> decltype(f(std::declval<ByteReader&>())) {
    ByteReader r(bytes_.subspan(pos_));
    try {
      auto v = f(r);
      // With 100 bytes in the file and 60 remaining, the next read starts at byte 40.
      pos_ = bytes_.size() - r.remaining();
      return v;
    } catch (const FormatError& e) {
      // Truncation is recognised by the exact text of the exception: rewording that message would
      // make a cut-off file be reported as corrupt.
      if (std::string_view(e.what()) == "truncated varint") truncated();
      corrupt(pos_, e.what());
    }
  }
  std::span<const uint8_t> bytes_;
  std::size_t pos_ = 0;
};

}  // namespace

// The hash covers the encoded map, so a change to the encoding also makes playReplay refuse
// replays recorded before it.
uint32_t mapHash(const WorldMap& map) { return fnv1a(map.encode()); }

// ------------------------------------------------------------ recording

ReplayRecorder::ReplayRecorder(const std::string& path, const ReplaySettings& s)
    : path_(path), out_(path, std::ios::binary | std::ios::trunc) {
  if (!out_) throw ReplayError("cannot write the replay " + path);
  out_.write(kMagic, sizeof kMagic);
  ByteWriter w;
  w.u(kReplayVersion);
  writeText(w, s.map);
  writeText(w, s.flavour);
  w.u(s.size);
  // The seed is written signed, unlike the numbers around it; the reader must use the matching
  // call for each field.
  w.i(s.seed);
  w.u(s.mapHash);
  w.u(static_cast<int64_t>(s.victory));
  w.u(s.hashEvery);
  w.u(static_cast<int64_t>(s.players.size()));
  for (const ReplayPlayer& p : s.players) {
    writeText(w, p.id);
    writeText(w, p.name);
    w.u(p.civ);
    w.u(p.startCell);
    w.u(p.computer ? 1 : 0);
  }
  put(w.bytes());
}

// Writes the log entries added since the last call, with logged_ as the cursor. Call it after each
// step: the record carries one tick, taken from its first entry. A step without commands writes
// nothing.
void ReplayRecorder::commands(const CivSim& sim) {
  const auto& log = sim.log;
  std::vector<const LoggedCommand*> applied;
  // Joins are left out because the settings already list the players, and startReplay sets them up
  // from there.
  for (; logged_ < log.size(); ++logged_)
    if (!log[logged_].command.as<JoinPlayer>()) applied.push_back(&log[logged_]);
  if (applied.empty()) return;
  // One step applies commands of one tick only.
  ByteWriter w;
  w.u(kCommands);
  w.u(applied.front()->tick);
  w.u(static_cast<int64_t>(applied.size()));
  put(w.bytes());
  for (const LoggedCommand* l : applied) {
    const std::vector<uint8_t> bytes = l->command.encode();
    ByteWriter head;
    head.u(sim.world.playerIndex(l->player));
    // The length before each command lets the reader confine decoding to these bytes and notice
    // any left over.
    head.u(static_cast<int64_t>(bytes.size()));
    put(head.bytes());
    put(bytes);
  }
}

void ReplayRecorder::hash(int64_t tick, uint32_t hash) {
  ByteWriter w;
  w.u(kHash);
  w.u(tick);
  w.u(hash);
  put(w.bytes());
}

void ReplayRecorder::finish(const CivSim& sim) {
  // Commands not yet written must go out first, since the reader accepts nothing after the end
  // record.
  commands(sim);
  ByteWriter w;
  w.u(kEnd);
  w.u(sim.world.tick);
  w.i(winnerIndex(sim));
  w.u(sim.isOver() ? 1 : 0);
  put(w.bytes());
  out_.close();
  // put does not check its writes. A failed stream stays failed, and closing flushes what is still
  // buffered, so this one test covers the whole recording.
  if (!out_) throw ReplayError("could not write all of the replay " + path_);
}

void ReplayRecorder::put(std::span<const uint8_t> bytes) {
  out_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// ------------------------------------------------------------ reading

Replay readReplay(std::span<const uint8_t> bytes) {
  // The size is tested first so that the comparison does not run past the end of a shorter file.
  if (bytes.size() < sizeof kMagic || !std::equal(kMagic, kMagic + sizeof kMagic, bytes.begin()))
    throw ReplayError("not a Quorvale replay (it does not start with QVRP)");
  Reader r(bytes);
  r.take(sizeof kMagic);
  const int64_t version = r.u();
  // Checked before the other fields, whose layout depends on the version.
  if (version != kReplayVersion)
    throw ReplayError("replay version " + std::to_string(version) + " is not supported (this program reads version " +
                      std::to_string(kReplayVersion) + ")");
  Replay out;
  ReplaySettings& s = out.settings;
  s.map = r.text("the map");
  const std::size_t flavourAt = r.at();
  s.flavour = r.text("the flavour");
  // Flavour and size are checked against the generator's limits only for a random map, the kind
  // that is generated from them.
  if (s.map == "random" && !flavourFromName(s.flavour)) r.corrupt(flavourAt, "unknown flavour " + s.flavour);
  const std::size_t sizeAt = r.at();
  s.size = r.u(kMaxMapSize, "map size");
  if (s.map == "random" && s.size < kMinGeneratedMapSize) r.corrupt(sizeAt, "map size " + std::to_string(s.size));
  s.seed = r.i();
  s.mapHash = static_cast<uint32_t>(r.u(0xFFFFFFFF, "map hash"));
  s.victory = static_cast<VictoryCondition>(r.u(1, "victory condition"));
  s.hashEvery = r.u(int64_t{1} << 40, "hash interval");
  const std::size_t at = r.at();
  const int64_t players = r.u(GameController::kMaxPlayers, "player count");
  if (players < 1) r.corrupt(at, "no players");
  for (int64_t k = 0; k < players; ++k) {
    ReplayPlayer p;
    p.id = r.text("a player id");
    p.name = r.text("a player name");
    p.civ = r.u(static_cast<int64_t>(civDefs().size()) - 1, "civilisation");
    p.startCell = r.u(kMaxMapSize * kMaxMapSize, "start cell");
    p.computer = r.u(1, "computer flag") == 1;
    s.players.push_back(std::move(p));
  }

  // Both start one below the first tick allowed, because tickAfter wants a strictly greater one:
  // commands may begin at tick 3 and hashes at tick 2.
  int64_t lastCommands = kFirstCommandTick - 1, lastHash = kStartTick - 1;
  // Ticks come in order; each record's tick is checked against the last of its kind.
  const auto tickAfter = [&](int64_t last, const char* what) {
    const std::size_t where = r.at();
    const int64_t tick = r.u();
    if (tick <= last) r.corrupt(where, std::string(what) + " of tick " + std::to_string(tick) + " out of order");
    return tick;
  };
  while (true) {
    if (r.done()) throw ReplayError("truncated replay: the file ends without its end record");
    const std::size_t where = r.at();
    switch (r.u()) {
      case kCommands: {
        ReplayTick tick{tickAfter(lastCommands, "commands"), {}};
        lastCommands = tick.tick;
        const int64_t count = r.u();
        // The count needs no limit of its own: each round consumes bytes, so one that is too large
        // ends in a truncation error.
        for (int64_t k = 0; k < count; ++k) {
          const int64_t player = r.u(players - 1, "player");
          const std::size_t commandAt = r.at();
          const auto length = static_cast<std::size_t>(r.u());
          // The body is cut to the stated length, so a malformed command cannot read into the next
          // record.
          ByteReader body(r.take(length));
          try {
            tick.commands.emplace_back(player, Command::read(body));
          } catch (const std::exception& e) {  // FormatError, IndexError
            r.corrupt(commandAt, std::string("a command that does not decode (") + e.what() + ")");
          }
          if (body.remaining() != 0) r.corrupt(commandAt, "a command longer than its fields");
        }
        out.ticks.push_back(std::move(tick));
        break;
      }
      case kHash: {
        lastHash = tickAfter(lastHash, "a hash");
        out.hashes.emplace_back(lastHash, static_cast<uint32_t>(r.u(0xFFFFFFFF, "hash")));
        break;
      }
      case kEnd: {
        out.endTick = tickAfter(std::max(lastCommands, lastHash - 1), "the end");
        out.winner = r.i();
        // -1 stands for no winner; otherwise the value must be an index into the player list.
        if (out.winner < -1 || out.winner >= players) r.corrupt(where, "winner " + std::to_string(out.winner));
        out.over = r.u(1, "end flag") == 1;
        if (!r.done()) r.corrupt(r.at(), "bytes after the end record");
        return out;
      }
      default:
        r.corrupt(where, "unknown record");
    }
  }
}

// ------------------------------------------------------------ playing

std::unique_ptr<GameController> startReplay(const ReplaySettings& s, std::shared_ptr<const WorldMap> map) {
  std::vector<int64_t> civs, starts;
  std::vector<std::string> ids, names;
  for (const ReplayPlayer& p : s.players) {
    civs.push_back(p.civ);
    starts.push_back(p.startCell);
    ids.push_back(p.id);
    names.push_back(p.name);
  }
  try {
    // The computer set is empty even for players flagged as computer: their moves are in the
    // recording too and are fed in by playReplay.
    return GameController::start(std::move(map), civs, s.seed, starts, s.victory,
                                 {.computer = std::set<int64_t>{}, .ids = ids, .names = names});
  } catch (const ArgumentError& e) {
    throw ReplayError(std::string("the replay's players cannot start a match: ") + e.what());
  }
}

ReplayOutcome playReplay(const Replay& replay, std::shared_ptr<const WorldMap> map) {
  if (mapHash(*map) != replay.settings.mapHash)
    throw ReplayError("the map is not the one the replay was recorded on");
  const auto c = startReplay(replay.settings, std::move(map));
  const CivSim& sim = c->sim();
  ReplayOutcome out;
  auto hash = replay.hashes.begin();
  // Returns the outcome with the current tick and the reason, keeping the number of hashes that
  // matched before it.
  const auto differs = [&](std::string what) {
    out.mismatch = ReplayMismatch{sim.world.tick, std::move(what)};
    return out;
  };
  auto commands = replay.ticks.begin();
  std::vector<PlayerInput> inputs;
  while (true) {
    const int64_t tick = sim.world.tick;
    // The hash is compared before stepping, when the world stands at the recorded tick, and before
    // the end test, so a hash of the last tick is checked as well.
    if (hash != replay.hashes.end() && hash->first == tick) {
      const uint32_t now = sim.world.liveHash();
      if (now != hash->second)
        return differs("the hash is " + std::to_string(now) + ", the recording has " + std::to_string(hash->second));
      ++out.hashesChecked;
      ++hash;
    }
    if (tick >= replay.endTick) break;
    if (sim.isOver())
      return differs("the match ended here, the recording goes on to tick " + std::to_string(replay.endTick));
    // What the simulation applied at the next tick is queued now, in the
    // order it was applied.
    inputs.clear();
    // A world at tick 2 is given the commands recorded for tick 3, as the step that follows
    // applies them. Ticks without a record still step, with no inputs.
    if (commands != replay.ticks.end() && commands->tick == tick + 1) {
      for (const auto& [player, command] : commands->commands)
        inputs.push_back({replay.settings.players[static_cast<std::size_t>(player)].id, command});
      ++commands;
    }
    c->stepOnce(inputs);
  }
  // Matching hashes do not cover how the match ended, so the end state and the winner are compared
  // separately.
  if (sim.isOver() != replay.over)
    return differs(replay.over ? "the match goes on, the recording ended here" : "the match ended, the recording did not");
  if (winnerIndex(sim) != replay.winner)
    return differs("the winner is player " + std::to_string(winnerIndex(sim)) + ", the recording has " +
                   std::to_string(replay.winner));
  return out;
}

}  // namespace qv
