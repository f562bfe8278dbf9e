#pragma once
// The HUD's words and numbers: how stocks, the clock, costs, ages, deposit
// richness and technologies read on screen, and its colours. Pure functions
// of the match's numbers, shared by the top bar, the selection panel and the
// command card, so every element writes a number the same way.

#include "app/ui/colour.h"
#include "sim/content.h"
#include "sim/world.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace qv {

// Colours that carry meaning, and the text shades on the dark panels.
namespace hud {
inline constexpr Argb kText = 0xFFFFFFFFu;
inline constexpr Argb kDimmed = 0xB3FFFFFFu;  // white at 70%: secondary lines
inline constexpr Argb kFaint = 0x8AFFFFFFu;   // white at 54%: faint lines and the hint
inline constexpr Argb kAmber = 0xFFFFD740u;   // attention
inline constexpr Argb kRed = 0xFFFF5252u;     // a limit reached
inline constexpr Argb kLightRed = 0xFFFF8A80u;
inline constexpr Argb kLightAmber = 0xFFFFE082u;
inline constexpr Argb kLightBlue = 0xFF40C4FFu;
inline constexpr Argb kGreen = 0xFF69F0AEu;
inline constexpr Argb kHealthAmber = 0xFFFFC107u;
inline constexpr Argb kPanel = 0xE6141B26u;
}  // namespace hud

// Whether the sprite atlas holds a frame of that name.
using HasSprite = std::function<bool(std::string_view)>;

// `key` + "@" + `style` when the atlas has that variant, else `key`.
std::string styledKey(std::string_view key, std::string_view style, const HasSprite& has);
// A unit's picture: its styled key + "_r_0" (the figure facing right).
std::string unitSprite(int64_t type, std::string_view style, const HasSprite& has);
// A building's picture: its styled key.
std::string buildingSprite(int64_t type, std::string_view style, const HasSprite& has);

// A stock as the top bar shows it: 9999, then thousands ("12.3k", "123k"),
// cut rather than rounded so that 99999 never reads "100.0k".
std::string stockText(int64_t amount);
// The match time of a tick: minutes, a colon and two digits of seconds.
std::string clockText(int64_t tick);
namespace hud {
// "100 Wood, 50 Gold": the amounts above 0 with the resources' names, as
// the card's tooltips write a cost (the civilisation pages write theirs
// their own way).
std::string costText(const Cost& cost);
}  // namespace hud
// round(part * 100 / whole), halves up; 0 for a whole of 0 or less.
int64_t percentOf(int64_t part, int64_t whole);
// The age line of the top bar: the age's name, or "→ Classical Age 42%"
// while the next one is being reached.
std::string ageText(const PlayerState& player);

// A deposit's richness (1024 is normal) in a word, and as a factor ("×2.0").
std::string_view richnessWord(int64_t richness);
std::string richnessFactor(int64_t richness);

// The effects of a technology in words, joined by ", ".
std::string techSummary(const TechDef& tech);

// Symbols drawn where a button or queue entry has no picture.
enum class HudIcon {
  basket, machinery, saw, grass, tools, weapons, shield, target, fort, law, book, flask,
  unload, tradeRoute, attackMove, lineFormation, boxFormation, columnFormation, looseFormation,
  aggressive, defensive, standGround, passive, garrison, stop, reseed, cancelReseed, gateClosed,
  gateOpen, ungarrison, release, advance, demolish, people, clock, close, pause, play, zoomOut,
  zoomIn, world, menu,
};
// The symbol of each icon, as UTF-8 (a glyph of the icon font).
std::string_view iconGlyph(HudIcon icon);
// Every symbol iconGlyph uses, for the icon font's glyph ranges.
std::span<const char32_t> iconCodepoints();
HudIcon techIcon(const TechDef& tech);

// The order a unit is carrying out, in words ("Gathering").
std::string_view orderName(int64_t order);

// The plural of a unit's name as English writes it: "Villagers",
// "Spearmen", "Cavalry".
std::string pluralName(std::string_view name);

// "brown_bear" -> "Brown bear".
std::string titleFromKey(std::string_view key);

}  // namespace qv
