#pragma once
// Starting a match straight from the command line, without the menu: the
// Earth match of the default setup (Rome against Egypt, Persia and Han, seed
// 7, conquest), or a random map; the number of opponents and the victory
// condition can be changed.

#include "app/render/game_assets.h"
#include "app/ui/game_screen.h"
#include "app/ui/screen.h"
#include "map/map_generator.h"
#include "sim/victory.h"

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
  // Computer opponents (1 to 7): they take the lowest civilisations after
  // Rome, as on the menu.
  int64_t opponents = 3;
  VictoryCondition victory = VictoryCondition::conquest;
};

// The quick-start match's players: Rome, then the menu's choice of
// opponents. Throws std::invalid_argument outside 1 to 7 opponents.
std::vector<int64_t> quickStartCivs(int64_t opponents = 3);

// The loading screen of the quick-start match.
std::unique_ptr<Screen> quickStartScreen(const QuickStart& options);

}  // namespace qv
