// Where a civilisation starts on the Earth map: at its capital.
#pragma once

#include <cstdint>

#include "map/world_map.h"
#include "sim/content.h"

namespace qv {

inline int64_t earthStartCell(const WorldMap& map, int64_t civ) {
  const CivDef& def = civDefs().at(static_cast<std::size_t>(civ));
  return map.startCellAt(def.lat, def.lon);
}

}  // namespace qv
