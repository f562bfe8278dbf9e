/*
 * Draws the match HUD with ImGui, rebuilding it from the controller's state on each call: a
 * wrapping row of panels at the top, the selection panel with its close button, and the command
 * card. The windows size themselves to their contents, so a size is known only after the contents
 * are laid out; it is kept in topSizes_, panelSize_ and cardSize_ and used to place the
 * neighbours, partly one frame late. The card is laid out before the selection panel, whose width
 * depends on it. Clicks either go straight to the controller or through the callbacks in HudFrame,
 * which may be empty and are tested first.
 */
#include "app/ui/hud.h"

#include "app/render/world_renderer.h"
#include "app/ui/selection_panel_model.h"
#include "app/ui/top_bar_model.h"
#include "app/ui/widgets.h"
#include "sim/victory.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace qv {

namespace {

// kMargin is the distance to the window's edge, kGap the distance between neighbouring panels.
constexpr float kMargin = 12.0f;
constexpr float kGap = 6.0f;
constexpr float kCardMaxWidth = 270.0f;
// AlwaysAutoResize is what makes the measured window sizes follow the contents. NoMove and
// NoSavedSettings leave the position to the code alone, with nothing restored from an earlier run.
constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                         ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove;
constexpr Argb kBorder = 0x26FFFFFFu;     // the panels' faint light border
constexpr Argb kBoxFill = 0x14FFFFFFu;    // a chip, a faint button
constexpr Argb kBoxHover = 0x29FFFFFFu;
constexpr Argb kActiveFill = 0x55FFC107u;

// Every HUD element sits on the same dark rounded panel.
class Panel {
 public:
  // Position, size limit and style must all be set before Begin, since they apply to the window it
  // opens. The pivot names the point of the window that lands on `at`: (0, 0) is its top left, (1,
  // 1) its bottom right, so a panel grows away from its anchored corner. A maxWidth of 0 leaves
  // the width free.
  Panel(const char* id, ImVec2 at, ImVec2 pivot, float maxWidth = 0.0f) {
    ImGui::SetNextWindowPos(at, ImGuiCond_Always, pivot);
    if (maxWidth > 0) ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(maxWidth, 10000));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, toImVec4(hud::kPanel));
    ImGui::PushStyleColor(ImGuiCol_Border, toImVec4(kBorder));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 8.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 6));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 3));
    ImGui::Begin(id, nullptr, kPanelFlags);
  }
  // End is due whatever Begin returned, and the counts 4 and 2 must match the pushes in the
  // constructor. Because this runs at the end of the scope, anything that needs the window, such
  // as GetWindowSize, has to come before it.
  ~Panel() {
    ImGui::End();
    ImGui::PopStyleVar(4);
    ImGui::PopStyleColor(2);
  }
  // A copy would end the window and pop the styles a second time.
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;
};

void text(const FontFace& face, Argb colour, std::string_view s) {
  ImGui::PushFont(face.font);
  ImGui::PushStyleColor(ImGuiCol_Text, toImVec4(colour));
  // The end pointer is passed along because a string_view need not end in a null character.
  ImGui::TextUnformatted(s.data(), s.data() + s.size());
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

void wrapped(const FontFace& face, Argb colour, std::string_view s, float width) {
  // ImGui takes the wrap position in window coordinates, not as a width, so the cursor's x is
  // added. Text beside a picture therefore wraps at its own column's edge.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
  text(face, colour, s);
  ImGui::PopTextWrapPos();
}

// A symbol of the icon font, centred in a square of `size` at `min`.
void glyph(ImDrawList* list, const FontFace& icons, HudIcon icon, ImVec2 min, float size, float glyphSize, ImU32 colour) {
  const std::string_view g = iconGlyph(icon);
  // The width limit of 1e9 and the wrap width of 0 measure the symbol on a single line. Half of
  // what is left over goes on each side: a symbol measuring 18 by 18 in a box of 26 starts 4
  // pixels in.
  const ImVec2 extent = icons.font->CalcTextSizeA(glyphSize, 1e9f, 0.0f, g.data(), g.data() + g.size());
  list->AddText(icons.font, glyphSize, ImVec2(min.x + (size - extent.x) / 2, min.y + (size - extent.y) / 2), colour,
                g.data(), g.data() + g.size());
}

void glyphItem(const FontFace& icons, HudIcon icon, float size, Argb colour) {
  glyph(ImGui::GetWindowDrawList(), icons, icon, ImGui::GetCursorScreenPos(), size, size, ink(colour));
  // Painting into the draw list does not move the cursor; the Dummy reserves the space and gives a
  // following tooltip() an item to test.
  ImGui::Dummy(ImVec2(size, size));
}

void tooltip(std::string_view s) {
  // Hovering is tested for the last item submitted, so the call must come after its item and
  // before the next one.
  if (!ImGui::IsItemHovered() || s.empty()) return;
  ImGui::BeginTooltip();
  ImGui::TextUnformatted(s.data(), s.data() + s.size());
  ImGui::EndTooltip();
}

// A small framed button: a glyph or text in a box. Returns true when pressed
// and enabled; a disabled one is faded but keeps its tooltip.
bool smallButton(const char* id, const FontFace& face, std::string_view label, ImVec2 size, bool enabled,
                 std::string_view tip = {}, bool active = false) {
  const ImVec2 min = ImGui::GetCursorScreenPos();
  // The invisible button handles the mouse, and its hover state is needed to choose the fill, so
  // it comes before the painting. What is painted on top adds no items, which is why tooltip()
  // below still refers to this button.
  const bool pressed = ImGui::InvisibleButton(id, size);
  const bool hovered = ImGui::IsItemHovered();
  const float opacity = enabled ? 1.0f : 0.4f;
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 max(min.x + size.x, min.y + size.y);
  list->AddRectFilled(min, max, ink(active ? kActiveFill : hovered && enabled ? kBoxHover : kBoxFill, opacity), 4.0f);
  if (active) list->AddRect(min, max, ink(hud::kHealthAmber, opacity), 4.0f);
  const ImVec2 extent = face.font->CalcTextSizeA(face.size, 1e9f, 0.0f, label.data(), label.data() + label.size());
  list->AddText(face.font, face.size, ImVec2(min.x + (size.x - extent.x) / 2, min.y + (size.y - extent.y) / 2),
                ink(hud::kText, opacity), label.data(), label.data() + label.size());
  tooltip(tip);
  // A disabled button still takes the click, so it does not fall through to whatever is behind;
  // the caller just gets false.
  return pressed && enabled;
}

}  // namespace

Hud::Hud(GameController& controller, const SpriteAtlas& atlas, const WorldRenderer& renderer)
    : controller_(controller), renderer_(renderer), icons_(atlas) {}

void Hud::draw(const ScreenContext& context, const HudFrame& frame) {
  topBar(context, frame);

  // The close button shows only while there is something to drop: a selection, an inspected entity
  // or an inspected cell.
  const bool chosen = !controller_.selection.empty() || controller_.inspected || controller_.inspectedCell;
  const float closeSide = 28.0f;
  const float bottom = context.height - kMargin;
  const float panelLeft = static_cast<float>(frame.minimap.right) + kGap;
  if (frame.compact) {
    // The card right-aligned above a row of minimap, panel and close button.
    const float rowTop = std::min(static_cast<float>(frame.minimap.top), bottom - panelSize_.y);
    // rowTop is the higher of the minimap's top and the panel's top, so the card clears both. With
    // the bottom at 588, a panel 150 high starts at 438; if the minimap starts at 430, rowTop is
    // 430 and the card ends at 424. The panel's height is the one measured in the last frame.
    commandCard(context, frame, ImVec2(context.width - kMargin, rowTop - kGap));
    const float maxWidth = context.width - panelLeft - closeSide - 2 * kGap - kMargin;
    selectionPanel(context, frame, std::max(120.0f, maxWidth));
  } else {
    // One row: minimap, panel, close button, card.
    commandCard(context, frame, ImVec2(context.width - kMargin, bottom));
    // cardSize_ was just measured by commandCard, so a card that grows narrows the panel at once.
    // In a window 800 wide with panelLeft at 200 and a card of 270, 800 - 200 - 270 - 28 - 18 - 12
    // leaves 272; wide windows stop at 460.
    const float maxWidth = context.width - panelLeft - cardSize_.x - closeSide - 3 * kGap - kMargin;
    selectionPanel(context, frame, std::clamp(maxWidth, 120.0f, 460.0f));
  }
  // selectionPanel has just updated panelSize_, so the button follows the panel's right edge
  // without a frame's delay.
  if (chosen && closeButton(context, ImVec2(panelLeft + panelSize_.x + kGap, bottom - closeSide))) {
    if (frame.onDeselect) frame.onDeselect();
  }
}

// ---------------------------------------------------------------- top bar

void Hud::topBar(const ScreenContext& context, const HudFrame& frame) {
  // Panels in a row that wraps, placed by their sizes in the last frame.
  float x = kMargin, y = kMargin, row = 0;
  // Returns the corner for panel k and moves on by its size. In a window 800 wide, a panel of 200
  // at x = 600 would end at 800, past the limit of 788, so it opens a new row below the tallest
  // panel of the current one. The test x > kMargin keeps a panel wider than the window on its row
  // instead of leaving an empty row above it.
  const auto place = [&](std::size_t k) {
    const ImVec2 s = topSizes_[k];
    if (x > kMargin && x + s.x > context.width - kMargin) {
      x = kMargin;
      y += row + kGap;
      row = 0;
    }
    const ImVec2 at(x, y);
    x += s.x + kGap;
    row = std::max(row, s.y);
    return at;
  };
  // Lets the model ask whether a sprite exists without knowing the atlas.
  const HasSprite has = [this](std::string_view k) { return icons_.atlas().maybe(k) != nullptr; };
  const TopBarModel m = topBarModel(controller_.view(), static_cast<int64_t>(controller_.idleVillagers().size()), has);
  // The ids, topSizes_ and the cases below share the index k, so adding or reordering panels means
  // changing all of them together. ImGui tells windows apart by these ids.
  const char* ids[] = {"##hud_stocks", "##hud_civ", "##hud_idle", "##hud_extras"};
  for (std::size_t k = 0; k < topSizes_.size(); ++k) {
    Panel panel(ids[k], place(k), ImVec2(0, 0));
    switch (k) {
      case 0: stocks(context, m, frame.compact); break;
      case 1: civilisation(context, m); break;
      case 2: idle(context, m, frame); break;
      default: extras(context, frame); break;
    }
    // Read while the window is still open, before the Panel's destructor ends it.
    topSizes_[k] = ImGui::GetWindowSize();
  }
}

void Hud::stocks(const ScreenContext& context, const TopBarModel& m, bool compact) {
  // Each amount in a box of fixed width, so the bar does not jump as the
  // numbers change.
  const float box = compact ? 34.0f : 42.0f;
  const FontFace& face = context.fonts.hudStrong;
  ImDrawList* list = ImGui::GetWindowDrawList();
  // Paints without moving the cursor. The caller reserves the space afterwards, so the layout
  // depends on the box's width and not on the digits.
  const auto number = [&](std::string_view s, Argb colour) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    list->AddText(face.font, face.size, ImVec2(at.x + 2, at.y + (20 - face.size) / 2), ink(colour), s.data(),
                  s.data() + s.size());
  };
  // r indexes the model's amounts, the sprites and the resource names alike, so all three must
  // keep the same order.
  for (std::size_t r = 0; r < m.stocks.size(); ++r) {
    icons_.item(kResourceSprites[r], 20.0f, std::nullopt);
    tooltip(resourceName(static_cast<int64_t>(r)));
    ImGui::SameLine();
    number(m.stocks[r], hud::kText);
    ImGui::Dummy(ImVec2(box, 20));
    ImGui::SameLine();
  }
  glyphItem(context.fonts.icons, HudIcon::people, 20.0f, hud::kText);
  tooltip("Population / housing");
  ImGui::SameLine();
  number(m.population, m.populationFull ? hud::kRed : hud::kText);
  // The population takes its measured width rather than a fixed box; it comes last, so only the
  // panel's right edge moves when it changes.
  const ImVec2 extent = face.font->CalcTextSizeA(face.size, 1e9f, 0, m.population.c_str());
  ImGui::Dummy(ImVec2(extent.x + 4, 20));
}

void Hud::civilisation(const ScreenContext& context, const TopBarModel& m) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  // One row 20 pixels high: the dot, the name, the age, the clock.
  const auto word = [&](const FontFace& face, Argb colour, const std::string& s) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 extent = face.font->CalcTextSizeA(face.size, 1e9f, 0, s.c_str());
    list->AddText(face.font, face.size, ImVec2(at.x, at.y + (20 - face.size) / 2), ink(colour), s.c_str());
    ImGui::Dummy(ImVec2(extent.x, 20));
    ImGui::SameLine();
  };
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The dot has a radius of 5 around (5, 10), the middle of the 10 by 20 space reserved next.
  list->AddCircleFilled(ImVec2(at.x + 5, at.y + 10), 5.0f, toImColour(m.civColour));
  ImGui::Dummy(ImVec2(10, 20));
  ImGui::SameLine();
  word(context.fonts.hudStrong, hud::kText, m.civName);
  word(context.fonts.hud, hud::kDimmed, m.age);
  glyphItem(context.fonts.icons, HudIcon::clock, 18.0f, hud::kDimmed);
  ImGui::SameLine();
  word(context.fonts.hud, hud::kText, m.clock);
  // Each word leaves the line open with SameLine; this ends it after the last one.
  ImGui::NewLine();
}

void Hud::idle(const ScreenContext& context, const TopBarModel& m, const HudFrame& frame) {
  const int64_t count = m.idle;
  const std::string& sprite = m.villagerSprite;
  // Kept because the button moves the cursor on; the sprite and the count are painted over the
  // button from this point.
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const std::string label = " " + std::to_string(count);
  const ImVec2 textSize = context.fonts.hudStrong.font->CalcTextSizeA(context.fonts.hudStrong.size, 1e9f, 0, label.c_str());
  // The button works at a count of 0 too, where only the colour is dimmed; what a press does then
  // is up to onIdle.
  if (ImGui::InvisibleButton("##idle", ImVec2(24 + textSize.x, 24)) && frame.onIdle) frame.onIdle();
  tooltip("Idle villagers (.)");
  icons_.draw(ImGui::GetWindowDrawList(), sprite, start, 24.0f, m.civColour);
  ImGui::GetWindowDrawList()->AddText(context.fonts.hudStrong.font, context.fonts.hudStrong.size,
                                      ImVec2(start.x + 24, start.y + 5), ink(count == 0 ? hud::kDimmed : hud::kAmber),
                                      label.c_str());
}

void Hud::extras(const ScreenContext& context, const HudFrame& frame) {
  const PlayerView& view = controller_.view();
  const VictoryCondition victory = view.victory();
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 4);
  text(context.fonts.hudStrong, hud::kText, victoryTitle(victory));
  tooltip(victoryDescription(victory));
  const ImVec2 button(26, 24);
  if (victory == VictoryCondition::regicide) {
    ImGui::SameLine();
    const std::string word(unitName(units::king, view.me().civ));
    const int64_t ruler = view.royalLocation();
    // A negative location disables the button, and smallButton returns true only when enabled, so
    // the id selected below is never negative.
    if (smallButton("##ruler", context.fonts.hud, word, ImVec2(ImGui::CalcTextSize(word.c_str()).x + 14, 24),
                    ruler >= 0, "Find your " + word)) {
      const std::vector<int64_t> ids = {ruler};
      controller_.select(ids);
      if (frame.focusOn) frame.focusOn(ids);
    }
  }
  const FontFace& icons = context.fonts.icons;
  const FontFace glyphs{icons.font, 15.0f};
  struct Speed {
    int64_t speed;
    // This is the ImGui id of the button; the visible text comes from labels[k], which holds one,
    // two or three play symbols for the running speeds.
    const char* label;
    const char* tip;
  };
  const std::string play(iconGlyph(HudIcon::play));
  const std::string labels[] = {std::string(iconGlyph(HudIcon::pause)), play, play + play, play + play + play};
  const Speed speeds[] = {{0, "##speed0", "Pause (Space)"}, {1, "##speed1", "Normal speed"}, {2, "##speed2", "Fast"},
                          {4, "##speed4", "Very fast"}};
  for (std::size_t k = 0; k < 4; ++k) {
    ImGui::SameLine();
    // The first two buttons are 26 wide; each further play symbol adds 10, giving 36 and 46.
    const float width = k < 2 ? button.x : button.x + 10.0f * static_cast<float>(k - 1);
    // The button whose speed equals the controller's is lit, so the row also follows changes made
    // elsewhere, such as by a key.
    if (smallButton(speeds[k].label, {icons.font, 12.0f}, labels[k], ImVec2(width, button.y), true, speeds[k].tip,
                    controller_.speed() == speeds[k].speed)) {
      controller_.setSpeed(speeds[k].speed);
    }
  }
  ImGui::SameLine();
  if (smallButton("##zoomout", glyphs, iconGlyph(HudIcon::zoomOut), button, true, "Zoom out (-)") && frame.zoomBy) {
    frame.zoomBy(0.7);
  }
  ImGui::SameLine();
  if (smallButton("##zoomin", glyphs, iconGlyph(HudIcon::zoomIn), button, true, "Zoom in (=)") && frame.zoomBy) {
    // The inverse of the zoom-out factor, so one step out and one step in multiply to 1.
    frame.zoomBy(1 / 0.7);
  }
  ImGui::SameLine();
  if (smallButton("##world", glyphs, iconGlyph(HudIcon::world), button, true, "Whole world") && frame.wholeWorld) {
    frame.wholeWorld();
  }
  ImGui::SameLine();
  if (smallButton("##menu", glyphs, iconGlyph(HudIcon::menu), button, true, "Main menu") && frame.mainMenu) {
    frame.mainMenu();
  }
}

// ---------------------------------------------------------- selection panel

void Hud::selectionPanel(const ScreenContext& context, const HudFrame& frame, float maxWidth) {
  // Gathers what the model may look at. The sprite questions are passed as functions, which keeps
  // the model apart from the renderer and the atlas.
  const PanelSource source{controller_.view(),
                           controller_.human(),
                           controller_.selection,
                           controller_.inspected,
                           controller_.inspectedCell,
                           [this](int64_t cell) { return renderer_.featureSprite(cell); },
                           [this](int64_t id) { return renderer_.animalSprite(id); },
                           [this](std::string_view k) { return icons_.atlas().maybe(k) != nullptr; },
                           [this](std::string_view k) { return icons_.atlas().hasUnit(k); }};
  // The qv:: is needed: inside this method the plain name finds the member function and hides the
  // free one.
  const SelectionPanelModel m = qv::selectionPanel(source);
  const float left = static_cast<float>(frame.minimap.right) + kGap;
  // Anchored by its bottom left corner, so the panel grows upwards as rows are added.
  Panel panel("##hud_panel", ImVec2(left, context.height - kMargin), ImVec2(0, 1), maxWidth);
  const Fonts& f = context.fonts;
  // The 16 is the window's padding, 8 on each side; a picture takes its size and a gap of 8. With
  // a maxWidth of 460 and a picture of 64, 372 remain for the text.
  const float textWidth = maxWidth - 16.0f - (m.picture.empty() ? 0.0f : m.pictureSize + 8.0f);

  if (m.kind == SelectionPanelModel::Kind::hint) {
    // A hint model must have a HudLine as its first row: front() needs a row, and std::get throws
    // on another kind.
    wrapped(f.hud, hud::kDimmed, std::get<HudLine>(m.rows.front()).text, std::min(textWidth, 300.0f));
  } else if (m.kind == SelectionPanelModel::Kind::group) {
    float x = 0;
    int index = 0;
    for (const Chip& chip : m.chips) {
      const std::string count = " ×" + std::to_string(chip.count);
      const ImVec2 countSize = f.hudStrong.font->CalcTextSizeA(f.hudStrong.size, 1e9f, 0, count.c_str());
      const ImVec2 size(30 + countSize.x + 10, 36);
      // x is the width used in the current row, counting the 4 pixels of item spacing. With a
      // maxWidth of 460 there are 444 to fill; chips 64 wide advance by 68, so the seventh would
      // end at 408 + 64 = 472 and starts a new row. Leaving out SameLine is what makes the break.
      if (x > 0 && x + size.x > maxWidth - 16) {
        x = 0;
      } else if (x > 0) {
        ImGui::SameLine();
      }
      const ImVec2 min = ImGui::GetCursorScreenPos();
      // All chips share the name "##chip"; the pushed index keeps their ids distinct.
      ImGui::PushID(index++);
      const bool pressed = ImGui::InvisibleButton("##chip", size);
      ImGui::PopID();
      const bool hovered = ImGui::IsItemHovered();
      ImDrawList* list = ImGui::GetWindowDrawList();
      list->AddRectFilled(min, ImVec2(min.x + size.x, min.y + size.y), ink(hovered ? kBoxHover : kBoxFill), 6.0f);
      icons_.draw(list, chip.sprite, ImVec2(min.x + 3, min.y + 3), 30.0f, m.tint);
      list->AddText(f.hudStrong.font, f.hudStrong.size, ImVec2(min.x + 33, min.y + 11), ink(hud::kText), count.c_str());
      tooltip(chip.tooltip);
      // A chip without a unit type shows its tooltip but does nothing when pressed.
      if (pressed && chip.unitType && frame.onSelectType) frame.onSelectType(*chip.unitType);
      x += size.x + 4;
    }
  } else {
    if (m.kind == SelectionPanelModel::Kind::single) {
      icons_.item(m.picture, m.pictureSize, m.tint);
    } else {
      icons_.item(m.picture, m.pictureSize, std::nullopt);
    }
    ImGui::SameLine();
    // The group keeps the following lines in a column to the right of the picture; without it the
    // second line would start below the picture at the window's left edge.
    ImGui::BeginGroup();
    text(f.hudTitle, hud::kText, m.title);
    if (m.health) {
      const auto [hp, max] = *m.health;
      // A maximum of 0 gives an empty bar instead of a division by zero. 30 of 40 gives 0.75 and a
      // fill of 82.5 of the 110 pixels; the clamp below keeps the fill inside the bar for values
      // out of range.
      const double ratio = max > 0 ? static_cast<double>(hp) / static_cast<double>(max) : 0.0;
      const ImVec2 at = ImGui::GetCursorScreenPos();
      const float width = 110.0f;
      ImDrawList* list = ImGui::GetWindowDrawList();
      list->AddRectFilled(ImVec2(at.x, at.y + 4), ImVec2(at.x + width, at.y + 10), ink(0x40FFFFFFu), 3.0f);
      list->AddRectFilled(ImVec2(at.x, at.y + 4), ImVec2(at.x + width * static_cast<float>(std::clamp(ratio, 0.0, 1.0)), at.y + 10),
                          ink(healthColour(ratio)), 3.0f);
      ImGui::Dummy(ImVec2(width, 14));
      ImGui::SameLine();
      text(f.hudSmall, hud::kDimmed, "  " + std::to_string(hp) + "/" + std::to_string(max));
    }
    int row = 0;
    for (const PanelRow& r : m.rows) {
      // Rows can repeat the same widget names, so each gets its own id scope; the queue entries
      // and resources below add another inside it.
      ImGui::PushID(row++);
      if (const auto* l = std::get_if<HudLine>(&r)) {
        // Detail lines are 12 pixels (bold ones in the bold face); the odd
        // smaller one is the same face scaled down.
        ImGui::SetWindowFontScale(l->size / kHudSmallFontSize);
        wrapped(l->bold ? FontFace{f.hudStrong.font, l->size} : f.hudSmall, l->colour, l->text,
                std::max(textWidth, 160.0f));
        // The scale belongs to the window, so it is reset before the next row is drawn.
        ImGui::SetWindowFontScale(1.0f);
      } else if (const auto* q = std::get_if<QueueRow>(&r)) {
        int k = 0;
        for (const QueueEntry& e : q->entries) {
          if (k > 0) ImGui::SameLine();
          ImGui::PushID(k++);
          const ImVec2 min = ImGui::GetCursorScreenPos();
          const bool pressed = ImGui::InvisibleButton("##queue", ImVec2(26, 26));
          ImGui::PopID();
          ImDrawList* list = ImGui::GetWindowDrawList();
          const ImVec2 max(min.x + 26, min.y + 26);
          list->AddRectFilled(min, max, ink(ImGui::IsItemHovered() && e.cancels ? kBoxHover : kBoxFill), 3.0f);
          list->AddRect(min, max, ink(e.head ? 0xCCFFFFFFu : 0x40FFFFFFu), 3.0f);
          if (e.icon) {
            glyph(list, f.icons, *e.icon, min, 26, 18, ink(hud::kLightAmber));
          } else {
            // Opaque white stands in when the model has no tint.
            icons_.draw(list, e.sprite, ImVec2(min.x + 2, min.y + 2), 22, m.tint ? *m.tint : 0xFFFFFFFFu);
          }
          tooltip(e.tooltip);
          // The order names only the building, so clicking any cancellable entry of a queue gives
          // the same order.
          if (pressed && e.cancels) controller_.cancelTrain(q->building);
        }
        if (q->more > 0) {
          ImGui::SameLine();
          ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 6);
          text(f.hudStrong, hud::kDimmed, " +" + std::to_string(q->more));
        }
      } else if (const auto* t = std::get_if<TradeRow>(&r)) {
        for (int64_t res = 0; res < kResourceCount; ++res) {
          if (res > 0) ImGui::SameLine(0, 10);
          ImGui::PushID(static_cast<int>(res));
          icons_.item(kResourceSprites[static_cast<std::size_t>(res)], 16, std::nullopt);
          tooltip(resourceName(res));
          const int64_t wanted = t->wanted[static_cast<std::size_t>(res)];
          ImGui::SameLine();
          // Minus is disabled at 0 and plus from 9 up. Both hand the whole set of wanted amounts
          // to steppedRatio, with the resource and the direction, and order the result for all the
          // row's targets.
          if (smallButton("##minus", f.hud, "−", ImVec2(16, 16), wanted >= 1)) {
            controller_.tradeRatio(t->targets, steppedRatio(t->wanted, res, -1));
          }
          ImGui::SameLine();
          text(f.hudSmall, hud::kText, std::to_string(wanted));
          ImGui::SameLine();
          if (smallButton("##plus", f.hud, "+", ImVec2(16, 16), wanted <= 8)) {
            controller_.tradeRatio(t->targets, steppedRatio(t->wanted, res, 1));
          }
          ImGui::PopID();
        }
      }
      ImGui::PopID();
    }
    ImGui::EndGroup();
  }
  // Used by the close button in this same frame and by the compact layout's row in the next.
  panelSize_ = ImGui::GetWindowSize();
}

bool Hud::closeButton(const ScreenContext& context, ImVec2 at) {
  Panel panel("##hud_close", at, ImVec2(0, 0));
  // The button is drawn while the return value is worked out, before the Panel's destructor closes
  // the window around it.
  return smallButton("##close", FontFace{context.fonts.icons.font, 14.0f}, iconGlyph(HudIcon::close), ImVec2(20, 18),
                     true, "Deselect (Esc)");
}

// ------------------------------------------------------------- command card

void Hud::commandCard(const ScreenContext& context, const HudFrame& frame, ImVec2 corner) {
  if (frame.actions.empty()) {
    // Without this the last card's width would stay reserved, and the selection panel would remain
    // narrow beside an empty space.
    cardSize_ = ImVec2(0, 0);
    return;
  }
  const float size = frame.compact ? kCardButtonCompact : kCardButton;
  const float spacing = 4.0f;
  // n buttons need n sizes but only n - 1 gaps, hence the added spacing. For buttons of 40, (270 -
  // 16 + 4) / 44 is 5.86, so 5 fit in a row; at least one is always allowed.
  const int perRow = std::max(1, static_cast<int>((kCardMaxWidth - 16 + spacing) / (size + spacing)));
  const PlayerView& view = controller_.view();
  const Argb tint = civDefs()[static_cast<std::size_t>(view.me().civ)].color;
  Panel panel("##hud_card", corner, ImVec2(1, 1));
  // Pushed after the Panel opened and popped before it closes, because ImGui's style stack is last
  // in, first out and the Panel pops its own four.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(spacing, spacing));
  const Fonts& f = context.fonts;
  for (std::size_t k = 0; k < frame.actions.size(); ++k) {
    const CardAction& a = frame.actions[k];
    // Only the first button of a row skips SameLine and so begins a new line.
    if (k % static_cast<std::size_t>(perRow) != 0) ImGui::SameLine();
    ImGui::PushID(static_cast<int>(k));
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const bool pressed = ImGui::InvisibleButton("##action", ImVec2(size, size));
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();
    const float opacity = a.enabled ? 1.0f : 0.4f;
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 max(min.x + size, min.y + size);
    if (a.active) {
      list->AddRectFilled(min, max, ink(kActiveFill, opacity), 6.0f);
      list->AddRect(min, max, ink(hud::kHealthAmber, opacity), 6.0f, 0, 1.5f);
    } else {
      list->AddRectFilled(min, max, ink(hovered && a.enabled ? kBoxHover : kBoxFill, opacity), 6.0f);
      list->AddRect(min, max, ink(kBorder, opacity), 6.0f);
    }
    if (!a.sprite.empty()) {
      // Inset by 4 on each side, hence size - 8. A sprite takes precedence over an icon when an
      // action has both.
      icons_.draw(list, a.sprite, ImVec2(min.x + 4, min.y + 4), size - 8, tint, opacity);
    } else if (a.icon) {
      glyph(list, f.icons, *a.icon, min, size, size / 2, ink(hud::kText, opacity));
    }
    if (!a.hotkey.empty()) {
      // A hotkey of one character is shown as itself; a longer name does not fit the corner and is
      // shown as Del, whatever it says.
      const std::string key = upperCase(a.hotkey.size() > 1 ? std::string_view("Del") : std::string_view(a.hotkey));
      const FontFace small{f.hudStrong.font, 10.0f};
      const ImVec2 extent = small.font->CalcTextSizeA(small.size, 1e9f, 0, key.c_str());
      list->AddText(small.font, small.size, ImVec2(max.x - extent.x - 3, max.y - extent.y - 2), ink(hud::kText, opacity),
                    key.c_str());
    }
    tooltip(cardTooltip(a));
    // onTap runs while the loop is still walking frame.actions, so it must not change that list.
    if (pressed && a.enabled && a.onTap) a.onTap();
  }
  ImGui::PopStyleVar();
  cardSize_ = ImGui::GetWindowSize();
}

}  // namespace qv
