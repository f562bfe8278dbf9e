#version 330 core
// The ground, drawn per pixel over the whole screen (with fullscreen.vert).
//
// Each pixel is taken back to world space through the camera and then to cell
// coordinates. The four cells around it are read from the cell data texture
// and blended: their ground textures (with ragged, noisy borders), the slope
// shade, and over it water whose colour follows the depth, with two layers of
// moving waves and foam along the shore.

// Set in this order by the terrain layer.
uniform float uWidth;    // drawing area, pixels
uniform float uHeight;
uniform float uCenterX;  // camera centre, world units
uniform float uCenterY;
uniform float uZoom;     // pixels per world unit
uniform float uTime;     // seconds, animates the water
uniform float uMapSize;  // cells on a side

// Unit 0: one texel per cell. r = terrain * 16 (+ 8 under forest),
// g = water depth (0 on land), b = slope shade (128 flat).
uniform sampler2D uCells;
// Unit 1: the ground atlas, 4 x 3 tiles of 512 texels with 4-texel wrapped
// gutters (520 apart). Tiles: 0 swell, 1 ripples (water height maps),
// 2 to 9 the land terrains (beach .. mountains), 10 forest floor, 11 foam.
uniform sampler2D uGround;

out vec4 fragColour;

const vec2 kAtlasSize = vec2(2080.0, 1560.0);
const int kSwell = 0;
const int kRipples = 1;
const int kBeach = 2;
const int kForest = 10;
const int kFoam = 11;
// One tile repeats every 8 cells.
const float kCellsPerTile = 8.0;

const vec3 kDeep = vec3(23.0, 51.0, 64.0) / 255.0;      // the palette's deep
const vec3 kShallow = vec3(82.0, 125.0, 121.0) / 255.0; // and shallow water
const vec3 kCoast = vec3(112.0, 160.0, 150.0) / 255.0;  // a cell from the beach

float hash(vec2 p) {
  p = fract(p * vec2(123.34, 456.21));
  p += dot(p, p + 45.32);
  return fract(p.x * p.y);
}

float valueNoise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), f.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0)), f.x),
             f.y);
}

vec2 tileOrigin(int tile) { return vec2(float(tile % 4), float(tile / 4)) * 520.0 + 4.0; }

// A ground tile at tile coordinates uv (repeating), with derivatives taken
// before any branch so that the wrap at the tile's edge picks no wrong mip.
// Far out, where the tile's detail would alias and its gutter no longer
// covers the filter, its average colour stands in.
vec3 tileColour(int tile, vec2 uv, vec2 dx, vec2 dy, float lod) {
  vec2 origin = tileOrigin(tile);
  if (lod > 3.5) return textureLod(uGround, (origin + 256.0) / kAtlasSize, 6.0).rgb;
  vec3 detail = textureGrad(uGround, (origin + fract(uv) * 512.0) / kAtlasSize, dx, dy).rgb;
  if (lod < 2.5) return detail;
  vec3 mean = textureLod(uGround, (origin + 256.0) / kAtlasSize, 6.0).rgb;
  return mix(detail, mean, lod - 2.5);
}

struct Cell {
  int tile;       // ground tile: land terrain, forest floor, or beach under water
  float water;    // 1 on water cells
  float depth;
  float shade;    // 1 on flat ground
  bool edge;      // terrain 0: off the playable map
};

Cell readCell(ivec2 c) {
  int n = int(uMapSize);
  vec4 t = texelFetch(uCells, clamp(c, ivec2(0), ivec2(n - 1)), 0);
  int r = int(t.r * 255.0 + 0.5);
  int code = r >> 4;
  Cell cell;
  cell.edge = code == 0;
  cell.water = (code == 1 || code == 2) ? 1.0 : 0.0;
  cell.tile = cell.water > 0.5 || code == 0 ? kBeach : ((r & 8) != 0 ? kForest : code - 1);
  cell.depth = t.g;
  cell.shade = t.b * 255.0 / 128.0;
  return cell;
}

void main() {
  vec2 pixel = vec2(gl_FragCoord.x, uHeight - gl_FragCoord.y);
  vec2 world = (pixel - vec2(uWidth, uHeight) * 0.5) / uZoom + vec2(uCenterX, uCenterY);
  vec2 cellPos = vec2(world.x / 32.0 + world.y / 16.0, world.y / 16.0 - world.x / 32.0) * 0.5;
  if (any(lessThan(cellPos, vec2(0.0))) || any(greaterThanEqual(cellPos, vec2(uMapSize)))) discard;
  if (readCell(ivec2(floor(cellPos))).edge) discard;

  // Derivatives first: they must be taken outside any branch.
  vec2 uv = cellPos / kCellsPerTile;
  vec2 dx = dFdx(uv) * 512.0 / kAtlasSize;
  vec2 dy = dFdy(uv) * 512.0 / kAtlasSize;
  float lod = log2(max(length(dFdx(uv)), length(dFdy(uv))) * 512.0);

  // The four cells whose centres surround the pixel, and bilinear weights.
  vec2 p = cellPos - 0.5;
  ivec2 base = ivec2(floor(p));
  vec2 f = fract(p);
  Cell c00 = readCell(base);
  Cell c10 = readCell(base + ivec2(1, 0));
  Cell c01 = readCell(base + ivec2(0, 1));
  Cell c11 = readCell(base + ivec2(1, 1));
  vec4 w = vec4((1.0 - f.x) * (1.0 - f.y), f.x * (1.0 - f.y), (1.0 - f.x) * f.y, f.x * f.y);

  float wobble = valueNoise(cellPos * 2.7) - 0.5;
  float depth = dot(w, vec4(c00.depth, c10.depth, c01.depth, c11.depth));
  float wet = dot(w, vec4(c00.water, c10.water, c01.water, c11.water)) + wobble * 0.3;
  float waterMask = smoothstep(0.44, 0.56, wet);
  // Clear near the beach, opaque a few cells out.
  float waterAlpha = waterMask * mix(0.6, 1.0, smoothstep(0.0, 0.3, depth));

  vec3 ground = vec3(0.0);
  if (waterAlpha < 0.999) {
    // Ragged borders between terrains: push the blend point around with
    // noise and narrow the blend, instead of a soft one-cell gradient.
    vec2 g = smoothstep(0.3, 0.7, clamp(f + vec2(wobble, valueNoise(cellPos * 2.7 + 17.0) - 0.5) * 0.5, 0.0, 1.0));
    vec4 gw = vec4((1.0 - g.x) * (1.0 - g.y), g.x * (1.0 - g.y), (1.0 - g.x) * g.y, g.x * g.y);
    if (c00.tile == c10.tile && c00.tile == c01.tile && c00.tile == c11.tile) {
      ground = tileColour(c00.tile, uv, dx, dy, lod);
    } else {
      ground = gw.x * tileColour(c00.tile, uv, dx, dy, lod) + gw.y * tileColour(c10.tile, uv, dx, dy, lod) +
               gw.z * tileColour(c01.tile, uv, dx, dy, lod) + gw.w * tileColour(c11.tile, uv, dx, dy, lod);
    }
    // Broad patches of lighter and darker ground hide the tiles' repeat.
    ground *= 0.9 + 0.2 * valueNoise(cellPos / 11.0);
    float shade = dot(w, vec4(c00.shade, c10.shade, c01.shade, c11.shade));
    ground *= clamp(mix(1.0, shade, 0.8), 0.55, 1.45);
    // Damp sand along the waterline.
    ground *= 1.0 - 0.18 * smoothstep(0.2, 0.45, wet);
  }

  vec3 colour = ground;
  if (waterMask > 0.001) {
    vec3 water = mix(kCoast, kShallow, smoothstep(0.0, 0.2, depth));
    water = mix(water, kDeep, smoothstep(0.25, 0.9, depth));
    // Two wave layers drifting across each other: the swell and, near the
    // shore, small ripples.
    float t = uTime;
    vec3 swell = tileColour(kSwell, cellPos / 10.0 + vec2(0.011, 0.006) * t, dx * 0.8, dy * 0.8, lod);
    vec3 ripples = tileColour(kRipples, cellPos / 5.0 + vec2(-0.013, 0.017) * t, dx * 1.6, dy * 1.6, lod + 1.0);
    float wave = mix(ripples.r, swell.r, smoothstep(0.1, 0.6, depth));
    water *= 0.8 + 0.45 * wave;
    water += vec3(0.35, 0.4, 0.4) * smoothstep(0.72, 0.9, wave) * (1.0 - smoothstep(2.5, 4.0, lod));
    // Foam where the water meets the land, breaking and retreating.
    float shoreBand = 1.0 - smoothstep(0.5, 0.72, wet);
    if (shoreBand > 0.0) {
      float foamTex = tileColour(kFoam, cellPos / 3.0 + vec2(0.02, -0.015) * t, dx * 2.6, dy * 2.6, lod + 1.4).r;
      float surge = 0.5 + 0.5 * sin(t * 1.3 + wet * 18.0 + wobble * 6.0);
      water = mix(water, vec3(0.92, 0.95, 0.93), shoreBand * foamTex * surge * 0.8);
    }
    colour = mix(ground, water, waterAlpha);
  }
  fragColour = vec4(colour, 1.0);
}
