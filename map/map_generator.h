// Deterministic, integer-only random maps: the same (flavour, players, seed,
// size) gives byte-identical maps on every machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "map/world_map.h"

namespace qv {

enum class MapFlavour : int { continents = 0, pangaea, islands, mediterranean, highlands, goldRush };
constexpr int kMapFlavourCount = 6;

// Menu label ("Continents") and description of a flavour.
std::string_view flavourLabel(MapFlavour flavour);
std::string_view flavourDescription(MapFlavour flavour);
// Parses the enum name ("goldRush"); none for anything else.
std::optional<MapFlavour> flavourFromName(std::string_view name);
std::string_view flavourName(MapFlavour flavour);

struct GeneratedMap {
  WorldMap map;
  std::vector<int64_t> starts;  // one cell per player; equal cells are possible
};

// The smallest side the generator's shapes are defined for (continents draw
// below(size div 16)), and a bound on starts that keeps the spreading cheap.
constexpr int64_t kMinGeneratedMapSize = 16;
constexpr int64_t kMaxGeneratedMapPlayers = 1024;

// Only the low 31 bits of the seed count. Throws MapFormatError naming the
// problem for an unknown flavour, a size outside kMinGeneratedMapSize to
// kMaxMapSize or players outside 1 to kMaxGeneratedMapPlayers.
GeneratedMap generateMap(MapFlavour flavour, int64_t players, int64_t seed, int64_t size);

}  // namespace qv
