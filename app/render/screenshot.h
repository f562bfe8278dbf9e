#pragma once
// Reading the finished frame back from GL and saving it as a PNG: how the
// desktop tests (and a person filing a bug) see exactly what was drawn.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// 8-bit RGB, rows top to bottom, no padding between rows.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 3 bytes
};

// GL returns rows bottom-up and with an alpha channel that blending has
// scribbled on; a picture file wants them top-down and opaque.
RgbImage topDownRgbFromGl(const std::uint8_t* bottomUpRgba, int width, int height);

// Reads the back buffer of the default framebuffer: call it after drawing the
// frame and before swapping, when the back buffer still holds that frame.
RgbImage readBackBuffer(int width, int height);

// Writes the image as a PNG. Throws std::runtime_error naming the file.
void writePng(const RgbImage& image, const std::string& path);

}  // namespace qv
