/*
 * Draws a match's opening position into a square pixel buffer by stepping a real CivSim and
 * reading its world back. Both entry points get their window from canvasFor, which also sizes the
 * buffer, and paint through a Canvas that refers to that buffer. In drawSetup the order of the
 * passes is the layering: ground cells, then building footprints, then unit dots, each overwriting
 * what lies beneath.
 */
#include "tools/quorvale_sim/setup_render.h"

#include <algorithm>

#include "sim/civ_sim.h"
#include "tools/quorvale_sim/map_render.h"

namespace qv::cli {

namespace {

constexpr uint32_t kBerries = 0xFFC0306A;
constexpr uint32_t kFish = 0xFF7FD4E0;
constexpr uint32_t kGame = 0xFFE8D8B0;
constexpr uint32_t kDangerous = 0xFFFF5A3A;
constexpr uint32_t kRuler = 0xFFFFE040;
constexpr uint32_t kRim = 0xFF101010;

// Averages each channel with 255, so 0x40 becomes 0x9F; a unit's dot thus stands out from
// buildings in the same civilisation's colour.
uint32_t lighter(uint32_t c) {
  const auto mix = [&](int shift) { return ((((c >> shift) & 0xFF) + 0xFF) / 2) << shift; };
  return 0xFF000000u | mix(16) | mix(8) | mix(0);
}

// A square window of the map, `scale` pixels per cell.
struct Canvas {
  int64_t x0, y0, cells, scale;
  // Not owned: the vector must outlive the Canvas and keep its size while drawing.
  std::vector<uint32_t>& pixels;

  int64_t side() const { return cells * scale; }
  // Clips on each axis, so dots may overhang the window; an unchecked px past the side would land
  // in the next row.
  void put(int64_t px, int64_t py, uint32_t colour) {
    if (px < 0 || py < 0 || px >= side() || py >= side()) return;
    pixels[static_cast<std::size_t>(py * side() + px)] = colour;
  }
  void fillCell(int64_t cx, int64_t cy, uint32_t colour) {
    for (int64_t dy = 0; dy < scale; ++dy)
      for (int64_t dx = 0; dx < scale; ++dx) put((cx - x0) * scale + dx, (cy - y0) * scale + dy, colour);
  }
  // A dot at a fixed-point position, a cell's third across (at least one pixel), rimmed when large enough.
  void dot(int64_t x, int64_t y, uint32_t colour) {
    // Positions carry 1024 units per cell, and multiplying first keeps the fraction: x = 10752
    // with x0 = 8 and scale 6 gives pixel 15.
    const int64_t px = (x - x0 * 1024) * scale / 1024, py = (y - y0 * 1024) * scale / 1024;
    // Scale 6 gives r = 2, a 5-pixel square over a 7-pixel rim; scales 1 and 2 give a single
    // pixel.
    const int64_t r = std::max<int64_t>(scale / 3, 0);
    if (r >= 2)
      for (int64_t dy = -r - 1; dy <= r + 1; ++dy)
        for (int64_t dx = -r - 1; dx <= r + 1; ++dx) put(px + dx, py + dy, kRim);
    for (int64_t dy = -r; dy <= r; ++dy)
      for (int64_t dx = -r; dx <= r; ++dx) put(px + dx, py + dy, colour);
  }
};

Canvas canvasFor(int64_t size, const SetupPicture& picture, std::vector<uint32_t>& pixels) {
  int64_t x0 = 0, y0 = 0, cells = size;
  // The window slides inward at map edges rather than shrinking: with size 100, radius 40 and cell
  // 510 (column 10, row 5), it is 81 cells wide and starts at 0, 0.
  if (picture.around >= 0) {
    cells = std::min(2 * picture.radius + 1, size);
    x0 = std::clamp(picture.around % size - picture.radius, int64_t{0}, size - cells);
    y0 = std::clamp(picture.around / size - picture.radius, int64_t{0}, size - cells);
  }
  pixels.assign(static_cast<std::size_t>(cells * picture.scale * cells * picture.scale), 0);
  return Canvas{x0, y0, cells, picture.scale, pixels};
}

}  // namespace

int64_t cropAndScale(std::vector<uint32_t>& pixels, int64_t size, const SetupPicture& picture) {
  // A separate buffer, because the source is still being read while the enlarged cells are
  // written.
  std::vector<uint32_t> out;
  Canvas canvas = canvasFor(size, picture, out);
  for (int64_t cy = canvas.y0; cy < canvas.y0 + canvas.cells; ++cy)
    for (int64_t cx = canvas.x0; cx < canvas.x0 + canvas.cells; ++cx)
      canvas.fillCell(cx, cy, pixels[static_cast<std::size_t>(cy * size + cx)]);
  pixels = std::move(out);
  return canvas.side();
}

int64_t drawSetup(std::shared_ptr<const WorldMap> map, const SetupPicture& picture, std::vector<uint32_t>& pixels) {
  CivSim sim(map, false, picture.seed, picture.regicide ? VictoryCondition::regicide : VictoryCondition::conquest);
  // Needs a start cell for each player; civilisations repeat once the player count exceeds them.
  for (int64_t p = 0; p < picture.players; ++p)
    sim.addPlayer("player" + std::to_string(p + 1),
                  {.name = {}, .civ = p % static_cast<int64_t>(civDefs().size()), .startCell = picture.starts[static_cast<std::size_t>(p)]});
  sim.step();
  sim.step();  // the joins apply in the second step

  const World& w = sim.world;
  const int64_t size = w.size;
  Canvas canvas = canvasFor(size, picture, pixels);

  // The ground as setup left it: cleared, with berries, deposits and woods.
  const auto& terrain = map->terrain();
  for (int64_t cy = canvas.y0; cy < canvas.y0 + canvas.cells; ++cy) {
    for (int64_t cx = canvas.x0; cx < canvas.x0 + canvas.cells; ++cx) {
      const auto c = static_cast<std::size_t>(cy * size + cx);
      // Terrain comes from the map, but features come from the world, where setup changed them.
      uint32_t colour = previewColour(terrain[c], w.feature[c]);
      if (w.feature[c] == features::berries) colour = kBerries;
      if (w.feature[c] == features::fish) colour = kFish;
      canvas.fillCell(cx, cy, colour);
    }
  }
  for (int64_t i = 0; i < w.entityCount(); ++i) {
    if (w.kind[i] != kinds::building) continue;
    const uint32_t colour = civDefs()[static_cast<std::size_t>(w.players[static_cast<std::size_t>(w.owner[i])].civ)].color;
    w.forFootprint(i, [&](int64_t c) { canvas.fillCell(c % size, c / size, colour); });
  }
  for (int64_t i = 0; i < w.entityCount(); ++i) {
    if (w.kind[i] != kinds::unit) continue;
    uint32_t colour;
    // Nature is tested before the branch that uses the owner as a player index.
    if (w.owner[i] == kNature) {
      colour = sim.wildlife.isDangerous(i) ? kDangerous : kGame;
    } else if (w.type[i] == units::king) {
      colour = kRuler;
    } else {
      colour = lighter(civDefs()[static_cast<std::size_t>(w.players[static_cast<std::size_t>(w.owner[i])].civ)].color);
    }
    canvas.dot(w.x[i], w.y[i], colour);
  }
  return canvas.side();
}

}  // namespace qv::cli
