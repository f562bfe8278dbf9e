#pragma once
// Drawing into an image instead of the window: a framebuffer with one RGBA
// colour texture. Move-only; needs a current GL context.

#include "app/render/gl_texture.h"
#include "app/render/image.h"

#include <epoxy/gl.h>

namespace qv {

class Framebuffer {
 public:
  // Throws GlError when the driver cannot make it.
  Framebuffer(int width, int height);
  ~Framebuffer();
  Framebuffer(Framebuffer&& other) noexcept;
  Framebuffer& operator=(Framebuffer&& other) noexcept;
  Framebuffer(const Framebuffer&) = delete;
  Framebuffer& operator=(const Framebuffer&) = delete;

  // While a Target lives, drawing goes into the framebuffer with a viewport
  // covering it; the previous framebuffer and viewport come back after.
  class Target {
   public:
    explicit Target(const Framebuffer& framebuffer);
    ~Target();
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

   private:
    GLint previous_ = 0;
    GLint viewport_[4] = {0, 0, 0, 0};
  };
  [[nodiscard]] Target drawInto() const { return Target(*this); }

  // The pixels, rows top to bottom.
  RgbaImage read() const;

  const Texture& texture() const { return colour_; }
  int width() const { return colour_.width(); }
  int height() const { return colour_.height(); }

 private:
  Texture colour_;
  GLuint framebuffer_ = 0;
};

}  // namespace qv
