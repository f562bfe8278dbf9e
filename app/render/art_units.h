#pragma once
// Every unit type in six frames and two facings with its player-colour mask,
// the loads villagers carry, and what remains of units: corpses, bones and
// wrecks.

#include "app/render/art_paint.h"

namespace qv::art {

void unitSprites(SpriteList& list);

}  // namespace qv::art
