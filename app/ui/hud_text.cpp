/*
 * Turns match numbers, content keys and enum values into the strings, sprite names and symbols the
 * HUD shows. Numbers are formatted with integer arithmetic only, so rounding is exact. Several
 * functions are plain table lookups whose rows must stay in the order of the enum or number that
 * indexes them. The icon symbols live in one table that serves both the font's glyph ranges and
 * the drawn text, so the two can't drift apart.
 */
#include "app/ui/hud_text.h"

#include <array>
#include <cstdio>

namespace qv {

std::string styledKey(std::string_view key, std::string_view style, const HasSprite& has) {
  // An empty style skips the lookup altogether; otherwise `has` must be callable, as an empty
  // std::function throws.
  if (!style.empty()) {
    std::string variant = std::string(key) + "@" + std::string(style);
    if (has(variant)) return variant;
  }
  return std::string(key);
}

std::string unitSprite(int64_t type, std::string_view style, const HasSprite& has) {
  return styledKey(unitType(type).key, style, has) + "_r_0";
}

std::string buildingSprite(int64_t type, std::string_view style, const HasSprite& has) {
  return styledKey(buildingType(type).key, style, has);
}

std::string stockText(int64_t amount) {
  if (amount <= 9999) return std::to_string(amount);
  if (amount < 100000) {
    // Dividing by 100 leaves tenths of a thousand: 12345 becomes 123, written "12.3k", and 99999
    // becomes 999, written "99.9k".
    const int64_t tenths = amount / 100;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "k";
  }
  return std::to_string(amount / 1000) + "k";
}

// Ten ticks make a second, so tick 754 reads "1:15". Negative ticks read "0:00", and minutes run
// on past 59 without an hour field.
std::string clockText(int64_t tick) {
  const int64_t t = tick < 0 ? 0 : tick;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(t / 600), static_cast<long long>((t / 10) % 60));
  return text;
}

std::string hud::costText(const Cost& cost) {
  std::string text;
  for (int64_t r = 0; r < kResourceCount; ++r) {
    const int64_t amount = cost[static_cast<std::size_t>(r)];
    if (amount <= 0) continue;
    // Testing the text rather than the index avoids a leading comma when the first resources cost
    // nothing. A cost with no positive amount gives an empty string.
    if (!text.empty()) text += ", ";
    text += std::to_string(amount) + " " + std::string(resourceName(r));
  }
  return text;
}

int64_t percentOf(int64_t part, int64_t whole) {
  if (whole <= 0) return 0;
  // Doubling both sides lets the half be added in integers: 1 of 8 is 208 / 16 = 13, from 12.5.
  // The result isn't capped, so a part above the whole gives more than 100.
  return (part * 200 + whole) / (2 * whole);
}

std::string ageText(const PlayerState& player) {
  const auto& ages = ageDefs();
  const auto age = static_cast<std::size_t>(player.age);
  // A negative age turns into a huge unsigned value, so this one test covers both ends.
  if (age >= ages.size()) return "";
  // The last age has no successor, so any progress there is ignored and its name is shown.
  if (player.ageProgress > 0 && age + 1 < ages.size()) {
    const AgeDef& next = ages[age + 1];
    return "→ " + std::string(next.name) + " " + std::to_string(percentOf(player.ageProgress, next.time)) + "%";
  }
  return std::string(ages[age].name);
}

// The limits are 0.75, 1, 2 and 6 times the normal 1024, and a value exactly on a limit takes the
// higher word: 1024 is "Good", 1023 "Modest".
std::string_view richnessWord(int64_t richness) {
  if (richness < 768) return "Poor";
  if (richness < 1024) return "Modest";
  if (richness < 2048) return "Good";
  if (richness < 6144) return "Rich";
  return "Bonanza!";
}

// For 1100 the sum is 23024, which over 2048 gives 11 tenths, so "×1.1".
std::string richnessFactor(int64_t richness) {
  // One decimal of richness / 1024, rounded to the nearest tenth.
  const int64_t tenths = (richness * 20 + 1024) / 2048;
  return "×" + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string techSummary(const TechDef& tech) {
  struct Phrase {
    std::string_view before, after;
  };
  // Indexed by the effect's number, so the rows must follow that order. A row too many fails to
  // compile, but a missing one compiles and leaves an empty phrase at the end.
  static constexpr std::array<Phrase, kTechEffectCount> phrases = {{
      {"food gathering +", "%"},
      {"woodcutting +", "%"},
      {"gold mining +", "%"},
      {"stone mining +", "%"},
      {"villagers carry +", ""},
      {"farms +", "% food"},
      {"villagers +", "% speed"},
      {"infantry attack +", ""},
      {"infantry armour +", ""},
      {"archers attack +", ""},
      {"archers armour +", ""},
      {"archers range +", ""},
      {"cavalry attack +", ""},
      {"cavalry armour +", ""},
      {"town centre arrows +", ""},
      {"territory +", ""},
      {"conversion +", "% faster"},
  }};
  std::string text;
  for (const auto& [effect, value] : tech.effects) {
    const Phrase& p = phrases[static_cast<std::size_t>(effect)];
    if (!text.empty()) text += ", ";
    text += std::string(p.before) + std::to_string(value) + std::string(p.after);
  }
  return text;
}

namespace {

// One symbol of DejaVu Sans per icon, in HudIcon order.
constexpr std::array<char32_t, 42> kGlyphs = {
    U'⚱', U'⚙', U'✂', U'☘', U'⚒', U'⚔', U'⬟', U'◎', U'♜', U'⚖', U'☸', U'⚗',
    U'⚓', U'⇄', U'➤', U'▬', U'▦', U'▮', U'⁘',
    U'☄', U'◈', U'⚑', U'☮', U'⌂', U'■', U'♻', U'✖', U'▣',
    U'□', U'⇧', U'☝', U'★', U'✗', U'♟', U'◷', U'✕', U'‖', U'▶', U'−',
    U'+', U'♁', U'☰',
};

std::string utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Three bytes reach up to U+FFFF, so the glyph table must stay below that. U+2715 becomes E2
    // 9C 95.
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

const std::array<std::string, kGlyphs.size()>& glyphTexts() {
  // Built once on the first call and kept until the program ends, which is what lets iconGlyph
  // return views into it.
  static const std::array<std::string, kGlyphs.size()> texts = [] {
    std::array<std::string, kGlyphs.size()> t;
    for (std::size_t i = 0; i < kGlyphs.size(); ++i) t[i] = utf8(kGlyphs[i]);
    return t;
  }();
  return texts;
}

}  // namespace

std::span<const char32_t> iconCodepoints() { return kGlyphs; }

std::string_view iconGlyph(HudIcon icon) {
  const auto i = static_cast<std::size_t>(icon);
  // A value outside the enum yields "?" instead of reading past the table.
  return i < kGlyphs.size() ? std::string_view(glyphTexts()[i]) : std::string_view("?");
}

// Keys must match exactly; a technology not listed here gets the flask, so a new one still shows a
// symbol.
HudIcon techIcon(const TechDef& tech) {
  const std::string_view k = tech.key;
  if (k == "baskets") return HudIcon::basket;
  if (k == "wheelbarrow") return HudIcon::machinery;
  if (k == "bronze_axes" || k == "iron_axes") return HudIcon::saw;
  if (k == "plough" || k == "irrigation") return HudIcon::grass;
  if (k == "mining_picks" || k == "shaft_mining") return HudIcon::tools;
  if (k == "bronze_weapons" || k == "iron_weapons") return HudIcon::weapons;
  if (k == "leather_armour" || k == "bronze_armour") return HudIcon::shield;
  if (k == "composite_bows") return HudIcon::target;
  if (k == "masonry") return HudIcon::fort;
  if (k == "civic_code") return HudIcon::law;
  if (k == "theology") return HudIcon::book;
  return HudIcon::flask;
}

std::string_view orderName(int64_t order) {
  static constexpr std::array<std::string_view, 12> names = {
      "Idle",    "Moving",  "Gathering", "Building",   "Attacking",  "Returning goods",
      "Attack-moving", "Trading", "Boarding", "Unloading", "Converting", "Sheltering"};
  // The order number is the index into the names; numbers outside the table give an empty string.
  return order >= 0 && order < static_cast<int64_t>(names.size()) ? names[static_cast<std::size_t>(order)] : "";
}

std::string pluralName(std::string_view name) {
  const auto endsWith = [name](std::string_view tail) { return name.ends_with(tail); };
  std::string plural(name);
  // An empty name returns early, or it would come out as a lone "s".
  if (plural.empty() || endsWith("Cavalry") || endsWith("cavalry")) return plural;
  // Irregular endings are tested before the general rules, so "Spearman" becomes "Spearmen" and
  // not "Spearmans".
  if (endsWith("man")) return plural.replace(plural.size() - 3, 3, "men");
  if (endsWith("s") || endsWith("x") || endsWith("ch") || endsWith("sh")) return plural + "es";
  return plural + "s";
}

std::string titleFromKey(std::string_view key) {
  std::string title(key);
  for (char& c : title) {
    if (c == '_') c = ' ';
  }
  // Only a first letter from a to z is raised; a digit or a non-ASCII byte stays as it is,
  // whatever the locale.
  if (!title.empty() && title[0] >= 'a' && title[0] <= 'z') title[0] = static_cast<char>(title[0] - 'a' + 'A');
  return title;
}

}  // namespace qv
