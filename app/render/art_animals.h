#pragma once
// The wild animals by species, standing and as carcasses, and the animal
// bones that remain of them.

#include "app/render/art_paint.h"

namespace qv::art {

void animalSprites(SpriteList& list);

}  // namespace qv::art
