// The static description of a match's land: terrain, natural features and
// elevation per cell, plus the Earth projection for the shipped Earth map.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qv {

// A map file (or generator input) that cannot be turned into a map.
struct MapFormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Terrain codes; a valid map holds no other value.
enum Terrain : uint8_t {
  kEdge = 0,
  kDeepWater = 1,
  kShallowWater = 2,
  kBeach = 3,
  kGrassland = 4,
  kSteppe = 5,
  kDesert = 6,
  kTaiga = 7,
  kSnow = 8,
  kHills = 9,
  kMountains = 10,
};
constexpr int kTerrainCount = 11;
// Land that units walk on: beach to hills (not map edge, water or mountains).
constexpr bool walkableTerrain(uint8_t t) { return t >= kBeach && t <= kHills; }
// Natural feature codes 0 (none) to 6 (hunt animal).
constexpr int kMapFeatureCount = 7;

// The largest side a map file may declare: a corrupt size would otherwise ask
// for terabytes before the packets prove it wrong.
constexpr int64_t kMaxMapSize = 4096;

// Miller cylindrical projection laid on the grid turned by 45 degrees, so
// that north points to the top corner of the diamond-shaped screen map.
struct EarthProjection {
  int64_t size = 0;
  double spanX = 0;  // cells across 360 degrees of longitude
  double spanY = 0;  // cells between the north and south limits
  double north = 0;  // latitude of the northern limit, degrees
  double south = 0;  // latitude of the southern limit, degrees

  // Fractional grid coordinates (gx, gy) of a latitude and longitude.
  std::pair<double, double> gridOf(double latitude, double longitude) const;
  // (latitude, longitude) of grid coordinates, or none outside the projected
  // rectangle.
  std::optional<std::pair<double, double>> latLonOf(double gx, double gy) const;
};

class WorldMap {
 public:
  // Throws std::invalid_argument "array sizes do not match N×N" unless every
  // layer has size*size elements.
  WorldMap(int64_t size, std::vector<uint8_t> terrain, std::vector<uint8_t> features,
           std::vector<int16_t> elevation, std::optional<EarthProjection> earth = std::nullopt);

  // Parses the "QRVW" map file; throws MapFormatError with the format's
  // messages ("truncated map", "not a Quorvale map", ...).
  static WorldMap decode(std::span<const uint8_t> bytes);
  // An all-one-terrain map with no features, elevation 0 and no projection
  // (test worlds, benchmarks and blank scenarios).
  static WorldMap uniform(int64_t size, uint8_t terrain);
  // Writes the same format: runs for three or more equal values, literals
  // otherwise; the projection only when the map has one.
  std::vector<uint8_t> encode() const;

  int64_t size() const { return size_; }
  const std::vector<uint8_t>& terrain() const { return terrain_; }
  const std::vector<uint8_t>& features() const { return features_; }
  const std::vector<int16_t>& elevation() const { return elevation_; }
  const std::optional<EarthProjection>& earth() const { return earth_; }

  bool inBounds(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < size_ && y < size_; }

  // The cell a civilisation whose capital lies at (latitude, longitude)
  // starts on: floor(gy) * size + floor(gx) through the projection, or the
  // centre cell of a map without one.
  int64_t startCellAt(double latitude, double longitude) const;

  // Where dangerous wild animals may live (decided per spawn cell).
  bool bearHabitat(int64_t cell) const;
  bool elephantHabitat(int64_t cell) const;
  bool rhinoHabitat(int64_t cell) const;

 private:
  struct HabitatBounds {
    int64_t bearLo, bearHi;            // x + y band between 66 and 38 degrees north
    int64_t elephantSumLo, elephantSumHi;
    int64_t elephantDiffLo, elephantDiffHi;
  };
  const HabitatBounds& bounds() const;
  uint8_t regionTerrain(int64_t cell) const;

  int64_t size_;
  std::vector<uint8_t> terrain_;
  std::vector<uint8_t> features_;
  std::vector<int16_t> elevation_;
  std::optional<EarthProjection> earth_;
  mutable std::optional<HabitatBounds> bounds_;
};

}  // namespace qv
