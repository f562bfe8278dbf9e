#pragma once
// The main menu, shown inside the civilisation page: the person picks a
// civilisation, the victory condition, the opponents and the map, sees the
// map with every player's start, and starts a single-player match. Every
// change that makes another map asks for a new preview; quick changes in a
// row (typing a seed) make only one, 180 ms after the last.

#include "app/game/match_setup.h"
#include "app/render/event_loop.h"
#include "app/render/gl_texture.h"
#include "app/render/image.h"
#include "app/ui/civilisation_menu.h"
#include "app/ui/screen.h"
#include "map/world_map.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The choices' ranges.
inline constexpr std::int64_t kMinOpponents = 1;
inline constexpr std::int64_t kMaxOpponents = 7;
inline constexpr std::size_t kSeedDigits = 9;
inline constexpr std::int64_t kMaxRandomSeed = 999'999'999;
// How long the menu waits after a change before making a map.
inline constexpr auto kPreviewDelay = std::chrono::milliseconds(180);
// And, for a random map, how much longer, so that the spinner is on screen
// before the frame that generates it.
inline constexpr auto kGenerateDelay = std::chrono::milliseconds(30);
// The random map sizes offered: small, medium, large.
inline constexpr std::int64_t kMapSizes[] = {192, 256, 384};

// "Emperor", "Pharaoh", ...: what the civilisation calls its ruler.
std::string_view rulerWord(std::int64_t civ);
// "1 opponent", "4 opponents".
std::string opponentsLabel(std::int64_t opponents);
// "Against Egypt, Persia, Han.": the computer players' civilisations.
std::string againstText(const MatchSetup& setup);
// The seed a seed text stands for: one to nine digits. None otherwise.
std::optional<std::int64_t> parseSeed(std::string_view text);
// Whether the seed field takes this character.
bool isSeedCharacter(unsigned int c);
// A seed from 1 to 999999999, for "New map".
std::int64_t randomSeed(std::mt19937_64& rng);

// The one-pixel-per-cell picture of a map, uploaded when first drawn.
struct PreviewPicture {
  RgbaImage image;
  std::unique_ptr<Texture> texture;
};

struct MapPreview {
  MapKind kind = MapKind::earth;
  std::shared_ptr<const WorldMap> map;
  // A random map's start cells. The Earth's follow the players and are
  // worked out whenever they are needed.
  std::vector<std::int64_t> starts;
  std::shared_ptr<PreviewPicture> picture;
};

// Everything a single-player match is started from.
struct SinglePlayerMatch {
  std::shared_ptr<const WorldMap> map;
  std::vector<std::int64_t> civs;    // the local player first
  std::vector<std::int64_t> starts;  // one start cell per player
  std::int64_t seed = 0;
  VictoryCondition victory = VictoryCondition::conquest;
};

// How the menu gets a single-player match going.
struct MatchStarter {
  // Called once when the menu opens, so that slow loads are under way by the
  // time the person presses Start (may be empty).
  std::function<void(App& app)> prefetch;
  // The screen that replaces the menu for the match.
  std::function<std::unique_ptr<Screen>(App& app, const SinglePlayerMatch& match)> start;
};

// The game's own: it builds the sprite atlas ahead, and starts the match on
// its loading screen, which gives way to the game screen.
MatchStarter singlePlayerStarter();

class MenuScreen : public Screen {
 public:
  explicit MenuScreen(MatchStarter starter = singlePlayerStarter());

  void enter() override;
  void update(double seconds) override;
  bool input(const InputEvent& event) override;
  void draw(const ScreenContext& context) override;

  // What the controls do.
  // Takes a new setup; asks for a new preview when it makes another map.
  void set(const MatchSetup& setup);
  // The seed field was edited to `text`; returns the text the field shows
  // from now on.
  std::string editSeed(std::string text);
  // "New map": a random seed.
  void newMap();
  // "Start": only with a preview, and none being made.
  void start();
  // "Multiplayer".
  void openMultiplayer();

  const MatchSetup& setup() const { return setup_; }
  const std::string& seedText() const { return seedText_; }
  const std::optional<MapPreview>& preview() const { return preview_; }
  bool busy() const { return busy_; }
  std::uint64_t generation() const { return generation_; }
  // How many random maps the menu has generated so far.
  int mapsGenerated() const { return mapsGenerated_; }
  // Why the last preview could not be made, or empty.
  const std::string& previewError() const { return previewError_; }
  // The start cells the preview shows: on the Earth, the capitals of the
  // current players; on a random map, the map's own. They follow the map on
  // show, which is still the last one while the next is being made.
  std::vector<std::int64_t> previewStarts() const;

 private:
  void refresh();
  void makePreview(std::uint64_t ticket);
  void finish(std::uint64_t ticket, MapPreview preview);
  void drawOptions(const PageContext& page);
  void drawMapOptions(const PageContext& page);
  void drawPreviewPanel(const PageContext& page);
  void drawStart(const PageContext& page);

  MatchStarter starter_;
  MatchSetup setup_;
  std::string seedText_;
  std::optional<MapPreview> preview_;
  std::optional<MapPreview> earthPreview_;
  bool busy_ = false;
  Timer refreshTimer_;
  std::uint64_t generation_ = 0;
  int mapsGenerated_ = 0;
  std::string previewError_;
  bool entered_ = false;
  std::mt19937_64 rng_;
  CivilisationMenu page_;
};

}  // namespace qv
