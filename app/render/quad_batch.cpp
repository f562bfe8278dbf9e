/*
 * Turns rectangles into textured triangles and draws them with GL. addRect appends six vertices
 * per rectangle to a CPU list; draw uploads the whole list once, then walks it run by run, binding
 * a texture for each. Drawing leaves the list as it was, so clear has to come before collecting a
 * new set.
 */
#include "app/render/quad_batch.h"

#include "app/render/asset_locator.h"
#include "app/render/iso_camera.h"

#include <algorithm>
#include <cstddef>
#include <span>

namespace qv {

// Clip space spans 2 units across the viewport: at zoom 2 and a width of 800, sx is 0.005, so a
// point 200 world units right of the centre lands at 1. The negative sy makes growing world y run
// down the screen.
std::array<float, 4> clipTransform(const IsoCamera& camera) {
  const double sx = 2.0 * camera.zoom() / camera.viewport().width;
  const double sy = -2.0 * camera.zoom() / camera.viewport().height;
  return {static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(-camera.center().x * sx),
          static_cast<float>(-camera.center().y * sy)};
}

QuadBatch::QuadBatch(const AssetLocator& assets)
    : program_(ShaderProgram::fromAssets(assets, "shaders/quad.vert", "shaders/quad.frag")),
      buffer_(sizeof(QuadVertex), {{0, 2, GL_FLOAT, false, offsetof(QuadVertex, x)},
                                   {1, 2, GL_FLOAT, false, offsetof(QuadVertex, u)},
                                   {2, 4, GL_UNSIGNED_BYTE, true, offsetof(QuadVertex, colour)}}) {}

void QuadBatch::addRect(const RectD& world, const RectD& uv, std::uint32_t argb) {
  const std::uint32_t a = argb >> 24;
  // The mask drops the higher channels left over by the shift. The division rounds down: channel
  // 200 at alpha 128 gives 100.
  const auto premultiplied = [a](std::uint32_t channel) { return static_cast<std::uint8_t>((channel & 0xFF) * a / 255); };
  const std::array<std::uint8_t, 4> colour = {premultiplied(argb >> 16), premultiplied(argb >> 8), premultiplied(argb),
                                              static_cast<std::uint8_t>(a)};
  const auto vertex = [&](double x, double y, double u, double v) {
    return QuadVertex{static_cast<float>(x), static_cast<float>(y), static_cast<float>(u), static_cast<float>(v), colour};
  };
  const QuadVertex topLeft = vertex(world.left, world.top, uv.left, uv.top);
  const QuadVertex topRight = vertex(world.right, world.top, uv.right, uv.top);
  const QuadVertex bottomRight = vertex(world.right, world.bottom, uv.right, uv.bottom);
  const QuadVertex bottomLeft = vertex(world.left, world.bottom, uv.left, uv.bottom);
  vertices_.insert(vertices_.end(), {topLeft, topRight, bottomRight, topLeft, bottomRight, bottomLeft});
}

void QuadBatch::draw(const Texture& texture, const std::array<float, 4>& transform) {
  const Run all{&texture, quadCount()};
  draw(std::span<const Run>(&all, 1), transform);
}

void QuadBatch::draw(std::span<const Run> runs, const std::array<float, 4>& transform) {
  if (vertices_.empty()) return;
  buffer_.upload(std::span<const QuadVertex>(vertices_));
  program_.use();
  program_.set("uTransform", transform[0], transform[1], transform[2], transform[3]);
  program_.set("uImage", 0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  std::size_t first = 0;
  for (const Run& run : runs) {
    // Runs consume quads in the order they were added. The clamp stops a run that asks for too
    // many from reading past the uploaded vertices.
    const std::size_t count = std::min(run.quads, quadCount() - first);
    run.texture->bind(0);
    buffer_.draw(GL_TRIANGLES, static_cast<GLint>(first * 6), static_cast<GLsizei>(count * 6));
    first += count;
  }
}

}  // namespace qv
