// The map a headless run plays on, chosen on the command line as the menu
// would: the Earth, a map file, or a random map of a flavour, size and seed.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "map/world_map.h"

namespace qv::cli {

struct MapChoice {
  std::string map = "earth";  // "earth", "random" or a map file
  std::string flavour = "continents";
  int64_t size = 256;
  int64_t seed = 1;

  // Adds --map, --flavour, --size and --seed to a subcommand.
  void addOptions(CLI::App& app);
  // Builds the map; `starts` receives a random map's start cells for
  // `players` seats (left empty for other maps). Failures print one line and
  // throw Exit.
  std::shared_ptr<const WorldMap> load(int64_t players, std::vector<int64_t>* starts) const;
};

}  // namespace qv::cli
