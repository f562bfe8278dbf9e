/*
 * Clears the target to the world's background colour and draws the terrain over it, after giving
 * the camera the target's size as its viewport.
 */
#include "app/render/world_painter.h"

#include "app/render/iso_camera.h"
#include "app/render/terrain_layer.h"

#include <epoxy/gl.h>

namespace qv {

void TerrainPainter::paint(const DrawTarget& target, IsoCamera& camera, double time) {
  camera.setViewport(target.logical);
  glClearColor(((kWorldBackground >> 16) & 0xFF) / 255.0f, ((kWorldBackground >> 8) & 0xFF) / 255.0f,
               (kWorldBackground & 0xFF) / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  terrain_.paint(target, camera, time);
}

}  // namespace qv
