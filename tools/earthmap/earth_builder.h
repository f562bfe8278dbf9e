// Turns the geographic rasters into the Earth map's three layers: terrain,
// natural features and elevation, cell by cell through the map's projection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "map/world_map.h"
#include "tools/earthmap/geo_sources.h"

namespace qv::earthmap {

// A place that must end up as good land for a town (a civilisation's capital).
struct Capital {
  std::string name;
  double lat = 0;
  double lon = 0;
};

// The projection for a square map of `size` cells whose projected rectangle
// spans latitudes north..south and all longitudes: spanY / spanX follows
// Miller's aspect, and the rectangle turned by 45 degrees leaves `margin`
// cells (measured along the diagonal) free inside the square.
EarthProjection earthProjection(int64_t size, double north, double south, double margin);

// What the rasters say about one cell, sampled through the projection.
// Cells outside the projected rectangle have inside = 0 and nothing else.
struct CellSamples {
  int64_t size = 0;
  std::vector<uint8_t> inside;
  std::vector<float> lat, lon;
  std::vector<float> landShare;  // share of the cell's sample points on land, 0..1
  std::vector<float> metres;     // mean elevation over the cell
  std::vector<float> relief;     // highest minus lowest land point within about 20 km
  std::vector<float> red, green, blue;  // mean true colour, 0..255
  std::vector<uint8_t> river;    // 1 where a major river crosses the cell
};

CellSamples sampleCells(const EarthProjection& projection, const LandMask& land, const Elevation& elevation,
                        const ColourImage& colour, const std::vector<GeoLine>& rivers);

// Counts of what the later stages changed, for the tool's report.
struct BuildStats {
  int64_t mountainPasses = 0;     // mountain cells turned into hills to join enclosed land
  int64_t sealedPockets = 0;      // tiny enclosed land pockets turned into mountains
  int64_t forestClearings = 0;    // features removed to open enclosed clearings
  int64_t capitalFixes = 0;       // cells changed so a capital has a town site
  std::vector<std::string> fixedCapitals;
};

struct EarthLayers {
  std::vector<uint8_t> terrain;
  std::vector<uint8_t> features;
  std::vector<int16_t> elevation;
  BuildStats stats;
};

// Deterministic: the same rasters and projection always give the same layers.
EarthLayers buildEarth(const EarthProjection& projection, const CellSamples& samples,
                       const std::vector<Capital>& capitals);

}  // namespace qv::earthmap
