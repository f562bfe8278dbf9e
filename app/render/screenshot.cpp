#include "app/render/screenshot.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace qv {

RgbImage topDownRgbFromGl(const std::uint8_t* bottomUpRgba, int width, int height) {
  RgbImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* src = bottomUpRgba + static_cast<std::size_t>(height - 1 - y) * width * 4;
    std::uint8_t* dst = image.pixels.data() + static_cast<std::size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      dst[x * 3 + 0] = src[x * 4 + 0];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  return image;
}

RgbImage readBackBuffer(int width, int height) {
  if (width <= 0 || height <= 0) throw std::runtime_error("the window has no pixels to capture");
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  // Whatever a renderer left bound, read the window's own back buffer with
  // tightly packed rows.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (glGetError() != GL_NO_ERROR) throw std::runtime_error("could not read the window's pixels");
  return topDownRgbFromGl(rgba.data(), width, height);
}

void writePng(const RgbImage& image, const std::string& path) {
  errno = 0;
  const int ok = stbi_write_png(path.c_str(), image.width, image.height, 3, image.pixels.data(),
                                image.width * 3);
  if (!ok) {
    // stb only says yes or no; the file system's reason, when there is one, is
    // the useful part ("No such file or directory").
    const int reason = errno;
    std::string message = "could not write the screenshot to " + path;
    if (reason != 0) message += " (" + std::string(std::strerror(reason)) + ")";
    throw std::runtime_error(message);
  }
}

}  // namespace qv
