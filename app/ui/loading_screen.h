#pragma once
// Shown while a match is being prepared: a line of text in the middle of the
// window. When the assets are ready it gives way to the game screen; when
// they fail it says "Failed to load: " and why, and stays.

#include "app/render/event_loop.h"
#include "app/render/game_assets.h"
#include "app/ui/game_screen.h"
#include "app/ui/screen.h"

#include <functional>
#include <memory>
#include <string>

namespace qv {

class LoadingScreen : public Screen {
 public:
  using Start = std::function<Future<std::shared_ptr<GameAssets>>(App&)>;

  // `start` begins the loads once the screen is on the stack.
  LoadingScreen(Start start, GameViewStart view);

  void enter() override;
  void draw(const ScreenContext& context) override;

  const std::string& failure() const { return failure_; }

 private:
  Start start_;
  GameViewStart view_;
  Future<std::shared_ptr<GameAssets>> loading_;
  std::string failure_;
};

}  // namespace qv
