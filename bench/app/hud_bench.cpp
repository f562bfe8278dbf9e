// The HUD's CPU work per frame: the top bar, the selection panel and the
// command card laid out with Dear ImGui (draw lists built, nothing rendered),
// with their contents read afresh from the match and the card's buttons
// made anew, as the game screen does every frame. It must stay under 1 ms
// with 50 units selected.
#include <benchmark/benchmark.h>

#include "app/game/game_controller.h"
#include "app/render/match_source.h"
#include "app/render/terrain_data.h"
#include "app/render/terrain_layer.h"
#include "app/render/world_renderer.h"
#include "app/ui/command_actions.h"
#include "app/ui/hud.h"
#include "bench_gl.h"
#include "bench_ui.h"

#include <imgui.h>

#include <memory>
#include <string>

namespace {

constexpr int64_t kSide = 96;

const qv::SpriteAtlas& atlas() { return qv::bench::sharedAtlas(); }

// Two players on grass; the local one has 50 more units round its town:
// villagers, spearmen, archers and cavalry.
struct HudScene {
  HudScene() {
    map = std::make_shared<const qv::WorldMap>(qv::WorldMap::uniform(kSide, qv::kGrassland));
    const std::vector<int64_t> civs = {0, 1};
    const std::vector<int64_t> starts = {20 * kSide + 20, 70 * kSide + 70};
    controller = qv::GameController::start(map, civs, 1, starts, qv::VictoryCondition::conquest,
                                           qv::MatchSeats{.computer = std::set<int64_t>{}});
    qv::World& w = controller->sim().world;
    const int64_t types[] = {qv::units::villager, qv::units::spearman, qv::units::archer, qv::units::cavalry};
    for (int64_t k = 0; k < 50; ++k) {
      const int64_t type = types[k % 4];
      units.push_back(w.spawn(qv::kinds::unit, type, 0, (14 + k % 10) * 1024 + 512, (26 + k / 10) * 1024 + 512,
                              qv::unitType(type).hp));
    }
    source = std::make_unique<qv::ControllerSource>(*controller);
    terrain = std::make_unique<qv::TerrainLayer>(map);
    camera = std::make_unique<qv::IsoCamera>(qv::terrainPlayArea(*map), qv::Iso::toWorld(20, 20));
    camera->setViewport({1280, 720});
    renderer = std::make_unique<qv::WorldRenderer>(*source, *terrain, atlas(), *camera,
                                                   qv::AssetLocator({std::string(QV_SOURCE_DIR) + "/assets"}));
  }

  std::shared_ptr<const qv::WorldMap> map;
  std::unique_ptr<qv::GameController> controller;
  std::vector<int64_t> units;
  std::unique_ptr<qv::ControllerSource> source;
  std::unique_ptr<qv::TerrainLayer> terrain;
  std::unique_ptr<qv::IsoCamera> camera;
  std::unique_ptr<qv::WorldRenderer> renderer;
};

// Argument 0: the 50 units selected; 1: the town centre with a full queue.
void BM_HudFrame(benchmark::State& state) {
  if (!qv::bench::glWindow()) return state.SkipWithError("no OpenGL context");
  HudScene scene;
  qv::GameController& c = *scene.controller;
  if (state.range(0) == 0) {
    c.selection = scene.units;
  } else {
    const int64_t town = c.view().own(qv::kinds::building, qv::buildings::townCenter).at(0);
    c.sim().world.queue[static_cast<std::size_t>(town)] = std::vector<int64_t>(10, qv::units::villager);
    c.selection = {town};
  }
  const qv::bench::HeadlessImGui ui;
  const qv::ScreenContext context = ui.context();
  {
    qv::Hud hud(c, atlas(), *scene.renderer);
    const qv::HasSprite has = [](std::string_view key) { return atlas().maybe(key) != nullptr; };
    for (auto _ : state) {
      ImGui::NewFrame();
      qv::HudFrame frame{.minimap = {12, 470, 262, 708},
                         .actions = qv::commandActions(c, {}, {}, has)};
      hud.draw(context, frame);
      ImGui::Render();
      benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
    }
    state.counters["vertices"] = ImGui::GetDrawData()->TotalVtxCount;
  }
  state.SetLabel(state.range(0) == 0 ? "50 units selected" : "town centre, 10 in its queue");
}
BENCHMARK(BM_HudFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
