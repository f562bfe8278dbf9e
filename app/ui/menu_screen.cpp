/*
 * Runs the main menu: its controls edit one MatchSetup, and a background preview follows the map
 * that setup describes. Changes go through set(), which calls refresh() when the map differs;
 * refresh() waits on a timer, makePreview() builds or fetches the map, and finish() puts it on
 * show. Each request takes a number from generation_, and a result whose number is no longer the
 * latest is not shown. Start stays disabled while busy_ is set, so a match gets the map that
 * belongs to the setup.
 */
#include "app/ui/menu_screen.h"

#include "app/render/asset_locator.h"
#include "app/render/map_preview.h"
#include "app/ui/app.h"
#include "app/render/game_assets.h"
#include "app/ui/loading_screen.h"
#include "app/ui/map_preview_painter.h"
#include "app/ui/multiplayer_unavailable_screen.h"
#include "app/ui/screen_stack.h"
#include "app/ui/widgets.h"
#include "sim/content.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <exception>

namespace qv {

namespace {

constexpr float kCaptionSpacing = 1.8f;
// The preview panel is 1.25 times as wide as it is high.
constexpr float kPreviewAspect = 1.25f;

// civ is used directly as an index into civDefs(), so it must be a valid one.
std::string civName(std::int64_t civ) { return std::string(civDefs()[static_cast<std::size_t>(civ)].name); }

void heading(const PageContext& page, std::string_view text) {
  spacedText(page.fonts.caption, upperCase(text), page.palette.primary, kCaptionSpacing);
}

void note(const PageContext& page, std::string_view text) {
  wrappedText(page.fonts.small, page.palette.textMuted, text);
}

// A die: what "New map" does is roll one.
void drawDie(ImDrawList* list, ImVec2 min, ImVec2 max, ImU32 colour) {
  // All measures are fractions of the width, so the box is expected to be square. At 30 units the
  // outline runs from 6 to 24 and the outer pips sit 4.8 from the centre.
  const float s = max.x - min.x;
  list->AddRect(ImVec2(min.x + s * 0.2f, min.y + s * 0.2f), ImVec2(max.x - s * 0.2f, max.y - s * 0.2f), colour,
                s * 0.12f, 0, 1.6f);
  const ImVec2 c((min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f);
  const float d = s * 0.16f;
  for (const ImVec2 pip : {ImVec2(-d, -d), ImVec2(d, d), ImVec2(0, 0), ImVec2(d, -d), ImVec2(-d, d)}) {
    list->AddCircleFilled(ImVec2(c.x + pip.x, c.y + pip.y), s * 0.055f, colour);
  }
}

// ImGui calls this for the seed field. For the character filter, returning 1 discards the
// character. For an edit, the text goes through editSeed(), and if that answers with another text,
// the field's buffer is rewritten in place: typing "007" leaves "7".
int seedFieldCallback(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackCharFilter) return isSeedCharacter(data->EventChar) ? 0 : 1;
  if (data->EventFlag == ImGuiInputTextFlags_CallbackEdit) {
    // UserData is the `this` that drawMapOptions hands to InputText.
    auto* menu = static_cast<MenuScreen*>(data->UserData);
    const std::string typed(data->Buf, static_cast<std::size_t>(data->BufTextLen));
    const std::string shown = menu->editSeed(typed);
    if (shown != typed) {
      data->DeleteChars(0, data->BufTextLen);
      data->InsertChars(0, shown.c_str());
    }
  }
  return 0;
}

}  // namespace

std::string_view rulerWord(std::int64_t civ) { return unitName(units::king, civ); }

std::string opponentsLabel(std::int64_t opponents) {
  return std::to_string(opponents) + (opponents == 1 ? " opponent" : " opponents");
}

std::string againstText(const MatchSetup& setup) {
  const std::vector<std::int64_t> civs = setup.playerCivs();
  std::string text = "Against ";
  // Index 0 is the local player, so the opponents start at 1.
  for (std::size_t i = 1; i < civs.size(); ++i) {
    if (i > 1) text += ", ";
    text += civName(civs[i]);
  }
  return text + ".";
}

// Builds the number digit by digit: "007" gives 7, while "" and "12a" give none. The length limit
// comes first and keeps the result at 999999999 or less, so the sum cannot overflow.
std::optional<std::int64_t> parseSeed(std::string_view text) {
  if (text.empty() || text.size() > kSeedDigits) return std::nullopt;
  std::int64_t seed = 0;
  for (const char c : text) {
    if (!isSeedCharacter(static_cast<unsigned char>(c))) return std::nullopt;
    seed = seed * 10 + (c - '0');
  }
  return seed;
}

bool isSeedCharacter(unsigned int c) { return c >= '0' && c <= '9'; }

std::int64_t randomSeed(std::mt19937_64& rng) {
  return std::uniform_int_distribution<std::int64_t>(1, kMaxRandomSeed)(rng);
}

MatchStarter singlePlayerStarter() {
  MatchStarter starter;
  starter.prefetch = [](App& app) { app.shared().prefetch(); };
  starter.start = [](App&, const SinglePlayerMatch& match) -> std::unique_ptr<Screen> {
    // The match is captured by value because the load runs later, from the loading screen's
    // enter(), when the reference passed in here may be gone.
    LoadingScreen::Start load = [match](App& app) {
      return GameAssets::load(app.shared(), match.map, match.civs, match.starts, match.seed, match.victory);
    };
    // The game screen opens over the person's own town.
    return std::make_unique<LoadingScreen>(std::move(load), GameViewStart{});
  };
  return starter;
}

// Members initialise in the order they are declared, and setup_ is declared before seedText_ and
// page_, which read it. Work that needs app() waits for enter().
MenuScreen::MenuScreen(MatchStarter starter)
    : starter_(std::move(starter)),
      setup_(lastMatchSetup()),
      seedText_(std::to_string(setup_.seed())),
      rng_(std::random_device{}()),
      page_(setup_.civ()) {}

void MenuScreen::enter() {
  // Uncovered again (the multiplayer screen closed): nothing to start.
  if (entered_) return;
  entered_ = true;
  if (starter_.prefetch) starter_.prefetch(app());
  page_.prepare(app().loop(), app().assets());
  refresh();
}

void MenuScreen::update(double seconds) { page_.update(seconds); }

// Lets the keyboard walk the civilisation list while the list has focus. A list key counts as
// handled even when it leaves the choice where it was.
bool MenuScreen::input(const InputEvent& event) {
  if (event.type != InputType::keyDown || !page_.listFocused()) return false;
  const std::optional<ListKey> key = listKeyFor(event.key);
  if (!key) return false;
  const std::int64_t civ = civAfterKey(setup_.civ(), *key, static_cast<std::int64_t>(civDefs().size()));
  if (civ != setup_.civ()) set(setup_.copyWith({.civ = civ}));
  return true;
}

// Every change of the setup passes through here. The seed text is brought back to the plain number
// as well, so a field left empty shows the current seed again after the next change of any option.
void MenuScreen::set(const MatchSetup& setup) {
  // Kept so that sameMap() can compare the two setups once setup_ is overwritten.
  const MatchSetup old = setup_;
  setup_ = setup;
  const std::string seed = std::to_string(setup_.seed());
  if (seedText_ != seed) seedText_ = seed;
  if (!setup_.sameMap(old)) refresh();
}

// Stores the text before calling set(), which may replace it with the plain number, and returns
// whatever is left. Text that is no seed, such as an empty field, stays as typed while setup_
// keeps its last seed.
std::string MenuScreen::editSeed(std::string text) {
  seedText_ = std::move(text);
  if (const std::optional<std::int64_t> seed = parseSeed(seedText_)) set(setup_.copyWith({.seed = *seed}));
  return seedText_;
}

void MenuScreen::newMap() { set(setup_.copyWith({.seed = randomSeed(rng_)})); }

// Restarts the wait and makes earlier requests stale. Typing three digits within 180 ms of each
// other raises generation_ three times, but only the last timer gets to run.
void MenuScreen::refresh() {
  refreshTimer_.cancel();
  const std::uint64_t ticket = ++generation_;
  // Blocks Start and shows the spinner until finish() accepts a result; the old preview stays on
  // show meanwhile.
  busy_ = true;
  // The timer is a member: it dies with the screen, so `this` stays valid.
  refreshTimer_ = app().loop().after(kPreviewDelay, [this, ticket] { makePreview(ticket); });
}

// The Earth comes from a shared future and is turned into a preview once; a random map is
// generated here on the loop, after a second short wait. Both end in finish() with the ticket they
// were asked for.
void MenuScreen::makePreview(std::uint64_t ticket) {
  if (setup_.mapKind() == MapKind::earth) {
    app().shared().earthMap().then(guard([this, ticket](const Future<std::shared_ptr<const WorldMap>>& earth) {
      if (earth.failed()) {
        // An error from a request that has been overtaken says nothing about the map now wanted.
        if (ticket == generation_) previewError_ = earth.errorText();
        return;
      }
      // Filled even for a stale ticket, since the Earth's picture does not depend on the setup.
      // Copies of this preview share the picture by pointer, so its texture is uploaded once and
      // then reused.
      if (!earthPreview_) {
        const std::shared_ptr<const WorldMap>& map = earth.get();
        earthPreview_ = MapPreview{MapKind::earth, map, {},
                                   std::make_shared<PreviewPicture>(PreviewPicture{mapPreviewPicture(*map), {}})};
      }
      finish(ticket, *earthPreview_);
    }));
    return;
  }
  // Timers run at the start of a frame: this one lets the frame that shows
  // the spinner finish before the one that generates the map.
  refreshTimer_ = app().loop().after(kGenerateDelay, [this, ticket] {
    if (ticket != generation_) return;
    try {
      GeneratedMap generated = setup_.generate();
      ++mapsGenerated_;
      auto map = std::make_shared<const WorldMap>(std::move(generated.map));
      // The picture is made while `map` still holds the world; the next line moves it away.
      auto picture = std::make_shared<PreviewPicture>(PreviewPicture{mapPreviewPicture(*map), {}});
      finish(ticket, MapPreview{MapKind::random, std::move(map), std::move(generated.starts), std::move(picture)});
    } catch (const std::exception& e) {
      previewError_ = e.what();
    }
  });
}

void MenuScreen::finish(std::uint64_t ticket, MapPreview preview) {
  // A result that was overtaken must not replace the preview or clear busy_, because the newer
  // request is still under way.
  if (ticket != generation_) return;
  preview_ = std::move(preview);
  busy_ = false;
  previewError_.clear();
}

std::vector<std::int64_t> MenuScreen::previewStarts() const {
  if (!preview_) return {};
  // Goes by the kind of the preview on show, not of the setup: just after a switch from Earth to
  // Random the two differ. Working out the capitals on each call lets the markers follow a change
  // of civilisation without a new map.
  if (preview_->kind == MapKind::earth) return earthStarts(*preview_->map, setup_.playerCivs());
  return preview_->starts;
}

void MenuScreen::start() {
  // Repeats the button's condition, as start() is public. While busy_ is set, preview_ may still
  // belong to the previous setup.
  if (!preview_ || busy_) return;
  // The constructor reads this back through lastMatchSetup(), so the next menu opens with the same
  // choices.
  setLastMatchSetup(setup_);
  SinglePlayerMatch match{preview_->map, setup_.playerCivs(), previewStarts(), setup_.seed(), setup_.victory()};
  app().screens().replace(starter_.start(app(), match));
}

void MenuScreen::openMultiplayer() { app().screens().push(std::make_unique<MultiplayerUnavailableScreen>()); }

void MenuScreen::draw(const ScreenContext& context) {
  // page_ owns the layout and calls back for the parts that belong to the menu: a civilisation was
  // picked, draw the options, draw the start row.
  page_.draw(
      context, setup_.civ(), [this](std::int64_t civ) { set(setup_.copyWith({.civ = civ})); },
      [this](const PageContext& page) { drawOptions(page); }, [this](const PageContext& page) { drawStart(page); });
}

// Each control calls set() as soon as it is used, so the texts further down already describe the
// new choice in the same frame.
void MenuScreen::drawOptions(const PageContext& page) {
  const Palette& p = page.palette;
  spacedText(page.fonts.caption, "NEW GAME", p.textMuted, kCaptionSpacing * 1.3f);

  heading(page, "Victory condition");
  // A width of -FLT_MIN stretches the next item to the right edge.
  ImGui::SetNextItemWidth(-FLT_MIN);
  if (ImGui::BeginCombo("##victory", std::string(victoryTitle(setup_.victory())).c_str())) {
    for (const VictoryCondition v : {VictoryCondition::conquest, VictoryCondition::regicide}) {
      const bool selected = v == setup_.victory();
      // Picking the entry that is already chosen changes nothing, so set() is not called.
      if (ImGui::Selectable(std::string(victoryTitle(v)).c_str(), selected) && !selected) {
        set(setup_.copyWith({.victory = v}));
      }
      if (selected) ImGui::SetItemDefaultFocus();
    }
    ImGui::EndCombo();
  }
  note(page, victoryDescription(setup_.victory()));
  if (setup_.victory() == VictoryCondition::regicide) {
    wrappedText(page.fonts.small, p.text, "Your ruler: " + std::string(rulerWord(setup_.civ())));
  }
  gap(1.0f);

  heading(page, "Opponents");
  ImGui::SetNextItemWidth(-FLT_MIN);
  if (ImGui::BeginCombo("##opponents", opponentsLabel(setup_.opponents()).c_str())) {
    for (std::int64_t n = kMinOpponents; n <= kMaxOpponents; ++n) {
      const bool selected = n == setup_.opponents();
      if (ImGui::Selectable(opponentsLabel(n).c_str(), selected) && !selected) set(setup_.copyWith({.opponents = n}));
      if (selected) ImGui::SetItemDefaultFocus();
    }
    ImGui::EndCombo();
  }
  note(page, againstText(setup_));
  gap(1.0f);

  heading(page, "Map");
  drawMapOptions(page);
  gap(1.0f);

  heading(page, "Starting positions");
  drawPreviewPanel(page);
}

// The kind switch is always there; flavour, size and seed concern random maps only, so the Earth
// returns early.
void MenuScreen::drawMapOptions(const PageContext& page) {
  static constexpr std::string_view kKinds[] = {"Earth", "Random"};
  int kind = setup_.mapKind() == MapKind::earth ? 0 : 1;
  if (segmented("map-kind", kKinds, kind, page.palette, page.fonts.strong)) {
    set(setup_.copyWith({.mapKind = kind == 0 ? MapKind::earth : MapKind::random}));
  }
  if (setup_.mapKind() == MapKind::earth) {
    note(page, "The whole world. Every civ starts at its historical capital.");
    return;
  }

  // One chip per flavour, flowing onto as many rows as the panel needs.
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  constexpr float kChipGap = 6.0f;
  for (int f = 0; f < kMapFlavourCount; ++f) {
    const auto flavour = static_cast<MapFlavour>(f);
    const std::string_view label = flavourLabel(flavour);
    // The item rectangle is that of the previous chip, hence f > 0. With the right edge at 300 and
    // the last chip ending at 220, a chip 70 wide ends at 296 and stays on the row; one 80 wide
    // would end at 306 and starts a new row.
    if (f > 0 && ImGui::GetItemRectMax().x + kChipGap + chipWidth(page.fonts.small, label) <= right) {
      ImGui::SameLine(0.0f, kChipGap);
    }
    if (chip(label, flavour == setup_.flavour(), page.palette, page.fonts.small) && flavour != setup_.flavour()) {
      set(setup_.copyWith({.flavour = flavour}));
    }
  }
  note(page, flavourDescription(setup_.flavour()));

  static constexpr std::string_view kSizes[] = {"Small", "Medium", "Large"};
  // The labels in kSizes stand in the order of kMapSizes, so one index serves both: 256 is 1,
  // "Medium". A size that is not on offer gives -1, which matches no label.
  const auto* size = std::find(std::begin(kMapSizes), std::end(kMapSizes), setup_.mapSize());
  int sizeIndex = size == std::end(kMapSizes) ? -1 : static_cast<int>(size - std::begin(kMapSizes));
  if (segmented("map-size", kSizes, sizeIndex, page.palette, page.fonts.strong)) {
    set(setup_.copyWith({.mapSize = kMapSizes[sizeIndex]}));
  }

  // "Seed", the digits, and the die that rolls a new one.
  const float rowHeight = ImGui::GetFrameHeight();
  ImGui::AlignTextToFramePadding();
  ImGui::PushFont(page.fonts.small.font);
  ImGui::TextColored(toImVec4(page.palette.textMuted), "Seed");
  ImGui::PopFont();
  ImGui::SameLine();
  // Leaves room for the die, a square as high as the row, and the gap before it.
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - rowHeight - ImGui::GetStyle().ItemSpacing.x);
  // copy() writes no terminator; the zeroed extra byte provides it. The buffer is refilled from
  // seedText_ every frame, but ImGui edits its own copy while the field is active, which is why
  // corrections go through the callback. The buffer's size also limits typing to nine digits.
  char buffer[kSeedDigits + 1] = {};
  seedText_.copy(buffer, kSeedDigits);
  ImGui::InputText("##seed", buffer, sizeof buffer,
                   ImGuiInputTextFlags_CallbackCharFilter | ImGuiInputTextFlags_CallbackEdit, seedFieldCallback, this);
  ImGui::SameLine();
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 max(min.x + rowHeight, min.y + rowHeight);
  // The button only takes the click and the hover; the die is painted over its rectangle
  // afterwards.
  if (ImGui::InvisibleButton("##new-map", ImVec2(rowHeight, rowHeight))) newMap();
  const bool hovered = ImGui::IsItemHovered();
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddRectFilled(min, max, ink(hovered ? page.palette.outline : page.palette.surfaceHigh), 6.0f);
  drawDie(list, min, max, ink(hovered ? page.palette.text : page.palette.primary));
  if (hovered) ImGui::SetTooltip("New map");
}

void MenuScreen::drawPreviewPanel(const PageContext& page) {
  const Palette& p = page.palette;
  const float width = ImGui::GetContentRegionAvail().x;
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 size(width, std::round(width / kPreviewAspect));
  const ImVec2 max(min.x + size.x, min.y + size.y);
  // Reserves the panel's space in the layout, since what is painted through the draw list takes
  // none. A width of 320 gives a panel 256 high.
  ImGui::Dummy(size);
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddRectFilled(min, max, ink(0xFF05080Au, 0.78f), 10.0f);
  list->AddRect(min, max, ink(p.outline, 0.7f), 10.0f);
  if (preview_) {
    PreviewPicture& picture = *preview_->picture;
    // Uploaded on first draw and kept with the picture, so later frames reuse it.
    if (!picture.texture) picture.texture = std::make_unique<Texture>(picture.image, TextureOptions{TextureFilter::mipmapped});
    std::vector<std::uint32_t> colours;
    // Same order as the start cells, local player first, so that each marker gets its own player's
    // colour.
    for (const std::int64_t civ : setup_.playerCivs()) colours.push_back(civDefs()[static_cast<std::size_t>(civ)].color);
    const std::vector<std::int64_t> starts = previewStarts();
    list->PushClipRect(min, max, true);
    const ImVec2 inset(8.0f, 8.0f);
    paintMapPreview(list, ImVec2(min.x + inset.x, min.y + inset.y), ImVec2(size.x - 2 * inset.x, size.y - 2 * inset.y),
                    reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(picture.texture->id())), *preview_->map,
                    starts, colours);
    list->PopClipRect();
  }
  if (busy_) {
    // Dims the outdated map under the spinner; before the first preview there is nothing to dim.
    if (preview_) list->AddRectFilled(min, max, ink(0xFF05080Au, 0.45f), 10.0f);
    drawSpinner(list, ImVec2((min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f), 15.0f, ink(p.primary), page.seconds);
  }
  if (!previewError_.empty()) wrappedText(page.fonts.small, 0xFFFF8A80u, "No preview: " + previewError_);
}

void MenuScreen::drawStart(const PageContext& page) {
  // Start takes the eye and most of the row; Multiplayer sits beside it.
  const float width = ImGui::GetContentRegionAvail().x;
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // At width 400 and spacing 8, Multiplayer gets 160 and Start the remaining 232.
  const float side = std::round(width * 0.4f);
  if (bigButton("Start", ImVec2(width - side - spacing, 44.0f), ButtonKind::filled, preview_.has_value() && !busy_,
                page.palette, page.fonts.heading)) {
    start();
  }
  ImGui::SameLine();
  if (bigButton("Multiplayer", ImVec2(side, 44.0f), ButtonKind::outlined, true, page.palette, page.fonts.small)) {
    openMultiplayer();
  }
}

}  // namespace qv
