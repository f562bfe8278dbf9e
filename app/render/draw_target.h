#pragma once
// The area a painter draws into this frame: the window's framebuffer (or an
// offscreen one) with its size in logical units, which the camera and input
// use, and in pixels, which GL uses. They differ on high-density displays.

#include "app/render/iso.h"

namespace qv {

struct DrawTarget {
  SizeD logical;
  int pixelWidth = 0;
  int pixelHeight = 0;

  double pixelRatio() const { return logical.width > 0.0 ? pixelWidth / logical.width : 1.0; }
};

}  // namespace qv
