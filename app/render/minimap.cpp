/*
 * Draws the whole play area into a small box and turns presses inside it into camera moves.
 * place() sets the box, and toMinimap() and jump() convert between world and box coordinates in
 * opposite directions. A timer on the event loop rebuilds the fog picture in memory, and paint()
 * uploads it when it has changed. Painting goes from back to front: shadow, terrain, fog,
 * territory, entity marks, view rectangle, border.
 */
#include "app/render/minimap.h"

#include "app/render/gl_texture.h"
#include "app/render/iso_camera.h"
#include "app/render/match_source.h"
#include "app/render/quad_batch.h"
#include "app/render/shape_batch.h"
#include "app/render/shape_mesh.h"
#include "app/render/terrain_layer.h"
#include "sim/civ_sim.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace qv {

namespace {

constexpr auto kFogPeriod = std::chrono::seconds(1);
constexpr std::uint32_t kBorder = 0x80E8E0D0u;
constexpr std::uint32_t kShadow = 0x30000000u;
constexpr std::uint32_t kViewColour = 0xFFFFFFFFu;
constexpr std::uint32_t kMarkOutline = 0xFF000000u;
constexpr double kBuildingMark = 4;
constexpr double kUnitMark = 2.4;
constexpr double kSqrt2 = 1.4142135623730951;

// Screen pixels (logical) to clip space.
std::array<float, 4> screenTransform(SizeD size) {
  // Scale in the first two values, offset in the last two. x runs from -1 at the left to 1 at the
  // right; y is flipped, so 0 maps to 1 and the full height to -1.
  return {static_cast<float>(2 / size.width), static_cast<float>(-2 / size.height), -1.0f, 1.0f};
}

RectD square(Vec2 centre, double side) {
  return {centre.x - side / 2, centre.y - side / 2, centre.x + side / 2, centre.y + side / 2};
}

}  // namespace

// Samples the play area at each pixel's centre and stores black with an alpha that says how much
// to hide: 0 for visible cells, 110 for explored ones, 235 for the rest.
RgbaImage minimapFogPicture(const PlayerView& view, int64_t n, const RectD& playArea, bool reveal) {
  const int width = kMinimapFogWidth;
  // Keeps the play area's proportions; the lower bound of 1 leaves at least one row for a very
  // flat area.
  const int height = static_cast<int>(std::clamp<long>(std::lround(playArea.height() * width / playArea.width()), 1, 512));
  RgbaImage image(width, height);
  const double stepX = playArea.width() / width, stepY = playArea.height() / height;
  for (int i = 0; i < height; ++i) {
    for (int j = 0; j < width; ++j) {
      const Vec2 c = Iso::toCell({playArea.left + (j + 0.5) * stepX, playArea.top + (i + 0.5) * stepY});
      // Floored before the range test, because a cast alone would turn -0.5 into cell 0.
      const double x = std::floor(c.x), y = std::floor(c.y);
      // Pixels of the play area that lie off the map stay fully black, even when revealed.
      int alpha = 255;
      if (x >= 0 && y >= 0 && x < static_cast<double>(n) && y < static_cast<double>(n)) {
        const int64_t cell = static_cast<int64_t>(y) * n + static_cast<int64_t>(x);
        alpha = reveal || view.visible(cell) ? 0 : view.explored(cell) ? 110 : 235;
      }
      image.setArgb(static_cast<std::size_t>(i) * width + j, static_cast<std::uint32_t>(alpha) << 24);
    }
  }
  return image;
}

// The GL objects, made at the first paint so that constructing a Minimap needs no current context.
struct Minimap::Gpu {
  explicit Gpu(const AssetLocator& assets) : quads(assets), program(assets) {}
  QuadBatch quads;
  ShapeProgram program;
  ShapeMesh shapes;
  std::optional<Texture> fog;
};

Minimap::Minimap(const TerrainLayer& terrain, IsoCamera& camera, const MatchSource& match, EventLoop& loop,
                 AssetLocator assets)
    : terrain_(terrain), camera_(camera), match_(match), loop_(loop), assets_(std::move(assets)) {
  rebuildFog();
  scheduleFog();
}

Minimap::~Minimap() = default;

// Each run arms the next one, so the fog picture can be about a second behind the match.
void Minimap::scheduleFog() {
  fogTimer_ = loop_.after(kFogPeriod, [this] {
    rebuildFog();
    scheduleFog();
  });
}

void Minimap::rebuildFog() {
  fogImage_ = minimapFogPicture(match_.view(), terrain_.size(), terrain_.playArea(), match_.view().reveal());
  // Only marks the picture as new; the upload waits for paint(), where the GL context is in use.
  fogUploaded_ = false;
}

// Asks the match directly, so turning reveal on hides the fog at the next paint without waiting
// for a rebuild.
bool Minimap::fogShown() const { return fogImage_.has_value() && !match_.revealAll(); }

void Minimap::place(Vec2 bottomLeft, double width) {
  width_ = width;
  // height() is derived from width_, so the width must be stored first.
  topLeft_ = bottomLeft - Vec2{0, height()};
}

double Minimap::height() const {
  const RectD& area = terrain_.playArea();
  // The factor 2 stretches the map vertically: a 6400 x 3200 area at width 200 gets height 200,
  // and a 64 x 32 cell diamond becomes 2 x 2.
  return width_ * 2 * area.height() / area.width();
}

RectD Minimap::bounds() const { return {topLeft_.x, topLeft_.y, topLeft_.x + width_, topLeft_.y + height()}; }

Vec2 Minimap::toMinimap(Vec2 world) const {
  const RectD& area = terrain_.playArea();
  return {(world.x - area.left) / area.width() * width_, (world.y - area.top) / area.height() * height()};
}

// The camera's view in box coordinates, cut to the box; nothing when the two do not overlap.
std::optional<RectD> Minimap::viewRectangle() const {
  const RectD v = camera_.visibleWorld();
  const Vec2 a = toMinimap({v.left, v.top}), b = toMinimap({v.right, v.bottom});
  const RectD cut{std::max(a.x, 0.0), std::max(a.y, 0.0), std::min(b.x, width_), std::min(b.y, height())};
  if (cut.width() <= 0 || cut.height() <= 0) return std::nullopt;
  return cut;
}

void Minimap::jump(Vec2 local) {
  const RectD& area = terrain_.playArea();
  // The inverse of toMinimap(). No zoom is passed, so the camera keeps its own.
  camera_.lookAt({area.left + local.x / width_ * area.width(), area.top + local.y / height() * area.height()});
}

bool Minimap::press(Vec2 screen) {
  const RectD b = bounds();
  if (screen.x < b.left || screen.x >= b.right || screen.y < b.top || screen.y >= b.bottom) return false;
  dragging_ = true;
  jump(screen - topLeft_);
  return true;
}

bool Minimap::drag(Vec2 screen) {
  // Only the flag counts, not the position, so a drag goes on when the pointer leaves the box; the
  // camera then limits its centre to its play area.
  if (!dragging_) return false;
  jump(screen - topLeft_);
  return true;
}

// Tells the caller whether a drag was in progress while ending it.
bool Minimap::release() { return std::exchange(dragging_, false); }

void Minimap::paint(const DrawTarget& target) {
  if (!gpu_) gpu_ = std::make_unique<Gpu>(assets_);
  Gpu& gpu = *gpu_;
  const std::array<float, 4> transform = screenTransform(target.logical);
  const RectD box = bounds();
  const PlayerView& view = match_.view();
  const bool reveal = match_.revealAll();

  ShapeBatch shapes;
  // A soft shadow under the box.
  for (int k = 4; k >= 1; --k) shapes.fillRect(box.inflated(k * 1.5), kShadow);
  gpu.program.use(transform, 1.0);
  gpu.shapes.upload(std::span<const ShapeVertex>(shapes.vertices()));
  gpu.shapes.draw();
  shapes.clear();

  // Everything inside is cut to the box: territory circles reach past it.
  const double ratio = target.pixelRatio();
  glEnable(GL_SCISSOR_TEST);
  // glScissor counts framebuffer pixels from the bottom left. With a logical height of 600, a box
  // bottom at 590 and ratio 2, y is 20.
  glScissor(static_cast<GLint>(std::floor(box.left * ratio)),
            static_cast<GLint>(std::floor((target.logical.height - box.bottom) * ratio)),
            static_cast<GLsizei>(std::ceil(box.width() * ratio)), static_cast<GLsizei>(std::ceil(box.height() * ratio)));
  gpu.quads.clear();
  gpu.quads.addRect(box, {0, 0, 1, 1}, 0xFFFFFFFFu);
  gpu.quads.draw(terrain_.overview(), transform);
  if (fogImage_ && !fogUploaded_) {
    // Replaces the previous texture; nearest filtering keeps fog pixels from blending into each
    // other.
    gpu.fog.emplace(*fogImage_, TextureOptions{TextureFilter::nearest});
    fogUploaded_ = true;
  }
  if (gpu.fog && fogShown()) gpu.quads.draw(*gpu.fog, transform);

  const RectD& area = terrain_.playArea();
  const double sx = width_ / area.width(), sy = height() / area.height();
  const auto mapped = [&](Vec2 world) { return topLeft_ + toMinimap(world); };
  const int64_t n = terrain_.size();
  for (const TerritoryClaim& claim : match_.sim().territory.territoryClaims()) {
    if (claim.cx < 0 || claim.cy < 0 || claim.cx >= n || claim.cy >= n) continue;
    // A claim is hidden until the cell at its centre has been explored.
    if (!reveal && !view.explored(claim.cy * n + claim.cx)) continue;
    const std::uint32_t colour = match_.civOf(claim.owner).color;
    const Vec2 c = mapped(Iso::toWorld(static_cast<double>(claim.cx), static_cast<double>(claim.cy)));
    const double r = static_cast<double>(claim.radius);
    // A circle in cell space becomes an ellipse in the isometric plane, its half axes longer by
    // the square root of 2: radius 10 gives about 453 by 226 world units before scaling to the
    // box.
    const double rx = r * 32 * kSqrt2 * sx, ry = r * 16 * kSqrt2 * sy;
    shapes.fillEllipse(c, rx, ry, withOpacity(colour, 0.3));
    shapes.strokeEllipse(c, rx, ry, 1, withOpacity(colour, 0.8));
  }
  const std::vector<int64_t> seen = view.entities();
  for (std::size_t p = 0; p < view.players().size(); ++p) {
    const std::uint32_t colour = match_.civOf(static_cast<int64_t>(p)).color;
    // Buildings first, so that a player's units are drawn over that player's own buildings.
    for (const int kind : {kinds::building, kinds::unit}) {
      for (const int64_t id : seen) {
        if (view.owner(id) != static_cast<int64_t>(p) || view.kind(id) != kind) continue;
        // Positions are in 1024ths of a cell: 5632 is 5.5.
        const Vec2 at = mapped(Iso::toWorld(static_cast<double>(view.x(id)) / 1024, static_cast<double>(view.y(id)) / 1024));
        if (kind == kinds::building) {
          shapes.fillRect(square(at, kBuildingMark).inflated(0.6), kMarkOutline);
          shapes.fillRect(square(at, kBuildingMark), colour);
        } else {
          shapes.fillRect(square(at, kUnitMark), colour);
        }
      }
    }
  }
  if (const auto v = viewRectangle()) {
    const Vec2 corners[] = {topLeft_ + Vec2{v->left, v->top}, topLeft_ + Vec2{v->right, v->top},
                            topLeft_ + Vec2{v->right, v->bottom}, topLeft_ + Vec2{v->left, v->bottom}};
    shapes.stroke(corners, true, 1.5, kViewColour);
  }
  gpu.program.use(transform, 1.0);
  gpu.shapes.upload(std::span<const ShapeVertex>(shapes.vertices()));
  gpu.shapes.draw();
  // Must end before the border, which would otherwise be cut to the box too.
  glDisable(GL_SCISSOR_TEST);

  // Without this the translucent territory would be drawn a second time, now uncut.
  shapes.clear();
  const Vec2 frame[] = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
  shapes.stroke(frame, true, 1, kBorder);
  gpu.shapes.upload(std::span<const ShapeVertex>(shapes.vertices()));
  gpu.shapes.draw();
}

}  // namespace qv
