#pragma once
// Every unit type in six frames and two facings with its player-colour mask,
// the loads villagers carry, and what remains of units: corpses, bones and
// wrecks.

#include <string>
#include <vector>

#include "app/render/art_paint.h"

namespace qv::art {

void unitSprites(SpriteList& list);

// The names that `SpriteAtlas::unit` resolves for remains ("<name>_r_0").
const std::vector<std::string>& remainsNames();

}  // namespace qv::art
