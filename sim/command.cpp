/*
 * Turns commands into bytes and back, and derives their tags, class names and hashes. Both
 * directions run the same fields list of a command class, with WriteFields or ReadFields as the
 * visitor, so the order of that list is the wire order. Writing puts the tag first, and reading
 * uses it to pick the class to fill. The hashes are taken over encoded bytes, so a change to the
 * encoding changes them too.
 */
#include "sim/command.h"

#include <array>
#include <optional>
#include <string>

#include "sim/errors.h"

namespace qv {

namespace {

// Indexed by the enum's value, so the order must match Formation.
constexpr std::array<std::string_view, kFormationCount> kFormationNames = {"line", "box", "column", "loose"};

// Field names are ignored here: only the order of the calls reaches the wire.
struct WriteFields {
  ByteWriter& w;
  void ints(std::string_view, const std::vector<int64_t>& v) { w.ints(v); }
  void i(std::string_view, int64_t v) { w.i(v); }
  void u(std::string_view, int64_t v) { w.u(v); }
  void formation(std::string_view, Formation f) { w.u(static_cast<int64_t>(f)); }
  void flag(std::string_view, bool b) { w.u(b ? 1 : 0); }
  void text(std::string_view, const std::u16string& s) { w.str(s); }
};

struct ReadFields {
  ByteReader& r;
  void ints(std::string_view, std::vector<int64_t>& v) { v = r.ints(); }
  void i(std::string_view, int64_t& v) { v = r.i(); }
  void u(std::string_view, int64_t& v) { v = r.u(); }
  void formation(std::string_view, Formation& f) {
    const int64_t index = r.u();
    // Checked before the cast, because formationName uses the value as an array index without a
    // check of its own.
    if (index >= kFormationCount) throw IndexError("formation index out of range: " + std::to_string(index));
    f = static_cast<Formation>(index);
  }
  void flag(std::string_view, bool& b) { b = r.u() == 1; }
  void text(std::string_view, std::u16string& s) { s = r.str(); }
};

}  // namespace

std::string_view formationName(Formation f) { return kFormationNames[static_cast<std::size_t>(f)]; }

int64_t formationFromName(std::string_view name) {
  for (std::size_t k = 0; k < kFormationNames.size(); ++k)
    if (kFormationNames[k] == name) return static_cast<int64_t>(k);
  return -1;
}

int64_t Command::tag() const {
  return std::visit([](const auto& c) { return std::decay_t<decltype(c)>::kTag; }, value_);
}

std::string_view Command::className() const {
  return std::visit([](const auto& c) { return std::decay_t<decltype(c)>::kName; }, value_);
}

void Command::writeBody(ByteWriter& w) const {
  std::visit(
      [&](const auto& c) {
        WriteFields v{w};
        std::decay_t<decltype(c)>::fields(c, v);
      },
      value_);
}

void Command::write(ByteWriter& w) const {
  w.u(tag());
  writeBody(w);
}

std::vector<uint8_t> Command::encode() const {
  ByteWriter w;
  write(w);
  return w.takeBytes();
}

Command Command::read(ByteReader& r) {
  const int64_t tag = r.u();
  std::optional<Command> out;
  forEachCommandClass([&](auto type) {
    using T = typename decltype(type)::type;
    // The walk over the classes cannot stop early, so once a command is read the remaining classes
    // return here.
    if (out || T::kTag != tag) return;
    T c;
    ReadFields v{r};
    T::fields(c, v);
    out.emplace(std::move(c));
  });
  if (!out) throw FormatError("unknown command tag " + std::to_string(tag));
  return std::move(*out);
}

// Field-wise equality is the same relation as equality of the encodings: every
// field has exactly one encoding and every encoding one value.
bool Command::operator==(const Command& other) const { return value_ == other.value_; }

// The encoding starts with the tag, which keeps commands without fields, such as AdvanceAge and
// CancelReseed, apart.
uint32_t Command::hash() const { return fnv1a(encode()); }

uint32_t LoggedCommand::hash() const {
  ByteWriter w;
  w.i(tick);
  w.str(utf8ToUtf16(player));
  command.write(w);
  return fnv1a(w.bytes());
}

}  // namespace qv
