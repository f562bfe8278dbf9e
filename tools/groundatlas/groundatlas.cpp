// quorvale-groundatlas: writes the terrain shader's ground texture atlas.
//
//   quorvale-groundatlas assets/terrain/ground.png
//
// The output is a 2080 x 1560 PNG, the same bytes on every run.

#include "tools/groundatlas/ground_textures.h"

#include <stb_image_write.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]).starts_with("-")) {
    std::fprintf(stderr, "usage: quorvale-groundatlas OUT.png\n");
    return 2;
  }
  const std::vector<std::uint8_t> rgba = qv::groundatlas::makeAtlas();
  if (!stbi_write_png(argv[1], qv::groundatlas::kAtlasWidth, qv::groundatlas::kAtlasHeight, 4, rgba.data(),
                      qv::groundatlas::kAtlasWidth * 4)) {
    std::fprintf(stderr, "quorvale-groundatlas: could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
