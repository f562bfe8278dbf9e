/*
 * Puts ShapeBatch vertices into GL buffers and draws them as triangles. ShapeProgram::use sets the
 * shader, transform and blending, and has to run before a mesh is drawn, since ShapeMesh::draw
 * sets none of these.
 */
#include "app/render/shape_mesh.h"

#include <cstddef>

namespace qv {

ShapeProgram::ShapeProgram(const AssetLocator& assets)
    : program_(ShaderProgram::fromAssets(assets, "shaders/shapes.vert", "shaders/shapes.frag")) {}

void ShapeProgram::use(const std::array<float, 4>& transform, double lineUnit) const {
  program_.use();
  program_.set("uTransform", transform[0], transform[1], transform[2], transform[3]);
  program_.set("uLineUnit", static_cast<float>(lineUnit));
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

ShapeMesh::ShapeMesh()
    : buffer_(sizeof(ShapeVertex), {{0, 2, GL_FLOAT, false, offsetof(ShapeVertex, x)},
                                    {1, 2, GL_FLOAT, false, offsetof(ShapeVertex, nx)},
                                    {2, 1, GL_FLOAT, false, offsetof(ShapeVertex, offset)},
                                    {3, 4, GL_UNSIGNED_BYTE, true, offsetof(ShapeVertex, colour)}}) {}

void ShapeMesh::upload(std::span<const ShapeVertex> vertices) {
  buffer_.upload(vertices);
  vertices_ = vertices.size();
  // Without this, a mesh that once had indices would go on drawing with the old ones.
  indexed_ = false;
}

// Indices are 16 bits wide, so they reach only the first 65536 vertices.
void ShapeMesh::upload(std::span<const ShapeVertex> vertices, std::span<const GLushort> indices) {
  buffer_.upload(vertices);
  buffer_.uploadIndices(indices);
  vertices_ = vertices.size();
  indices_ = indices.size();
  indexed_ = true;
}

void ShapeMesh::draw() const {
  if (indexed_) {
    buffer_.drawIndexed(GL_TRIANGLES, static_cast<GLsizei>(indices_));
  } else {
    buffer_.draw(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_));
  }
}

// Counts vertices, not triangles, so both values should be multiples of three, and the range must
// stay within vertexCount().
void ShapeMesh::draw(std::size_t first, std::size_t count) const {
  buffer_.draw(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
}

}  // namespace qv
