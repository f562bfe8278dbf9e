/*
 * Converts commands to JSON objects and back by walking each command class's own field list. A
 * class's static fields function names its members to a visitor: ToJson copies them out, FromJson
 * fills them in from JSON and notes which names were asked for. commandToJson finds the class by
 * visiting the command's variant, commandFromJson by comparing "type" with each class's kName. One
 * fields function serves both directions, so the two visitors must offer the same methods.
 */
#include "tools/quorvale_sim/command_json.h"

#include <algorithm>
#include <string>

namespace qv {

namespace {

using nlohmann::json;

struct ToJson {
  nlohmann::ordered_json& out;
  void ints(std::string_view name, const std::vector<int64_t>& v) { out[std::string(name)] = v; }
  void i(std::string_view name, int64_t v) { out[std::string(name)] = v; }
  // Written just like i; the two differ on reading, where FromJson::u refuses negative numbers.
  void u(std::string_view name, int64_t v) { out[std::string(name)] = v; }
  void formation(std::string_view name, Formation f) { out[std::string(name)] = formationName(f); }
  void flag(std::string_view name, bool b) { out[std::string(name)] = b; }
  void text(std::string_view name, const std::u16string& s) { out[std::string(name)] = utf16ToUtf8(s); }
};

struct FromJson {
  const json& in;
  std::string_view type;
  // "type" is no field of a command, but it must pass the check for unknown keys, so it is in the
  // list from the start.
  std::vector<std::string_view> names{"type"};

  // The readers below fetch their value through here, so once fields has run, names holds every
  // key the class accepts.
  const json& field(std::string_view name) {
    names.push_back(name);
    const auto it = in.find(std::string(name));
    if (it == in.end()) throw CommandJsonError("missing field \"" + std::string(name) + "\" in " + std::string(type));
    return *it;
  }
  [[noreturn]] void bad(std::string_view name, std::string_view what) const {
    throw CommandJsonError("field \"" + std::string(name) + "\" of " + std::string(type) + " must be " +
                           std::string(what));
  }
  int64_t integer(std::string_view name, const json& v) const {
    // The JSON type counts, not the value: 3 passes, but 3.0 is a floating-point number and is
    // refused.
    if (!v.is_number_integer()) bad(name, "an integer");
    return v.get<int64_t>();
  }
  void ints(std::string_view name, std::vector<int64_t>& v) {
    const json& f = field(name);
    if (!f.is_array()) bad(name, "a list of integers");
    v.clear();
    for (const json& e : f) {
      if (!e.is_number_integer()) bad(name, "a list of integers");
      v.push_back(e.get<int64_t>());
    }
  }
  void i(std::string_view name, int64_t& v) { v = integer(name, field(name)); }
  void u(std::string_view name, int64_t& v) {
    v = integer(name, field(name));
    if (v < 0) bad(name, "an integer >= 0");
  }
  void formation(std::string_view name, Formation& f) {
    const json& v = field(name);
    // Both a name and its index are accepted. A value of another kind leaves -1, which fails the
    // range check below along with unknown names.
    int64_t index = -1;
    if (v.is_string()) index = formationFromName(v.get<std::string>());
    else if (v.is_number_integer()) index = v.get<int64_t>();
    if (index < 0 || index >= kFormationCount) bad(name, "one of \"line\", \"box\", \"column\", \"loose\"");
    f = static_cast<Formation>(index);
  }
  void flag(std::string_view name, bool& b) {
    const json& v = field(name);
    if (!v.is_boolean()) bad(name, "true or false");
    b = v.get<bool>();
  }
  void text(std::string_view name, std::u16string& s) {
    const json& v = field(name);
    if (!v.is_string()) bad(name, "a string");
    s = utf8ToUtf16(v.get<std::string>());
  }
};

}  // namespace

nlohmann::ordered_json commandToJson(const Command& command) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["type"] = command.className();
  std::visit(
      [&](const auto& c) {
        ToJson v{out};
        // c is a const reference, so its type is stripped to the plain class before the static
        // function can be named.
        std::decay_t<decltype(c)>::fields(c, v);
      },
      command.value());
  return out;
}

Command commandFromJson(const json& in) {
  if (!in.is_object()) throw CommandJsonError("a command must be a JSON object");
  const auto typeIt = in.find("type");
  if (typeIt == in.end() || !typeIt->is_string()) throw CommandJsonError("a command needs a \"type\" string");
  const std::string type = typeIt->get<std::string>();
  std::optional<Command> out;
  forEachCommandClass([&](auto t) {
    using T = typename decltype(t)::type;
    // A return only ends the call for this one class, so once a match has filled out, the
    // remaining classes are skipped here.
    if (out || T::kName != type) return;
    T c;
    FromJson v{in, T::kName};
    // This has to run before the loop over the keys, because it is what fills v.names.
    T::fields(c, v);
    // A misspelt field would otherwise be silently replaced by its default.
    for (const auto& [key, value] : in.items())
      if (std::find(v.names.begin(), v.names.end(), key) == v.names.end())
        throw CommandJsonError("unknown field \"" + key + "\" in " + type);
    out.emplace(std::move(c));
  });
  if (!out) throw CommandJsonError("unknown command type \"" + type + "\"");
  return std::move(*out);
}

}  // namespace qv
