// The main menu's own work. The map preview must appear within 300 ms of the
// last change: the menu waits 180 ms, then 30 ms more, then generates the map
// and draws its picture on the UI thread (this benchmark), and uploads it on
// the next frame. The civilisation pictures are read and softened one at a
// time on the UI thread, so each is a stall of that length. And the page is
// laid out every frame.
#include <benchmark/benchmark.h>

#include "app/game/civ_history.h"
#include "app/game/match_setup.h"
#include "app/render/asset_locator.h"
#include "app/render/image.h"
#include "app/render/map_preview.h"
#include "app/ui/civ_backdrops.h"
#include "app/ui/civilisation_menu.h"
#include "app/ui/fonts.h"
#include "bench_ui.h"

#include <imgui.h>

#include <string>

namespace {

const qv::AssetLocator kAssets({std::string(QV_SOURCE_DIR) + "/assets"});

// generate() and the one-pixel-per-cell picture of a 384 map, 8 players.
void BM_MenuPreview384(benchmark::State& state) {
  const qv::MatchSetup setup = qv::MatchSetup().copyWith(
      {.opponents = 7, .mapKind = qv::MapKind::random, .flavour = static_cast<qv::MapFlavour>(state.range(0)),
       .mapSize = 384, .seed = 424242});
  for (auto _ : state) {
    const qv::GeneratedMap generated = setup.generate();
    const qv::RgbaImage picture = qv::mapPreviewPicture(generated.map);
    benchmark::DoNotOptimize(picture.pixels.data());
  }
  state.SetLabel(std::string(qv::flavourName(setup.flavour())));
}
BENCHMARK(BM_MenuPreview384)->DenseRange(0, qv::kMapFlavourCount - 1)->Unit(benchmark::kMillisecond);

// Reading, decoding and softening one civilisation picture (1600 x 1000).
void BM_CivBackdropPicture(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = kAssets.read(qv::civPicturePath("rome"));
  for (auto _ : state) {
    qv::RgbaImage picture = qv::decodeImage(bytes, "rome");
    qv::blurPicture(picture, qv::kBackdropBlurSigma);
    benchmark::DoNotOptimize(picture.pixels.data());
  }
}
BENCHMARK(BM_CivBackdropPicture)->Unit(benchmark::kMillisecond);

// One frame of the civilisation page at 1280 x 720 (three columns), without
// the options' own controls: ImGui's layout and draw lists, no rendering.
void BM_CivilisationPageFrame(benchmark::State& state) {
  const qv::bench::HeadlessImGui ui;
  const qv::ScreenContext context = ui.context();
  qv::CivilisationMenu page(0);
  std::int64_t frame = 0;
  for (auto _ : state) {
    ImGui::NewFrame();
    // A new civilisation every 30 frames, so the cross-fades are measured too.
    page.update(1.0 / 60.0);
    page.draw(context, (frame++ / 30) % 9, [](std::int64_t) {}, [](const qv::PageContext&) {},
              [](const qv::PageContext&) {});
    ImGui::Render();
  }
}
BENCHMARK(BM_CivilisationPageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
