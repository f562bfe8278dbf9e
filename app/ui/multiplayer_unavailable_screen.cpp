/*
 * Centres a small notice card in the window and leaves by popping itself off the screen stack.
 * Escape and the Back button share back(), which only queues the pop, so draw() can still close
 * its ImGui window after a click.
 */
#include "app/ui/multiplayer_unavailable_screen.h"

#include "app/ui/app.h"
#include "app/ui/screen_stack.h"
#include "app/ui/widgets.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace qv {

bool MultiplayerUnavailableScreen::input(const InputEvent& event) {
  if (event.type != InputType::keyDown || event.key != "Escape") return false;
  back();
  return true;
}

void MultiplayerUnavailableScreen::back() { app().screens().pop(); }

void MultiplayerUnavailableScreen::draw(const ScreenContext& context) {
  const Palette& p = context.palette;
  const Fonts& fonts = context.fonts;
  // In a 1280 by 720 window the card is 520 wide with its corner at (380, 242). A window 400 wide
  // narrows it to 368, leaving 16 units on either side.
  const ImVec2 card(std::min(520.0f, context.width - 32.0f), 236.0f);
  const ImVec2 min(std::round((context.width - card.x) / 2.0f), std::round((context.height - card.y) / 2.0f));
  ImGui::SetNextWindowPos(min);
  ImGui::SetNextWindowSize(card);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(32.0f, 28.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 14.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, toImVec4(p.surface));
  ImGui::Begin("##multiplayer", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  spacedText(fonts.caption, "MULTIPLAYER", p.primaryHovered, 2.0f);
  gap(2.0f);
  wrappedText(fonts.heading, p.text, kMultiplayerUnavailable);
  wrappedText(fonts.small, p.textMuted,
              "Matches against other people over the network are still being built. Single-player matches "
              "against computer opponents start from the menu.");
  gap(6.0f);
  if (bigButton("Back", ImVec2(140.0f, 40.0f), ButtonKind::outlined, true, p, fonts.strong)) back();
  ImGui::End();
  // These pops must match the one colour and three style variables pushed above, or the card's
  // style would carry over into later windows.
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
}

}  // namespace qv
