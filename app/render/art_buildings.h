#pragma once
// Every building with its player-colour mask, in a plain look and in the
// style of each civilisation ("<key>@<style>"); wall and gate pieces, mines,
// farms and construction scaffolds.

#include <string>
#include <vector>

#include "app/render/art_paint.h"

namespace qv::art {

void buildingSprites(SpriteList& list);

// The sprite styles that have buildings of their own.
const std::vector<std::string>& buildingStyles();

}  // namespace qv::art
