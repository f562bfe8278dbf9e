/*
 * Pairs a GL framebuffer object with the texture it draws into and copies the result back to
 * memory. A scoped Target redirects drawing for as long as it lives, and read() fetches the pixels
 * through the separate read binding, so it can run without changing where drawing goes. Bindings
 * are global GL state, so each operation notes the current one and puts it back.
 */
#include "app/render/gl_framebuffer.h"

#include "app/render/gl_error.h"

#include <cstring>
#include <utility>

namespace qv {

// The null pixels reserve storage only; the contents are undefined until something is drawn or
// cleared.
Framebuffer::Framebuffer(int width, int height) : colour_(width, height, nullptr) {
  glGenFramebuffers(1, &framebuffer_);
  GLint previous = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_.id(), 0);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  // Restored before the status is judged, so a throw does not leave the rejected framebuffer
  // bound.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    // A constructor that throws gets no destructor call, so the object is deleted by hand; the
    // texture member cleans up after itself.
    glDeleteFramebuffers(1, &framebuffer_);
    throw GlError("the driver refuses a framebuffer of " + std::to_string(width) + " x " + std::to_string(height) +
                  " (status " + std::to_string(status) + ")");
  }
}

Framebuffer::~Framebuffer() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
}

// The framebuffer refers to its texture by GL name, so the two must move together. The source
// keeps 0, which its destructor skips.
Framebuffer::Framebuffer(Framebuffer&& other) noexcept
    : colour_(std::move(other.colour_)), framebuffer_(std::exchange(other.framebuffer_, 0)) {}

Framebuffer& Framebuffer::operator=(Framebuffer&& other) noexcept {
  if (this != &other) {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    colour_ = std::move(other.colour_);
    framebuffer_ = std::exchange(other.framebuffer_, 0);
  }
  return *this;
}

// The viewport is not part of a framebuffer's state, so it is saved as well. Targets may nest if
// they end in reverse order, each restoring what it found.
Framebuffer::Target::Target(const Framebuffer& framebuffer) {
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous_);
  glGetIntegerv(GL_VIEWPORT, viewport_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.framebuffer_);
  glViewport(0, 0, framebuffer.width(), framebuffer.height());
}

Framebuffer::Target::~Target() {
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_));
  glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
}

RgbaImage Framebuffer::read() const {
  RgbaImage bottomUp(width(), height());
  GLint previous = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  // A larger alignment set elsewhere could pad the rows: at 8, a row of 3 pixels would take 16
  // bytes instead of 12.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width(), height(), GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
  // GL's rows run bottom-up.
  RgbaImage image(width(), height());
  const std::size_t row = static_cast<std::size_t>(width()) * 4;
  // With a height of 4, image rows 0, 1, 2, 3 come from GL rows 3, 2, 1, 0.
  for (int y = 0; y < height(); ++y) {
    std::memcpy(&image.pixels[static_cast<std::size_t>(y) * row],
                &bottomUp.pixels[static_cast<std::size_t>(height() - 1 - y) * row], row);
  }
  return image;
}

}  // namespace qv
