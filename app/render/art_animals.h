#pragma once
// The wild animals by species, standing and as carcasses, and the animal
// bones that remain of them.

#include "app/render/art_paint.h"

namespace qv::art {

void animalSprites(SpriteList& list);
// The species the renderer may pick, in the order they are painted.
const std::vector<std::string>& animalSpecies();

}  // namespace qv::art
