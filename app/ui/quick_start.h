#pragma once
// Starting a match straight from the command line, without the menu: the
// Earth match of the default setup (Rome against Egypt, Persia and Han, seed
// 7, conquest), or a random map.

#include "app/render/game_assets.h"
#include "app/ui/game_screen.h"
#include "app/ui/screen.h"
#include "map/map_generator.h"

#include <memory>
#include <optional>
#include <vector>

namespace qv {

struct QuickStart {
  StartHooks hooks;      // ticks to run first, reveal the map
  GameViewStart view;    // the civilisation to look at, the zoom
  // A random map of this flavour instead of the Earth, with the default
  // setup's players.
  std::optional<MapFlavour> randomFlavour;
  int64_t randomSeed = 1;
  int64_t randomSize = 256;
};

// The quick-start match's players: the default setup's civilisations.
std::vector<int64_t> quickStartCivs();

// The loading screen of the quick-start match.
std::unique_ptr<Screen> quickStartScreen(const QuickStart& options);

}  // namespace qv
