#include "app/ui/loading_screen.h"

#include "app/ui/app.h"
#include "app/ui/screen_stack.h"

#include <imgui.h>

namespace qv {

LoadingScreen::LoadingScreen(Start start, GameViewStart view) : start_(std::move(start)), view_(std::move(view)) {}

void LoadingScreen::enter() {
  if (loading_.valid()) return;
  try {
    loading_ = start_(app());
  } catch (const std::exception& e) {
    failure_ = e.what();
    return;
  }
  loading_.then(guard([this](const Future<std::shared_ptr<GameAssets>>& done) {
    if (done.failed()) {
      failure_ = done.errorText();
      return;
    }
    app().screens().replace(std::make_unique<GameScreen>(done.get(), view_));
  }));
}

void LoadingScreen::draw(const ScreenContext& context) {
  const std::string message = failure_.empty() ? "Preparing the match..." : "Failed to load: " + failure_;
  const ImVec2 size = ImGui::CalcTextSize(message.c_str());
  ImGui::GetForegroundDrawList()->AddText(ImVec2((context.width - size.x) / 2, (context.height - size.y) / 2),
                                          ImGui::ColorConvertFloat4ToU32(toImVec4(context.palette.text)),
                                          message.c_str());
}

}  // namespace qv
