#pragma once
// Draws one frame of the match as the local player sees it: the ground,
// territory borders, ground markings, every building, unit, animal, tree,
// deposit and body in front-to-back order, flying arrows and stones, health
// and progress bars, the fog of war and the outline under the pointer. It
// also answers the game screen's questions about what lies under a point.
//
// It reads the match only through a MatchSource and never changes it. A
// frame is built on the CPU first (buildFrame: the sprite batch and the
// shape layers) and then drawn with GL (paint), so the building can be
// measured and tested without a window.

#include "app/render/asset_locator.h"
#include "app/render/draw_target.h"
#include "app/render/fog_mesh.h"
#include "app/render/iso.h"
#include "app/render/iso_camera.h"
#include "app/render/match_source.h"
#include "app/render/shape_batch.h"
#include "app/render/sprite_atlas.h"
#include "app/render/sprite_batch.h"
#include "app/render/territory_overlay.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class TerrainLayer;

// A building being placed: its type, the footprint's top-left cell under the
// pointer (none while the pointer is off the map) and, for a wall, the cell
// where the line starts.
struct Placement {
  static constexpr std::size_t kMaxWallCells = 64;

  int64_t type = 0;
  std::optional<int64_t> cell;
  std::optional<int64_t> start;

  // The anchor cells to preview on an n x n map: none without a cell, the
  // cell alone without a start, else the line from start to cell (both
  // included, one step at a time in x, y or both), at most 64 cells.
  std::vector<int64_t> cells(int64_t n) const;
};

// A projectile in flight, from the shooter to its target, launched at `time`
// on the match clock.
struct Shot {
  Vec2 from;
  Vec2 to;
  double time = 0;
  bool stone = false;
};

// Where a projectile is drawn `age` seconds after launch: the head and the
// tail of its arc (equal at launch).
struct ShotPose {
  Vec2 head;
  Vec2 tail;
};
ShotPose shotPose(const Shot& shot, double now);

// Zoom below which sprites are left out (bars, fog and markings remain).
inline constexpr double kSpriteMinZoom = 0.09;

class WorldRenderer {
 public:
  // Draws through `camera`; GL objects are made at the first paint, with
  // shaders found by `assets`.
  WorldRenderer(const MatchSource& match, TerrainLayer& terrain, const SpriteAtlas& atlas, IsoCamera& camera,
                AssetLocator assets);
  ~WorldRenderer();
  WorldRenderer(const WorldRenderer&) = delete;
  WorldRenderer& operator=(const WorldRenderer&) = delete;

  // The cell under the pointer; set by the game screen.
  std::optional<int64_t> hoverCell;
  // The building placement in progress; set and cleared by the game screen.
  std::optional<Placement> placement;

  // Draws a frame over the whole target (buildFrame, then GL).
  void paint(const DrawTarget& target);
  // Everything the frame needs that is not GL: the batch, the shapes and the
  // fog mesh. The camera's viewport must be set.
  void buildFrame();

  // The sprite name of a wild animal (also the HUD's).
  std::string_view animalSprite(int64_t id) const;
  // The sprite key of a cell's natural feature, as the player knows it.
  std::optional<std::string_view> featureSprite(int64_t cell) const;

  // Hit tests at screen points.
  std::optional<int64_t> cellAt(Vec2 screen) const;
  std::optional<int64_t> entityAt(Vec2 screen) const;
  std::optional<int64_t> featureAt(Vec2 screen) const;
  // The fixed-point ground position under the point.
  std::pair<int64_t, int64_t> subunitsAt(Vec2 screen) const;
  // The local player's units whose position is inside the screen rectangle
  // (left and top inclusive), ascending.
  std::vector<int64_t> unitsInRect(const RectD& screen) const;
  std::vector<int64_t> unitsOfTypeOnScreen(int64_t unitType) const;

  // What the last buildFrame made, in drawing order.
  const SpriteBatch& sprites() const { return batch_; }
  const ShapeBatch& groundShapes() const { return ground_; }
  const ShapeBatch& overShapes() const { return over_; }
  const ShapeBatch& hoverShapes() const { return hover_; }
  // The fog drawn this frame: none when nothing is fogged or all is revealed.
  const FogMesh* fog() const { return fogShown_ && fogMesh_ ? &*fogMesh_ : nullptr; }
  const std::vector<Shot>& shots() const { return shots_; }
  const TerritoryOverlay& territory() const { return overlay_; }
  // The ids in sprite order of the last frame (buildings, units, animals),
  // each once: what the depth ordering decided.
  const std::vector<int64_t>& drawOrder() const { return drawOrder_; }

 private:
  struct Gpu;

  // --- the sprite pass (world_renderer.cpp) ---
  void spritePass();
  void addSprite(const SpriteFrame& frame, Vec2 at, std::uint32_t argb, double scale = 1.0);
  void addEntity(int64_t id);
  void addBuilding(int64_t id, const CivDef& civ);
  void addUnit(int64_t id, const CivDef& civ);
  void addAnimal(int64_t id);
  void addCorpse(const CorpseView& corpse);
  void addFeature(int64_t cell);
  void addPlacementPreview();
  bool isMoving(int64_t id) const;
  void updateFacing(int64_t id, std::optional<Vec2> towards, bool moving);

  // --- keys (world_keys.cpp) ---
  std::string keyOf(int64_t building) const;
  std::string wallKey(int64_t building) const;
  std::string gateKey(int64_t building) const;
  std::string_view treeSprite(int64_t cell) const;
  std::string_view species(uint32_t h, double cx, double cy) const;
  std::string_view wildSprite(int64_t kind) const;
  std::string_view huntSprite(int64_t cell) const;
  bool warm(int64_t cell) const;
  double latitudeOfDiagonal(int64_t diagonal) const;
  Vec2 featureAnchor(int64_t cell, std::string_view key) const;

  // --- markings, projectiles, bars and hover (world_markings.cpp) ---
  void groundMarkings();
  void detectShots();
  void drawShots();
  void frontOutlines();
  void bars();
  void hoverOutline();
  void diamond(ShapeBatch& into, Vec2 centre, double k, double width, std::uint32_t argb);
  void frontEdges(ShapeBatch& into, int64_t building, double width, std::uint32_t argb);
  void bar(Vec2 centre, double width, double ratio, std::uint32_t argb);
  void updateFog();

  // --- shared helpers ---
  Vec2 worldOf(int64_t id) const;       // interpolated position in world space
  Vec2 rawWorldOf(int64_t id) const;    // current position in world space
  double unitScale(int64_t id) const;   // 1 for ships, 0.65 for the rest
  const CivDef& ownerCiv(int64_t id) const;
  int64_t side(int64_t building) const;  // footprint side in cells
  int64_t footprintOrigin(int64_t building) const;

  const MatchSource& match_;
  TerrainLayer& terrain_;
  const SpriteAtlas& atlas_;
  IsoCamera& camera_;
  AssetLocator assets_;
  int64_t n_;  // map side

  TerritoryOverlay overlay_;
  SpriteBatch batch_;
  ShapeBatch ground_;  // territory excluded: markings under the sprites
  ShapeBatch over_;    // projectiles, front outlines and bars
  ShapeBatch hover_;
  std::vector<int8_t> facing_;
  std::vector<std::vector<int64_t>> diagonals_;
  std::map<int64_t, int64_t> lastTimer_;
  std::vector<Shot> shots_;
  std::optional<FogMesh> fogMesh_;
  int fogRevision_ = -1;
  int64_t fogTick_ = -1;
  bool fogReveal_ = false;
  bool fogDirty_ = true;  // the GL copy of the fog mesh is stale
  bool fogShown_ = true;  // false while the whole map is revealed
  mutable std::vector<float> latByRow_;

  // Per frame.
  double zoom_ = 1;
  RectD visible_;  // camera's view grown by the sprite margin
  std::vector<int64_t> drawOrder_;
  std::vector<int64_t> seen_;  // entities the player sees this frame

  std::unique_ptr<Gpu> gpu_;
};

}  // namespace qv
