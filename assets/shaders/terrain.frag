#version 330 core
// The ground, drawn per pixel over the whole screen (with fullscreen.vert).
//
// Each pixel is taken back to world space through the camera and then to cell
// coordinates. The cell whose ground texture shows is picked at a position
// pushed around by smooth noise, so borders between terrains are ragged
// curves rather than the cells' diamonds; depth and slope shade are read
// smoothly between cell centres. Over the ground lies water whose colour
// follows the depth, with two layers of moving waves and foam along the shore.
//
// The software renderer this must run on executes both sides of every branch,
// so the shader does the same fixed work everywhere: two reads of the cell
// data and three of the ground atlas per pixel, and no explicit gradients
// (they cost a fifth of the frame there).

// Set in this order by the terrain layer.
uniform float uWidth;    // drawing area, pixels
uniform float uHeight;
uniform float uCenterX;  // camera centre, world units
uniform float uCenterY;
uniform float uZoom;     // pixels per world unit
uniform float uTime;     // seconds, animates the water
uniform float uMapSize;  // cells on a side

// Unit 0: one texel per cell, linearly filtered. r = terrain * 16 (+ 8 under
// forest), g = water depth (0 on land), b = slope shade (128 flat).
uniform sampler2D uCells;
// Unit 1: the ground atlas, 4 x 3 tiles of 512 texels with 4-texel wrapped
// gutters (520 apart). Tiles: 0 swell (heights), 1 ripples (heights in red,
// shore foam in green), 2 to 9 the land terrains (beach .. mountains),
// 10 forest floor, 11 spare.
uniform sampler2D uGround;

out vec4 fragColour;

const vec2 kAtlasSize = vec2(2080.0, 1560.0);
const int kBeach = 2;
const int kForest = 10;
// One ground tile repeats every 8 cells.
const float kCellsPerTile = 8.0;

// What each ground tile averages to (the terrain palette; the forest floor
// is the overview's forest colour): far out, where a tile's detail would
// shimmer and its gutter no longer covers the filter, this shows instead.
const vec3 kTileMean[11] = vec3[11](
    vec3(0.0), vec3(0.0),
    vec3(202.0, 189.0, 158.0) / 255.0,  // beach
    vec3(86.0, 91.0, 51.0) / 255.0,     // grassland
    vec3(112.0, 102.0, 71.0) / 255.0,   // steppe
    vec3(183.0, 162.0, 127.0) / 255.0,  // desert
    vec3(113.0, 109.0, 81.0) / 255.0,   // taiga
    vec3(213.0, 221.0, 223.0) / 255.0,  // snow
    vec3(102.0, 102.0, 70.0) / 255.0,   // hills
    vec3(117.0, 112.0, 98.0) / 255.0,   // mountains
    vec3(75.0, 74.0, 50.0) / 255.0);    // forest floor

const vec3 kDeep = vec3(23.0, 51.0, 64.0) / 255.0;      // the palette's deep
const vec3 kShallow = vec3(82.0, 125.0, 121.0) / 255.0; // and shallow water
const vec3 kCoast = vec3(112.0, 160.0, 150.0) / 255.0;  // by the beach
const vec3 kFoam = vec3(0.92, 0.95, 0.93);

// Depth at which the waterline runs: halfway between a land cell (0) and a
// water cell next to it (1/14).
const float kWaterline = 0.5 / 14.0;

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

// Tile `tile` of the atlas at tile coordinates uv (repeating). Where uv wraps,
// the 2 x 2 pixels across the wrap see a jump and take the coarsest mip
// level; the atlas's levels stop at 3 (8 texels, twice its gutter), so that
// level still shows the same tile, blurred, not its neighbours.
vec3 tileSample(int tile, vec2 uv) {
  vec2 origin = vec2(float(tile % 4), float(tile / 4)) * 520.0 + 4.0;
  return texture(uGround, (origin + fract(uv) * 512.0) / kAtlasSize).rgb;
}

void main() {
  vec2 pixel = vec2(gl_FragCoord.x, uHeight - gl_FragCoord.y);
  vec2 world = (pixel - vec2(uWidth, uHeight) * 0.5) / uZoom + vec2(uCenterX, uCenterY);
  vec2 cellPos = vec2(world.x / 32.0 + world.y / 16.0, world.y / 16.0 - world.x / 32.0) * 0.5;
  if (any(lessThan(cellPos, vec2(0.0))) || any(greaterThanEqual(cellPos, vec2(uMapSize)))) discard;

  vec2 uv = cellPos / kCellsPerTile;
  float lod = log2(max(length(dFdx(uv)), length(dFdy(uv))) * 512.0);
  float detail = 1.0 - smoothstep(2.0, 3.5, lod);  // fades to the tile means far out
  float t = uTime;

  // The ground: the cell under a wobbled position.
  vec2 wobble = vec2(valueNoise(cellPos * 1.9), valueNoise(cellPos * 1.9 + 17.0)) - 0.5;
  int n = int(uMapSize);
  ivec2 picked = clamp(ivec2(floor(cellPos + wobble * 0.7)), ivec2(0), ivec2(n - 1));
  int r = int(texelFetch(uCells, picked, 0).r * 255.0 + 0.5);
  int code = r >> 4;
  if (code == 0) discard;  // off the playable map
  bool water = code <= 2;  // the sea floor under water, and beyond the edge, is sand
  int tile = water ? kBeach : ((r & 8) != 0 ? kForest : code - 1);
  vec3 ground = mix(kTileMean[tile], tileSample(tile, uv), detail);
  // Broad patches of lighter and darker ground hide the tiles' repeat.
  ground *= 0.9 + 0.2 * valueNoise(cellPos / 11.0);

  // Depth and shade between cell centres.
  vec4 smoothCell = texture(uCells, cellPos / uMapSize);
  float depth = smoothCell.g;
  ground *= clamp(mix(1.0, smoothCell.b * 255.0 / 128.0, 0.8), 0.55, 1.45);

  // The water: where the smooth depth passes the waterline, again wobbled.
  float line = kWaterline * (1.0 + wobble.x * 0.8);
  float wet = smoothstep(line * 0.5, line, depth);
  ground *= 1.0 - 0.2 * smoothstep(0.0, line * 0.5, depth);  // damp sand
  vec3 colour = mix(kCoast, kShallow, smoothstep(line, 0.2, depth));
  colour = mix(colour, kDeep, smoothstep(0.25, 0.9, depth));
  // The swell far out, small ripples near the shore, drifting across each other.
  float swell = tileSample(0, cellPos / 10.0 + vec2(0.011, 0.006) * t).r;
  vec3 ripplesAndFoam = tileSample(1, cellPos / 5.0 + vec2(-0.013, 0.017) * t);
  float ripples = ripplesAndFoam.r;
  float wave = mix(0.55, mix(ripples, swell, smoothstep(0.1, 0.6, depth)), detail);
  colour *= 0.8 + 0.45 * wave;
  colour += vec3(0.35, 0.4, 0.4) * smoothstep(0.72, 0.9, wave) * detail;
  // Foam along the waterline, breaking and retreating.
  float surf = 1.0 - smoothstep(line, line * 2.6, depth);
  float surge = 0.5 + 0.5 * sin(t * 1.3 + depth * 120.0 + wobble.y * 6.0);
  colour = mix(colour, kFoam, surf * ripplesAndFoam.g * surge * 0.8 * detail);
  // Shallows show the sand below.
  float clearness = 0.45 * (1.0 - smoothstep(line, 0.3, depth));
  fragColour = vec4(mix(ground, colour, wet * (1.0 - clearness)), 1.0);
}
