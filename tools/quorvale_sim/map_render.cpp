/*
 * Turns a map into a square picture, draws start markers over it and saves it. The picture travels
 * between these functions as a plain vector of 0xAARRGGBB words: mapPreviewPixels creates it,
 * drawStartMarker changes it in place and writePng unpacks it into bytes. The vector does not
 * carry its side length, so callers must pass the later steps the same size the map had.
 */
#include "tools/quorvale_sim/map_render.h"

#include <stb_image_write.h>

#include <array>
#include <stdexcept>

namespace qv::cli {

namespace {

constexpr std::array<uint32_t, kTerrainCount> kTerrainPalette = {
    0xFF000000, 0xFF173340, 0xFF527D79, 0xFFCABD9E, 0xFF565B33, 0xFF706647,
    0xFFB7A27F, 0xFF716D51, 0xFFD5DDDF, 0xFF666646, 0xFF757062,
};

constexpr std::array<uint32_t, 8> kMarkerColours = {
    0xFFFF2A2A,  // red
    0xFF2AE8FF,  // cyan
    0xFFFFE42A,  // yellow
    0xFFFF4AFF,  // magenta
    0xFF4AFF4A,  // lime
    0xFFFF9A2A,  // orange
    0xFF5A8CFF,  // blue
    0xFFFFFFFF,  // white
};

constexpr uint32_t kMarkerRim = 0xFF000000;

}  // namespace

// The edge test comes first, so a feature on an edge cell stays hidden; feature codes 1 to 3 then
// hide the terrain.
uint32_t previewColour(uint8_t terrain, uint8_t feature) {
  if (terrain == kEdge) return 0;
  switch (feature) {
    case 1: return 0xFF2F5A24;
    case 2: return 0xFFFFD040;
    case 3: return 0xFFC8C8C8;
    default: break;
  }
  // Decoded maps never hold other codes; a magenta cell would show a bug.
  return terrain < kTerrainCount ? kTerrainPalette[terrain] : 0xFFFF00FF;
}

std::vector<uint32_t> mapPreviewPixels(const WorldMap& map) {
  const auto& terrain = map.terrain();
  const auto& features = map.features();
  std::vector<uint32_t> pixels(terrain.size());
  for (std::size_t i = 0; i < terrain.size(); ++i) pixels[i] = previewColour(terrain[i], features[i]);
  return pixels;
}

uint32_t startMarkerColour(int64_t index) {
  const auto n = static_cast<int64_t>(kMarkerColours.size());
  // The remainder keeps the sign of index, so n is added before the second one: -1 becomes 7, the
  // last colour, and 8 wraps to 0.
  return kMarkerColours[static_cast<std::size_t>(((index % n) + n) % n)];
}

void drawStartMarker(std::vector<uint32_t>& pixels, int64_t size, int64_t cell, uint32_t colour) {
  if (size <= 0 || cell < 0 || cell >= size * size) return;
  const int64_t cx = cell % size;
  const int64_t cy = cell / size;
  for (int64_t dy = -4; dy <= 4; ++dy) {
    for (int64_t dx = -4; dx <= 4; ++dx) {
      const int64_t x = cx + dx;
      const int64_t y = cy + dy;
      // Without this check x = -1 would colour the last pixel of the row above.
      if (x < 0 || y < 0 || x >= size || y >= size) continue;
      // Offset (1,1) gives 2, dark gap; (3,0) gives 9, ring; (3,3) gives 18, rim; (4,2) gives 20
      // and keeps the map's pixel, which rounds the corners.
      const int64_t d2 = dx * dx + dy * dy;
      uint32_t& p = pixels[static_cast<std::size_t>(y * size + x)];
      // Bands by squared distance: a small plus, a dark gap, the ring, a dark rim.
      if (d2 <= 1 || (d2 >= 8 && d2 <= 10)) {
        p = colour;
      } else if (d2 <= 18) {
        p = kMarkerRim;
      }
    }
  }
}

void writePng(const std::string& path, int64_t size, const std::vector<uint32_t>& pixels) {
  if (size <= 0 || pixels.size() != static_cast<std::size_t>(size * size)) {
    throw std::runtime_error("cannot write " + path + ": the picture has no pixels");
  }
  std::vector<uint8_t> rgba(pixels.size() * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const uint32_t p = pixels[i];
    // The encoder wants bytes in the order R, G, B, A; shifting gives that on a machine of either
    // byte order.
    rgba[i * 4 + 0] = static_cast<uint8_t>(p >> 16);
    rgba[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
    rgba[i * 4 + 2] = static_cast<uint8_t>(p);
    rgba[i * 4 + 3] = static_cast<uint8_t>(p >> 24);
  }
  const int side = static_cast<int>(size);
  if (stbi_write_png(path.c_str(), side, side, 4, rgba.data(), side * 4) == 0) {
    throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace qv::cli
