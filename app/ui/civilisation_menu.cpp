/*
 * Draws the page where the player picks a civilisation: a list, the details of the selected one,
 * and option and start panels supplied by the caller. The selection belongs to the caller: a click
 * only calls `select`, and the page changes when a later draw receives a different row, which
 * follow() turns into fades of colours, text and picture. update() moves those fades and the
 * list's scrolling forward in time, while draw() reads their progress and lays the parts out for
 * the screen's size. Flags set by follow() are carried out inside the child windows they concern,
 * because ImGui scrolls the window being drawn.
 */
#include "app/ui/civilisation_menu.h"

#include "app/game/civ_history.h"
#include "app/render/art_paint.h"
#include "app/ui/civilisation_details.h"
#include "app/ui/widgets.h"
#include "sim/content.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace qv {

namespace {

constexpr float kColumnGap = 28.0f;
constexpr float kOptionsWidth = 300.0f;
constexpr float kTwoColumnListHeight = 550.0f;
constexpr float kStackedListHeight = 268.0f;
// The start panel of the three-column page: its padding and two buttons.
constexpr float kStartPanelHeight = 72.0f;
const ImVec2 kPanelPadding(18.0f, 14.0f);
constexpr float kPanelRounding = 12.0f;
constexpr float kCaptionSpacing = 1.8f;
// Near black: where the page's gradient ends, and the base of dark panels.
constexpr Argb kNight = 0xFF080D10u;

std::int64_t civCount() { return static_cast<std::int64_t>(civDefs().size()); }

float easeOut(double t) {
  const double u = 1.0 - std::clamp(t, 0.0, 1.0);
  return static_cast<float>(1.0 - u * u * u);
}

// Dark translucent panels: the page's surface pressed toward night, so the
// picture shows through faintly and text stays readable over it.
ImU32 panelFill(const Palette& palette, float opacity) { return ink(art::mix(palette.surface, kNight, 0.45), opacity); }

void label(const PageContext& page, std::string_view text) {
  spacedText(page.fonts.caption, upperCase(text), page.palette.primary, kCaptionSpacing);
}

// Drawing on the draw list does not move ImGui's cursor, so the gap afterwards makes room for the
// line.
void divider(const Palette& palette) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  ImGui::GetWindowDrawList()->AddLine(ImVec2(at.x, at.y), ImVec2(at.x + width, at.y), ink(palette.outline, 0.8f));
  gap(1.0f);
}

// Lays the figures out side by side in tiles of equal width. The width is divided by the number of
// figures, so there must be at least one; unitBlock gives four.
void figureTiles(const PageContext& page, const std::vector<UnitFigure>& figures) {
  const float width = ImGui::GetContentRegionAvail().x;
  constexpr float kTileGap = 10.0f;
  constexpr float kTileHeight = 66.0f;
  // There is one gap fewer than there are tiles: four figures in a width of 430 leave 400 after
  // three gaps, so each tile is 100 wide and they start 110 apart.
  const float tile = (width - kTileGap * static_cast<float>(figures.size() - 1)) / static_cast<float>(figures.size());
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImDrawList* list = ImGui::GetWindowDrawList();
  for (std::size_t i = 0; i < figures.size(); ++i) {
    const ImVec2 min(origin.x + (tile + kTileGap) * static_cast<float>(i), origin.y);
    const ImVec2 max(min.x + tile, min.y + kTileHeight);
    list->AddRectFilled(min, max, ink(page.palette.primary, 0.08f), 8.0f);
    list->AddRect(min, max, ink(page.palette.primary, 0.22f), 8.0f);
    const FontFace& value = page.fonts.heading;
    list->AddText(value.font, value.size, ImVec2(min.x + 12.0f, min.y + 9.0f), ink(page.palette.text),
                  figures[i].value.c_str());
    const FontFace& caption = page.fonts.small;
    list->AddText(caption.font, caption.size, ImVec2(min.x + 12.0f, max.y - caption.size - 10.0f),
                  ink(page.palette.textMuted), figures[i].caption.c_str());
  }
  // The tiles went straight to the draw list, so ImGui has to be told how much space they take or
  // the next line would be drawn over them.
  ImGui::Dummy(ImVec2(width, kTileHeight));
}

void unitCard(const PageContext& page, const UnitBlock& unit) {
  const Palette& p = page.palette;
  beginBox(ImGui::GetContentRegionAvail().x, ImVec2(20.0f, 18.0f));
  label(page, "Unique unit");
  wrappedText(page.fonts.heading, p.text, unit.name);
  wrappedText(page.fonts.small, p.textMuted, unit.trainedLine);
  gap(2.0f);
  figureTiles(page, unit.figures);
  gap(2.0f);
  wrappedText(page.fonts.bodyFace(), p.text, unit.costLine);
  // Units without a damage bonus have an empty line here, and skipping it avoids a blank row in
  // the card.
  if (!unit.bonusLine.empty()) wrappedText(page.fonts.bodyFace(), p.primary, unit.bonusLine);
  wrappedText(page.fonts.small, p.textMuted, "Base stats before upgrades");
  endBox(panelFill(p, 0.72f), ink(p.primary, 0.30f), kPanelRounding);
}

void plainCard(const PageContext& page, std::string_view heading, std::string_view title,
               const std::vector<std::string>& lines) {
  const Palette& p = page.palette;
  beginBox(ImGui::GetContentRegionAvail().x, ImVec2(20.0f, 18.0f));
  label(page, heading);
  if (!title.empty()) wrappedText(page.fonts.heading, p.text, title);
  for (const std::string& line : lines) wrappedText(page.fonts.bodyFace(), p.text, line);
  endBox(panelFill(p, 0.72f), ink(p.primary, 0.18f), kPanelRounding);
}

// Lays out one civilisation's texts from top to bottom at the current cursor. drawDetails may call
// this twice in a frame, once for each side of a fade, so it keeps no state of its own.
void drawCivDetails(const PageContext& page, const CivDetails& d) {
  const Palette& p = page.palette;
  label(page, d.label);
  wrappedText(page.fonts.display, p.text, d.name);
  wrappedText(page.fonts.strong, p.primary, d.ledBy);
  gap(8.0f);
  wrappedText(page.fonts.bodyFace(), p.text, d.history);
  gap(10.0f);
  divider(p);
  gap(6.0f);
  label(page, "In Quorvale");
  wrappedText(page.fonts.bodyFace(), p.text, d.earthStart);
  gap(8.0f);
  for (const UnitBlock& unit : d.units) {
    unitCard(page, unit);
    gap(4.0f);
  }
  if (d.units.empty()) plainCard(page, "Army", "Standard unit roster", {"No civilisation-specific unit."});
  gap(4.0f);
  plainCard(page, d.economyLabel, "", d.economyLines);
}

// The picture scaled to cover the whole area, cropped evenly on the long side.
void drawCover(ImDrawList* list, const Texture& texture, ImVec2 size, ImU32 tint) {
  // The larger of the two ratios fills both directions, and the excess is cut off through the
  // texture coordinates. A 1000 by 500 picture on a 1000 by 1000 area gets scale 2, so u is 0.5
  // and v is 1: the middle half is shown, from 0.25 to 0.75.
  const float scale = std::max(size.x / static_cast<float>(texture.width()), size.y / static_cast<float>(texture.height()));
  const float u = size.x / (static_cast<float>(texture.width()) * scale);
  const float v = size.y / (static_cast<float>(texture.height()) * scale);
  const ImVec2 uv0((1.0f - u) / 2.0f, (1.0f - v) / 2.0f);
  list->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture.id())), ImVec2(0, 0), size, uv0,
                 ImVec2(uv0.x + u, uv0.y + v), tint);
}

// Child windows that show the page behind them.
constexpr ImGuiWindowFlags kClearChild = ImGuiWindowFlags_NoBackground;

}  // namespace

// Chooses the arrangement from the screen's size alone. Three columns need height as well as
// width, because the options and start panels share a column there: 1300 by 600 gets two columns,
// 1300 by 700 gets three. Margin, banner size and caption depend on the width only.
PageLayout pageLayout(float width, float height) {
  PageLayout layout{};
  layout.kind = width >= 1180.0f && height >= 620.0f ? PageLayoutKind::threeColumns
                : width >= 760.0f                    ? PageLayoutKind::twoColumns
                                                     : PageLayoutKind::stacked;
  layout.margin = width >= 700.0f ? 28.0f : 16.0f;
  layout.bannerSize = width >= 500.0f ? 32.0f : 26.0f;
  layout.caption = width >= 600.0f;
  return layout;
}

// The row a key leads to. The ends do not wrap: up on row 0 stays at 0, and down on the last row
// stays there. An empty list returns 0 before the clamp, whose upper bound would otherwise be -1,
// below its lower one.
std::int64_t civAfterKey(std::int64_t current, ListKey key, std::int64_t count) {
  if (count <= 0) return 0;
  std::int64_t next = current;
  switch (key) {
    case ListKey::up: next = current - 1; break;
    case ListKey::down: next = current + 1; break;
    case ListKey::home: next = 0; break;
    case ListKey::end: next = count - 1; break;
  }
  return std::clamp<std::int64_t>(next, 0, count - 1);
}

// Key names must match exactly, including case; other keys give nothing, which leaves them free
// for the caller.
std::optional<ListKey> listKeyFor(std::string_view key) {
  if (key == "Down") return ListKey::down;
  if (key == "Up") return ListKey::up;
  if (key == "Home") return ListKey::home;
  if (key == "End") return ListKey::end;
  return std::nullopt;
}

// The smallest scroll that brings a row fully into view, or nothing when it already is. A row
// above the view is aligned with the top edge and one below it with the bottom edge, so stepping
// through visible rows does not move the list.
std::optional<float> listScrollTarget(float scroll, float view, std::int64_t index) {
  const float top = static_cast<float>(index) * kCivRowHeight;
  const float bottom = top + kCivRowHeight;
  if (top < scroll) return top;
  if (bottom > scroll + view) return bottom - view;
  return std::nullopt;
}

void CivFade::start(std::int64_t civ) {
  // The old target becomes the starting point, so this has to come before `to` is overwritten. A
  // fade restarted halfway sets off from the civilisation it was heading for.
  from = to;
  to = civ;
  elapsed = 0.0;
}

// A fade without a positive duration counts as finished, which also avoids dividing by zero.
double CivFade::progress() const { return duration > 0.0 ? std::clamp(elapsed / duration, 0.0, 1.0) : 1.0; }

// The starting palette is the first civilisation's own, so the page opens in its colours.
CivilisationMenu::CivilisationMenu(std::int64_t civ)
    : shown_(civ),
      paletteFrom_(civPalette(civTheme(civ))),
      theme_(civ, kThemeSeconds),
      details_(civ, kDetailsSeconds),
      backdrop_(civ, kBackdropSeconds) {}

// The civilisation on show goes first, so its picture is made before the others. Drawing before
// this call is allowed: the backdrops have no slots yet, and the page appears on its plain
// colours.
void CivilisationMenu::prepare(EventLoop& loop, const AssetLocator& assets) { backdrops_.prepare(loop, assets, shown_); }

// Advances every clock by the same step. Drawing only reads them, so this should be called once
// per frame with the time since the last one.
void CivilisationMenu::update(double seconds) {
  seconds_ += seconds;
  theme_.advance(seconds);
  details_.advance(seconds);
  backdrop_.advance(seconds);
  scrollElapsed_ += seconds;
}

// The colours at this moment of the change, worked out anew on each call from the fade's progress.
Palette CivilisationMenu::palette() const {
  return mixPalettes(paletteFrom_, civPalette(civTheme(theme_.to)), theme_.progress());
}

void CivilisationMenu::follow(std::int64_t civ) {
  // The colours set off from wherever they are, even mid-change.
  paletteFrom_ = palette();
  // The theme fade restarts only after the palette above has been taken: palette() reads its
  // progress, and restarting first would make the colours jump.
  theme_.start(civ);
  details_.start(civ);
  backdrop_.start(civ);
  shown_ = civ;
  // Both wait for the next drawList and drawDetails, which scroll from inside their own child
  // windows.
  listFollow_ = true;
  detailsToTop_ = true;
}

void CivilisationMenu::draw(const ScreenContext& screen, std::int64_t civ,
                            const std::function<void(std::int64_t)>& select, const Panel& options,
                            const Panel& start) {
  // The caller's row decides. A change is taken up before anything is drawn, so the palette,
  // backdrop and list of this frame already agree on it.
  if (civ != shown_) follow(civ);
  const Palette colours = palette();
  ScopedTheme theme(colours);
  ImGuiStyle& style = ImGui::GetStyle();
  style.ScrollbarSize = 8.0f;
  style.ChildBorderSize = 1.0f;
  style.ChildRounding = kPanelRounding;
  style.Colors[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
  // ImGui's own buttons here are only the drop-downs' arrows: quiet ones.
  style.Colors[ImGuiCol_Button] = toImVec4(colours.surfaceHigh);
  style.Colors[ImGuiCol_ButtonHovered] = toImVec4(colours.outline);
  style.Colors[ImGuiCol_ButtonActive] = toImVec4(withAlpha(colours.primary, 0x90));
  style.ItemSpacing = ImVec2(10.0f, 6.0f);
  const PageContext page{colours, screen.fonts, seconds_};
  const PageLayout layout = pageLayout(screen.width, screen.height);

  drawBackdrop(screen);

  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(screen.width, screen.height));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::Begin("##civilisation-page", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBackground |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
  // Begin has read the padding by now, so the zero applies to this window and not to the panels
  // inside it.
  ImGui::PopStyleVar();
  drawHeader(layout, page);

  const float m = layout.margin;
  // The content starts below the banner. With margin 28, banner 32 and a screen 700 high, top is
  // 80 and 592 remain above the lower margin; a very low screen gives 0 rather than a negative
  // height.
  const float top = m + layout.bannerSize + 20.0f;
  const float height = std::max(0.0f, screen.height - m - top);
  // The options panel: dark, translucent, with a faint accent border.
  ImGui::PushStyleColor(ImGuiCol_ChildBg, ImGui::ColorConvertU32ToFloat4(panelFill(colours, 0.82f)));
  ImGui::PushStyleColor(ImGuiCol_Border, toImVec4(withAlpha(colours.primary, 0x55)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, kPanelPadding);
  // In the narrower layouts the options sit in a box within a scrolling column instead of a child
  // window of their own, and the start buttons can follow in the same box.
  const auto optionsPanel = [&](bool withStart) {
    beginBox(ImGui::GetContentRegionAvail().x, kPanelPadding);
    options(page);
    if (withStart) {
      gap(6.0f);
      start(page);
    }
    endBox(panelFill(colours, 0.82f), ink(colours.primary, 0.33f), kPanelRounding);
  };

  switch (layout.kind) {
    case PageLayoutKind::threeColumns: {
      ImGui::SetCursorScreenPos(ImVec2(m, top));
      drawList(page, kCivListWidth, height, select);
      const float optionsX = screen.width - m - kOptionsWidth;
      const float detailsX = m + kCivListWidth + kColumnGap;
      ImGui::SetCursorScreenPos(ImVec2(detailsX, top));
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
      // The details take what is left between the list and the options. The width is kept at 1 or
      // more because ImGui reads zero and negative child sizes as relative to the space available.
      ImGui::BeginChild("##details", ImVec2(std::max(1.0f, optionsX - kColumnGap - detailsX), height), false,
                        kClearChild);
      drawDetails(page);
      ImGui::EndChild();
      // Popped before the next two panels open, so that they get kPanelPadding again.
      ImGui::PopStyleVar();
      ImGui::SetCursorScreenPos(ImVec2(optionsX, top));
      ImGui::BeginChild("##options", ImVec2(kOptionsWidth, std::max(1.0f, height - kStartPanelHeight - 10.0f)), true);
      options(page);
      ImGui::EndChild();
      // The start panel is placed from the bottom up, so its buttons stay put while the options
      // above scroll. With a height of 592 the options take 510, then come 10 of gap and the 72 of
      // this panel.
      ImGui::SetCursorScreenPos(ImVec2(optionsX, top + height - kStartPanelHeight));
      ImGui::BeginChild("##start", ImVec2(kOptionsWidth, kStartPanelHeight), true, ImGuiWindowFlags_NoScrollbar);
      start(page);
      ImGui::EndChild();
      break;
    }
    case PageLayoutKind::twoColumns: {
      ImGui::SetCursorScreenPos(ImVec2(m, top));
      // The list stands still beside the column, while details, options and start buttons scroll
      // together in it.
      drawList(page, kCivListWidth, std::min(kTwoColumnListHeight, height), select);
      const float x = m + kCivListWidth + kColumnGap;
      ImGui::SetCursorScreenPos(ImVec2(x, top));
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
      ImGui::BeginChild("##column", ImVec2(std::max(1.0f, screen.width - m - x), height), false, kClearChild);
      drawDetails(page);
      gap(10.0f);
      optionsPanel(true);
      ImGui::EndChild();
      ImGui::PopStyleVar();
      break;
    }
    case PageLayoutKind::stacked: {
      ImGui::SetCursorScreenPos(ImVec2(m, top));
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
      // Everything scrolls in a single column. The list keeps a fixed height inside it and scrolls
      // by itself, so the details are not pushed below every row.
      ImGui::BeginChild("##column", ImVec2(std::max(1.0f, screen.width - 2.0f * m), height), false, kClearChild);
      drawList(page, ImGui::GetContentRegionAvail().x, kStackedListHeight, select);
      gap(10.0f);
      drawDetails(page);
      gap(10.0f);
      optionsPanel(true);
      ImGui::EndChild();
      ImGui::PopStyleVar();
      break;
    }
  }
  // Undoes the panel padding and the two panel colours pushed before the switch; ImGui needs
  // pushes and pops to balance.
  ImGui::PopStyleVar();
  ImGui::PopStyleColor(2);
  ImGui::End();
}

// Paints the area behind all windows: the surface colour, the pictures, then a gradient that keeps
// the text readable. It works at every stage of loading, since a missing picture is just not
// drawn.
void CivilisationMenu::drawBackdrop(const ScreenContext& screen) {
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  const ImVec2 size(screen.width, screen.height);
  const Palette colours = palette();
  list->AddRectFilled(ImVec2(0, 0), size, ink(colours.surface));
  // Asking for a texture also requests a picture that is not made yet, and the latest request
  // wins. The new civilisation is asked for last, so its picture is made before the one fading
  // out.
  const Texture* from = backdrops_.texture(backdrop_.from);
  const Texture* to = backdrops_.texture(backdrop_.to);
  const auto t = static_cast<float>(backdrop_.progress());
  // The old picture stays fully opaque while the new one grows over it. Fading both would let the
  // plain surface show through in the middle of the change.
  if (from && t < 1.0f) drawCover(list, *from, size, IM_COL32_WHITE);
  // With no old picture to fade from, the new one appears at full strength as soon as it is ready.
  if (to) drawCover(list, *to, size, IM_COL32(255, 255, 255, static_cast<int>(std::lround(255.0f * (from ? t : 1.0f)))));
  // Opacities as 8-bit alpha: 0.62 gives 158, 0.48 gives 122 and 0.76 gives 194. The middle is the
  // lightest, so the picture shows best there.
  const GradientStop stops[] = {
      {0.0f, withAlpha(colours.surface, static_cast<std::uint8_t>(std::lround(0.62 * 255)))},
      {0.5f, withAlpha(colours.surface, static_cast<std::uint8_t>(std::lround(0.48 * 255)))},
      {1.0f, withAlpha(kNight, static_cast<std::uint8_t>(std::lround(0.76 * 255)))},
  };
  drawLinearGradient(list, ImVec2(0, 0), size, ImVec2(0, 0), size, stops);
}

void CivilisationMenu::drawHeader(const PageLayout& layout, const PageContext& page) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  const Palette& p = page.palette;
  // The banner keeps its font but takes its size from the layout, and the letter spacing scales
  // with it.
  const FontFace banner{page.fonts.banner.font, layout.bannerSize};
  const float spacing = layout.bannerSize * 0.28f;
  const ImVec2 at(layout.margin, layout.margin);
  drawSpaced(list, banner, at, ink(p.text), "QUORVALE", spacing);
  if (!layout.caption) return;
  // The accent bar and caption are placed after the measured width of the banner, so the same text
  // and spacing must be used for measuring and drawing.
  const float x = at.x + spacedWidth(banner, "QUORVALE", spacing) + 22.0f;
  const FontFace& caption = page.fonts.caption;
  list->AddRectFilled(ImVec2(x, at.y + 6.0f), ImVec2(x + 2.0f, at.y + layout.bannerSize - 4.0f), ink(p.primary));
  drawSpaced(list, caption, ImVec2(x + 18.0f, at.y + (layout.bannerSize - caption.size) / 2.0f + 1.0f),
             ink(p.textMuted), "CHOOSE YOUR CIVILISATION", 2.6f);
}

// Draws the heading and the scrolling rows, reports clicks, and then handles opening, focus and
// scrolling. Those last steps must stay before EndChild, because the scroll and focus calls act on
// the current window.
void CivilisationMenu::drawList(const PageContext& page, float width, float height,
                                const std::function<void(std::int64_t)>& select) {
  const Palette& p = page.palette;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  spacedText(page.fonts.caption, "CIVILISATIONS", p.textMuted, kCaptionSpacing * 1.2f);
  gap(2.0f);
  // A new line starts at the window's left edge: the list goes under its heading.
  ImGui::SetCursorScreenPos(ImVec2(origin.x, ImGui::GetCursorScreenPos().y));
  // As tall as its rows when there is room, else scrolling in what there is.
  const float rows = kCivRowHeight * static_cast<float>(civCount()) + 12.0f;
  // The heading's height is taken off first. The result is never less than one row, even when the
  // space is smaller than that; the 12 in `rows` is the child's padding of 6 above and below.
  const float listHeight = std::clamp(height - (ImGui::GetCursorScreenPos().y - origin.y), kCivRowHeight, rows);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 6.0f));
  ImGui::PushStyleColor(ImGuiCol_ChildBg, ImGui::ColorConvertU32ToFloat4(panelFill(p, 0.70f)));
  // One focus target for the whole list: arrows move the selection, not
  // ImGui's navigation highlight between rows.
  ImGui::BeginChild("Civilisation selection", ImVec2(width, listHeight), false,
                    ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_AlwaysUseWindowPadding);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
  // Without spacing the rows lie exactly kCivRowHeight apart, which listScrollTarget and the
  // opening scroll rely on.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));

  ImDrawList* list = ImGui::GetWindowDrawList();
  const float rowWidth = ImGui::GetContentRegionAvail().x;
  for (std::int64_t i = 0; i < civCount(); ++i) {
    const CivDef& def = civDefs()[static_cast<std::size_t>(i)];
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max(min.x + rowWidth, min.y + kCivRowHeight);
    // Every row uses the same button name, so the index is what keeps their ImGui ids apart.
    ImGui::PushID(static_cast<int>(i));
    // The button only takes the input; the row's look is drawn over its area afterwards. A click
    // on the row already shown is ignored, so it does not call `select` again.
    if (ImGui::InvisibleButton("##row", ImVec2(rowWidth, kCivRowHeight)) && i != shown_) select(i);
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();
    const bool on = i == shown_;
    const ImVec2 rowMin(min.x + 6.0f, min.y + 3.0f);
    const ImVec2 rowMax(max.x - 6.0f, max.y - 3.0f);
    if (on) {
      list->AddRectFilled(rowMin, rowMax, ink(p.primary, 0.17f), 8.0f);
      list->AddRectFilled(ImVec2(rowMin.x, rowMin.y + 8.0f), ImVec2(rowMin.x + 4.0f, rowMax.y - 8.0f), ink(p.primary),
                          2.0f);
    } else if (hovered) {
      list->AddRectFilled(rowMin, rowMax, ink(p.text, 0.06f), 8.0f);
    }
    // The player colour the civilisation plays in.
    const ImVec2 dot(rowMin.x + 22.0f, (min.y + max.y) / 2.0f);
    list->AddCircleFilled(dot, 6.0f, ink(def.color));
    list->AddCircle(dot, 6.0f, ink(0xFFFFFFFFu, 0.35f), 0, 1.0f);
    const FontFace& name = on ? page.fonts.strong : page.fonts.bodyFace();
    const FontFace& sub = page.fonts.small;
    const float textX = rowMin.x + 40.0f;
    list->AddText(name.font, name.size, ImVec2(textX, min.y + 8.0f), ink(on ? p.primary : p.text),
                  std::string(def.name).c_str());
    if (const CivHistory* history = civHistory(def.id)) {
      const std::string title(history->title);
      // Long titles are cut off before the arrow at the right end of the selected row. The clip
      // also stays within the list's own, so rows scrolled partly out of view do not spill.
      list->PushClipRect(rowMin, ImVec2(rowMax.x - 22.0f, rowMax.y), true);
      list->AddText(sub.font, sub.size * 0.87f, ImVec2(textX, min.y + 31.0f), ink(p.textMuted, on ? 0.95f : 0.75f),
                    title.c_str());
      list->PopClipRect();
    }
    if (on) {
      list->AddText(page.fonts.heading.font, page.fonts.heading.size, ImVec2(rowMax.x - 20.0f, min.y + 11.0f),
                    ink(p.primary), "›");
    }
  }
  ImGui::PopStyleVar();

  if (!listOpened_) {
    // Opens scrolled to the selected row, with the keyboard on the list.
    ImGui::SetScrollY(static_cast<float>(shown_) * kCivRowHeight);
    ImGui::SetWindowFocus();
    listOpened_ = true;
    // The list is already at the selected row, so a pending follow is dropped instead of starting
    // a second, animated scroll.
    listFollow_ = false;
  }
  listFocused_ = ImGui::IsWindowFocused();
  if (listFocused_) {
    const ImVec2 wmin = ImGui::GetWindowPos();
    const ImVec2 wsize = ImGui::GetWindowSize();
    // The foreground list lies above all windows, so neither the rows nor the child's clipping can
    // cover the focus outline.
    ImGui::GetForegroundDrawList()->AddRect(wmin, ImVec2(wmin.x + wsize.x, wmin.y + wsize.y), ink(p.primary, 0.30f),
                                            kPanelRounding, 0, 1.0f);
  }
  if (listFollow_) {
    listFollow_ = false;
    const float scroll = ImGui::GetScrollY();
    // The view is the child's height without its 12 of padding. Nothing comes back when the row is
    // already visible, and then a scroll under way simply carries on.
    if (const std::optional<float> target = listScrollTarget(scroll, ImGui::GetWindowHeight() - 12.0f, shown_)) {
      // A new scroll sets off from the current position, so holding an arrow key moves the list on
      // without jumping back.
      scrollFrom_ = scroll;
      scrollTo_ = std::clamp(*target, 0.0f, ImGui::GetScrollMaxY());
      scrollElapsed_ = 0.0;
      scrolling_ = true;
    }
  }
  if (scrolling_) {
    // The last step lands exactly on the target, however late it comes.
    const double t = scrollElapsed_ / kListScrollSeconds;
    // Going from 0 to 160, the list is at 140 after half the time. `scrolling_` clears once the
    // time is up, which hands the scroll position back to the mouse wheel.
    ImGui::SetScrollY(scrollFrom_ + (scrollTo_ - scrollFrom_) * easeOut(t));
    scrolling_ = t < 1.0;
  }
  ImGui::EndChild();
}

// Draws the selected civilisation's texts, crossfading from the previous ones in the same place.
void CivilisationMenu::drawDetails(const PageContext& page) {
  // Built once, on the first draw, with one entry per civilisation in table order, so the row
  // number is also the index here.
  static const std::vector<CivDetails> kDetails = [] {
    std::vector<CivDetails> all;
    for (std::int64_t civ = 0; civ < civCount(); ++civ) all.push_back(civDetails(civ));
    return all;
  }();
  if (detailsToTop_) {
    ImGui::SetScrollY(0.0f);
    detailsToTop_ = false;
  }
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  float bottom = origin.y;
  // Draws one civilisation at the shared origin with the given opacity. The group makes its whole
  // block the last item, so GetItemRectMax returns the lower edge of all its text.
  const auto layer = [&](std::int64_t civ, float alpha) {
    if (civ < 0 || civ >= civCount() || alpha <= 0.0f) return;
    ImGui::SetCursorScreenPos(origin);
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, alpha);
    ImGui::BeginGroup();
    drawCivDetails(page, kDetails[static_cast<std::size_t>(civ)]);
    ImGui::EndGroup();
    ImGui::PopStyleVar();
    bottom = std::max(bottom, ImGui::GetItemRectMax().y);
  };
  const auto t = static_cast<float>(details_.progress());
  // Old and new fade in opposite directions: at a quarter of the time they stand at 0.75 and 0.25.
  // When both are the same civilisation it is drawn once, at full strength.
  if (t < 1.0f && details_.from != details_.to) layer(details_.from, 1.0f - t);
  layer(details_.to, details_.from != details_.to ? t : 1.0f);
  // The cursor goes below the taller of the two layers, so options drawn after the details do not
  // overlap either of them during a fade.
  ImGui::SetCursorScreenPos(ImVec2(origin.x, bottom));
}

}  // namespace qv
