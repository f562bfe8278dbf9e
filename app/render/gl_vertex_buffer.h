#pragma once
// A vertex array with one dynamic vertex buffer, refilled every frame (on
// llvmpipe a refilled buffer beats instancing). Move-only; needs a current GL
// context.

#include <epoxy/gl.h>

#include <cstddef>
#include <initializer_list>
#include <span>
#include <vector>

namespace qv {

struct VertexAttribute {
  GLuint index;          // the shader's `layout(location = index)`
  GLint components;      // 1 to 4
  GLenum type;           // GL_FLOAT, GL_UNSIGNED_BYTE, ...
  bool normalized;       // integers read as [0, 1]
  std::size_t offset;    // bytes from the start of a vertex
};

class VertexBuffer {
 public:
  VertexBuffer(std::size_t stride, std::initializer_list<VertexAttribute> attributes);
  ~VertexBuffer();
  VertexBuffer(VertexBuffer&& other) noexcept;
  VertexBuffer& operator=(VertexBuffer&& other) noexcept;
  VertexBuffer(const VertexBuffer&) = delete;
  VertexBuffer& operator=(const VertexBuffer&) = delete;

  // Replaces the contents; the buffer grows as needed and is orphaned first so
  // the driver need not wait for the previous frame's draw.
  void upload(const void* data, std::size_t bytes);
  template <class Vertex>
  void upload(std::span<const Vertex> vertices) {
    upload(vertices.data(), vertices.size_bytes());
  }

  // Replaces the 16-bit index list (created on first use) that drawIndexed
  // reads: a mesh whose corners are shared by several triangles.
  void uploadIndices(std::span<const GLushort> indices);

  // Draws `count` vertices from `first` with the program in use.
  void draw(GLenum mode, GLint first, GLsizei count) const;
  // Draws the first `count` indices of the index list.
  void drawIndexed(GLenum mode, GLsizei count) const;

 private:
  void release();

  GLuint array_ = 0;
  GLuint buffer_ = 0;
  GLuint indexBuffer_ = 0;
  std::size_t capacity_ = 0;
  std::size_t indexCapacity_ = 0;
};

}  // namespace qv
