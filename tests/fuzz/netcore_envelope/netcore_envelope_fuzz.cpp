// libFuzzer target: arbitrary bytes as a message from the server. They go
// through the envelope decoder and a ServerConnection that handles them as
// it would on a real socket, with a listener on every stream; the decoded
// object's members are also tried as a turn's input list and as a welcome.
// Nothing may crash, hang or leak, whatever arrives.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "netcore/server_connection.h"

namespace {

struct LoopbackTransport : qv::Transport {
  qv::EventStream<std::string> incoming;
  qv::EventStream<std::string>& messages() override { return incoming; }
  void send(const std::string&) override {}
  void close(std::function<void()> onClosed) override {
    incoming.close();
    if (onClosed) onClosed();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto transport = std::make_shared<LoopbackTransport>();
  qv::ServerConnection conn(qv::Json::object(), transport);
  conn.start();
  std::size_t seen = 0;
  conn.messages.listen([&](const qv::Json& m) { seen += m.size(); });
  conn.lockstepWelcomes.listen([&](const qv::LockstepWelcome& w) { seen += w.log.size() + w.seats.size(); });
  conn.turns.listen([&](const qv::LockstepTurn& t) { seen += t.inputs.size(); });
  conn.desyncs.listen([&](int64_t) { ++seen; });
  conn.chat.listen([&](const qv::Json&) { ++seen; });
  conn.snapshots.listen([&](const qv::SnapshotEvent&) { ++seen; }, nullptr, [&](const std::string& e) { seen += e.size(); });
  transport->incoming.add(text);
  transport->incoming.add(text);  // a second "over" and the like must change nothing

  if (const auto envelope = qv::decodeEnvelope(text)) {
    (void)qv::LockstepWelcome::parse(*envelope);
    for (const auto& [key, value] : envelope->items()) (void)qv::LockstepTurn::parse(0, value);
  }
  conn.close();
  return 0;
}
