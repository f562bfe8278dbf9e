/*
 * Turns a WorldMap into pixel data and geometry on the CPU: a play rectangle, a per-cell image and
 * a far-zoom picture. Cells are addressed as y * n + x, so a neighbour is i ± 1 or i ± n, and a
 * loop that reads neighbours must keep to cells that have them. buildTerrainCells first runs two
 * whole-map passes, shoreDistances and smoothedLandHeight, then packs their results per cell.
 * buildTerrainOverview walks output pixels instead and asks shadedColor for the cell under each.
 * It needs the play area beforehand, because the picture is sized and sampled from it.
 */
#include "app/render/terrain_data.h"

#include "app/render/terrain_palette.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr std::uint8_t kShoreCap = 24;

bool isWater(std::uint8_t terrain) { return terrain == kDeepWater || terrain == kShallowWater; }
// Relies on the codes from kBeach to kMountains being consecutive; the map edge and both kinds of
// water fall outside the range.
bool isLandForHeight(std::uint8_t terrain) { return terrain >= kBeach && terrain <= kMountains; }

// Mean land height over the 3 x 3 block around each inner cell, 0 on the
// outermost ring; water and the map edge count as height 0.
std::vector<double> smoothedLandHeight(const WorldMap& map) {
  const std::int64_t n = map.size();
  const auto& terrain = map.terrain();
  const auto& elevation = map.elevation();
  std::vector<double> land(static_cast<std::size_t>(n * n));
  for (std::size_t i = 0; i < land.size(); ++i) land[i] = isLandForHeight(terrain[i]) ? elevation[i] : 0.0;
  std::vector<double> smooth(land.size(), 0.0);
  // Sum of three rows first, then of three columns of those sums.
  std::vector<double> rows(land.size(), 0.0);
  for (std::int64_t y = 1; y + 1 < n; ++y) {
    // x takes in the outer columns too, since the next pass reads rows[i - 1] at x = 1 and rows[i
    // + 1] at x = n - 2.
    for (std::int64_t x = 0; x < n; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * n + x);
      rows[i] = land[i - n] + land[i] + land[i + n];
    }
  }
  for (std::int64_t y = 1; y + 1 < n; ++y) {
    for (std::int64_t x = 1; x + 1 < n; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * n + x);
      smooth[i] = (rows[i - 1] + rows[i] + rows[i + 1]) / 9.0;
    }
  }
  return smooth;
}

// Clamping comes before the cast, so a value such as 287.3 saturates at 255 instead of wrapping.
std::uint8_t toByte(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }

}  // namespace

RectD terrainPlayArea(const WorldMap& map) {
  const double n = static_cast<double>(map.size());
  std::vector<Vec2> points;
  if (const auto& earth = map.earth()) {
    for (double latitude : {earth->north, earth->south}) {
      for (double longitude : {-180.0, 180.0}) {
        const auto [gx, gy] = earth->gridOf(latitude, longitude);
        points.push_back(Iso::toWorld(gx, gy));
      }
    }
  } else {
    points = {Iso::toWorld(0, 0), Iso::toWorld(n, 0), Iso::toWorld(0, n), Iso::toWorld(n, n)};
  }
  // Starts from the first point rather than from zeros, which would stretch the box to the world
  // origin.
  RectD area{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const Vec2& p : points) {
    area.left = std::min(area.left, p.x);
    area.top = std::min(area.top, p.y);
    area.right = std::max(area.right, p.x);
    area.bottom = std::max(area.bottom, p.y);
  }
  return area;
}

std::vector<std::uint8_t> shoreDistances(const WorldMap& map) {
  const std::int64_t n = map.size();
  const auto& terrain = map.terrain();
  // Land starts (and stays) at 0. The map edge, terrain 0, is no shore: it
  // counts as far as the outside of the map, or the sea along the Earth's
  // projected border would be drawn as a coast.
  std::vector<std::uint8_t> d(static_cast<std::size_t>(n * n), 0);
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (terrain[i] == kEdge) d[i] = kShoreCap;
  }
  // The first of two sweeps carries distances right and down, the second left and up; a water cell
  // has heard from shores on all sides only after both. In a row of land, four water cells and
  // land, the first sweep gives 1, 2, 3, 4 and the second lowers that to 1, 2, 2, 1, if no shore
  // above or below is nearer. A diagonal move counts as two steps.
  for (std::int64_t y = 0; y < n; ++y) {
    for (std::int64_t x = 0; x < n; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * n + x);
      if (!isWater(terrain[i])) continue;
      const std::uint8_t a = x == 0 ? kShoreCap : d[i - 1];
      const std::uint8_t b = y == 0 ? kShoreCap : d[i - n];
      const std::uint8_t m = std::min(a, b);
      d[i] = m < kShoreCap ? static_cast<std::uint8_t>(m + 1) : kShoreCap;
    }
  }
  for (std::int64_t y = n - 1; y >= 0; --y) {
    for (std::int64_t x = n - 1; x >= 0; --x) {
      const std::size_t i = static_cast<std::size_t>(y * n + x);
      if (!isWater(terrain[i])) continue;
      const std::uint8_t a = x == n - 1 ? kShoreCap : d[i + 1];
      const std::uint8_t b = y == n - 1 ? kShoreCap : d[i + n];
      // min(a, b) + 1 can reach 25, but d[i] is at most 24 after the first sweep, so the cap
      // holds.
      d[i] = std::min<std::uint8_t>(d[i], static_cast<std::uint8_t>(std::min(a, b) + 1));
    }
  }
  return d;
}

RgbaImage buildTerrainCells(const WorldMap& map) {
  const std::int64_t n = map.size();
  const auto& terrain = map.terrain();
  const auto& features = map.features();
  const auto& elevation = map.elevation();
  const std::vector<std::uint8_t> shore = shoreDistances(map);
  const std::vector<double> s = smoothedLandHeight(map);
  RgbaImage image(static_cast<int>(n), static_cast<int>(n));
  for (std::int64_t y = 0; y < n; ++y) {
    for (std::int64_t x = 0; x < n; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * n + x);
      std::uint8_t* p = &image.pixels[i * 4];
      const std::uint8_t code = terrain[i];
      // Steps of 16 leave room for the forest flag: grassland, code 4, gives 64, or 72 under
      // forest. Codes must stay below 16 to fit the byte.
      p[0] = static_cast<std::uint8_t>(code * 16 + (features[i] == 1 ? 8 : 0));
      p[1] = 0;
      if (isWater(code)) {
        // The sea floor adds at most 0.12, reached at elevation -216. Deep water 7 steps out at
        // elevation -90 gives 0.5 + 0.05 = 0.55, stored as 140; the same figures in shallow water
        // stop at 0.43, stored as 110.
        const double t = std::clamp(-elevation[i] / 1800.0, 0.0, 0.12);
        const double cap = code == kShallowWater ? 0.43 : 1.0;
        p[1] = toByte(255.0 * std::clamp(shore[i] / 14.0 + t, 0.0, cap));
      }
      p[2] = 128;
      // The smoothed heights are 0 on the outermost ring, so a cell beside it would show a false
      // slope; two cells along each side therefore stay at 128.
      if (x >= 2 && x <= n - 3 && y >= 2 && y <= n - 3) {
        const double slope = s[i + 1] - s[i - 1] + s[i + n] - s[i - n];
        // A slope of 100 becomes 137 and one of -100 becomes 119.
        p[2] = static_cast<std::uint8_t>(std::clamp<long>(std::lround(0.09 * slope + 128.0), 50, 220));
      }
      p[3] = 255;
    }
  }
  return image;
}

std::uint32_t shadedColor(const WorldMap& map, std::int64_t cell) {
  const std::int64_t n = map.size();
  const std::size_t i = static_cast<std::size_t>(cell);
  const std::uint8_t code = map.terrain()[i];
  // The second test also keeps the palette lookup below within its bounds.
  if (code == kEdge || code >= kTerrainPalette.size()) return 0;
  std::uint32_t base = kTerrainPalette[code];
  switch (map.features()[i]) {
    case 1: base = kOverviewForest; break;
    case 2: base = kOverviewGold; break;
    case 3: base = kOverviewStone; break;
    default: break;
  }
  const auto& h = map.elevation();
  const std::int64_t x = cell % n;
  const std::int64_t y = cell / n;
  double f = 1.0;
  if (isWater(code)) {
    // Only ever darkens, by a quarter at most from elevation -150 down; water at or above 0 keeps
    // its base colour.
    f = 1.0 + std::clamp(h[i] / 600.0, -0.25, 0.0);
  } else if (x >= 1 && x <= n - 2 && y >= 1 && y <= n - 2) {
    // Ground rising towards the viewer (+x, +y) is lit, falling ground shaded.
    const double rise = static_cast<double>(h[i + 1]) + h[i + n] - h[i - 1] - h[i - n];
    // The limit of 30 % is reached at a rise of 480. A rise of 160 gives 1.1, which turns a
    // channel of 86 into 95.
    f = 1.0 + std::clamp(rise / 1600.0, -0.3, 0.3);
  }
  const auto shade = [f](std::uint32_t channel) { return static_cast<std::uint32_t>(toByte(channel * f)); };
  return 0xFF000000u | (shade((base >> 16) & 0xFF) << 16) | (shade((base >> 8) & 0xFF) << 8) | shade(base & 0xFF);
}

RgbaImage buildTerrainOverview(const WorldMap& map, const RectD& playArea) {
  const std::int64_t n = map.size();
  const int width = kOverviewWidth;
  // Keeps the pixels about square: an area twice as wide as it is high gives 4096 x 2048. The play
  // area's width must not be zero.
  const int height = static_cast<int>(std::max(1L, std::lround(playArea.height() * width / playArea.width())));
  RgbaImage image(width, height);
  const double stepX = playArea.width() / width;
  const double stepY = playArea.height() / height;
  for (int row = 0; row < height; ++row) {
    const double wy = playArea.top + stepY * (row + 0.5);
    for (int column = 0; column < width; ++column) {
      const Vec2 c = Iso::toCell({playArea.left + stepX * (column + 0.5), wy});
      // Floor rather than a plain cast, which would turn -0.5 into 0 and pull points just off the
      // map onto its first row or column.
      const double cx = std::floor(c.x);
      const double cy = std::floor(c.y);
      if (cx < 0 || cy < 0 || cx >= n || cy >= n) continue;
      const std::uint32_t colour = shadedColor(map, static_cast<std::int64_t>(cy) * n + static_cast<std::int64_t>(cx));
      if (colour != 0) image.setArgb(static_cast<std::size_t>(row) * width + column, colour);
    }
  }
  return image;
}

}  // namespace qv
