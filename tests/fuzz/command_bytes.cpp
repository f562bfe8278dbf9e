#include <memory>
#include <string>

#include "map/map_generator.h"
#include "sim/civ_sim.h"
#include "sim/errors.h"
#include "tests/fuzz/fuzz_entries.h"

namespace qv::fuzz {

namespace {

// One small map for every input: generating it is the slow part, and the
// match built on it is fresh each time.
const GeneratedMap& smallMap() {
  static const GeneratedMap generated = generateMap(MapFlavour::continents, 2, 11, 40);
  return generated;
}

}  // namespace

void commandBytes(const uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const uint8_t control = data[0];
  const GeneratedMap& generated = smallMap();
  CivSim sim(std::make_shared<const WorldMap>(generated.map), (control & 4) != 0, 5, VictoryCondition::conquest);
  sim.addPlayer("p0", {.name = {}, .civ = 0, .startCell = generated.starts[0]});
  sim.addPlayer("p1", {.name = {}, .civ = 4, .startCell = generated.starts[1]});
  sim.step();
  sim.step();
  const std::string sender = (control & 3) == 0 ? "p0" : (control & 3) == 1 ? "p1" : "stranger";

  ByteReader reader(std::span<const uint8_t>(data + 1, size - 1));
  for (int n = 0; n < 32 && reader.remaining() > 0; ++n) {
    std::optional<Command> command;
    try {
      command = Command::read(reader);
    } catch (const FormatError&) {
      return;
    } catch (const IndexError&) {
      return;
    }
    // Varints may arrive padded and flags as any value, so the bytes need not
    // come back the same; the command must.
    if (!(CommandCodec::decode(command->encode()) == *command))
      throw Finding("command " + std::string(command->className()) + " changes through encode and decode");
    sim.applyInput(sender, *command);
    for (int t = 0; t < 3; ++t) sim.step();
  }
}

}  // namespace qv::fuzz
