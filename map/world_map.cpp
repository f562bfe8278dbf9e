/*
 * Reads and writes the packed binary form of a square map, converts between geographic and grid
 * coordinates, and decides which cells suit wild animals. Decoding and encoding must keep one
 * field order: magic, version, size, projection flag with its numbers, then the three layers.
 * Cells are numbered row by row as y * size + x. Habitat tests use bands of the projected grid
 * when the map has a projection, and otherwise the terrain of one sample cell per 32 by 32 block.
 * The bands are computed on first use and cached, so a const query can write to the object.
 */
#include "map/world_map.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <tuple>

namespace qv {

namespace {

constexpr uint8_t kMagic[4] = {'Q', 'R', 'V', 'W'};
constexpr uint8_t kVersion = 1;
// Varints in map files stop at 6 bytes (42 bits): enough for any real count,
// and a corrupt header cannot make the reader loop far past the data.
constexpr int kMaxVarintBytes = 6;
// A packet header 2n or 2n+1 must fit those 42 bits.
constexpr int64_t kMaxPacketCount = (int64_t{1} << 41) - 1;

constexpr double kPi = std::numbers::pi;
constexpr double kSqrt2 = std::numbers::sqrt2;

// Miller's y before its 1.25 factor: ln(tan(pi/4 + 0.4 * latitude)).
double millerY(double latitudeDegrees) {
  // The equator gives tan(45 degrees) = 1 and so y = 0. Even a pole only reaches 36 + 45 = 81
  // degrees, so y stays finite there.
  return std::log(std::tan(latitudeDegrees * 0.4 * kPi / 180.0 + kPi / 4.0));
}

class MapReader {
 public:
  explicit MapReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint8_t byte() {
    if (pos_ >= bytes_.size()) throw MapFormatError("truncated map");
    return bytes_[pos_++];
  }

  int64_t varint() {
    int64_t value = 0;
    // Seven bits per byte, lowest group first, and a clear top bit ends the number: 0xAC 0x02 is
    // 44 + 2 * 128 = 300. At most 42 bits are set, so the result is never negative.
    for (int i = 0; i < kMaxVarintBytes; ++i) {
      const uint8_t b = byte();
      value |= static_cast<int64_t>(b & 0x7F) << (7 * i);
      if ((b & 0x80) == 0) return value;
    }
    throw MapFormatError("corrupt map varint");
  }

  double float64() {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(byte()) << (8 * i);
    return std::bit_cast<double>(bits);
  }

  int16_t int16() {
    const uint16_t lo = byte();
    const uint16_t hi = byte();
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
  }

  // Fills `out` from packets: odd header 2n+1 = n literals, even header 2n =
  // one value repeated n times.
  template <typename T, typename ReadElement>
  void packed(std::vector<T>& out, ReadElement readElement) {
    const int64_t total = static_cast<int64_t>(out.size());
    int64_t filled = 0;
    while (filled < total) {
      const int64_t header = varint();
      const int64_t count = header / 2;
      // Header 7 means three literals and header 6 one value three times; 0 and 1 carry no
      // elements and are refused. A packet must end within its layer, otherwise the fill would run
      // past the vector.
      if (count < 1 || count > total - filled) throw MapFormatError("corrupt map packet");
      if (header % 2 == 1) {
        for (int64_t i = 0; i < count; ++i) out[filled++] = readElement();
      } else {
        const T value = readElement();
        std::fill_n(out.begin() + filled, count, value);
        filled += count;
      }
    }
  }

  bool atEnd() const { return pos_ == bytes_.size(); }

 private:
  std::span<const uint8_t> bytes_;
  std::size_t pos_ = 0;
};

void writeVarint(std::vector<uint8_t>& out, int64_t v) {
  // Expects v to be non-negative, since a negative one would skip the loop and go out as a single
  // byte. 127 still fits one byte; 128 becomes 0x80 0x01.
  while (v > 127) {
    out.push_back(static_cast<uint8_t>((v & 127) | 128));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}

void writeFloat64(std::vector<uint8_t>& out, double d) {
  const uint64_t bits = std::bit_cast<uint64_t>(d);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

void writeElement(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }
void writeElement(std::vector<uint8_t>& out, int16_t v) {
  const auto u = static_cast<uint16_t>(v);
  out.push_back(static_cast<uint8_t>(u & 0xFF));
  out.push_back(static_cast<uint8_t>(u >> 8));
}

// Runs of three or more equal values become run packets; everything between
// them goes out as literal packets. A pair of equal values stays literal: as a
// run it would need its own header and split the literals around it.
template <typename T>
void writePacked(std::vector<uint8_t>& out, const std::vector<T>& values) {
  // The byte values 5 5 5 7 7 become the run packet 6, 5 and then the literal packet 5, 7, 7.
  const int64_t total = static_cast<int64_t>(values.size());
  auto flushLiterals = [&](int64_t from, int64_t to) {
    while (from < to) {
      const int64_t count = std::min(to - from, kMaxPacketCount);
      writeVarint(out, count * 2 + 1);
      for (int64_t i = from; i < from + count; ++i) writeElement(out, values[i]);
      from += count;
    }
  };
  int64_t literalStart = 0;
  int64_t i = 0;
  while (i < total) {
    int64_t run = 1;
    while (i + run < total && values[i + run] == values[i]) ++run;
    if (run >= 3) {
      flushLiterals(literalStart, i);
      for (int64_t left = run; left > 0;) {
        const int64_t count = std::min(left, kMaxPacketCount);
        writeVarint(out, count * 2);
        writeElement(out, values[i]);
        left -= count;
      }
      literalStart = i + run;
    }
    // Steps over the whole run. A run of one or two leaves literalStart alone and so joins the
    // pending literals.
    i += run;
  }
  flushLiterals(literalStart, total);
}

// floor/ceil of a projected coordinate as an integer bound. NaN (a projection
// with zero spans) yields a bound no cell can satisfy.
int64_t floorBound(double v) {
  if (std::isnan(v)) return std::numeric_limits<int64_t>::max() / 4;
  // Converting an infinite or oversized double to int64_t is undefined, so it is clamped first;
  // 1e15 lies far beyond any x + y of a map.
  return static_cast<int64_t>(std::clamp(std::floor(v), -1e15, 1e15));
}
int64_t ceilBound(double v) {
  if (std::isnan(v)) return std::numeric_limits<int64_t>::min() / 4;
  return static_cast<int64_t>(std::clamp(std::ceil(v), -1e15, 1e15));
}

}  // namespace

std::pair<double, double> EarthProjection::gridOf(double latitude, double longitude) const {
  const double yN = millerY(north);
  const double yS = millerY(south);
  const double yP = millerY(latitude);
  // u runs with longitude and v from north to south, both measured from the centre of the
  // projected rectangle. Turning them by 45 degrees gives gx + gy = size + sqrt2 * v and gx - gy =
  // sqrt2 * u, so the sum depends on latitude alone and the difference on longitude alone.
  // bounds() relies on this.
  const double u = ((longitude + 180.0) / 360.0 - 0.5) * spanX;
  const double v = ((1.25 * yN - 1.25 * yP) / (1.25 * yN - 1.25 * yS) - 0.5) * spanY;
  const double half = static_cast<double>(size) / 2.0;
  return {(u + v) / kSqrt2 + half, half + (v - u) / kSqrt2};
}

std::optional<std::pair<double, double>> EarthProjection::latLonOf(double gx, double gy) const {
  const double c = static_cast<double>(size) / 2.0;
  // Undoes the rotation of gridOf. fu is the fraction of the way from longitude -180 to 180, fv
  // from the northern to the southern limit, so the grid centre gives 0.5 for both.
  const double fu = ((gx - c) - (gy - c)) / kSqrt2 / spanX + 0.5;
  const double fv = ((gx - c) + (gy - c)) / kSqrt2 / spanY + 0.5;
  // Written so that NaN (a zero span) also counts as outside.
  if (!(fu >= 0.0 && fu <= 1.0 && fv >= 0.0 && fv <= 1.0)) return std::nullopt;
  const double yN = millerY(north);
  const double yS = millerY(south);
  const double y = 1.25 * yN - fv * (1.25 * yN - 1.25 * yS);
  // Inverse of Miller's y with the 1.25 factor included, which the 0.8 cancels: y = 0 gives 2.5 *
  // pi/4 - 5 * pi/8 = 0 degrees.
  const double latitude = (2.5 * std::atan(std::exp(0.8 * y)) - 5.0 * kPi / 8.0) * 180.0 / kPi;
  return std::pair{latitude, fu * 360.0 - 180.0};
}

WorldMap::WorldMap(int64_t size, std::vector<uint8_t> terrain, std::vector<uint8_t> features,
                   std::vector<int16_t> elevation, std::optional<EarthProjection> earth)
    : size_(size),
      terrain_(std::move(terrain)),
      features_(std::move(features)),
      elevation_(std::move(elevation)),
      earth_(earth) {
  if (size_ < 0) throw std::invalid_argument("map size must not be negative, got " + std::to_string(size_));
  // No array can hold 2^62 elements, so a larger side never matches; the
  // limit keeps size*size from overflowing.
  const bool tooLarge = size_ > (int64_t{1} << 31);
  const auto cells = static_cast<std::size_t>(tooLarge ? 0 : size_ * size_);
  // regionTerrain() indexes the terrain without a bounds check, so the lengths must agree here.
  // Size 0 with three empty layers is accepted.
  if (tooLarge || terrain_.size() != cells || features_.size() != cells || elevation_.size() != cells) {
    throw std::invalid_argument("array sizes do not match " + std::to_string(size_) + "\u00D7" +
                                std::to_string(size_));
  }
}

int64_t WorldMap::startCellAt(double latitude, double longitude) const {
  double gx = static_cast<double>(size_) / 2, gy = gx;
  if (earth_) std::tie(gx, gy) = earth_->gridOf(latitude, longitude);
  return static_cast<int64_t>(std::floor(gy)) * size_ + static_cast<int64_t>(std::floor(gx));
}

WorldMap WorldMap::uniform(int64_t size, uint8_t terrain) {
  const auto cells = static_cast<std::size_t>(size * size);
  return WorldMap(size, std::vector<uint8_t>(cells, terrain), std::vector<uint8_t>(cells, 0),
                  std::vector<int16_t>(cells, 0));
}

WorldMap WorldMap::decode(std::span<const uint8_t> bytes) {
  MapReader in(bytes);
  uint8_t magic[4];
  for (auto& b : magic) b = in.byte();
  for (int i = 0; i < 4; ++i) {
    if (magic[i] != kMagic[i]) throw MapFormatError("not a Quorvale map");
  }
  const uint8_t version = in.byte();
  if (version != kVersion) throw MapFormatError("unsupported map version " + std::to_string(version));
  const int64_t size = in.varint();
  // Checked before the size is squared and the layers are allocated. The largest side gives
  // 16,777,216 cells at four bytes each over the three layers, or 64 MiB.
  if (size > kMaxMapSize) {
    throw MapFormatError("corrupt map: size " + std::to_string(size) + " is larger than " +
                         std::to_string(kMaxMapSize));
  }
  std::optional<EarthProjection> earth;
  if (in.byte() == 1) {
    EarthProjection p;
    p.size = size;
    p.spanX = in.float64();
    p.spanY = in.float64();
    p.north = in.float64();
    p.south = in.float64();
    // Every cell's latitude and longitude come from these numbers.
    for (const double v : {p.spanX, p.spanY, p.north, p.south})
      if (!std::isfinite(v)) throw MapFormatError("corrupt map: the projection holds a number that is not finite");
    earth = p;
  }
  const auto cells = static_cast<std::size_t>(size * size);
  std::vector<uint8_t> terrain(cells), features(cells);
  std::vector<int16_t> elevation(cells);
  // Each call resumes where the previous layer's last packet ended, as no length or marker
  // separates the layers.
  in.packed(terrain, [&] { return in.byte(); });
  in.packed(features, [&] { return in.byte(); });
  in.packed(elevation, [&] { return in.int16(); });
  if (!in.atEnd()) throw MapFormatError("corrupt map: trailing bytes");
  // The simulation and the renderer index tables by these codes.
  for (std::size_t i = 0; i < cells; ++i) {
    if (terrain[i] >= kTerrainCount) {
      throw MapFormatError("corrupt map: terrain code " + std::to_string(terrain[i]) + " at cell " +
                           std::to_string(i));
    }
    if (features[i] >= kMapFeatureCount) {
      throw MapFormatError("corrupt map: feature code " + std::to_string(features[i]) + " at cell " +
                           std::to_string(i));
    }
  }
  return WorldMap(size, std::move(terrain), std::move(features), std::move(elevation), earth);
}

std::vector<uint8_t> WorldMap::encode() const {
  std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
  out.reserve(64 + terrain_.size());
  out.push_back(kVersion);
  writeVarint(out, size_);
  if (earth_) {
    out.push_back(1);
    writeFloat64(out, earth_->spanX);
    writeFloat64(out, earth_->spanY);
    writeFloat64(out, earth_->north);
    writeFloat64(out, earth_->south);
  } else {
    out.push_back(0);
  }
  writePacked(out, terrain_);
  writePacked(out, features_);
  writePacked(out, elevation_);
  return out;
}

const WorldMap::HabitatBounds& WorldMap::bounds() const {
  // Callers must have checked earth_. The result depends on nothing else, and no method changes
  // earth_ after construction, so the cache needs no reset.
  if (!bounds_) {
    const EarthProjection& p = *earth_;
    auto sum = [&](double lat, double lon) {
      const auto [gx, gy] = p.gridOf(lat, lon);
      return gx + gy;
    };
    auto diff = [&](double lat, double lon) {
      const auto [gx, gy] = p.gridOf(lat, lon);
      return gx - gy;
    };
    HabitatBounds b;
    // Sums grow from north to south, so 66 degrees is the low end and 38 the high end. The
    // longitude 0 is arbitrary, as it cancels out of the sum.
    b.bearLo = floorBound(sum(66, 0));
    b.bearHi = ceilBound(sum(38, 0));
    b.elephantSumLo = floorBound(sum(15, 0));
    // A cell covers sums from x + y to x + y + 2 and differences from x - y - 1 to x - y + 1. The
    // offsets here and below keep the whole cell inside the band rounded outwards: a limit of
    // 100.3 becomes 101 - 2 = 99, and a cell with sum 99 reaches just to 101.
    b.elephantSumHi = ceilBound(sum(-35, 0)) - 2;
    b.elephantDiffLo = floorBound(diff(0, -20)) + 1;
    b.elephantDiffHi = ceilBound(diff(0, 52)) - 1;
    bounds_ = b;
  }
  return *bounds_;
}

uint8_t WorldMap::regionTerrain(int64_t cell) const {
  const int64_t x = cell % size_;
  const int64_t y = cell / size_;
  // The sample is the middle of the block: x = 40 reads column 48. In a block cut off by the map
  // edge it moves to the last column, so with size 40, x = 35 reads column 39.
  const int64_t rx = std::clamp<int64_t>((x / 32) * 32 + 16, 0, size_ - 1);
  const int64_t ry = std::clamp<int64_t>((y / 32) * 32 + 16, 0, size_ - 1);
  return terrain_[static_cast<std::size_t>(ry * size_ + rx)];
}

bool WorldMap::bearHabitat(int64_t cell) const {
  // Must come first: on an empty map it refuses any cell, so the divisions by size_ are never
  // reached with zero.
  if (cell < 0 || cell >= size_ * size_) return false;
  if (!earth_) {
    const uint8_t t = regionTerrain(cell);
    return t == kTaiga || t == kHills;
  }
  const HabitatBounds& b = bounds();
  const int64_t sum = cell % size_ + cell / size_;
  return b.bearLo <= sum && sum <= b.bearHi;
}

bool WorldMap::elephantHabitat(int64_t cell) const {
  if (cell < 0 || cell >= size_ * size_) return false;
  if (!earth_) {
    const uint8_t t = regionTerrain(cell);
    return t == kGrassland || t == kSteppe;
  }
  const HabitatBounds& b = bounds();
  const int64_t x = cell % size_;
  const int64_t y = cell / size_;
  return b.elephantSumLo <= x + y && x + y <= b.elephantSumHi && b.elephantDiffLo <= x - y &&
         x - y <= b.elephantDiffHi;
}

bool WorldMap::rhinoHabitat(int64_t cell) const {
  if (cell < 0 || cell >= size_ * size_) return false;
  if (!earth_) return regionTerrain(cell) == kSteppe;
  return elephantHabitat(cell);
}

}  // namespace qv
