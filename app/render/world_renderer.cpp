/*
 * Turns the current match state into one drawn frame, first collecting sprites and shapes on the
 * CPU, then sending them to GL. paint sets the viewport, has the terrain drawn, calls buildFrame
 * and draws the layers in the order territory, ground, sprites, over, fog, hover. Inside
 * buildFrame, spritePass orders what the player sees by map diagonal x + y, using a depth grid to
 * hold back things that stand in front of a building's walls. The add methods then turn ids, cells
 * and bodies into tinted quads in batch_. Facings persist between frames in facing_, while the
 * batch, shapes and draw order start afresh.
 */
#include "app/render/world_renderer.h"

#include "app/render/gl_texture.h"
#include "app/render/quad_batch.h"
#include "app/render/shape_mesh.h"
#include "app/render/terrain_layer.h"
#include "app/render/world_painter.h"
#include "sim/civ_sim.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qv {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSpriteMargin = 140;  // world units around the view
constexpr int64_t kWingKeyMargin = 8;  // diagonals beyond the view whose buildings still mark wings
constexpr double kUnitScale = 0.65;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
// Alpha 0x99 is 153 of 255, so a preview is 60% opaque; addPlacementPreview gives the team mask
// the same alpha.
constexpr std::uint32_t kPreviewColour = 0x99FFFFFFu;

// Discards any alpha already in rgb, so kWhite can be passed as a plain colour: argbOf(0x99,
// kWhite) gives 0x99FFFFFF. An alpha of 300 counts as 255.
std::uint32_t argbOf(int alpha, std::uint32_t rgb) {
  return (static_cast<std::uint32_t>(std::clamp(alpha, 0, 255)) << 24) | (rgb & 0xFFFFFFu);
}

// Rounds down, not towards zero, so -0.25 gives 0.75.
double fraction(double v) { return v - std::floor(v); }

}  // namespace

// ------------------------------------------------------------ placement

std::vector<int64_t> Placement::cells(int64_t n) const {
  if (!cell) return {};
  if (!start) return {*cell};
  int64_t x = *start % n, y = *start / n;
  const int64_t x1 = *cell % n, y1 = *cell / n;
  // Bresenham's line with one error term for both axes: dx is held as a positive distance and dy
  // as a negative one.
  const int64_t dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
  const int64_t sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
  int64_t error = dx + dy;
  std::vector<int64_t> out;
  // A line longer than the cap ends early, before it reaches the cell under the pointer.
  while (out.size() < kMaxWallCells) {
    out.push_back(y * n + x);
    if (x == x1 && y == y1) break;
    // Both tests use the e2 taken before either step, which is what allows a diagonal move. With n
    // = 10, from cell 0 to cell 12, dx = 2, dy = -1 and error = 1. The first e2 is 2, passes both
    // tests and leads to cell 11; the next is 4, steps x alone and reaches 12.
    const int64_t e2 = 2 * error;
    if (e2 >= dy) {
      error += dy;
      x += sx;
    }
    if (e2 <= dx) {
      error += dx;
      y += sy;
    }
  }
  return out;
}

// ------------------------------------------------------------ GL side

struct WorldRenderer::Gpu {
  // Needs a current GL context. Textures are made in the order of atlas.pages(), because paint
  // looks them up by a run's page number.
  Gpu(const AssetLocator& assets, const SpriteAtlas& atlas) : shapes(assets), sprites(assets) {
    for (const AtlasPage& page : atlas.pages()) {
      // A few mip levels keep far-out sprites from shimmering; deeper ones
      // would mix neighbours across the one-pixel gutters.
      pages.emplace_back(page.width, page.height, page.rgba.data(),
                         TextureOptions{TextureFilter::mipmapped, TextureWrap::clamp, PixelOrder::rgba, 2});
    }
  }

  ShapeProgram shapes;
  ShapeMesh territory, ground, over, fog, hover;
  // Version of the overlay mesh last uploaded; -1 stands for no upload yet.
  int64_t territoryVersion = -1;
  QuadBatch sprites;
  std::vector<Texture> pages;
};

// The match, terrain, atlas and camera are held by reference and must outlive the renderer. The
// map side is read once here, so the map must not change size afterwards.
WorldRenderer::WorldRenderer(const MatchSource& match, TerrainLayer& terrain, const SpriteAtlas& atlas,
                             IsoCamera& camera, AssetLocator assets)
    : match_(match),
      terrain_(terrain),
      atlas_(atlas),
      camera_(camera),
      assets_(std::move(assets)),
      n_(match.map().size()) {}

// Defined here because the unique_ptr to Gpu needs the complete type to delete it, and the header
// only declares it.
WorldRenderer::~WorldRenderer() = default;

void WorldRenderer::paint(const DrawTarget& target) {
  // Must come before buildFrame, which takes the zoom and the visible world from the camera.
  camera_.setViewport(target.logical);
  glClearColor(((kWorldBackground >> 16) & 0xFF) / 255.0f, ((kWorldBackground >> 8) & 0xFF) / 255.0f,
               (kWorldBackground & 0xFF) / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  terrain_.paint(target, camera_, match_.clock());
  buildFrame();

  if (!gpu_) gpu_ = std::make_unique<Gpu>(assets_, atlas_);
  Gpu& gpu = *gpu_;
  const std::array<float, 4> transform = clipTransform(camera_);

  // The territory mesh is uploaded again only when its version changes, unlike the ground, over
  // and hover shapes, which are rebuilt and uploaded on each frame.
  if (gpu.territoryVersion != overlay_.version()) {
    gpu.territory.upload(std::span<const ShapeVertex>(overlay_.mesh().vertices()));
    gpu.territoryVersion = overlay_.version();
  }
  gpu.shapes.use(transform, TerritoryOverlay::lineUnit(zoom_));
  for (const auto& [first, count] : overlay_.visibleRanges(camera_.visibleWorld())) gpu.territory.draw(first, count);

  // Replaces the zoom-dependent line unit that the territory borders used; the later shape layers
  // are all drawn with 1.0.
  gpu.shapes.use(transform, 1.0);
  gpu.ground.upload(std::span<const ShapeVertex>(ground_.vertices()));
  gpu.ground.draw();

  if (batch_.count() > 0) {
    gpu.sprites.clear();
    // Runs hold pointers into gpu.pages, which stays unchanged once Gpu is constructed.
    std::vector<QuadBatch::Run> runs;
    for (const SpriteBatch::Run& run : batch_.runs()) {
      const Texture& page = gpu.pages.at(static_cast<std::size_t>(run.page));
      for (int i = run.first; i < run.first + run.count; ++i) {
        const RectD src = batch_.source(i);
        // Source rectangles are in texels and are divided by the page size to get texture
        // coordinates: a left edge of 512 on a page 2048 wide becomes 0.25.
        gpu.sprites.addRect(batch_.worldRect(i),
                            {src.left / page.width(), src.top / page.height(), src.right / page.width(),
                             src.bottom / page.height()},
                            batch_.colour(i));
      }
      // Quads are appended in batch order and runs carry only a count, so both must be added in
      // step or sprites would be drawn from the wrong page.
      runs.push_back({&page, static_cast<std::size_t>(run.count)});
    }
    gpu.sprites.draw(runs, transform);
    // Sprite drawing may leave other GL state bound, so the shape program is set again for the
    // layers above. With an empty batch the setting made for the ground still holds.
    gpu.shapes.use(transform, 1.0);
  }

  gpu.over.upload(std::span<const ShapeVertex>(over_.vertices()));
  gpu.over.draw();

  if (const FogMesh* fog = this->fog()) {
    // The flag is cleared only after an upload, so a mesh that changes while the fog is hidden is
    // still sent when the fog next shows.
    if (fogDirty_) {
      // A mesh without indices is uploaded as a plain vertex list.
      if (fog->indices.empty()) {
        gpu.fog.upload(std::span<const ShapeVertex>(fog->vertices));
      } else {
        gpu.fog.upload(std::span<const ShapeVertex>(fog->vertices), std::span<const GLushort>(fog->indices));
      }
      fogDirty_ = false;
    }
    gpu.fog.draw();
  }

  gpu.hover.upload(std::span<const ShapeVertex>(hover_.vertices()));
  gpu.hover.draw();
}

// ------------------------------------------------------------ the frame

void WorldRenderer::buildFrame() {
  zoom_ = camera_.zoom();
  const CivSim& sim = match_.sim();
  std::vector<std::uint32_t> colours;
  for (std::size_t p = 0; p < match_.view().players().size(); ++p) {
    // Indexed by player number, so the order of this list matters to the overlay.
    colours.push_back(match_.civOf(static_cast<int64_t>(p)).color);
  }
  overlay_.update(sim.territory.territoryClaims(), sim.territory.territoryStamp(), colours);

  ground_.clear();
  over_.clear();
  hover_.clear();
  batch_.clear();
  drawOrder_.clear();
  // One list of visible entities for the whole frame, taken before the passes that read it.
  seen_ = match_.view().entities();

  groundMarkings();
  // Below the threshold the batch and drawOrder_ stay empty. detectShots is skipped as well, since
  // it is called from inside spritePass, ahead of drawShots.
  if (zoom_ >= kSpriteMinZoom) {
    spritePass();
    drawShots();
    frontOutlines();
  }
  bars();
  updateFog();
  hoverOutline();
}

void WorldRenderer::addSprite(const SpriteFrame& frame, Vec2 at, std::uint32_t argb, double scale) {
  // Off-screen sprites cost the rasteriser nothing, but the batch and the
  // upload do: leave out the ones whose rectangle misses the view.
  const RectD r = spriteRect(frame, at, scale);
  // Rectangles that only touch the edge of the view are kept. visible_ must already be set for
  // this frame, which spritePass does first.
  if (r.left > visible_.right || r.top > visible_.bottom || r.right < visible_.left || r.bottom < visible_.top) return;
  batch_.add(frame, at, argb, scale);
}

// Sorts by buckets, one for each diagonal from d0 to d1, and then walks them from back to front.
// The depth grid has to be filled from the buildings before units and features are placed, since
// both look up their cell in it.
void WorldRenderer::spritePass() {
  const PlayerView& view = match_.view();
  visible_ = camera_.visibleWorld();
  // The cell range comes from the enlarged view, so things that stand just outside but reach into
  // it are considered; visible_ itself keeps the plain view for culling in addSprite.
  const CellRange range = Iso::cellBounds(visible_.inflated(kSpriteMargin), static_cast<int>(n_));
  const int64_t x0 = range.x0, y0 = range.y0, x1 = range.x1, y1 = range.y1;
  const int64_t d0 = x0 + y0, d1 = x1 + y1;
  const std::size_t diagonalCount = static_cast<std::size_t>(d1 - d0 + 1);
  diagonals_.resize(diagonalCount);
  // Clears the buckets one by one, so that those kept from the last frame can reuse their memory.
  for (auto& d : diagonals_) d.clear();
  const int64_t entityCount = match_.sim().world.entityCount();
  // Grows to twice the need, so new entities rarely cause a resize. Existing facings are kept and
  // new entries start at direction 0.
  if (static_cast<int64_t>(facing_.size()) < entityCount) facing_.resize(static_cast<std::size_t>(2 * entityCount), 0);

  // Depth of the cells covered by tall buildings' images, over the cells in
  // range (-1: none). Keys are diagonals, never negative.
  const int64_t width = x1 - x0 + 1;
  std::vector<int64_t> depth(static_cast<std::size_t>(width * (y1 - y0 + 1)), -1);
  // Returns null outside the cell range, which callers use as the test for being near the view.
  const auto depthAt = [&](int64_t x, int64_t y) -> int64_t* {
    if (x < x0 || x > x1 || y < y0 || y > y1) return nullptr;
    return &depth[static_cast<std::size_t>((y - y0) * width + (x - x0))];
  };

  // Building wings: the image of a building covers cells in front of its two
  // front walls whose diagonal is smaller than its own; whatever stands
  // there must be drawn after it.
  std::vector<std::pair<int64_t, int64_t>> buildingKey;  // (id, key), ascending id
  for (const int64_t i : seen_) {
    if (view.kind(i) != kinds::building) continue;
    const int64_t origin = footprintOrigin(i);
    const int64_t ox = origin % n_, oy = origin / n_, s = side(i);
    // (lx, ly) is the footprint's front corner and key its diagonal. A side of 3 at (10, 20) has
    // its corner at (12, 22) and key 34.
    const int64_t lx = ox + s - 1, ly = oy + s - 1, key = lx + ly;
    if (key < d0 - kWingKeyMargin || key > d1 + kWingKeyMargin) continue;
    buildingKey.emplace_back(i, key);
    const int64_t m = s + 5;
    const auto mark = [&](int64_t x, int64_t y) {
      // Cells on the building's own diagonal or beyond need no mark, as their diagonal already
      // places them late enough.
      if (x < 0 || y < 0 || x >= n_ || y >= n_ || x + y >= key) return;
      // Where wings overlap, the larger key wins, so the cell waits for the last of those
      // buildings.
      if (int64_t* d = depthAt(x, y)) *d = std::max(*d, key);
    };
    // The strip beyond the wall at y = ly. The test on x - y lets it reach two past the
    // footprint's own smallest value, ox - ly. For the side of 3 at (10, 20) that limit is -14, so
    // cell (9, 23) is marked: its diagonal 32 is raised to 34.
    for (int64_t y = ly + 1; y <= ly + m; ++y) {
      for (int64_t x = ox - m; x <= lx; ++x) {
        if (x - y >= ox - ly - 2) mark(x, y);
      }
    }
    // The matching strip beyond the wall at x = lx, reaching two past the largest x - y of the
    // footprint. In the same example the limit is -6, which takes in cell (13, 19).
    for (int64_t x = lx + 1; x <= lx + m; ++x) {
      for (int64_t y = oy - m; y <= ly; ++y) {
        if (x - y <= lx - oy + 2) mark(x, y);
      }
    }
  }
  // A building standing in another's wing is drawn with it.
  for (auto& [i, key] : buildingKey) {
    const int64_t origin = footprintOrigin(i);
    const int64_t ox = origin % n_, oy = origin / n_, s = side(i);
    for (int64_t y = oy; y < oy + s; ++y) {
      for (int64_t x = ox; x < ox + s; ++x) {
        if (const int64_t* d = depthAt(x, y)) key = std::max(key, *d);
      }
    }
  }
  // Raised keys break the id order, and the draw loop needs ascending keys. A stable sort keeps
  // buildings with equal keys in id order, so they don't swap between frames.
  std::stable_sort(buildingKey.begin(), buildingKey.end(),
                   [](const auto& a, const auto& b) { return a.second < b.second; });

  // Units by diagonal, raised to the depth of a wing they stand in.
  for (const int64_t i : seen_) {
    if (view.kind(i) != kinds::unit) continue;
    const Vec2 p = match_.posOf(i);
    // Positions are in 1024ths of a cell, here interpolated between ticks, so a unit changes
    // bucket as it is seen to cross into a cell.
    const int64_t cx = static_cast<int64_t>(p.x / 1024), cy = static_cast<int64_t>(p.y / 1024);
    const int64_t* wing = depthAt(cx, cy);
    if (!wing) continue;  // nowhere near the view
    // A unit on diagonal 32 inside a wing of key 34 goes into bucket 34, where units are drawn
    // after buildings.
    const int64_t d = std::max(cx + cy, *wing);
    if (d >= d0 && d <= d1) diagonals_[static_cast<std::size_t>(d - d0)].push_back(i);
  }

  // Bodies by diagonal.
  const std::vector<CorpseView> corpses = view.corpses();
  std::vector<std::vector<std::size_t>> corpseAt(diagonalCount);
  for (std::size_t c = 0; c < corpses.size(); ++c) {
    const int64_t cx = corpses[c].x / 1024, cy = corpses[c].y / 1024;
    // A body is left out while something occupies its cell. The range tests come first, so the
    // lookup and the slot below stay within bounds.
    if (cx < x0 || cx > x1 || cy < y0 || cy > y1 || view.occupant(cy * n_ + cx) >= 0) continue;
    corpseAt[static_cast<std::size_t>(cx + cy - d0)].push_back(c);
  }

  detectShots();

  // Features in a wing wait for the building's diagonal.
  std::vector<std::vector<int64_t>> deferred(diagonalCount);
  std::size_t nextBuilding = 0;
  // Within a diagonal the order is bodies, features outside wings, buildings, features held back
  // by a wing, then units. Later sprites cover earlier ones, so changing this order changes what
  // hides what.
  for (int64_t d = d0; d <= d1; ++d) {
    const std::size_t slot = static_cast<std::size_t>(d - d0);
    for (const std::size_t c : corpseAt[slot]) addCorpse(corpses[c]);
    // The bounds on x keep y = d - x between y0 and y1, so depthAt can't return null in this loop.
    for (int64_t x = std::max(x0, d - y1); x <= std::min(d - y0, x1); ++x) {
      const int64_t y = d - x;
      const int64_t wing = *depthAt(x, y);
      if (wing < 0 || d >= wing) {
        addFeature(y * n_ + x);
      } else {
        // The slot is this one or a later one, whose deferred list is still to be drawn. Keys past
        // the last diagonal are cut to d1, otherwise their features would never be drawn.
        deferred[static_cast<std::size_t>(std::min(wing, d1) - d0)].push_back(y * n_ + x);
      }
    }
    while (nextBuilding < buildingKey.size() && buildingKey[nextBuilding].second < d) ++nextBuilding;
    while (nextBuilding < buildingKey.size() && buildingKey[nextBuilding].second == d) {
      addEntity(buildingKey[nextBuilding++].first);
    }
    for (const int64_t cell : deferred[slot]) addFeature(cell);
    for (const int64_t i : diagonals_[slot]) addEntity(i);
  }
  // Added last, so the preview lies over all other sprites.
  addPlacementPreview();
}

// The id is recorded before any culling, so drawOrder_ can hold entities whose sprites missed the
// view. Nature is tested first, which keeps ownerCiv from being asked for its civilisation.
void WorldRenderer::addEntity(int64_t id) {
  drawOrder_.push_back(id);
  const PlayerView& view = match_.view();
  if (view.owner(id) == kNature) {
    addAnimal(id);
  } else if (view.kind(id) == kinds::building) {
    addBuilding(id, ownerCiv(id));
  } else {
    addUnit(id, ownerCiv(id));
  }
}

void WorldRenderer::addBuilding(int64_t id, const CivDef& civ) {
  const PlayerView& view = match_.view();
  const Vec2 p = rawWorldOf(id);
  const std::string key = keyOf(id);
  if (view.isComplete(id)) {
    addSprite(atlas_[key], p, kWhite);
    // The mask is a second sprite at the same spot, tinted with the civilisation's colour;
    // buildings without one are drawn plain.
    if (const SpriteFrame* mask = atlas_.maybe(key + "#team")) addSprite(*mask, p, civ.color);
    return;
  }
  const BuildingType& type = buildingType(view.type(id));
  // (q - 0.4) / 0.6 * 255 for q = progress / work, in integers as far as
  // they go, so that 70% is exactly 127.5 and rounds up.
  const int64_t progress = view.buildProgress(id), work = type.buildWork;
  // Up to 40% progress there is scaffold alone. Just above it the formula gives almost nothing, 4
  // at 41%, so the alpha is held to at least 40.
  if (10 * progress > 4 * work) {
    const double alpha = static_cast<double>((10 * progress - 4 * work) * 255) / static_cast<double>(6 * work);
    addSprite(atlas_[key], p, argbOf(std::clamp(static_cast<int>(std::lround(alpha)), 40, 255), kWhite));
  }
  // Added after the body, so the scaffold covers it until the building is complete.
  addSprite(atlas_["scaffold_" + std::to_string(type.size)], p, kWhite);
}

// An entity with no previous position counts as standing still.
bool WorldRenderer::isMoving(int64_t id) const {
  const std::optional<Vec2> before = match_.previousPos(id);
  const PlayerView& view = match_.view();
  return before && (before->x != static_cast<double>(view.x(id)) || before->y != static_cast<double>(view.y(id)));
}

// A given direction outranks movement, so a fighter that walks keeps facing its opponent. With
// moving set, a previous position must exist; callers pass the result of isMoving.
void WorldRenderer::updateFacing(int64_t id, std::optional<Vec2> towards, bool moving) {
  const PlayerView& view = match_.view();
  Vec2 v{};
  if (towards) {
    v = *towards;
  } else if (moving) {
    const Vec2 before = *match_.previousPos(id);
    v = Vec2{static_cast<double>(view.x(id)), static_cast<double>(view.y(id))} - before;
  }
  // Without a direction the last facing stays, so a unit that stops doesn't turn.
  if (v == Vec2{}) return;
  // Rounds the angle to eighths of a turn in map axes, and & 7 wraps negative ones: v = (0, -1) is
  // -90 degrees, which gives -2 and so 6.
  facing_[static_cast<std::size_t>(id)] =
      static_cast<int8_t>(static_cast<int64_t>(std::lround(std::atan2(v.y, v.x) / (kPi / 4))) & 7);
}

void WorldRenderer::addUnit(int64_t id, const CivDef& civ) {
  const PlayerView& view = match_.view();
  const bool moving = isMoving(id);
  const auto fight = view.fight(id);
  updateFacing(id, fight ? std::optional<Vec2>(match_.posOf(fight->first) - match_.posOf(id)) : std::nullopt, moving);
  // Walking wins over attacking, and attacking over working.
  const Anim anim = moving ? Anim::walk : fight ? Anim::attack : view.busy(id) ? Anim::work : Anim::idle;
  // A fixed offset for each id keeps units from animating in step: id 10 gives 1.37 and so 0.37.
  const double time = match_.clock() + fraction(static_cast<double>(id) * 0.137);
  const int dir = facing_[static_cast<std::size_t>(id)];
  const UnitType& type = unitType(view.type(id));
  const auto [frame, mask] = atlas_.unit(type.key, dir, anim, time, civ.style);
  const double scale = unitScale(id);
  const Vec2 p = worldOf(id);
  addSprite(*frame, p, kWhite, scale);
  if (mask) addSprite(*mask, p, civ.color, scale);
  if (view.carryAmt(id) > 0) {
    const double t = dir * kPi / 4;
    // Shifts the load against the heading and up. Direction 0 at scale 0.65 moves it 3.25 left and
    // 11.7 up, direction 4 the same distance right, and direction 1 not sideways at all.
    addSprite(atlas_["carry_" + std::to_string(view.carryRes(id))],
              {p.x - (std::cos(t) - std::sin(t)) * 5 * scale, p.y - 18 * scale}, kWhite, scale);
  }
}

void WorldRenderer::addAnimal(int64_t id) {
  const PlayerView& view = match_.view();
  const std::string_view name = animalSprite(id);
  const SpriteFrame* frame;
  // Animals with a unit sheet are turned and animated; the rest use a single still sprite and
  // leave facing_ alone.
  if (atlas_.hasUnit(name)) {
    const bool moving = isMoving(id);
    const auto fight = view.fight(id);
    std::optional<Vec2> towards;
    if (fight) {
      towards = Vec2{static_cast<double>(view.x(fight->first) - view.x(id)),
                     static_cast<double>(view.y(fight->first) - view.y(id))};
    }
    updateFacing(id, towards, moving);
    const Anim anim = moving ? Anim::walk : fight ? Anim::attack : Anim::idle;
    frame = atlas_.unit(name, facing_[static_cast<std::size_t>(id)], anim,
                        match_.clock() + fraction(static_cast<double>(id) * 0.137))
                .first;
  } else {
    frame = &atlas_[name];
  }
  addSprite(*frame, worldOf(id), kWhite, kUnitScale);
}

void WorldRenderer::addCorpse(const CorpseView& c) {
  const double lifetime = static_cast<double>(c.lifetime()) / 10, age = static_cast<double>(c.age) / 10;
  // Full strength until the last 30 units of the lifetime, then a straight fade: with a lifetime
  // of 200, an age of 185 gives 0.5.
  const double fade = std::clamp((lifetime - age) / 30, 0.0, 1.0);
  const bool wildAnimal = c.type == units::animal && c.owner == kNature;
  // Share of bones against body. It rises from 0 at age 45 to 1 at age 120, while a wild animal is
  // either all carcass or all bones.
  const double decay = wildAnimal ? (c.carcass ? 0.0 : 1.0) : std::clamp((age - 45) / 75, 0.0, 1.0);
  const UnitType& type = unitType(c.type);
  const double base = type.naval ? 1.0 : kUnitScale;
  // Uses the last facing recorded under this id. The size check covers ids for which the table has
  // no entry yet.
  const int dir = c.id < static_cast<int64_t>(facing_.size()) ? facing_[static_cast<std::size_t>(c.id)] : 0;
  const Vec2 at = Iso::toWorld(static_cast<double>(c.x) / 1024, static_cast<double>(c.y) / 1024);

  // Combines a layer's weight with the overall fade: 0.5 and 0.5 give alpha 64. Layers that round
  // to 0 add no quad.
  const auto put = [&](const SpriteFrame& frame, double weight, std::uint32_t colour, Vec2 offset, double size) {
    const int alpha = std::clamp(static_cast<int>(std::lround(weight * 255 * fade)), 0, 255);
    if (alpha == 0) return;
    addSprite(frame, at + offset, argbOf(alpha, colour), base * size);
  };
  const auto part = [&](std::string_view name, double weight, std::uint32_t colour = kWhite, Vec2 offset = {},
                        double size = 1.0, std::string_view style = {}) {
    const auto [frame, mask] = atlas_.unit(name, dir, Anim::idle, 0, style);
    put(*frame, weight, kWhite, offset, size);
    if (mask) put(*mask, weight, colour, offset, size);
  };

  if (wildAnimal) {
    std::string_view name = wildSprite(match_.sim().wildlife.wildAt(c.species, c.id));
    if (name.empty()) {
      // The arguments depend on the body and the map alone, not on the clock. Here c.species is
      // split like a cell index, and 0.5 moves to that cell's centre.
      name = species(static_cast<uint32_t>(c.id * 0x9E3779B1LL) & 0xFFFF, static_cast<double>(c.species % n_) + 0.5,
                     static_cast<double>(c.species / n_) + 0.5);
    }
    if (const SpriteFrame* carcass = atlas_.maybe(std::string(name) + "_carcass")) {
      const double g = std::clamp(age / lifetime, 0.0, 1.0);
      // Darkens the carcass with age, from 255 when fresh to 190 at the end of its lifetime.
      const std::uint32_t grey = static_cast<std::uint32_t>(std::lround(255 - 65 * g));
      put(*carcass, 1 - decay, (grey << 16) | (grey << 8) | grey, {}, 1.0);
    }
    // One bones sprite serves all species, so large ones are scaled up, on top of the base scale.
    const double size = name == "elephant" ? 3.2 : name == "rhinoceros" ? 2.1 : name == "brown_bear" ? 1.6 : 1.0;
    part("animal_bones", decay, kWhite, {}, size);
    return;
  }
  // Checked before civOf is called, since a body's owner may be no player; such bodies get white
  // and no style.
  const bool owned = c.owner >= 0 && c.owner < static_cast<int64_t>(match_.view().players().size());
  const std::uint32_t colour = owned ? match_.civOf(c.owner).color : kWhite;
  const std::string_view style = owned ? match_.civOf(c.owner).style : std::string_view{};
  if (type.naval || type.armorClass == ArmorClass::siege) {
    // Wrecks keep weight 1 and don't turn to bones, so only the final fade thins them.
    part(type.naval ? "ship_wreck" : "siege_wreck", 1, colour);
  } else if (c.type == units::caravan) {
    part("pack_animal_corpse", 1 - decay, colour);
    part("animal_bones", decay);
  } else {
    const bool mounted = c.type == units::scout || c.type == units::cavalry || c.type == units::chariotArcher;
    const std::string body = c.type == units::chariotArcher ? "scout_corpse" : std::string(type.key) + "_corpse";
    part(body, 1 - decay, colour, {}, 1.0, style);
    // Rider and mount leave separate bones, and the offset keeps the two from lying on the same
    // spot.
    part("human_bones", decay, kWhite, mounted ? Vec2{12, -6} : Vec2{});
    if (mounted) part("animal_bones", decay);
    if (c.type == units::chariotArcher) part("cart_wreck", 1, colour, {-19, 4});
  }
}

void WorldRenderer::addFeature(int64_t cell) {
  const PlayerView& view = match_.view();
  if (view.feature(cell) == 6 && view.huntSource(cell)) return;  // the carcass is drawn as a body
  const std::optional<std::string_view> key = featureSprite(cell);
  // The anchor depends on the sprite key as well as the cell. A cell without a key adds nothing.
  if (key) addSprite(atlas_[*key], featureAnchor(cell, *key), kWhite);
}

void WorldRenderer::addPlacementPreview() {
  if (!placement) return;
  const PlayerView& view = match_.view();
  const CivDef& civ = match_.civOf(match_.human());
  const BuildingType& type = buildingType(placement->type);
  for (const int64_t cell : placement->cells(n_)) {
    const std::string base =
        placement->type == buildings::mine ? (view.feature(cell) == 3 ? "mine_stone" : "mine_gold") : std::string(type.key);
    const std::string key = atlas_.styled(base, civ.style);
    const double half = static_cast<double>(type.size) / 2;
    // The cell is the footprint's top-left corner, so half the side leads to the centre: size 3 at
    // (10, 20) is centred on (11.5, 21.5).
    const Vec2 at = Iso::toWorld(static_cast<double>(cell % n_) + half, static_cast<double>(cell / n_) + half);
    addSprite(atlas_[key], at, kPreviewColour);
    if (const SpriteFrame* mask = atlas_.maybe(key + "#team")) addSprite(*mask, at, argbOf(0x99, civ.color));
  }
}

// ------------------------------------------------------------ helpers

Vec2 WorldRenderer::worldOf(int64_t id) const {
  const Vec2 p = match_.posOf(id);
  return Iso::toWorld(p.x / 1024, p.y / 1024);
}

// Skips the interpolation that worldOf gets from posOf; addBuilding uses it.
Vec2 WorldRenderer::rawWorldOf(int64_t id) const {
  const PlayerView& view = match_.view();
  return Iso::toWorld(static_cast<double>(view.x(id)) / 1024, static_cast<double>(view.y(id)) / 1024);
}

double WorldRenderer::unitScale(int64_t id) const {
  return unitType(match_.view().type(id)).naval ? 1.0 : kUnitScale;
}

const CivDef& WorldRenderer::ownerCiv(int64_t id) const { return match_.civOf(match_.view().owner(id)); }

int64_t WorldRenderer::side(int64_t building) const { return buildingType(match_.view().type(building)).size; }

int64_t WorldRenderer::footprintOrigin(int64_t building) const {
  const PlayerView& view = match_.view();
  const int64_t s = side(building);
  // Positions mark the footprint's centre, so half a side, s * 512, is taken off first. With side
  // 3 and x = 11776, 10240 remains, which is column 10.
  return (view.y(building) - s * 512) / 1024 * n_ + (view.x(building) - s * 512) / 1024;
}

}  // namespace qv
