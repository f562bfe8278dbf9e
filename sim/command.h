// Everything a player can do to a match is a Command: an immutable value,
// queued and applied at a later tick. Commands are also all that crosses the
// network, so each has exactly one compact binary form; equality and hashing
// are defined on that form.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sim/bytes.h"

namespace qv {

// The values are both the indexes sent on the wire and the positions in the name table, so
// reordering them changes what already encoded commands mean.
enum class Formation : int64_t { line = 0, box, column, loose };
// Bounds the index check on reading and sizes the name table, so it has to grow with the enum.
constexpr int64_t kFormationCount = 4;
std::string_view formationName(Formation f);
// "line", "box", "column", "loose"; -1 for anything else.
int64_t formationFromName(std::string_view name);

// An out-of-range enumeration index in command bytes.
struct IndexError : std::out_of_range {
  using std::out_of_range::out_of_range;
};

// Each command lists its fields once, in wire order, through `fields`; the
// codec, the JSON forms and tests all walk that one list. A field visitor has
// ints(name, vector), i(name, int), u(name, int), formation(name, Formation),
// flag(name, bool) and text(name, u16string).
#define QV_COMMAND(Class, Tag)                          \
  static constexpr int64_t kTag = Tag;                  \
  static constexpr std::string_view kName = #Class;     \
  bool operator==(const Class&) const = default;

struct MoveUnits {
  QV_COMMAND(MoveUnits, 1)
  std::vector<int64_t> units;
  int64_t x = 0, y = 0;
  Formation formation = Formation::line;
  bool attackMove = false;
  // S is const when writing and non-const when reading, where the visitor assigns to each member.
  // The calls are joined by commas, which run left to right, so the members are coded in the order
  // listed. Moving or inserting a call changes the format.
  template <class S, class V> static void fields(S& s, V& v) {
    v.ints("units", s.units), v.i("x", s.x), v.i("y", s.y), v.formation("formation", s.formation),
        v.flag("attackMove", s.attackMove);
  }
};
struct StopUnits {
  QV_COMMAND(StopUnits, 2)
  std::vector<int64_t> units;
  template <class S, class V> static void fields(S& s, V& v) { v.ints("units", s.units); }
};
struct GatherAt {
  QV_COMMAND(GatherAt, 3)
  std::vector<int64_t> units;
  int64_t cell = 0;
  template <class S, class V> static void fields(S& s, V& v) { v.ints("units", s.units), v.u("cell", s.cell); }
};
struct PlaceBuilding {
  QV_COMMAND(PlaceBuilding, 4)
  std::vector<int64_t> builders;
  int64_t buildingType = 0;
  int64_t cell = 0;  // top-left cell of the footprint
  template <class S, class V> static void fields(S& s, V& v) {
    v.ints("builders", s.builders), v.u("buildingType", s.buildingType), v.u("cell", s.cell);
  }
};
struct HelpBuild {
  QV_COMMAND(HelpBuild, 5)
  std::vector<int64_t> units;
  int64_t building = 0;
  template <class S, class V> static void fields(S& s, V& v) { v.ints("units", s.units), v.u("building", s.building); }
};
struct TrainUnit {
  QV_COMMAND(TrainUnit, 6)
  int64_t building = 0, unitType = 0;
  template <class S, class V> static void fields(S& s, V& v) { v.u("building", s.building), v.u("unitType", s.unitType); }
};
struct CancelTrain {
  QV_COMMAND(CancelTrain, 7)
  int64_t building = 0;
  template <class S, class V> static void fields(S& s, V& v) { v.u("building", s.building); }
};
struct SetRally {
  QV_COMMAND(SetRally, 8)
  int64_t building = 0, x = 0, y = 0;
  template <class S, class V> static void fields(S& s, V& v) {
    v.u("building", s.building), v.i("x", s.x), v.i("y", s.y);
  }
};
struct AttackTarget {
  QV_COMMAND(AttackTarget, 9)
  std::vector<int64_t> units;
  // Any number can arrive here. Combat::cmdAttack, which takes such a list of units and a target,
  // ignores a target that is out of range, dead or owned by the attacking player.
  int64_t target = 0;
  template <class S, class V> static void fields(S& s, V& v) { v.ints("units", s.units), v.u("target", s.target); }
};
struct SetStance {
  QV_COMMAND(SetStance, 10)
  std::vector<int64_t> units;
  int64_t stance = 0;
  template <class S, class V> static void fields(S& s, V& v) { v.ints("units", s.units), v.u("stance", s.stance); }
};
// Has no fields, so its encoding is the tag alone. Who gave the order is not part of any command;
// LoggedCommand keeps the player beside it.
struct AdvanceAge {
  QV_COMMAND(AdvanceAge, 11)
  template <class S, class V> static void fields(S&, V&) {}
};
struct ReleaseWorkers {
  QV_COMMAND(ReleaseWorkers, 12)
  int64_t mine = 0;
  template <class S, class V> static void fields(S& s, V& v) { v.u("mine", s.mine); }
};
struct DebugGrant {
  QV_COMMAND(DebugGrant, 13)
  int64_t amount = 0;
  template <class S, class V> static void fields(S& s, V& v) { v.u("amount", s.amount); }
};
struct QueueReseed {
  QV_COMMAND(QueueReseed, 14)
  int64_t mill = 0;
  template <class S, class V> static void fields(S& s, V& v) { v.u("mill", s.mill); }
};
struct CancelReseed {
  QV_COMMAND(CancelReseed, 15)
  template <class S, class V> static void fields(S&, V&) {}
};
struct DeleteBuildings {
  QV_COMMAND(DeleteBuildings, 16)
  std::vector<int64_t> buildings;
  template <class S, class V> static void fields(S& s, V& v) { v.ints("buildings", s.buildings); }
};
struct TradeRoute {
  QV_COMMAND(TradeRoute, 17)
  std::vector<int64_t> units;
  int64_t market = 0;
  template <class S, class V> static void fields(S& s, V& v) { v.ints("units", s.units), v.u("market", s.market); }
};
struct TradeRatio {
  QV_COMMAND(TradeRatio, 18)
  std::vector<int64_t> units;
  // Four 4-bit fields make 16 bits, so packed values run from 0 to 65535. Reading takes the number
  // as sent, without unpacking it or checking its range.
  int64_t ratio = 0;  // four 4-bit fields
  template <class S, class V> static void fields(S& s, V& v) { v.ints("units", s.units), v.u("ratio", s.ratio); }
};
struct Board {
  QV_COMMAND(Board, 19)
  std::vector<int64_t> units;
  int64_t ship = 0;
  template <class S, class V> static void fields(S& s, V& v) { v.ints("units", s.units), v.u("ship", s.ship); }
};
struct Unload {
  QV_COMMAND(Unload, 20)
  int64_t ship = 0, x = 0, y = 0;
  template <class S, class V> static void fields(S& s, V& v) { v.u("ship", s.ship), v.i("x", s.x), v.i("y", s.y); }
};
struct Research {
  QV_COMMAND(Research, 21)
  int64_t building = 0, tech = 0;
  template <class S, class V> static void fields(S& s, V& v) { v.u("building", s.building), v.u("tech", s.tech); }
};
// Both lists have the same type, so swapping them in fields would still compile and still survive
// a round trip, yet bytes encoded earlier would be read with builders and cells exchanged.
struct PlaceWall {
  QV_COMMAND(PlaceWall, 22)
  std::vector<int64_t> builders, cells;
  template <class S, class V> static void fields(S& s, V& v) { v.ints("builders", s.builders), v.ints("cells", s.cells); }
};
struct ToggleGates {
  QV_COMMAND(ToggleGates, 23)
  std::vector<int64_t> gates;
  template <class S, class V> static void fields(S& s, V& v) { v.ints("gates", s.gates); }
};
struct DebugAge {
  QV_COMMAND(DebugAge, 24)
  template <class S, class V> static void fields(S&, V&) {}
};
// Carries only ids; the rule for which unit type may enter which building type is in
// canGarrisonIn.
struct Garrison {
  QV_COMMAND(Garrison, 25)
  std::vector<int64_t> units;
  int64_t building = 0;
  template <class S, class V> static void fields(S& s, V& v) { v.ints("units", s.units), v.u("building", s.building); }
};
struct Ungarrison {
  QV_COMMAND(Ungarrison, 26)
  int64_t building = 0;
  template <class S, class V> static void fields(S& s, V& v) { v.u("building", s.building); }
};
// The tags jump from 26 to 100 here, while this class sits at position 26 of CommandValue. A tag
// therefore cannot serve as an index into the variant.
struct JoinPlayer {
  QV_COMMAND(JoinPlayer, 100)
  std::u16string name;
  int64_t civ = 0, startCell = 0;
  template <class S, class V> static void fields(S& s, V& v) {
    v.text("name", s.name), v.u("civ", s.civ), v.u("startCell", s.startCell);
  }
};

#undef QV_COMMAND

using CommandValue =
    std::variant<MoveUnits, StopUnits, GatherAt, PlaceBuilding, HelpBuild, TrainUnit, CancelTrain, SetRally,
                 AttackTarget, SetStance, AdvanceAge, ReleaseWorkers, DebugGrant, QueueReseed, CancelReseed,
                 DeleteBuildings, TradeRoute, TradeRatio, Board, Unload, Research, PlaceWall, ToggleGates,
                 DebugAge, Garrison, Ungarrison, JoinPlayer>;

// Holds one command class by value and has no default constructor, so it is built from a concrete
// command. Reading one checks the form of the bytes, the tag and the formation index, not whether
// ids refer to something that exists.
class Command {
 public:
  // Without the condition, copying a non-const Command would choose this template, because T&&
  // then matches better than const Command&, and would try to put a Command inside its own
  // variant.
  template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, Command>>>
  Command(T&& value) : value_(std::forward<T>(value)) {}  // NOLINT: commands convert implicitly

  int64_t tag() const;
  std::string_view className() const;
  const CommandValue& value() const { return value_; }
  // Null when another class is held. The pointer leads into this object, so it must not outlive
  // the Command or be kept across an assignment to it.
  template <class T> const T* as() const { return std::get_if<T>(&value_); }

  void write(ByteWriter& w) const;
  // Leaves out the tag, so these bytes alone do not tell which class they belong to.
  void writeBody(ByteWriter& w) const;
  std::vector<uint8_t> encode() const;
  // Reads one command: FormatError "unknown command tag N", "truncated
  // varint", "varint too long"; IndexError for a formation index of 4 or more.
  // Bytes after the command are left unread.
  static Command read(ByteReader& r);

  bool operator==(const Command& other) const;
  uint32_t hash() const;

 private:
  CommandValue value_;
};

// Walks every command class in tag order: f(type_identity<T>{}).
template <class F> void forEachCommandClass(F&& f) {
  // Expands the variant positions into one call of f per class, left to right. A class that is not
  // listed in CommandValue is not visited, so Command::read could not decode it. That method takes
  // the first class with a matching tag, so tags must be unique.
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (f(std::type_identity<std::variant_alternative_t<I, CommandValue>>{}), ...);
  }(std::make_index_sequence<std::variant_size_v<CommandValue>>{});
}

// The hash covers tick, player and command in that order, with the player's name converted from
// UTF-8 to UTF-16 first.
struct LoggedCommand {
  int64_t tick;
  std::string player;
  Command command;
  bool operator==(const LoggedCommand&) const = default;
  uint32_t hash() const;
};

// The networking framework's view of the codec.
struct CommandCodec {
  static std::vector<uint8_t> encode(const Command& c) { return c.encode(); }
  // Meant for a buffer with one command: the reader is dropped on return, so the caller does not
  // learn how many bytes were used.
  static Command decode(std::span<const uint8_t> bytes) {
    ByteReader r(bytes);
    return Command::read(r);
  }
};

}  // namespace qv
