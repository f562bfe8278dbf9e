#pragma once
// Pictures in memory: 8-bit RGBA, rows top to bottom, no padding. The
// renderer's colours are 0xAARRGGBB values; these helpers convert.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes: R, G, B, A

  RgbaImage() = default;
  // Fully transparent.
  RgbaImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}

  std::uint32_t argb(int x, int y) const {
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  }
  void setArgb(std::size_t index, std::uint32_t c) {
    std::uint8_t* p = &pixels[index * 4];
    p[0] = static_cast<std::uint8_t>(c >> 16);
    p[1] = static_cast<std::uint8_t>(c >> 8);
    p[2] = static_cast<std::uint8_t>(c);
    p[3] = static_cast<std::uint8_t>(c >> 24);
  }
};

// Decodes a PNG (or any format stb_image reads; the first frame) to RGBA.
// Throws AssetError naming `what` when the bytes are not a picture.
RgbaImage decodeImage(std::span<const std::uint8_t> bytes, const std::string& what);

}  // namespace qv
