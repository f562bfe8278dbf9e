// Pictures of a match's start: the map after setup, with the towns, units,
// deposits, berries and animals that setup placed, so a person can look at
// a start without opening the game.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "map/world_map.h"

namespace qv::cli {

struct SetupPicture {
  int64_t players = 0;               // joined in order, civilisations 0, 1, 2, ...
  std::vector<int64_t> starts;       // one cell per player
  int64_t seed = 1;
  bool regicide = false;
  int64_t around = -1;               // crop to the square around this cell; -1 = whole map
  int64_t radius = 40;               // half-side of that square, in cells
  int64_t scale = 1;                 // pixels per cell
};

// Runs the setup of a match over the map and draws it; returns the side of
// the square picture and fills `pixels` (0xAARRGGBB, row-major).
int64_t drawSetup(std::shared_ptr<const WorldMap> map, const SetupPicture& picture, std::vector<uint32_t>& pixels);

// Cuts a size x size picture down to the window of `picture` (around,
// radius) and enlarges it by its scale; returns the new side.
int64_t cropAndScale(std::vector<uint32_t>& pixels, int64_t size, const SetupPicture& picture);

}  // namespace qv::cli
