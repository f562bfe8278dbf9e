/*
 * Shows a map's terrain through a movable camera, with one line of status text over it. enter()
 * starts the terrain's preparation and creates the camera straight away, so panning and zooming
 * work before anything is painted. When the preparation ends, its callback either creates the
 * painter or fills failure_. Until a painter exists, draw() shows the waiting or failure message
 * in the middle of the view instead of the status line.
 */
#include "app/ui/game_view_screen.h"

#include "app/ui/app.h"

#include <imgui.h>

#include <cmath>
#include <cstdio>

namespace qv {

GameViewScreen::GameViewScreen(std::shared_ptr<const WorldMap> map, std::string mapName, ViewStart start)
    : mapName_(std::move(mapName)), start_(start), terrain_(std::move(map)) {}

void GameViewScreen::enter() {
  if (loading_.valid()) return;  // uncovered again: already prepared
  loading_ = terrain_.init(app().loop(), app().assets());
  // The play area is known as soon as the preparation starts.
  camera_.emplace(terrain_.playArea(), start_.centre.value_or(terrain_.playArea().centre()));
  camera_->lookAt(camera_->center(), start_.zoom);
  loading_.then(guard([this](const Future<Done>& done) {
    if (done.failed()) {
      failure_ = done.errorText();
    } else {
      painter_ = std::make_unique<TerrainPainter>(terrain_);
    }
  }));
}

void GameViewScreen::update(double seconds) {
  clock_ += seconds;
  if (camera_) control_.update(seconds, *camera_);
}

bool GameViewScreen::input(const InputEvent& event) {
  if (event.type == InputType::motion || event.type == InputType::wheel) pointer_ = event.position;
  return camera_ && control_.input(event, *camera_);
}

void GameViewScreen::drawWorld(const DrawTarget& target) {
  // A painter implies a camera: enter() sets camera_ before it registers the callback that makes
  // the painter.
  if (painter_) painter_->paint(target, *camera_, clock_);
}

void GameViewScreen::draw(const ScreenContext& context) {
  ImDrawList* list = ImGui::GetForegroundDrawList();
  const ImU32 text = ImGui::ColorConvertFloat4ToU32(toImVec4(context.palette.text));
  if (!painter_) {
    const std::string message = failure_.empty() ? "Preparing the terrain..." : "Failed to load: " + failure_;
    const ImVec2 size = ImGui::CalcTextSize(message.c_str());
    list->AddText(ImVec2((context.width - size.x) / 2.0f, (context.height - size.y) / 2.0f), text, message.c_str());
    return;
  }
  // One quiet line of orientation in the corner: the zoom and the cell
  // under the pointer.
  char line[160];
  const int used = std::snprintf(line, sizeof line, "%s  zoom %.3f", mapName_.c_str(), camera_->zoom());
  // snprintf returns the length the full text needs, so a result of 160 or more means a long map
  // name was cut and no room is left for the cell.
  if (pointer_ && used > 0 && static_cast<std::size_t>(used) < sizeof line) {
    // floor comes before the cast because a cast rounds towards zero: -0.5 belongs to cell -1, not
    // 0.
    const Vec2 cell = Iso::toCell(camera_->toWorld(*pointer_));
    std::snprintf(line + used, sizeof line - used, "  cell %d, %d", static_cast<int>(std::floor(cell.x)),
                  static_cast<int>(std::floor(cell.y)));
  }
  const ImVec2 size = ImGui::CalcTextSize(line);
  list->AddRectFilled(ImVec2(8.0f, 8.0f), ImVec2(size.x + 24.0f, size.y + 18.0f), 0x99000000u, 6.0f);
  list->AddText(ImVec2(16.0f, 13.0f), text, line);
}

}  // namespace qv
