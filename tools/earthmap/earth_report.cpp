/*
 * Turns a finished map into a text report and PNG pictures, only reading the map. The report
 * counts terrain and features, labels the areas that can be walked, and then tests each capital's
 * start cell against those labels, so the labelling has to come before the loop over capitals.
 * Both pictures take their cell colours from one palette lookup; the Earth view adds shading and
 * undoes the map's 45 degree turn pixel by pixel. Picture failures surface as exceptions, while
 * failed capital checks surface as a false result.
 */
#include "tools/earthmap/earth_report.h"

#include "map/flood_fill.h"

#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iomanip>
#include <map>
#include <numbers>
#include <stdexcept>

#include "map/town_site.h"

namespace qv::earthmap {

namespace {

// Indexed by terrain code, so the order must match kTerrainNames. Values are 0xAARRGGBB: deep
// water 0xFF173340 is red 23, green 51, blue 64. The drawing code below reads only the low three
// bytes.
constexpr std::array<uint32_t, kTerrainCount> kPalette{
    0xFF000000, 0xFF173340, 0xFF527D79, 0xFFCABD9E, 0xFF565B33, 0xFF706647,
    0xFFB7A27F, 0xFF716D51, 0xFFD5DDDF, 0xFF666646, 0xFF757062,
};
constexpr std::array<const char*, kTerrainCount> kTerrainNames{
    "map edge", "deep water", "shallow water", "beach", "grassland", "steppe",
    "desert",   "taiga",      "snow",          "hills", "mountains",
};
constexpr std::array<const char*, kMapFeatureCount> kFeatureNames{
    "none", "tree", "gold", "stone", "berries", "fish", "hunt",
};

// The colour of a cell in the menu's map preview: trees, gold and stone over
// the terrain palette.
uint32_t previewColour(const WorldMap& map, int64_t i) {
  // The codes are positions in kFeatureNames. Berries, fish and hunt have no colour of their own,
  // so those cells show their terrain.
  switch (map.features()[i]) {
    case 1: return 0xFF2F5A24;
    case 2: return 0xFFFFD040;
    case 3: return 0xFFC8C8C8;
    default: return kPalette[map.terrain()[i]];
  }
}

// The preview's colour shaded as the far-zoom overview shades it: by the
// slope on land, darker with depth at sea.
std::array<double, 3> shadedColour(const WorldMap& map, int64_t x, int64_t y) {
  const int64_t n = map.size(), i = y * n + x;
  const uint8_t t = map.terrain()[i];
  const uint32_t base = previewColour(map, i);
  const auto& h = map.elevation();
  double f = 1;
  // The slope reads all four neighbours, so land on the outermost rows and columns keeps f = 1
  // instead of indexing outside the map.
  if (t >= kBeach && x >= 1 && y >= 1 && x <= n - 2 && y <= n - 2) {
    // Ground that rises towards larger x and y gets brighter. With the right and lower neighbours
    // at 500 and the left and upper ones at 300, the sum is 400 and f is 1.25; sums beyond 480
    // either way are held at 0.3.
    f = 1 + std::clamp(double(h[i + 1] + h[i + n] - h[i - 1] - h[i - n]) / 1600.0, -0.3, 0.3);
  } else if (t == kDeepWater || t == kShallowWater) {
    // A depth of -90 gives f = 0.85, and anything from -150 down stays at 0.75. The upper bound of
    // 0 keeps water with a positive height from being brightened.
    f = 1 + std::clamp(double(h[i]) / 600.0, -0.25, 0.0);
  }
  // The clamp matters for bright terrain: snow's red of 213 times 1.3 would be 276.9. The channels
  // stay fractional so that averaging over a pixel rounds only once.
  return {std::clamp(double((base >> 16) & 0xFF) * f, 0.0, 255.0),
          std::clamp(double((base >> 8) & 0xFF) * f, 0.0, 255.0), std::clamp(double(base & 0xFF) * f, 0.0, 255.0)};
}

// The pixels must be tightly packed, w * h * channels bytes with the top row first, because the
// stride passed on is exactly w * channels.
void writePng(const std::string& path, int64_t w, int64_t h, int channels, const std::vector<uint8_t>& px) {
  if (stbi_write_png(path.c_str(), int(w), int(h), channels, px.data(), int(w * channels)) == 0) {
    throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace

int64_t startCell(const WorldMap& map, const Capital& capital) {
  if (!map.earth()) return -1;
  const auto [gx, gy] = map.earth()->gridOf(capital.lat, capital.lon);
  // Floor rather than a plain cast: a coordinate of -0.3 becomes -1 and fails the bounds test,
  // where truncation would move it onto cell 0.
  const auto x = int64_t(std::floor(gx)), y = int64_t(std::floor(gy));
  if (!map.inBounds(x, y)) return -1;
  return y * map.size() + x;
}

bool reportMap(const WorldMap& map, const std::vector<Capital>& capitals, int64_t fileBytes, std::ostream& out) {
  const int64_t n = map.size();
  const auto& terrain = map.terrain();
  out << "size " << n << " x " << n << ", file " << fileBytes << " bytes\n";
  if (const auto& p = map.earth()) {
    // A rectangle turned by 45 degrees needs a square of side (spanX + spanY) / sqrt(2), so the
    // spans may add up to at most n * sqrt(2), about 2896.3 for n = 2048.
    out << std::setprecision(10) << "projection spanX " << p->spanX << " spanY " << p->spanY << " north " << p->north
        << " south " << p->south << " (spanX + spanY = " << p->spanX + p->spanY << ", limit "
        << double(n) * std::numbers::sqrt2 << ")\n";
  }

  std::array<int64_t, kTerrainCount> terrainCount{};
  std::array<int64_t, kMapFeatureCount> featureCount{};
  for (std::size_t i = 0; i < terrain.size(); ++i) {
    ++terrainCount[terrain[i]];
    ++featureCount[map.features()[i]];
  }
  out << "terrain:\n";
  for (int t = 0; t < kTerrainCount; ++t) {
    out << "  " << std::setw(2) << t << " " << std::left << std::setw(14) << kTerrainNames[t] << std::right
        << std::setw(9) << terrainCount[t] << "\n";
  }
  out << "features:\n";
  for (int f = 0; f < kMapFeatureCount; ++f) {
    out << "  " << f << " " << std::left << std::setw(8) << kFeatureNames[f] << std::right << std::setw(10)
        << featureCount[f] << "\n";
  }
  // A deposit covers four cells, so 12 gold cells are reported as 3 deposits.
  out << "  deposits (2 x 2): " << featureCount[2] / 4 << " gold, " << featureCount[3] / 4 << " stone\n";

  // Walkable components, to see whether the capitals can reach each other.
  std::vector<int64_t> componentSize;
  // Cells that cannot be walked get a negative label; the other labels index componentSize.
  const std::vector<int32_t> component =
      labelAreas(n, n * n, [&](int64_t i) { return walkableTerrain(terrain[i]); }, componentSize);

  // Walkable land shut in by mountains: on each landmass (mountains included)
  // every walkable cell should be in the landmass's largest walkable area.
  {
    std::vector<int64_t> massSizes;
    // Mountains count as land here, so two valleys parted by a ridge share one mass but have
    // different components. The lookups below rely on walkable cells having a code of at least
    // kBeach, which gives them a valid mass.
    const std::vector<int32_t> mass = labelAreas(n, n * n, [&](int64_t i) { return terrain[i] >= kBeach; }, massSizes);
    const auto masses = static_cast<int32_t>(massSizes.size());
    std::vector<int32_t> largest(std::size_t(masses), -1);
    for (int64_t i = 0; i < n * n; ++i) {
      if (component[i] < 0) continue;
      int32_t& l = largest[mass[i]];
      // The strict comparison lets the area met first in cell order win a tie. If a mass holds
      // areas of 900 and 40 cells, the 900 is kept and the 40 cells are counted as shut in below.
      if (l < 0 || componentSize[component[i]] > componentSize[l]) l = component[i];
    }
    int64_t shutIn = 0;
    for (int64_t i = 0; i < n * n; ++i) {
      if (component[i] >= 0 && component[i] != largest[mass[i]]) {
        // Only the first five cells are listed, but the total counts them all.
        if (shutIn < 5) {
          const auto ll = map.earth() ? map.earth()->latLonOf(double(i % n) + 0.5, double(i / n) + 0.5) : std::nullopt;
          out << "  shut in: cell (" << i % n << ", " << i / n << ")";
          if (ll) out << " at " << ll->first << ", " << ll->second;
          out << "\n";
        }
        ++shutIn;
      }
    }
    out << "walkable cells shut in by mountains: " << shutIn << "\n";
  }

  bool ok = true;
  // Off-map capitals are stored too, as -1, so that an index into starts is also an index into
  // capitals in the pair search.
  std::vector<int64_t> starts;
  std::map<int32_t, int64_t> reached;
  out << "capitals (start cell, terrain there, town site found by the setup rule, distance, "
         "land within 14 cells, walkable area reached):\n";
  for (const Capital& c : capitals) {
    const int64_t start = startCell(map, c);
    starts.push_back(start);
    out << "  " << std::left << std::setw(11) << c.name << std::right;
    if (start < 0) {
      out << " off the map\n";
      ok = false;
      continue;
    }
    const int64_t sx = start % n, sy = start / n;
    const uint8_t t = terrain[start];
    const int64_t site = findTownSite(terrain, n, start);
    int64_t land = 0, around = 0;
    // The window is 29 x 29, or 841 cells. Cells beyond the border are left out of both counts, so
    // `around` shrinks for a capital near the map's edge.
    for (int64_t y = sy - 14; y <= sy + 14; ++y) {
      for (int64_t x = sx - 14; x <= sx + 14; ++x) {
        if (!map.inBounds(x, y)) continue;
        ++around;
        land += walkableTerrain(terrain[y * n + x]) ? 1 : 0;
      }
    }
    out << " (" << sx << ", " << sy << ") " << std::left << std::setw(10) << kTerrainNames[t] << std::right;
    if (site < 0) {
      out << " NO TOWN SITE within " << kTownSiteRings << " rings";
      ok = false;
    } else {
      // The distance runs from the start cell to the cell two right and two down of the returned
      // one, taking the larger axis. Start (100, 100) with site (103, 99) measures to (105, 101),
      // which is 5 rings.
      const int64_t tx = site % n + 2, ty = site / n + 2;
      out << " site (" << site % n << ", " << site / n << ") " << std::max(std::abs(tx - sx), std::abs(ty - sy))
          << " rings";
      // The area is looked up at the site, not at the start cell, which may itself be unwalkable.
      // The site cell must be walkable for its label to be a valid index.
      const int32_t comp = component[site];
      reached[comp] += 1;
      out << ", land " << land << "/" << around << ", area " << componentSize[comp] << " cells";
    }
    // Tested apart from the town site: a start cell in water or mountains fails the report even
    // when a site was found nearby.
    if (!walkableTerrain(t)) {
      out << "  START CELL NOT LAND";
      ok = false;
    }
    out << "\n";
  }
  // One area means that all capitals with a site can walk to each other; capitals without a site
  // are not part of this count.
  out << "capitals share " << reached.size() << " walkable area(s)\n";

  double closest = 1e18;
  std::size_t a = 0, b = 0;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    for (std::size_t j = i + 1; j < starts.size(); ++j) {
      if (starts[i] < 0 || starts[j] < 0) continue;
      const double dx = double(starts[i] % n - starts[j] % n), dy = double(starts[i] / n - starts[j] / n);
      const double d = std::hypot(dx, dy);
      if (d < closest) {
        closest = d;
        a = i;
        b = j;
      }
    }
  }
  if (starts.size() >= 2) {
    out << std::fixed << std::setprecision(1) << "closest capitals: " << capitals[a].name << " and "
        << capitals[b].name << ", " << closest << " cells apart\n"
        << std::defaultfloat;
  }
  out << (ok ? "every capital has a town site\n" : "SOME CAPITALS HAVE NO TOWN SITE\n");
  return ok;
}

void writeCellPicture(const WorldMap& map, const std::string& path) {
  const int64_t n = map.size();
  // Starts fully transparent, so skipping an edge cell is enough to leave it clear.
  std::vector<uint8_t> px(std::size_t(n * n * 4), 0);
  for (int64_t i = 0; i < n * n; ++i) {
    const uint8_t t = map.terrain()[i];
    if (t == kEdge) continue;
    const uint32_t c = previewColour(map, i);
    px[i * 4 + 0] = uint8_t(c >> 16);
    px[i * 4 + 1] = uint8_t(c >> 8);
    px[i * 4 + 2] = uint8_t(c);
    px[i * 4 + 3] = 255;
  }
  writePng(path, n, n, 4, px);
}

void writeEarthPicture(const WorldMap& map, int64_t width, const std::string& path) {
  if (!map.earth()) throw std::runtime_error("the map has no Earth projection to draw");
  const EarthProjection& p = *map.earth();
  const int64_t n = map.size();
  // Keeps the projected rectangle's proportions: at width 1024, a spanY of half spanX gives 512
  // rows.
  const auto height = int64_t(std::llround(double(width) * p.spanY / p.spanX));
  // Enough sample points per pixel to cover every cell under it.
  const auto k = std::max<int64_t>(1, int64_t(std::ceil(p.spanX / double(width))) + 1);
  std::vector<uint8_t> px(std::size_t(width * height * 3));
  for (int64_t py = 0; py < height; ++py) {
    for (int64_t pxl = 0; pxl < width; ++pxl) {
      std::array<double, 3> acc{};
      int64_t count = 0;
      // The k x k samples sit at the centres of equal sub-squares. A spanX of 1930 drawn 1024 wide
      // gives k = 3, so nine samples at 1/6, 1/2 and 5/6 of the pixel along both axes.
      for (int64_t sy = 0; sy < k; ++sy) {
        for (int64_t sx = 0; sx < k; ++sx) {
          const double fu = (double(pxl) + (double(sx) + 0.5) / double(k)) / double(width);
          const double fv = (double(py) + (double(sy) + 0.5) / double(k)) / double(height);
          const double u = (fu - 0.5) * p.spanX, v = (fv - 0.5) * p.spanY;
          // Turns the upright rectangle by 45 degrees about the map's centre, and has to agree
          // with the turn in the projection. On a 2048 map, u = 100 and v = 0 land at about
          // (1094.7, 953.3), so east runs right and up in the grid.
          const double gx = (u + v) / std::numbers::sqrt2 + double(n) / 2;
          const double gy = double(n) / 2 + (v - u) / std::numbers::sqrt2;
          const auto x = int64_t(std::floor(gx)), y = int64_t(std::floor(gy));
          // Skipped samples stay out of `count` as well, so pixels on the map's border are not
          // darkened by the void beside them.
          if (!map.inBounds(x, y) || map.terrain()[y * n + x] == kEdge) continue;
          const auto c = shadedColour(map, x, y);
          for (int ch = 0; ch < 3; ++ch) acc[ch] += c[ch];
          ++count;
        }
      }
      for (int ch = 0; ch < 3; ++ch) {
        // A pixel with no sample on the map is written as black, since this picture has no alpha
        // channel.
        px[std::size_t((py * width + pxl) * 3 + ch)] = uint8_t(count ? std::lround(acc[ch] / double(count)) : 0);
      }
    }
  }
  writePng(path, width, height, 3, px);
}

}  // namespace qv::earthmap
