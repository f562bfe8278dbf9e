#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "netcore/base64.h"
#include "netcore/server_connection.h"
#include "tests/fuzz/fuzz_entries.h"

namespace qv::fuzz {

namespace {

// A socket that only carries what the test hands it.
struct LoopbackTransport : Transport {
  EventStream<std::string> incoming;
  EventStream<std::string>& messages() override { return incoming; }
  void send(const std::string&) override {}
  void close(std::function<void()> onClosed) override {
    incoming.close();
    if (onClosed) onClosed();
  }
};

// A payload the decoder accepted encodes back to the very same text: there
// is one accepted form per byte string, so no two clients can read one
// message differently.
void checkCanonical(const LockstepTurn& turn, const Json& list) {
  for (std::size_t k = 0; k < turn.inputs.size(); ++k)
    if (base64Encode(turn.inputs[k].second) != list[k][1].get_ref<const std::string&>())
      throw Finding("a payload decoded from a text it does not encode to");
}

}  // namespace

void envelope(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto transport = std::make_shared<LoopbackTransport>();
  ServerConnection conn(Json::object(), transport);
  conn.start();
  std::size_t seen = 0;
  conn.messages.listen([&](const Json& m) { seen += m.size(); });
  conn.lockstepWelcomes.listen([&](const LockstepWelcome& w) { seen += w.log.size() + w.seats.size(); });
  conn.turns.listen([&](const LockstepTurn& t) { seen += t.inputs.size(); });
  conn.desyncs.listen([&](int64_t) { ++seen; });
  conn.chat.listen([&](const Json&) { ++seen; });
  conn.snapshots.listen([&](const SnapshotEvent&) { ++seen; }, nullptr, [&](const std::string& e) { seen += e.size(); });
  // Twice: a second "over" and the like must change nothing.
  transport->incoming.add(text);
  const bool overAfterOne = conn.result.isCompleted();
  const Json resultAfterOne = overAfterOne ? conn.result.value() : Json();
  transport->incoming.add(text);
  if (overAfterOne && conn.result.value() != resultAfterOne) throw Finding("a second \"over\" changed the result");

  if (const auto decoded = decodeEnvelope(text)) {
    (void)LockstepWelcome::parse(*decoded);
    for (const auto& [key, value] : decoded->items())
      if (const auto turn = LockstepTurn::parse(0, value)) checkCanonical(*turn, value);
  }
  conn.close();
}

}  // namespace qv::fuzz
