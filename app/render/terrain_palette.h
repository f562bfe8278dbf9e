#pragma once
// The base colour of every terrain code (0xAARRGGBB), shared by the terrain
// overview, the menu's map preview and the ground texture tool, so that the
// far view, the close view and the menu agree on what each terrain looks like.
// Header only: the asset tool uses it without linking the renderer.

#include <array>
#include <cstdint>

namespace qv {

inline constexpr std::array<std::uint32_t, 11> kTerrainPalette = {
    0xFF000000,  // 0 map edge
    0xFF173340,  // 1 deep water
    0xFF527D79,  // 2 shallow water
    0xFFCABD9E,  // 3 beach
    0xFF565B33,  // 4 grassland
    0xFF706647,  // 5 steppe
    0xFFB7A27F,  // 6 desert
    0xFF716D51,  // 7 taiga
    0xFFD5DDDF,  // 8 snow
    0xFF666646,  // 9 hills
    0xFF757062,  // 10 mountains
};

// Forest floor, gold and stone as the far overview shows them.
inline constexpr std::uint32_t kOverviewForest = 0xFF4B4A32;
inline constexpr std::uint32_t kOverviewGold = 0xFFE8C030;
inline constexpr std::uint32_t kOverviewStone = 0xFFB0B0B0;

// The same three in the menu's flat preview, brighter so they read at one
// pixel per cell.
inline constexpr std::uint32_t kPreviewForest = 0xFF2F5A24;
inline constexpr std::uint32_t kPreviewGold = 0xFFFFD040;
inline constexpr std::uint32_t kPreviewStone = 0xFFC8C8C8;

}  // namespace qv
