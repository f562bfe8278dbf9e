/*
 * Paints custom controls, text and gradients straight into ImGui draw lists. A clickable control
 * submits an InvisibleButton for its hit test, then draws over that rectangle in palette colours
 * passed through ink. Drawing into a list does not move the layout cursor, so other widgets claim
 * their space with a Dummy. beginBox and endBox share a stack of open boxes and must be called in
 * pairs, with the contents submitted in between. The spinner and the bar keep no state: their pose
 * follows from the seconds passed in.
 */
#include "app/ui/widgets.h"

#include "app/render/art_paint.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace qv {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kControlRounding = 8.0f;
constexpr float kButtonRounding = 10.0f;

ImVec2 textSize(const FontFace& face, std::string_view text) {
  return face.font->CalcTextSizeA(face.size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
}

// Rounds to whole units to keep glyphs sharp: text 33 wide between x 10 and 110 starts at 43.5,
// drawn at 44. Text wider than the rectangle spills out evenly on both sides.
void centredText(ImDrawList* list, const FontFace& face, ImVec2 min, ImVec2 max, ImU32 colour, std::string_view text) {
  const ImVec2 size = textSize(face, text);
  const ImVec2 at(std::round((min.x + max.x - size.x) / 2.0f), std::round((min.y + max.y - size.y) / 2.0f));
  list->AddText(face.font, face.size, at, colour, text.data(), text.data() + text.size());
}

// Keeps the part of a convex polygon where side(p) >= 0; side is linear.
template <class Side>
std::vector<ImVec2> clipPolygon(const std::vector<ImVec2>& polygon, Side side) {
  std::vector<ImVec2> out;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const ImVec2 a = polygon[i];
    const ImVec2 b = polygon[(i + 1) % polygon.size()];
    const float sa = side(a);
    const float sb = side(b);
    if (sa >= 0.0f) out.push_back(a);
    if ((sa >= 0.0f) != (sb >= 0.0f)) {
      // The ends lie on different sides here, so sa - sb is never zero. With sa = 3 and sb = -1
      // the crossing is 3/4 of the way from a to b.
      const float k = sa / (sa - sb);
      out.emplace_back(a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k);
    }
  }
  return out;
}

// Needs at least one stop, in ascending order of `at`; outside their range the end colours hold.
// Between stops at 0 and 0.5, t = 0.125 mixes in a quarter of the second colour.
Argb colourAt(std::span<const GradientStop> stops, float t) {
  if (t <= stops.front().at) return stops.front().colour;
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].at) {
      const float span = stops[i].at - stops[i - 1].at;
      const double k = span > 0.0f ? (t - stops[i - 1].at) / span : 1.0;
      return art::mix(stops[i - 1].colour, stops[i].colour, k);
    }
  }
  return stops.back().colour;
}

// What endBox needs from beginBox. Held by pointer, so the splitter, which owns the channel
// buffers, stays in place while the stack grows.
struct OpenBox {
  ImDrawListSplitter splitter;
  ImDrawList* list = nullptr;
  ImVec2 min;
  float width = 0.0f;
  ImVec2 padding;
};

// The boxes begun and not yet ended, innermost last.
std::vector<std::unique_ptr<OpenBox>>& openBoxes() {
  static std::vector<std::unique_ptr<OpenBox>> boxes;
  return boxes;
}

}  // namespace

// Opacity scales the colour's own alpha, and GetColorU32 then applies the style's global alpha, so
// these widgets fade along with ImGui's own.
ImU32 ink(Argb colour, float opacity) {
  ImVec4 c = toImVec4(colour);
  c.w *= opacity;
  return ImGui::GetColorU32(c);
}

// Saves the whole style, not just the colours, because applyTheme also changes rounding, padding
// and spacing.
ScopedTheme::ScopedTheme(const Palette& palette) : saved_(ImGui::GetStyle()) { applyTheme(palette, ImGui::GetStyle()); }

// Style edits made inside the scope are undone too. Nested scopes must end in reverse order, and
// style pushes made inside must be popped before this runs.
ScopedTheme::~ScopedTheme() { ImGui::GetStyle() = saved_; }

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Changes ASCII letters only; the bytes of a multi-byte UTF-8 character are all above this
    // range and pass through intact.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Advances are stored at the rasterised size, hence the scale. Spacing goes between letters, not
// after the last: three letters spaced by 2 add 4.
float spacedWidth(const FontFace& face, std::string_view text, float spacing) {
  const float scale = face.size / face.font->FontSize;
  float width = 0.0f;
  int letters = 0;
  for (const char* s = text.data(); s < text.data() + text.size();) {
    unsigned int c = 0;
    // Steps by code point rather than byte, so an accented letter counts once.
    s += ImTextCharFromUtf8(&c, s, text.data() + text.size());
    width += face.font->GetCharAdvance(static_cast<ImWchar>(c)) * scale;
    ++letters;
  }
  return width + spacing * static_cast<float>(std::max(0, letters - 1));
}

void drawSpaced(ImDrawList* list, const FontFace& face, ImVec2 at, ImU32 colour, std::string_view text,
                float spacing) {
  const float scale = face.size / face.font->FontSize;
  float x = at.x;
  for (const char* s = text.data(); s < text.data() + text.size();) {
    unsigned int c = 0;
    const int length = ImTextCharFromUtf8(&c, s, text.data() + text.size());
    // Only the drawn position is rounded; x keeps its fraction so errors don't add up. Steps of
    // 7.4 from 0 draw at 0, 7 and 15.
    list->AddText(face.font, face.size, ImVec2(std::round(x), at.y), colour, s, s + length);
    x += face.font->GetCharAdvance(static_cast<ImWchar>(c)) * scale + spacing;
    s += length;
  }
}

void spacedText(const FontFace& face, std::string_view text, Argb colour, float spacing) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  drawSpaced(ImGui::GetWindowDrawList(), face, at, ink(colour), text, spacing);
  ImGui::Dummy(ImVec2(spacedWidth(face, text, spacing), face.size));
}

void wrappedText(const FontFace& face, Argb colour, std::string_view text) {
  ImGui::PushFont(face.font);
  ImGui::PushStyleColor(ImGuiCol_Text, toImVec4(colour));
  // Zero wraps at the right edge of the window's content region.
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

void beginBox(float width, ImVec2 padding) {
  auto box = std::make_unique<OpenBox>();
  box->list = ImGui::GetWindowDrawList();
  box->min = ImGui::GetCursorScreenPos();
  box->width = width;
  box->padding = padding;
  // The contents go on the upper channel; the box, sized once they are
  // known, on the lower one beneath them.
  box->splitter.Split(box->list, 2);
  box->splitter.SetCurrentChannel(box->list, 1);
  ImGui::SetCursorScreenPos(ImVec2(box->min.x + padding.x, box->min.y + padding.y));
  // The group turns the contents into one item, whose rectangle gives endBox the height.
  ImGui::BeginGroup();
  // Wrap positions are local to the window, and the cursor already stands inside the left padding,
  // so both paddings come off: a box 300 wide with padding 16 wraps 268 after the text's start.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width - 2.0f * padding.x);
  openBoxes().push_back(std::move(box));
}

void endBox(ImU32 fill, ImU32 border, float rounding) {
  // An endBox with no open box does nothing.
  if (openBoxes().empty()) return;
  const std::unique_ptr<OpenBox> box = std::move(openBoxes().back());
  openBoxes().pop_back();
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
  // Must directly follow EndGroup, while the group is still the last item. The width is the one
  // given to beginBox; contents ending at y 180 with padding 12 put the bottom at 192.
  const ImVec2 max(box->min.x + box->width, ImGui::GetItemRectMax().y + box->padding.y);
  box->splitter.SetCurrentChannel(box->list, 0);
  box->list->AddRectFilled(box->min, max, fill, rounding);
  if ((border & IM_COL32_A_MASK) != 0) box->list->AddRect(box->min, max, border, rounding);
  box->splitter.Merge(box->list);
  // Goes back to the corner and claims the whole box, padding included, so that the next item
  // starts below its border.
  ImGui::SetCursorScreenPos(box->min);
  ImGui::Dummy(ImVec2(box->width, max.y - box->min.y));
}

// The style's item spacing still applies on both sides: with applyTheme's 8, gap(10) leaves 26
// between neighbours.
void gap(float height) { ImGui::Dummy(ImVec2(0.0f, height)); }

bool segmented(const char* id, std::span<const std::string_view> labels, int& selected, const Palette& palette,
               const FontFace& face) {
  // Also keeps the division by the label count below from dividing by zero.
  if (labels.empty()) return false;
  ImGui::PushID(id);
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  const float height = std::round(face.size + 18.0f);
  list->AddRectFilled(origin, ImVec2(origin.x + width, origin.y + height), ink(palette.surfaceHigh, 0.85f),
                      kControlRounding);
  list->AddRect(origin, ImVec2(origin.x + width, origin.y + height), ink(palette.outline, 0.6f), kControlRounding);
  const float segment = width / static_cast<float>(labels.size());
  bool changed = false;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const ImVec2 min(origin.x + segment * static_cast<float>(i), origin.y);
    const ImVec2 max(min.x + segment, origin.y + height);
    ImGui::SetCursorScreenPos(min);
    ImGui::PushID(static_cast<int>(i));
    const bool clicked = ImGui::InvisibleButton("##segment", ImVec2(segment, height));
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();
    // Read before the click is applied, so a newly clicked segment is painted as selected from the
    // next frame. Clicking the selected one reports no change.
    const bool on = static_cast<int>(i) == selected;
    if (clicked && !on) {
      selected = static_cast<int>(i);
      changed = true;
    }
    const ImVec2 innerMin(min.x + 3.0f, min.y + 3.0f);
    const ImVec2 innerMax(max.x - 3.0f, max.y - 3.0f);
    if (on) {
      list->AddRectFilled(innerMin, innerMax, ink(palette.primary), kControlRounding - 2.0f);
    } else if (hovered) {
      list->AddRectFilled(innerMin, innerMax, ink(palette.outline, 0.7f), kControlRounding - 2.0f);
    }
    centredText(list, face, min, max, ink(on ? palette.onPrimary : hovered ? palette.text : palette.textMuted),
                labels[i]);
  }
  // Submits the control again as one item, so that what follows is laid out against its full width
  // rather than the last segment.
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(ImVec2(width, height));
  ImGui::PopID();
  return changed;
}

float chipWidth(const FontFace& face, std::string_view label) { return std::round(textSize(face, label).x + 22.0f); }

bool chip(std::string_view label, bool selected, const Palette& palette, const FontFace& face) {
  const ImVec2 size(chipWidth(face, label), std::round(face.size + 12.0f));
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 max(min.x + size.x, min.y + size.y);
  // The label is the ID, so two chips with equal labels need different ID scopes around them. The
  // caller owns the selected state and must update it on a click.
  ImGui::PushID(label.data(), label.data() + label.size());
  const bool clicked = ImGui::InvisibleButton("##chip", size);
  const bool hovered = ImGui::IsItemHovered();
  ImGui::PopID();
  ImDrawList* list = ImGui::GetWindowDrawList();
  const float rounding = size.y / 2.0f;
  if (selected) {
    list->AddRectFilled(min, max, ink(palette.primary), rounding);
  } else {
    list->AddRectFilled(min, max, ink(hovered ? palette.outline : palette.surfaceHigh, hovered ? 0.8f : 0.6f),
                        rounding);
    list->AddRect(min, max, ink(palette.outline), rounding);
  }
  centredText(list, face, min, max, ink(selected ? palette.onPrimary : hovered ? palette.text : palette.textMuted),
              label);
  return clicked;
}

bool bigButton(std::string_view label, ImVec2 size, ButtonKind kind, bool enabled, const Palette& palette,
               const FontFace& face) {
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 max(min.x + size.x, min.y + size.y);
  ImGui::PushID(label.data(), label.data() + label.size());
  // Submitted even when disabled, so the layout stays the same; `enabled` masks the results
  // instead. ImGui requires a size that is not zero in either direction.
  const bool clicked = ImGui::InvisibleButton("##button", size);
  const bool hovered = enabled && ImGui::IsItemHovered();
  const bool held = enabled && ImGui::IsItemActive();
  ImGui::PopID();
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  ImDrawList* list = ImGui::GetWindowDrawList();
  // Disabled controls keep their shape but lose most of their ink.
  const float opacity = enabled ? 1.0f : 0.38f;
  if (kind == ButtonKind::filled) {
    // Held is tested first, since a pressed button is usually hovered as well.
    const Argb fill = held ? palette.primaryActive : hovered ? palette.primaryHovered : palette.primary;
    list->AddRectFilled(min, max, ink(fill, opacity), kButtonRounding);
    centredText(list, face, min, max, ink(palette.onPrimary, enabled ? 1.0f : 0.7f), label);
  } else {
    if (hovered || held) list->AddRectFilled(min, max, ink(palette.primary, held ? 0.22f : 0.12f), kButtonRounding);
    list->AddRect(min, max, ink(palette.primary, 0.85f * opacity), kButtonRounding, 0, 1.5f);
    centredText(list, face, min, max, ink(palette.primary, opacity), label);
  }
  return clicked && enabled;
}

void drawSpinner(ImDrawList* list, ImVec2 centre, float radius, ImU32 colour, double seconds) {
  // The full ring behind the arc has the same colour at a fifth of its alpha: 255 becomes 51.
  const ImU32 track = (colour & ~IM_COL32_A_MASK) | (((colour >> IM_COL32_A_SHIFT) & 0xFF) / 5 << IM_COL32_A_SHIFT);
  list->AddCircle(centre, radius, track, 48, 3.0f);
  // The arc turns steadily and breathes between a short and a long sweep.
  const float start = static_cast<float>(std::fmod(seconds * 1.2, 1.0)) * 2.0f * kPi;
  // Ranges from 0.3 to 1.5 pi, that is 54 to 270 degrees, so the arc neither vanishes nor closes
  // into a ring.
  const float sweep = kPi * (0.9f + 0.6f * static_cast<float>(std::sin(seconds * 3.0)));
  list->PathArcTo(centre, radius, start, start + sweep, 32);
  list->PathStroke(colour, 0, 3.0f);
}

void drawIndeterminateBar(ImDrawList* list, ImVec2 min, ImVec2 max, ImU32 track, ImU32 bar, double seconds) {
  const float rounding = (max.y - min.y) / 2.0f;
  list->AddRectFilled(min, max, track, rounding);
  const float width = max.x - min.x;
  const float lit = width * 0.35f;
  const auto phase = static_cast<float>(std::fmod(seconds, 1.5) / 1.5);
  // Runs from wholly left of the track to wholly right of it, and the clamps below cut off the
  // overhang. On a track 200 wide the lit part is 70, and at half phase it covers 65 to 135.
  const float left = min.x - lit + phase * (width + lit);
  const float x0 = std::max(min.x, left);
  const float x1 = std::min(max.x, left + lit);
  if (x1 > x0) list->AddRectFilled(ImVec2(x0, min.y), ImVec2(x1, max.y), bar, rounding);
}

void drawLinearGradient(ImDrawList* list, ImVec2 min, ImVec2 max, ImVec2 from, ImVec2 to,
                        std::span<const GradientStop> stops) {
  if (stops.empty() || max.x <= min.x || max.y <= min.y) return;
  const ImVec2 d(to.x - from.x, to.y - from.y);
  const float length2 = d.x * d.x + d.y * d.y;
  // Equal end points give no direction and would divide by zero in tOf, so the last colour fills
  // the rectangle.
  if (length2 <= 0.0f) {
    list->AddRectFilled(min, max, ink(stops.back().colour));
    return;
  }
  // Projects a point onto the line: 0 at `from`, 1 at `to`, beyond that outside. From (0,0) to
  // (100,0), the point (25,80) gives 0.25.
  const auto tOf = [&](ImVec2 p) { return ((p.x - from.x) * d.x + (p.y - from.y) * d.y) / length2; };
  const std::vector<ImVec2> rect = {min, ImVec2(max.x, min.y), max, ImVec2(min.x, max.y)};
  const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
  // Bands: before the first stop, between each pair, after the last.
  for (std::size_t band = 0; band <= stops.size(); ++band) {
    // Each band is cut afresh from the whole rectangle, which puts vertices on every stop line
    // that crosses it. Vertex colours are blended only between corners, so an uncut middle stop
    // would be lost.
    std::vector<ImVec2> polygon = rect;
    if (band > 0) {
      const float lo = stops[band - 1].at;
      polygon = clipPolygon(polygon, [&](ImVec2 p) { return tOf(p) - lo; });
    }
    if (band < stops.size()) {
      const float hi = stops[band].at;
      polygon = clipPolygon(polygon, [&](ImVec2 p) { return hi - tOf(p); });
    }
    // The band lies outside the rectangle or only touches it.
    if (polygon.size() < 3) continue;
    const int n = static_cast<int>(polygon.size());
    list->PrimReserve((n - 2) * 3, n);
    // Read after PrimReserve, which may restart the vertex numbering, and before PrimWriteVtx,
    // which advances it.
    const auto base = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
    for (const ImVec2& p : polygon) list->PrimWriteVtx(p, uv, ink(colourAt(stops, tOf(p))));
    // A fan from the first vertex, valid because the clipped polygon stays convex. Four corners
    // give triangles 0-1-2 and 0-2-3, matching the six indices reserved.
    for (int i = 1; i + 1 < n; ++i) {
      list->PrimWriteIdx(base);
      list->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
      list->PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
    }
  }
}

}  // namespace qv
