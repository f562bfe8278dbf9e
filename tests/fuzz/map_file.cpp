/*
 * Decodes arbitrary bytes as a map, and for those that decode checks that encoding and decoding
 * again gives the same map, then asks the habitat tests about a sample of cells.
 */
#include "map/world_map.h"
#include "tests/fuzz/fuzz_entries.h"

namespace qv::fuzz {

void mapFile(const uint8_t* data, std::size_t size) {
  std::optional<WorldMap> map;
  try {
    map = WorldMap::decode(std::span<const uint8_t>(data, size));
  } catch (const MapFormatError&) {
    return;
  }
  // Outside the try block, so a format error on the map's own encoding escapes as a finding.
  const WorldMap again = WorldMap::decode(map->encode());
  if (again.size() != map->size() || again.terrain() != map->terrain() || again.features() != map->features() ||
      again.elevation() != map->elevation() || again.earth().has_value() != map->earth().has_value())
    throw Finding("a decoded map changes through encode and decode");
  if (map->earth()) {
    const auto& a = *again.earth();
    const auto& b = *map->earth();
    if (a.spanX != b.spanX || a.spanY != b.spanY || a.north != b.north || a.south != b.south)
      throw Finding("a map's projection changes through encode and decode");
  }
  // The habitat tests read the projection; every cell must be answerable.
  for (int64_t c = 0; c < map->size() * map->size(); c += 97) {
    // The answers are dropped; what counts is that the calls return.
    map->bearHabitat(c);
    map->elephantHabitat(c);
    map->rhinoHabitat(c);
  }
}

}  // namespace qv::fuzz
