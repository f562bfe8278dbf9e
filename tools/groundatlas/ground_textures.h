// The procedural ground textures of the terrain shader: twelve seamless tiles
// of 512 x 512 texels laid out 4 x 3 with wrapped 4-texel gutters in a
// 2080 x 1560 atlas. Everything is made from integer-hashed noise with fixed
// seeds, so the same program makes the same bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace qv::groundatlas {

constexpr int kTile = 512;
constexpr int kGutter = 4;
constexpr int kPitch = kTile + 2 * kGutter;  // 520
constexpr int kColumns = 4;
constexpr int kRows = 3;
constexpr int kAtlasWidth = kColumns * kPitch;  // 2080
constexpr int kAtlasHeight = kRows * kPitch;    // 1560

// Tile order, as the shader reads them.
enum Tile : int {
  kSwell = 0,     // water heights (grey)
  kRipples = 1,   // ripple heights (red, blue) and shore foam (green)
  kBeach = 2,     // land terrains 3 to 10, in code order
  kGrassland,
  kSteppe,
  kDesert,
  kTaiga,
  kSnow,
  kHills,
  kMountains,
  kForestFloor = 10,
  kSpare = 11,    // flat grey: no ground uses it yet
  kTileCount = 12,
};

// Linear RGB in [0, 1]; one tile, row-major.
struct Rgb {
  float r = 0.0f, g = 0.0f, b = 0.0f;
};
using TileImage = std::vector<Rgb>;

TileImage makeTile(Tile tile);

// All tiles placed with their gutters: RGBA bytes, opaque.
std::vector<std::uint8_t> makeAtlas();

}  // namespace qv::groundatlas
