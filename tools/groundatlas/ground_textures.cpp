#include "tools/groundatlas/ground_textures.h"

#include "app/render/terrain_palette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qv::groundatlas {

namespace {

constexpr float kPi = 3.14159265358979f;

std::uint32_t hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343u ^ static_cast<std::uint32_t>(y) * 0xD8163841u ^
                    seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return h;
}

float unit(std::uint32_t h) { return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF); }

int wrap(int v, int period) { return ((v % period) + period) % period; }

float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Value noise on a lattice of `period` cells across the tile, so it repeats
// exactly at the tile's edge. (u, v) in [0, 1).
float lattice(float u, float v, int period, std::uint32_t seed) {
  const float x = u * period;
  const float y = v * period;
  const int x0 = static_cast<int>(std::floor(x));
  const int y0 = static_cast<int>(std::floor(y));
  const float fx = smooth(x - x0);
  const float fy = smooth(y - y0);
  const auto at = [&](int i, int j) { return unit(hash(wrap(i, period), wrap(j, period), seed)); };
  const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
  const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
  return a + (b - a) * fy;
}

// Sum of octaves, each twice the frequency and `gain` times the amplitude of
// the last; normalised to [0, 1].
float fbm(float u, float v, int period, int octaves, std::uint32_t seed, float gain = 0.5f) {
  float sum = 0.0f, amplitude = 1.0f, total = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    sum += lattice(u, v, period << o, seed + static_cast<std::uint32_t>(o) * 101u) * amplitude;
    total += amplitude;
    amplitude *= gain;
  }
  return sum / total;
}

// Distance to the nearest of one random point per lattice cell (in cells),
// and to the second nearest: the cells of foam, pebbles and cracks.
std::pair<float, float> worley(float u, float v, int period, std::uint32_t seed) {
  const float x = u * period;
  const float y = v * period;
  const int cx = static_cast<int>(std::floor(x));
  const int cy = static_cast<int>(std::floor(y));
  float first = 9.0f, second = 9.0f;
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      const std::uint32_t h = hash(wrap(cx + i, period), wrap(cy + j, period), seed);
      const float px = static_cast<float>(cx + i) + unit(h);
      const float py = static_cast<float>(cy + j) + unit(h * 0x9E3779B9u + 7u);
      const float d = std::hypot(px - x, py - y);
      if (d < first) {
        second = first;
        first = d;
      } else if (d < second) {
        second = d;
      }
    }
  }
  return {first, second};
}

Rgb fromArgb(std::uint32_t c) {
  return {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f};
}

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb grey(float v) { return {v, v, v}; }

template <class F>
TileImage paint(F texel) {
  TileImage image(static_cast<std::size_t>(kTile) * kTile);
  for (int y = 0; y < kTile; ++y) {
    for (int x = 0; x < kTile; ++x) {
      image[static_cast<std::size_t>(y) * kTile + x] =
          texel((static_cast<float>(x) + 0.5f) / kTile, (static_cast<float>(y) + 0.5f) / kTile);
    }
  }
  return image;
}

// Changes every texel of a tile in place: change(x, y, u, v, texel), with
// (u, v) the texel's centre in [0, 1).
template <class F>
void retouch(TileImage& image, F change) {
  for (int y = 0; y < kTile; ++y) {
    for (int x = 0; x < kTile; ++x) {
      change(x, y, (static_cast<float>(x) + 0.5f) / kTile, (static_cast<float>(y) + 0.5f) / kTile,
             image[static_cast<std::size_t>(y) * kTile + x]);
    }
  }
}

// Scales each channel so the tile's average is `target`: from far away the
// close-up ground then has the overview's colour.
void matchMean(TileImage& image, Rgb target) {
  double r = 0, g = 0, b = 0;
  for (const Rgb& c : image) {
    r += c.r;
    g += c.g;
    b += c.b;
  }
  const double n = static_cast<double>(image.size());
  const float kr = static_cast<float>(target.r / std::max(r / n, 1e-6));
  const float kg = static_cast<float>(target.g / std::max(g / n, 1e-6));
  const float kb = static_cast<float>(target.b / std::max(b / n, 1e-6));
  for (Rgb& c : image) c = {c.r * kr, c.g * kg, c.b * kb};
}

// Land: a base colour broken up by mottling, fine grain and a second colour
// in patches.
TileImage land(std::uint32_t base, std::uint32_t patch, std::uint32_t seed, float mottle, float grain,
               float patchAmount) {
  const Rgb a = fromArgb(base);
  const Rgb b = fromArgb(patch);
  return paint([&](float u, float v) {
    const float m = fbm(u, v, 4, 5, seed);
    const float g = lattice(u, v, 256, seed + 7) - 0.5f;
    const float p = std::clamp((fbm(u, v, 3, 4, seed + 13) - 0.5f) * 4.0f + 0.5f, 0.0f, 1.0f);
    Rgb c = mix(a, b, p * patchAmount);
    return scale(c, 1.0f + (m - 0.5f) * mottle + g * grain);
  });
}

TileImage makeSwell() {
  return paint([](float u, float v) {
    const float warp = fbm(u, v, 3, 3, 11) * 6.0f;
    const float crest = 0.5f + 0.5f * std::sin(2.0f * kPi * (u * 3.0f + v * 5.0f) + warp);
    return grey(0.25f + 0.6f * (0.6f * crest + 0.4f * fbm(u, v, 8, 4, 12)));
  });
}

// Red and blue: small ripples' heights. Green: foam, bubbles in patches,
// which the shader shows along the shore from the same read.
TileImage makeRipples() {
  return paint([](float u, float v) {
    const float n = fbm(u, v, 12, 3, 21);
    const float ripple = 0.2f + 0.7f * std::pow(1.0f - std::fabs(n - 0.5f) * 2.0f, 3.0f);
    const auto [d1, d2] = worley(u, v, 24, 31);
    const float bubbles = std::clamp((d2 - d1) * 3.0f, 0.0f, 1.0f);
    const float patches = std::clamp((fbm(u, v, 4, 4, 32) - 0.35f) * 2.5f, 0.0f, 1.0f);
    return Rgb{ripple, std::clamp(bubbles * patches * 1.2f, 0.0f, 1.0f), ripple};
  });
}

TileImage makeBeach() {
  const Rgb sand = fromArgb(kTerrainPalette[3]);
  return paint([&](float u, float v) {
    const float ripple = 0.5f + 0.5f * std::sin(2.0f * kPi * (u * 14.0f + v * 6.0f) + fbm(u, v, 4, 3, 41) * 8.0f);
    const float grain = lattice(u, v, 512, 42) - 0.5f;
    // A few dark pebbles, one at most per lattice cell.
    const float d = worley(u, v, 40, 43).first;
    const bool pebble = d < 0.12f && unit(hash(static_cast<int>(u * 40), static_cast<int>(v * 40), 44)) > 0.7f;
    return scale(sand, (0.93f + 0.1f * ripple + 0.12f * grain) * (pebble ? 0.8f : 1.0f));
  });
}

TileImage makeGrassland() {
  TileImage t = land(kTerrainPalette[4], 0xFF6E7440, 51, 0.35f, 0.25f, 0.6f);
  // Tufts: short dark and light flecks, and now and then a flower.
  retouch(t, [](int x, int y, float, float, Rgb& c) {
    const std::uint32_t h = hash(x, y, 52);
    if ((h & 0xFF) < 30) c = scale(c, 0.72f);
    else if ((h & 0xFF) < 48) c = scale(c, 1.25f);
    else if ((h & 0xFFFF) < 12) c = (h >> 16) & 1 ? Rgb{0.85f, 0.8f, 0.45f} : Rgb{0.8f, 0.55f, 0.6f};
  });
  return t;
}

TileImage makeSteppe() {
  TileImage t = land(kTerrainPalette[5], 0xFF8A7A4E, 61, 0.3f, 0.3f, 0.7f);
  // Dry grass: streaks slanting along one direction.
  retouch(t, [](int x, int y, float, float, Rgb& c) {
    const float streak = lattice(static_cast<float>(x) / kTile, static_cast<float>(y + x / 3) / kTile, 128, 62);
    c = scale(c, 0.85f + 0.3f * streak);
  });
  return t;
}

TileImage makeDesert() {
  const Rgb sand = fromArgb(kTerrainPalette[6]);
  const Rgb dark = fromArgb(0xFFA08A66);
  return paint([&](float u, float v) {
    const float dunes = 0.5f + 0.5f * std::sin(2.0f * kPi * (u * 4.0f + v * 2.0f) + fbm(u, v, 3, 4, 71) * 7.0f);
    const float fine = 0.5f + 0.5f * std::sin(2.0f * kPi * (u * 30.0f - v * 8.0f) + fbm(u, v, 8, 2, 72) * 5.0f);
    const float grain = lattice(u, v, 512, 73) - 0.5f;
    Rgb c = mix(dark, sand, 0.4f + 0.6f * dunes);
    return scale(c, 0.95f + 0.06f * fine + 0.1f * grain);
  });
}

TileImage makeTaiga() {
  TileImage t = land(kTerrainPalette[7], 0xFF5E6A45, 81, 0.4f, 0.3f, 0.8f);
  // Fallen needles: dark flecks.
  retouch(t, [](int x, int y, float, float, Rgb& c) {
    if ((hash(x, y, 82) & 0xFF) < 40) c = scale(c, 0.7f);
  });
  return t;
}

TileImage makeSnow() {
  const Rgb snow = fromArgb(kTerrainPalette[8]);
  const Rgb shadow = fromArgb(0xFFB4C2D2);
  return paint([&](float u, float v) {
    const float drift = fbm(u, v, 4, 5, 91);
    const float sparkle = (hash(static_cast<int>(u * kTile), static_cast<int>(v * kTile), 92) & 0xFF) < 6 ? 1.08f : 1.0f;
    return scale(mix(shadow, snow, std::clamp(drift * 1.6f - 0.2f, 0.0f, 1.0f)), sparkle);
  });
}

// Ridged noise: sharp crests where plain noise crosses its middle.
float ridged(float u, float v, int period, int octaves, std::uint32_t seed) {
  return 1.0f - std::fabs(fbm(u, v, period, octaves, seed) * 2.0f - 1.0f);
}

TileImage makeHills() {
  TileImage grass = land(kTerrainPalette[9], 0xFF57603A, 101, 0.4f, 0.25f, 0.6f);
  const Rgb rock = fromArgb(0xFF7C7768);
  // Boulders: rounded stones in the rocky patches, darker towards their rims.
  retouch(grass, [&](int, int, float u, float v, Rgb& c) {
    const float outcrop = std::clamp((fbm(u, v, 4, 4, 103) - 0.5f) * 4.0f, 0.0f, 1.0f);
    const float d = worley(u, v, 12, 102).first;
    const float stone = outcrop * (1.0f - std::clamp((d - 0.3f) * 10.0f, 0.0f, 1.0f));
    const float lit = 0.7f + 0.35f * std::clamp(0.35f - d, 0.0f, 0.35f) / 0.35f;
    c = mix(c, scale(rock, lit * (0.85f + 0.3f * fbm(u, v, 32, 2, 104))), stone);
  });
  return grass;
}

TileImage makeMountains() {
  const Rgb rock = fromArgb(kTerrainPalette[10]);
  const Rgb dark = fromArgb(0xFF4E4A42);
  return paint([&](float u, float v) {
    // Crags: ridged noise, its crests light and its valleys dark crevices.
    const float crag = ridged(u, v, 4, 5, 111);
    const float crevice = std::clamp((0.55f - ridged(u, v, 8, 3, 114)) * 4.0f, 0.0f, 1.0f);
    const float strata = 0.5f + 0.5f * std::sin(2.0f * kPi * (v * 9.0f + u * 2.0f) + fbm(u, v, 4, 4, 112) * 5.0f);
    const float grain = fbm(u, v, 64, 3, 113);
    Rgb c = mix(dark, scale(rock, 1.25f), crag * crag);
    return scale(c, (0.85f + 0.2f * strata + 0.3f * (grain - 0.5f)) * (1.0f - 0.4f * crevice));
  });
}

TileImage makeForestFloor() {
  TileImage t = land(kOverviewForest, 0xFF3A3C26, 121, 0.45f, 0.2f, 0.7f);
  // Fallen leaves: small warm and dark flecks in clusters.
  retouch(t, [](int x, int y, float u, float v, Rgb& c) {
    const float cluster = fbm(u, v, 16, 2, 122);
    const std::uint32_t h = hash(x / 2, y / 2, 123);
    if (cluster > 0.55f && (h & 0xFF) < 60) c = mix(c, Rgb{0.45f, 0.36f, 0.18f}, 0.6f);
    else if ((h & 0xFF) < 30) c = scale(c, 0.65f);
  });
  return t;
}

}  // namespace

TileImage makeTile(Tile tile) {
  TileImage image;
  switch (tile) {
    case kSwell: return makeSwell();
    case kRipples: return makeRipples();
    case kSpare: return TileImage(static_cast<std::size_t>(kTile) * kTile, grey(0.5f));
    case kBeach: image = makeBeach(); break;
    case kGrassland: image = makeGrassland(); break;
    case kSteppe: image = makeSteppe(); break;
    case kDesert: image = makeDesert(); break;
    case kTaiga: image = makeTaiga(); break;
    case kSnow: image = makeSnow(); break;
    case kHills: image = makeHills(); break;
    case kMountains: image = makeMountains(); break;
    case kForestFloor: image = makeForestFloor(); break;
    case kTileCount: return image;
  }
  // Land tiles: the terrain code is the tile index + 1.
  matchMean(image, fromArgb(tile == kForestFloor ? kOverviewForest : kTerrainPalette[tile + 1]));
  return image;
}

std::vector<std::uint8_t> makeAtlas() {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kAtlasWidth) * kAtlasHeight * 4, 255);
  const auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  for (int t = 0; t < kTileCount; ++t) {
    const TileImage tile = makeTile(static_cast<Tile>(t));
    const int ox = (t % kColumns) * kPitch;
    const int oy = (t / kColumns) * kPitch;
    for (int y = 0; y < kPitch; ++y) {
      for (int x = 0; x < kPitch; ++x) {
        // The gutter repeats the opposite edge, so filtering across the
        // tile's border sees the texture continue.
        const Rgb& c = tile[static_cast<std::size_t>(wrap(y - kGutter, kTile)) * kTile + wrap(x - kGutter, kTile)];
        std::uint8_t* p = &rgba[(static_cast<std::size_t>(oy + y) * kAtlasWidth + ox + x) * 4];
        p[0] = byte(c.r);
        p[1] = byte(c.g);
        p[2] = byte(c.b);
      }
    }
  }
  return rgba;
}

}  // namespace qv::groundatlas
