#pragma once
// The navigation stack of screens. Push, pop and replace may be called at any
// time, even by a screen from inside its own update or input handler: they
// take effect at the next apply(), between two steps of the frame, so no
// screen is destroyed while one of its functions runs.

#include "app/ui/screen.h"

#include <memory>
#include <vector>

namespace qv {

class ScreenStack {
 public:
  explicit ScreenStack(App& app) : app_(app) {}
  ScreenStack(const ScreenStack&) = delete;
  ScreenStack& operator=(const ScreenStack&) = delete;
  ~ScreenStack();

  void push(std::unique_ptr<Screen> screen);
  // Removes the top screen; popping the last one empties the stack, which
  // ends the app.
  void pop();
  // Replaces the top screen.
  void replace(std::unique_ptr<Screen> screen);
  // Replaces every screen (leaving a match for the menu).
  void replaceAll(std::unique_ptr<Screen> screen);

  // Carries out the requests made since the last call, in order, telling the
  // screens that stop or start being on top.
  void apply();

  Screen* top() const { return screens_.empty() ? nullptr : screens_.back().get(); }
  bool empty() const { return screens_.empty() && pending_.empty(); }
  std::size_t depth() const { return screens_.size(); }

 private:
  enum class Op { push, pop, replace, replaceAll };
  struct Request {
    Op op;
    std::unique_ptr<Screen> screen;
  };

  App& app_;
  std::vector<std::unique_ptr<Screen>> screens_;
  std::vector<Request> pending_;
};

}  // namespace qv
