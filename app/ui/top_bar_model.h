#pragma once
// What the top bar shows: the four stocks, the population against the
// housing (red once they meet), the civilisation, its age or the advance in
// progress, the match time and the idle villagers. Built afresh each frame
// from the local player's view; drawn by the HUD.

#include "app/ui/hud_text.h"
#include "sim/player_view.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

struct TopBarModel {
  std::array<std::string, kResourceCount> stocks;
  std::string population;  // "12/15"
  bool populationFull = false;
  Argb civColour = 0;
  std::string civName;
  std::string age;
  std::string clock;
  std::string villagerSprite;
  int64_t idle = 0;
};

// The resources' pictures in the atlas, by resource index.
inline constexpr std::array<std::string_view, kResourceCount> kResourceSprites = {"berries", "tree0", "stone", "gold"};

// `idle` is the number of the local player's idle villagers.
TopBarModel topBarModel(const PlayerView& view, int64_t idle, const HasSprite& hasSprite);

}  // namespace qv
