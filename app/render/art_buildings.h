#pragma once
// Every building with its player-colour mask, in a plain look and in the
// style of each civilisation ("<key>@<style>"); wall and gate pieces, mines,
// farms and construction scaffolds.

#include "app/render/art_paint.h"

namespace qv::art {

void buildingSprites(SpriteList& list);

}  // namespace qv::art
