// What the menu chose for a single-player match, and the rules that turn it
// into a list of players, a map and start cells.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "map/map_generator.h"
#include "map/world_map.h"
#include "sim/world.h"

namespace qv {

enum class MapKind : int { earth = 0, random = 1 };

// An immutable value: change it by making a changed copy with copyWith.
class MatchSetup {
 public:
  // Fields to replace in copyWith; the ones left empty are kept:
  //   setup.copyWith({.opponents = 5, .mapKind = MapKind::random})
  struct Changes {
    std::optional<int64_t> civ = std::nullopt;
    std::optional<int64_t> opponents = std::nullopt;
    std::optional<MapKind> mapKind = std::nullopt;
    std::optional<MapFlavour> flavour = std::nullopt;
    std::optional<int64_t> mapSize = std::nullopt;
    std::optional<int64_t> seed = std::nullopt;
    std::optional<VictoryCondition> victory = std::nullopt;
  };

  // Rome against three computer opponents on the Earth, conquest.
  MatchSetup() = default;

  // Throws std::invalid_argument when the civilisation is not a row of the
  // civilisation table: every later step indexes the table with it.
  MatchSetup copyWith(const Changes& changes) const;

  int64_t civ() const { return civ_; }
  int64_t opponents() const { return opponents_; }
  MapKind mapKind() const { return mapKind_; }
  MapFlavour flavour() const { return flavour_; }
  int64_t mapSize() const { return mapSize_; }
  int64_t seed() const { return seed_; }
  VictoryCondition victory() const { return victory_; }

  // The civilisation of each player, the local player first, then the
  // lowest other indices: one to eight players, never a civilisation twice.
  std::vector<int64_t> playerCivs() const;

  // Whether both setups produce the same map. The number of players shapes a
  // random map; the local civilisation and the victory condition do not.
  bool sameMap(const MatchSetup& other) const;

  // The random map for this setup and one start cell per player. Throws
  // MapFormatError for a size or flavour the generator does not accept.
  GeneratedMap generate() const;

  bool operator==(const MatchSetup&) const = default;

 private:
  int64_t civ_ = 0;
  int64_t opponents_ = 3;
  MapKind mapKind_ = MapKind::earth;
  MapFlavour flavour_ = MapFlavour::continents;
  int64_t mapSize_ = 256;
  int64_t seed_ = 1;
  VictoryCondition victory_ = VictoryCondition::conquest;
};

// One start cell per civilisation index, in order: the cell of its capital
// on a map with the Earth projection, the centre cell on any other map.
// Throws std::out_of_range for an index outside the civilisation table.
std::vector<int64_t> earthStarts(const WorldMap& map, std::span<const int64_t> civs);

// The setup last started from the menu, kept for the life of the process
// (never saved): the menu opens with it. It starts as the default setup.
const MatchSetup& lastMatchSetup();
void setLastMatchSetup(const MatchSetup& setup);

}  // namespace qv
