/*
 * Uploads pixels into a GL texture, sets how it is sampled, and owns the handle until destruction
 * or a move. Construction does all the GL setup in one pass and leaves the texture bound to unit
 * 0, with that unit active. Code that relies on another binding there must bind again afterwards.
 */
#include "app/render/gl_texture.h"

#include "app/render/gl_error.h"

#include <string>
#include <utility>

namespace qv {

Texture::Texture(int width, int height, const void* pixels, TextureOptions options) : width_(width), height_(height) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  // Zero and negative sizes are refused here as well, before any GL object exists that would need
  // deleting.
  if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
    throw GlError("a texture of " + std::to_string(width) + " x " + std::to_string(height) +
                  " pixels does not fit this GPU (at most " + std::to_string(maxSize) + ")");
  }
  glGenTextures(1, &texture_);
  // Uploading through a fixed unit leaves the textures bound to the other units alone.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // Unpack settings are global, so a row length left by another upload would skew this image. The
  // rows here are tightly packed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  const GLenum format = options.order == PixelOrder::bgra ? GL_BGRA : GL_RGBA;
  // The reversed type reads each pixel as one 32-bit word: 0xFF102030 gives alpha FF, red 10,
  // green 20, blue 30. That puts blue first in memory on a little-endian machine.
  const GLenum type = options.order == PixelOrder::bgra ? GL_UNSIGNED_INT_8_8_8_8_REV : GL_UNSIGNED_BYTE;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, format, type, pixels);

  const GLint wrap = options.wrap == TextureWrap::repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  switch (options.filter) {
    case TextureFilter::nearest:
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      break;
    case TextureFilter::linear:
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      break;
    case TextureFilter::mipmapped:
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      // Set before the levels are generated, since generation stops at this level. A limit of 3 on
      // a 1024-pixel atlas ends at 128 pixels, where one texel covers 8 of the original.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, options.maxMipLevel);
      glGenerateMipmap(GL_TEXTURE_2D);
      break;
  }
  // GL reports a failed allocation only through its error flag. The handle is deleted here because
  // the destructor will not run.
  if (glGetError() == GL_OUT_OF_MEMORY) {
    glDeleteTextures(1, &texture_);
    throw GlError("out of GPU memory for a texture of " + std::to_string(width) + " x " + std::to_string(height));
  }
}

Texture::~Texture() {
  if (texture_) glDeleteTextures(1, &texture_);
}

// Only the handle is cleared in the source; its width and height keep their old values.
Texture::Texture(Texture&& other) noexcept
    : texture_(std::exchange(other.texture_, 0)), width_(other.width_), height_(other.height_) {}

Texture& Texture::operator=(Texture&& other) noexcept {
  if (this != &other) {
    if (texture_) glDeleteTextures(1, &texture_);
    texture_ = std::exchange(other.texture_, 0);
    width_ = other.width_;
    height_ = other.height_;
  }
  return *this;
}

// Leaves `unit` active. The shader's sampler uniform must hold the same number.
void Texture::bind(int unit) const {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, texture_);
}

}  // namespace qv
