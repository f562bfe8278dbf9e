/*
 * Keeps vertex data, an optional index list and the description of a vertex together for drawing.
 * The layout is recorded once in the vertex array at construction; later uploads replace the
 * storage behind the same buffer names, so the layout stays valid. Upload before drawing, and
 * upload indices before an indexed draw. Both draws unbind the vertex array afterwards, so later
 * buffer calls cannot alter it by accident.
 */
#include "app/render/gl_vertex_buffer.h"

#include <algorithm>
#include <utility>

namespace qv {

VertexBuffer::VertexBuffer(std::size_t stride, std::initializer_list<VertexAttribute> attributes) {
  glGenVertexArrays(1, &array_);
  glGenBuffers(1, &buffer_);
  glBindVertexArray(array_);
  // Each attribute pointer records the buffer bound at that moment, so this has to come before the
  // loop.
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  for (const VertexAttribute& a : attributes) {
    glEnableVertexAttribArray(a.index);
    glVertexAttribPointer(a.index, a.components, a.type, a.normalized ? GL_TRUE : GL_FALSE,
                          static_cast<GLsizei>(stride), reinterpret_cast<const void*>(a.offset));
  }
  glBindVertexArray(0);
}

VertexBuffer::~VertexBuffer() { release(); }

// The handles are not reset, so a caller must overwrite them at once, as move assignment does, or
// be the destructor.
void VertexBuffer::release() {
  if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
  if (buffer_) glDeleteBuffers(1, &buffer_);
  if (array_) glDeleteVertexArrays(1, &array_);
}

VertexBuffer::VertexBuffer(VertexBuffer&& other) noexcept
    : array_(std::exchange(other.array_, 0)),
      buffer_(std::exchange(other.buffer_, 0)),
      indexBuffer_(std::exchange(other.indexBuffer_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      indexCapacity_(std::exchange(other.indexCapacity_, 0)) {}

VertexBuffer& VertexBuffer::operator=(VertexBuffer&& other) noexcept {
  if (this != &other) {
    release();
    array_ = std::exchange(other.array_, 0);
    buffer_ = std::exchange(other.buffer_, 0);
    indexBuffer_ = std::exchange(other.indexBuffer_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    indexCapacity_ = std::exchange(other.indexCapacity_, 0);
  }
  return *this;
}

void VertexBuffer::upload(const void* data, std::size_t bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  // Growth at least doubles: from a capacity of 100 bytes, a request for 120 gives 200 and one for
  // 500 gives 500. The capacity never shrinks.
  if (bytes > capacity_) capacity_ = std::max(bytes, capacity_ * 2);
  // Runs even when the size is unchanged, because asking for new storage is what detaches the old
  // contents. With zero bytes nothing is copied afterwards.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
  if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

void VertexBuffer::uploadIndices(std::span<const GLushort> indices) {
  // The index binding belongs to whichever vertex array is bound, so ours must be bound first or
  // another one would be changed.
  glBindVertexArray(array_);
  if (!indexBuffer_) glGenBuffers(1, &indexBuffer_);
  // Bound while the vertex array is: the array remembers it.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  const std::size_t bytes = indices.size_bytes();
  if (bytes > indexCapacity_) indexCapacity_ = std::max(bytes, indexCapacity_ * 2);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCapacity_), nullptr, GL_STREAM_DRAW);
  if (bytes > 0) glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), indices.data());
  glBindVertexArray(0);
}

void VertexBuffer::drawIndexed(GLenum mode, GLsizei count) const {
  // Without an index buffer, GL would not read the null below as offset 0 into a buffer, so the
  // draw is skipped.
  if (count <= 0 || !indexBuffer_) return;
  glBindVertexArray(array_);
  // `count` is in indices, not triangles: two separate triangles need 6. The type must match the
  // 16-bit elements uploaded.
  glDrawElements(mode, count, GL_UNSIGNED_SHORT, nullptr);
  glBindVertexArray(0);
}

void VertexBuffer::draw(GLenum mode, GLint first, GLsizei count) const {
  // An empty batch is skipped, and a negative count, which GL rejects as an error, never reaches
  // it.
  if (count <= 0) return;
  glBindVertexArray(array_);
  glDrawArrays(mode, first, count);
  glBindVertexArray(0);
}

}  // namespace qv
