// A small match the world renderer can draw without a window: a bare
// simulation (tests spawn what they need), a MatchSource over it whose
// selection, clock, markers and earlier positions the test sets, a camera
// and the sprite atlas (built once for the whole test program).
#pragma once

#include "app/render/iso_camera.h"
#include "app/render/match_source.h"
#include "app/render/sprite_atlas.h"
#include "app/render/terrain_data.h"
#include "app/render/terrain_layer.h"
#include "app/render/world_renderer.h"
#include <gtest/gtest.h>

#include "tests/sim/sim_fixture.h"

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace qv::testing {

inline const SpriteAtlas& sharedAtlas() {
  static const SpriteAtlas atlas = [] {
    SpriteAtlas a;
    a.build();
    return a;
  }();
  return atlas;
}

class TestMatch : public MatchSource {
 public:
  explicit TestMatch(CivSim& sim, bool reveal = true) : sim_(sim), view_(sim, 0, reveal), reveal_(reveal) {}

  const WorldMap& map() const override { return *sim_.map.map; }
  const CivSim& sim() const override { return sim_; }
  const PlayerView& view() const override { return view_; }
  int64_t human() const override { return 0; }
  const CivDef& civOf(int64_t player) const override {
    const auto& players = sim_.world.players;
    const int64_t civ = player >= 0 && player < static_cast<int64_t>(players.size()) ? players[static_cast<std::size_t>(player)].civ : 0;
    return civDefs()[static_cast<std::size_t>(civ)];
  }
  double clock() const override { return clock_; }
  bool revealAll() const override { return reveal_; }
  Vec2 posOf(int64_t id) const override {
    return {static_cast<double>(sim_.world.x[static_cast<std::size_t>(id)]),
            static_cast<double>(sim_.world.y[static_cast<std::size_t>(id)])};
  }
  std::optional<Vec2> previousPos(int64_t id) const override {
    const auto it = previous.find(id);
    if (it != previous.end()) return it->second;
    return posOf(id);  // everything stood still
  }
  const std::vector<int64_t>& selection() const override { return selected; }
  std::optional<int64_t> inspected() const override { return inspectedId; }
  std::optional<int64_t> inspectedCell() const override { return inspectedCellId; }
  const std::vector<OrderMarker>& markers() const override { return markerList; }
  bool canAfford(const Cost&) const override { return affordable; }

  double clock_ = 0;
  std::map<int64_t, Vec2> previous;
  std::vector<int64_t> selected;
  std::optional<int64_t> inspectedId;
  std::optional<int64_t> inspectedCellId;
  std::vector<OrderMarker> markerList;
  bool affordable = true;

 private:
  CivSim& sim_;
  PlayerView view_;
  bool reveal_;
};

// The renderer over a bare world of `size` cells, looking at cell (cx, cy)
// at `zoom` through a 1280 x 720 view.
struct WorldScene {
  explicit WorldScene(std::shared_ptr<const WorldMap> map, int64_t players = 2, bool reveal = true)
      : bare(map, players),
        match(bare.sim, reveal),
        terrain(map),
        camera(terrainPlayArea(*map), {}),
        renderer(match, terrain, sharedAtlas(), camera, AssetLocator({})) {
    camera.setViewport({1280, 720});
  }

  void lookAt(double cx, double cy, double zoom) { camera.lookAt(Iso::toWorld(cx, cy), zoom); }

  // Index in the last frame's batch of the first sprite of `key` drawn with
  // its anchor at `at`, or -1.
  int spriteAt(const std::string& key, Vec2 at, double scale = 1.0) const {
    const SpriteFrame& frame = sharedAtlas()[key];
    const RectD want = spriteRect(frame, at, scale);
    const SpriteBatch& batch = renderer.sprites();
    for (int i = 0; i < batch.count(); ++i) {
      const RectD got = batch.worldRect(i);
      const RectD src = batch.source(i);
      if (std::abs(got.left - want.left) < 0.01 && std::abs(got.top - want.top) < 0.01 &&
          src.left == frame.rect.left && src.top == frame.rect.top && batch.page(i) == frame.page) {
        return i;
      }
    }
    return -1;
  }

  // The first sprite drawn from `key`'s frame with its anchor within
  // `within` world units of `near`, or -1.
  int spriteNear(const std::string& key, Vec2 near, double within = 10) const {
    const SpriteFrame& frame = sharedAtlas()[key];
    const SpriteBatch& batch = renderer.sprites();
    for (int i = 0; i < batch.count(); ++i) {
      const RectD src = batch.source(i);
      if (src.left != frame.rect.left || src.top != frame.rect.top || batch.page(i) != frame.page) continue;
      const RectD got = batch.worldRect(i);
      const double k = got.width() / frame.rect.width();
      const Vec2 anchor{got.left + (frame.anchorX - frame.rect.left) * k, got.top + (frame.anchorY - frame.rect.top) * k};
      if (std::hypot(anchor.x - near.x, anchor.y - near.y) <= within) return i;
    }
    return -1;
  }

  // The first sprite drawn from `key`'s frame, wherever it is, or -1.
  int spriteOf(const std::string& key) const {
    const SpriteFrame& frame = sharedAtlas()[key];
    const SpriteBatch& batch = renderer.sprites();
    for (int i = 0; i < batch.count(); ++i) {
      const RectD src = batch.source(i);
      if (src.left == frame.rect.left && src.top == frame.rect.top && batch.page(i) == frame.page) return i;
    }
    return -1;
  }

  test::Bare bare;
  TestMatch match;
  TerrainLayer terrain;
  IsoCamera camera;
  WorldRenderer renderer;
};

inline Vec2 worldOfCell(double cx, double cy) { return Iso::toWorld(cx, cy); }

}  // namespace qv::testing
