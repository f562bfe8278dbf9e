#pragma once
// Draws ShapeBatch triangles with GL: the program, and meshes that are either
// refilled every frame or kept while they stay valid (fog, territory).

#include "app/render/gl_shader.h"
#include "app/render/gl_vertex_buffer.h"
#include "app/render/shape_batch.h"

#include <array>
#include <span>

namespace qv {

class AssetLocator;

class ShapeProgram {
 public:
  // Loads shaders/shapes.vert and shaders/shapes.frag.
  explicit ShapeProgram(const AssetLocator& assets);
  // Uses the program with premultiplied blending; `lineUnit` world units per
  // line unit of the vertices' offsets.
  void use(const std::array<float, 4>& transform, double lineUnit) const;

 private:
  ShaderProgram program_;
};

class ShapeMesh {
 public:
  ShapeMesh();

  void upload(std::span<const ShapeVertex> vertices);
  // Triangles given by corner indices into `vertices`.
  void upload(std::span<const ShapeVertex> vertices, std::span<const GLushort> indices);
  std::size_t vertexCount() const { return vertices_; }

  // With the program in use: every triangle, or the vertices [first, first +
  // count) of a mesh without indices.
  void draw() const;
  void draw(std::size_t first, std::size_t count) const;

 private:
  VertexBuffer buffer_;
  std::size_t vertices_ = 0;
  std::size_t indices_ = 0;
  bool indexed_ = false;
};

}  // namespace qv
