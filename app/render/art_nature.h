#pragma once
// Trees, pines, palms, berry bushes, citrus, fish, stone and gold piles and
// the deposits' rock outcrops; the wild animals and their carcasses.

#include "app/render/art_paint.h"

namespace qv::art {

void natureSprites(SpriteList& list);

}  // namespace qv::art
