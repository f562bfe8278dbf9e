#pragma once
// What the selection panel says about the selection, the inspected entity or
// the inspected cell: the picture, the title, the health and every detail
// line with its colour, the production queue and a trader's ratio row, or
// one chip per kind of thing for a group. Built afresh from the match at
// every frame and drawn by the HUD; nothing here draws, so each text and
// rule is checked without a window.

#include "app/ui/hud_text.h"
#include "sim/player_view.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qv {

// What the panel reads: the local player's view and interface state, and the
// world renderer's names of features and animals.
struct PanelSource {
  const PlayerView& view;
  int64_t human = 0;
  const std::vector<int64_t>& selection;
  std::optional<int64_t> inspected;
  std::optional<int64_t> inspectedCell;
  std::function<std::optional<std::string_view>(int64_t cell)> featureKey;
  std::function<std::string_view(int64_t id)> animalKey;
  HasSprite hasSprite;
  // Whether the atlas animates a unit of that name itself (a baked unit).
  std::function<bool(std::string_view)> hasUnit;
};

struct HudLine {
  std::string text;
  Argb colour = hud::kDimmed;
  bool bold = false;
  float size = 12.0f;
  bool operator==(const HudLine&) const = default;
};

struct QueueEntry {
  std::string sprite;             // a unit's picture, empty for research
  std::optional<HudIcon> icon;    // a technology's symbol
  std::string tooltip;
  bool head = false;              // the entry in progress
  bool cancels = false;           // the queue's last entry: a tap cancels it
};

struct QueueRow {
  int64_t building = -1;
  std::vector<QueueEntry> entries;  // at most 8
  int64_t more = 0;                 // entries beyond the eight shown
};

// A trader's wanted ratio of the four resources, and who a change applies to.
struct TradeRow {
  std::array<int64_t, kResourceCount> wanted{};
  std::vector<int64_t> targets;
};

using PanelRow = std::variant<HudLine, QueueRow, TradeRow>;

struct Chip {
  std::string sprite;
  int64_t count = 0;
  std::string tooltip;
  std::optional<int64_t> unitType;  // a unit chip selects only this type when tapped
};

struct SelectionPanelModel {
  enum class Kind { hint, feature, animal, single, group };
  Kind kind = Kind::hint;
  std::string picture;
  std::optional<Argb> tint;
  float pictureSize = 0;
  std::string title;
  std::optional<std::pair<int64_t, int64_t>> health;  // hp, max hp
  std::vector<PanelRow> rows;
  std::vector<Chip> chips;
};

inline constexpr int64_t kQueueShown = 8;
inline constexpr std::string_view kPanelHint =
    "Click to select, drag a box for many, right-click to order. Touch: tap to order, long-press to select or "
    "deselect.";

SelectionPanelModel selectionPanel(const PanelSource& source);

// The health bar's colour at hp / max hp.
Argb healthColour(double ratio);
// The ratio after one step of a resource's minus (-1) or plus (+1) button.
std::array<int64_t, kResourceCount> steppedRatio(std::array<int64_t, kResourceCount> wanted, int64_t resource,
                                                 int64_t step);

}  // namespace qv
