#include "app/ui/game_screen.h"

#include "app/ui/app.h"

namespace qv {

namespace {
constexpr double kMinimapMargin = 12;
constexpr double kCompactBelow = 760;  // screens narrower than this get the small minimap
}  // namespace

std::optional<Vec2> startPoint(const MatchSource& match, const std::string& focus) {
  const PlayerView& view = match.view();
  int64_t player = match.human();
  for (std::size_t p = 0; p < view.players().size(); ++p) {
    if (match.civOf(static_cast<int64_t>(p)).id == focus) {
      player = static_cast<int64_t>(p);
      break;
    }
  }
  const PlayerView theirs(match.sim(), player);
  const std::vector<int64_t> towns = theirs.own(kinds::building, buildings::townCenter);
  if (towns.empty()) return std::nullopt;
  return Iso::toWorld(static_cast<double>(view.x(towns.front())) / 1024, static_cast<double>(view.y(towns.front())) / 1024);
}

GameScreen::GameScreen(std::shared_ptr<GameAssets> assets, GameViewStart start)
    : assets_(std::move(assets)), match_(*assets_->controller), start_(std::move(start)) {}

GameScreen::~GameScreen() = default;

void GameScreen::enter() {
  if (camera_) return;  // uncovered again
  const TerrainLayer& terrain = *assets_->terrain;
  const RectD& area = terrain.playArea();
  camera_.emplace(area, startPoint(match_, start_.focus).value_or(area.centre()));
  if (start_.zoom) camera_->lookAt(camera_->center(), start_.zoom);
  renderer_ = std::make_unique<WorldRenderer>(match_, *assets_->terrain, *assets_->atlas, *camera_, app().assets());
  minimap_ = std::make_unique<Minimap>(terrain, *camera_, match_, app().loop(), app().assets());
}

void GameScreen::update(double seconds) {
  assets_->controller->advance(seconds);
  control_.update(seconds, *camera_);
}

bool GameScreen::input(const InputEvent& event) {
  switch (event.type) {
    case InputType::mouseDown:
      if (event.button == MouseButton::left && minimap_->press(event.position)) return true;
      break;
    case InputType::mouseUp:
      if (event.button == MouseButton::left && minimap_->release()) return true;
      break;
    case InputType::motion: {
      if (minimap_->drag(event.position)) return true;
      const RectD m = minimap_->bounds();
      const bool overMinimap = event.position.x >= m.left && event.position.x < m.right && event.position.y >= m.top &&
                               event.position.y < m.bottom;
      renderer_->hoverCell = overMinimap ? std::nullopt : renderer_->cellAt(event.position);
      break;
    }
    case InputType::focusLost:
      minimap_->release();
      break;
    default:
      break;
  }
  return control_.input(event, *camera_);
}

void GameScreen::drawWorld(const DrawTarget& target) {
  renderer_->paint(target);
  const double width = target.logical.width < kCompactBelow ? Minimap::kCompactWidth : Minimap::kWidth;
  minimap_->place({kMinimapMargin, target.logical.height - kMinimapMargin}, width);
  minimap_->paint(target);
}

void GameScreen::draw(const ScreenContext&) {}

}  // namespace qv
