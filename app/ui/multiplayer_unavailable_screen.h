#pragma once
// What "Multiplayer" opens until networked play exists: a page that says so
// and leads back to the menu (its button or Escape).

#include "app/ui/screen.h"

namespace qv {

inline constexpr const char* kMultiplayerUnavailable = "Networked play is not available yet.";

class MultiplayerUnavailableScreen : public Screen {
 public:
  bool input(const InputEvent& event) override;
  void draw(const ScreenContext& context) override;

 private:
  void back();
};

}  // namespace qv
