// The geographic rasters the Earth map is made from, each read from what a
// Debian package installs: the GSHHG land mask that gmt rasterises, marble's
// SRTM-derived elevation tiles and marble's Blue Marble picture. All of them
// are sampled by latitude and longitude in degrees.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qv::earthmap {

// A land/water raster in plate carree, one byte per pixel (1 = land), top row
// first, pixel-registered: pixel (i, j) covers longitudes west + i*step to
// west + (i+1)*step and latitudes north - j*step down to north - (j+1)*step.
class LandMask {
 public:
  // Reads the raw bytes gmt grd2xyz writes with -ZTLc. Throws
  // std::runtime_error naming the file when it is missing or of the wrong size.
  static LandMask load(const std::string& path, int64_t cols, int64_t rows, double west,
                       double north, double step);

  // Nearest pixel; false outside the raster.
  bool land(double lat, double lon) const;

 private:
  int64_t cols_ = 0, rows_ = 0;
  double west_ = 0, north_ = 0, step_ = 1;
  std::vector<uint8_t> bits_;
};

// Metres above sea level (negative below) of marble's elevation grey level,
// 0..255. Piecewise linear through the atlas tints' break points, extended
// linearly past both ends.
double metresOfGrey(double grey);

// The whole-Earth elevation mosaic of one level of marble's SRTM tile pyramid:
// level L has 2^L rows and 2^(L+1) columns of 675-pixel tiles, north-west
// first, in plate carree from 180 W and 90 N.
class Elevation {
 public:
  // Loads every tile of the level and converts grey to metres after a box
  // filter of the given radius (the JPEG noise is about two grey levels, which
  // near the summits is two hundred metres). Throws std::runtime_error naming
  // a missing or unreadable tile.
  static Elevation loadMarble(const std::string& srtmDir, int level, int smoothRadius);

  // Bilinear sample in metres; longitudes wrap, latitudes clamp.
  double at(double lat, double lon) const;
  int64_t width() const { return width_; }
  int64_t height() const { return height_; }

 private:
  int64_t width_ = 0, height_ = 0;
  std::vector<float> metres_;
};

using Rgb = std::array<double, 3>;

// A whole-Earth true colour picture in plate carree (Blue Marble).
class ColourImage {
 public:
  // Throws std::runtime_error naming the file when it cannot be read.
  static ColourImage load(const std::string& path);
  // Bilinear sample, channels 0..255; longitudes wrap, latitudes clamp.
  Rgb at(double lat, double lon) const;

 private:
  int64_t width_ = 0, height_ = 0;
  std::vector<uint8_t> rgb_;
};

// A line on the Earth: (latitude, longitude) points in degrees.
using GeoLine = std::vector<std::pair<double, double>>;

// Reads the lines gmt prints with -M: "lon lat" rows, segments started by
// lines beginning with '>'. Throws std::runtime_error naming the file when it
// cannot be read or a row is not two numbers.
std::vector<GeoLine> loadLines(const std::string& path);

}  // namespace qv::earthmap
