#pragma once
// A 2D GL texture made from pixels in memory or a picture file. Move-only;
// needs a current GL context.
//
// Our shaders blend with premultiplied alpha (GL_ONE, GL_ONE_MINUS_SRC_ALPHA):
// pixels are uploaded as they are, so give opaque or premultiplied ones.

#include "app/render/image.h"

#include <epoxy/gl.h>

#include <string_view>

namespace qv {

class AssetLocator;

enum class TextureFilter {
  nearest,    // exact texels (data textures read by texelFetch or at 1:1)
  linear,     // smooth, no mipmaps
  mipmapped,  // smooth at every scale: trilinear over generated mipmaps
};

enum class TextureWrap { clamp, repeat };

// Byte order of the pixels handed over: R, G, B, A; or B, G, R, A as Cairo's
// image surfaces hold them on little-endian machines.
enum class PixelOrder { rgba, bgra };

struct TextureOptions {
  TextureFilter filter = TextureFilter::linear;
  TextureWrap wrap = TextureWrap::clamp;
  PixelOrder order = PixelOrder::rgba;
  // The finest-to-coarsest mip levels sampling may use (mipmapped only): an
  // atlas of tiles stops where one level's texel would span two tiles.
  int maxMipLevel = 1000;
};

class Texture {
 public:
  // `pixels` holds width * height * 4 bytes, rows top to bottom. Throws
  // GlError for a size the driver cannot hold.
  Texture(int width, int height, const void* pixels, TextureOptions options = {});
  explicit Texture(const RgbaImage& image, TextureOptions options = {})
      : Texture(image.width, image.height, image.pixels.data(), options) {}
  ~Texture();
  Texture(Texture&& other) noexcept;
  Texture& operator=(Texture&& other) noexcept;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Binds to texture unit `unit` (0, 1, ...).
  void bind(int unit) const;

  GLuint id() const { return texture_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  GLuint texture_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace qv
