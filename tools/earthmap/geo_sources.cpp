/*
 * Loads the geographic inputs from disk and answers what lies at a latitude and longitude. The
 * land mask returns the pixel that holds the point, while elevation and colour blend the four
 * nearest pixels of a raster covering the whole Earth. Columns wrap round the globe and rows do
 * not. Elevation is smoothed and converted from grey to metres once, at load, so lookups blend
 * metres. Unreadable files and wrongly sized masks or tiles raise exceptions instead of giving
 * partial data.
 */
#include "tools/earthmap/geo_sources.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace qv::earthmap {

namespace {

// Positive modulo for wrapping longitudes onto pixel columns.
int64_t wrap(int64_t v, int64_t n) {
  // The remainder keeps the sign of v in C++, so -1 % 10800 is -1 and has to be lifted to 10799,
  // the column on the far side of the date line.
  int64_t r = v % n;
  return r < 0 ? r + n : r;
}

int64_t clampIndex(int64_t v, int64_t n) { return std::clamp<int64_t>(v, 0, n - 1); }

// Horizontal then vertical running box sum; columns wrap (the raster goes
// round the Earth), rows clamp at the poles.
std::vector<float> boxFilter(const std::vector<float>& in, int64_t w, int64_t h, int radius) {
  if (radius <= 0) return in;
  // Both passes only sum; the division by the window's area happens once at the end, by 9 for
  // radius 1. Running sums make the cost independent of the radius.
  const double scale = 1.0 / double((2 * radius + 1) * (2 * radius + 1));
  std::vector<double> rows(in.size());
  for (int64_t y = 0; y < h; ++y) {
    const float* src = &in[y * w];
    double acc = 0;
    for (int64_t d = -radius; d <= radius; ++d) acc += src[wrap(d, w)];
    for (int64_t x = 0; x < w; ++x) {
      rows[y * w + x] = acc;
      // Slides the window one column on: with radius 1 at x = 0, column 2 enters and column -1,
      // wrapped to the last one, leaves. It must follow the store, as acc still belongs to x
      // there.
      acc += src[wrap(x + radius + 1, w)] - src[wrap(x - radius, w)];
    }
  }
  std::vector<float> out(in.size());
  for (int64_t x = 0; x < w; ++x) {
    double acc = 0;
    // Clamping repeats the edge row, so for radius 1 the first window holds row 0 twice and row 1
    // once.
    for (int64_t d = -radius; d <= radius; ++d) acc += rows[clampIndex(d, h) * w + x];
    for (int64_t y = 0; y < h; ++y) {
      out[y * w + x] = float(acc * scale);
      acc += rows[clampIndex(y + radius + 1, h) * w + x] - rows[clampIndex(y - radius, h) * w + x];
    }
  }
  return out;
}

// Fractional pixel position of a latitude/longitude in a whole-Earth plate
// carree raster whose pixel centres sit half a pixel in from the edges.
std::pair<double, double> pixelOf(double lat, double lon, int64_t w, int64_t h) {
  // Longitude -180 gives -0.5, halfway between the last column and the first. The lookups
  // therefore get indices of -1 and must wrap or clamp them.
  return {(lon + 180.0) / 360.0 * double(w) - 0.5, (90.0 - lat) / 180.0 * double(h) - 0.5};
}

}  // namespace

LandMask LandMask::load(const std::string& path, int64_t cols, int64_t rows, double west,
                        double north, double step) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read land mask " + path);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file has no header, only one byte per pixel, so its length is the one check that the
  // dimensions given fit the data.
  if (int64_t(bytes.size()) != cols * rows) {
    throw std::runtime_error("land mask " + path + " has " + std::to_string(bytes.size()) +
                             " bytes, expected " + std::to_string(cols * rows));
  }
  LandMask m;
  m.cols_ = cols;
  m.rows_ = rows;
  m.west_ = west;
  m.north_ = north;
  m.step_ = step;
  m.bits_ = std::move(bytes);
  return m;
}

bool LandMask::land(double lat, double lon) const {
  const auto i = int64_t(std::floor((lon - west_) / step_));
  const auto j = int64_t(std::floor((north_ - lat) / step_));
  // Beyond the mask's rows the answer is sea. Columns wrap instead, which is right only for a mask
  // spanning 360 degrees.
  if (j < 0 || j >= rows_) return false;
  return bits_[j * cols_ + wrap(i, cols_)] != 0;
}

// Interpolates linearly between the two break points around the shade: 0.62 lies between 0.59 and
// 0.70 and gives 500 + 0.03 / 0.11 * 500, about 636 m. Shades outside the table extend its first
// or last segment, so 0 gives -8000 m and full white about 7308 m.
double metresOfGrey(double grey) {
  // (grey / 255, metres): the break points of marble's atlas tints, checked
  // against known heights (Tibet about 0.90, Madrid 0.62, the Caspian's
  // surface 0.34, the Black Sea floor 0.20).
  static constexpr std::array<std::pair<double, double>, 11> kTable{{
      {0.14, -4000},
      {0.21, -2000},
      {0.28, -200},
      {0.31, -50},
      {0.38, 0},
      {0.45, 50},
      {0.52, 200},
      {0.59, 500},
      {0.70, 1000},
      {0.77, 2000},
      {0.90, 5000},
  }};
  const double g = grey / 255.0;
  // Starting at 1 keeps k - 1 valid, and the loop stops at the last entry, so there is always a
  // pair to interpolate between.
  std::size_t k = 1;
  while (k + 1 < kTable.size() && g > kTable[k].first) ++k;
  const auto [g0, m0] = kTable[k - 1];
  const auto [g1, m1] = kTable[k];
  return m0 + (g - g0) * (m1 - m0) / (g1 - g0);
}

Elevation Elevation::loadMarble(const std::string& srtmDir, int level, int smoothRadius) {
  constexpr int64_t kTile = 675;
  // The tile grid doubles with the level and is twice as wide as high: level 3 has 8 rows and 16
  // columns.
  const int64_t tileRows = int64_t(1) << level;
  const int64_t tileCols = tileRows * 2;
  Elevation e;
  e.width_ = tileCols * kTile;
  e.height_ = tileRows * kTile;
  std::vector<float> grey(std::size_t(e.width_ * e.height_));
  for (int64_t row = 0; row < tileRows; ++row) {
    for (int64_t col = 0; col < tileCols; ++col) {
      char name[96];
      // Row 2, column 5 at level 3 becomes /3/000002/000002_000005.jpg.
      std::snprintf(name, sizeof name, "/%d/%06lld/%06lld_%06lld.jpg", level, (long long)row,
                    (long long)row, (long long)col);
      const std::string path = srtmDir + name;
      int w = 0, h = 0, channels = 0;
      unsigned char* px = stbi_load(path.c_str(), &w, &h, &channels, 1);
      if (px == nullptr) throw std::runtime_error("cannot read elevation tile " + path);
      if (w != kTile || h != kTile) {
        // The decoder's buffer is a raw pointer, so it has to be freed by hand before the throw.
        stbi_image_free(px);
        throw std::runtime_error("elevation tile " + path + " is not 675 x 675");
      }
      for (int64_t y = 0; y < kTile; ++y) {
        for (int64_t x = 0; x < kTile; ++x) {
          grey[std::size_t((row * kTile + y) * e.width_ + col * kTile + x)] = px[y * kTile + x];
        }
      }
      stbi_image_free(px);
    }
  }
  // Smoothing runs on the grey values, before conversion. The table is not linear, so swapping the
  // two steps would change the heights.
  e.metres_ = boxFilter(grey, e.width_, e.height_, smoothRadius);
  for (float& v : e.metres_) v = float(metresOfGrey(v));
  return e;
}

double Elevation::at(double lat, double lon) const {
  const auto [fx, fy] = pixelOf(lat, lon, width_, height_);
  const auto x0 = int64_t(std::floor(fx)), y0 = int64_t(std::floor(fy));
  const double tx = fx - double(x0), ty = fy - double(y0);
  auto px = [&](int64_t x, int64_t y) {
    return double(metres_[std::size_t(clampIndex(y, height_) * width_ + wrap(x, width_))]);
  };
  // Blends along the row first, then between the rows. At tx = 0.25 the left pixel weighs 0.75 and
  // the right one 0.25.
  const double top = px(x0, y0) * (1 - tx) + px(x0 + 1, y0) * tx;
  const double bottom = px(x0, y0 + 1) * (1 - tx) + px(x0 + 1, y0 + 1) * tx;
  return top * (1 - ty) + bottom * ty;
}

ColourImage ColourImage::load(const std::string& path) {
  int w = 0, h = 0, channels = 0;
  // Asking for 3 channels makes the decoder convert grey or alpha pictures, so the stride of 3
  // used in the lookup holds for any input.
  unsigned char* px = stbi_load(path.c_str(), &w, &h, &channels, 3);
  if (px == nullptr) throw std::runtime_error("cannot read picture " + path);
  ColourImage c;
  c.width_ = w;
  c.height_ = h;
  c.rgb_.assign(px, px + std::size_t(w) * std::size_t(h) * 3);
  stbi_image_free(px);
  return c;
}

Rgb ColourImage::at(double lat, double lon) const {
  const auto [fx, fy] = pixelOf(lat, lon, width_, height_);
  const auto x0 = int64_t(std::floor(fx)), y0 = int64_t(std::floor(fy));
  const double tx = fx - double(x0), ty = fy - double(y0);
  Rgb out{};
  for (int ch = 0; ch < 3; ++ch) {
    auto px = [&](int64_t x, int64_t y) {
      return double(rgb_[std::size_t((clampIndex(y, height_) * width_ + wrap(x, width_)) * 3 + ch)]);
    };
    const double top = px(x0, y0) * (1 - tx) + px(x0 + 1, y0) * tx;
    const double bottom = px(x0, y0 + 1) * (1 - tx) + px(x0 + 1, y0 + 1) * tx;
    out[ch] = top * (1 - ty) + bottom * ty;
  }
  return out;
}

std::vector<GeoLine> loadLines(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read lines " + path);
  std::vector<GeoLine> lines;
  std::string row;
  int64_t number = 0;
  while (std::getline(in, row)) {
    ++number;
    if (row.empty()) continue;
    // A '>' row opens a new line, and two in a row leave an empty one behind, so users of the
    // result must accept lines without points.
    if (row[0] == '>') {
      lines.emplace_back();
      continue;
    }
    double lon = 0, lat = 0;
    if (std::sscanf(row.c_str(), "%lf %lf", &lon, &lat) != 2) {
      throw std::runtime_error(path + ":" + std::to_string(number) + ": expected \"lon lat\"");
    }
    // Points that come before any '>' row still need a line to go into.
    if (lines.empty()) lines.emplace_back();
    // The file gives longitude first; the pairs are stored latitude first.
    lines.back().emplace_back(lat, lon);
  }
  return lines;
}

}  // namespace qv::earthmap
