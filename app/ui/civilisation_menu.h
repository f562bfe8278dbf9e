#pragma once
// The civilisation page that frames the main menu: the list of the nine
// civilisations, the chosen one's history, units and economy, and the match
// options beside them. The whole page takes the chosen civilisation's colours
// and picture, and moves to a new one with short cross-fades.
//
// The page is drawn every frame from the selected index it is given; it
// keeps only what outlives a frame: the transitions, the list's scrolling
// and focus, and the pictures.

#include "app/ui/civ_backdrops.h"
#include "app/ui/screen.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace qv {

class AssetLocator;
class EventLoop;

// What the panels drawn inside the page use.
struct PageContext {
  const Palette& palette;  // the page's colours, mid-change while it fades
  const Fonts& fonts;
  double seconds;          // the page's clock, for animations
};

enum class PageLayoutKind {
  threeColumns,  // list | details | options above the start panel
  twoColumns,    // list | details above the options (start panel inside)
  stacked,       // list, details, options, one scrolling column
};

struct PageLayout {
  PageLayoutKind kind;
  float margin;      // outer margin
  float bannerSize;  // height of "QUORVALE" in the header
  bool caption;      // "CHOOSE YOUR CIVILISATION" beside it
};

PageLayout pageLayout(float width, float height);

// The list's geometry.
inline constexpr float kCivRowHeight = 56.0f;
inline constexpr float kCivListWidth = 212.0f;

enum class ListKey { up, down, home, end };
// The list's key for a key's name ("Down", "Home"), if it is one.
std::optional<ListKey> listKeyFor(std::string_view key);
// The civilisation a key selects in a list of `count`, from `current`.
std::int64_t civAfterKey(std::int64_t current, ListKey key, std::int64_t count);

// Where the list must scroll so that row `index` shows in a view `view`
// high that is scrolled to `scroll`: up to the row's top when the row is
// above the view, down until its bottom edge shows when below; none when it
// is in view already.
std::optional<float> listScrollTarget(float scroll, float view, std::int64_t index);

// A change of the shown civilisation that takes `duration` seconds.
struct CivFade {
  std::int64_t from = 0;
  std::int64_t to = 0;
  double duration = 0.0;
  double elapsed = 0.0;

  CivFade(std::int64_t civ, double seconds) : from(civ), to(civ), duration(seconds), elapsed(seconds) {}
  // Fades to `civ` from the one shown now.
  void start(std::int64_t civ);
  void advance(double seconds) { elapsed += seconds; }
  // 0 when it starts, 1 when done.
  double progress() const;
};

class CivilisationMenu {
 public:
  using Panel = std::function<void(const PageContext&)>;
  // How long each part of the page takes to follow a new civilisation.
  static constexpr double kThemeSeconds = 0.32;
  static constexpr double kDetailsSeconds = 0.32;
  static constexpr double kBackdropSeconds = 0.45;
  static constexpr double kListScrollSeconds = 0.16;

  explicit CivilisationMenu(std::int64_t civ);

  // Starts reading the civilisation pictures.
  void prepare(EventLoop& loop, const AssetLocator& assets);
  void update(double seconds);
  // Draws the page for civilisation `civ`. `select` is called with the index
  // the person picks; `options` and `start` draw the contents of the
  // options panel and of the start panel.
  void draw(const ScreenContext& screen, std::int64_t civ, const std::function<void(std::int64_t)>& select,
            const Panel& options, const Panel& start);

  // The page's colours at this moment.
  Palette palette() const;
  // Whether the list has the keyboard (it had when last drawn). Its keys
  // come as events, not as ImGui's key state, so that a quick tap within
  // one slow frame still counts.
  bool listFocused() const { return listFocused_; }

 private:
  void follow(std::int64_t civ);
  void drawBackdrop(const ScreenContext& screen);
  void drawHeader(const PageLayout& layout, const PageContext& page);
  void drawList(const PageContext& page, float width, float height, const std::function<void(std::int64_t)>& select);
  void drawDetails(const PageContext& page);

  std::int64_t shown_;
  Palette paletteFrom_;
  CivFade theme_;
  CivFade details_;
  CivFade backdrop_;
  // The list's scrolling: opens at the selected row, then follows it.
  bool listOpened_ = false;
  bool listFollow_ = false;
  float scrollFrom_ = 0.0f;
  float scrollTo_ = 0.0f;
  double scrollElapsed_ = 0.0;
  bool scrolling_ = false;
  bool listFocused_ = false;
  bool detailsToTop_ = false;
  double seconds_ = 0.0;
  CivBackdrops backdrops_;
};

}  // namespace qv
