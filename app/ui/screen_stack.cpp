#include "app/ui/screen_stack.h"

#include <utility>

namespace qv {

ScreenStack::~ScreenStack() {
  // Top first, as a person leaving the app would back out of them.
  if (Screen* screen = top()) screen->leave();
  while (!screens_.empty()) screens_.pop_back();
}

void ScreenStack::push(std::unique_ptr<Screen> screen) { pending_.push_back({Op::push, std::move(screen)}); }
void ScreenStack::pop() { pending_.push_back({Op::pop, nullptr}); }
void ScreenStack::replace(std::unique_ptr<Screen> screen) { pending_.push_back({Op::replace, std::move(screen)}); }
void ScreenStack::replaceAll(std::unique_ptr<Screen> screen) {
  pending_.push_back({Op::replaceAll, std::move(screen)});
}

void ScreenStack::apply() {
  // A screen's enter or leave may ask for more navigation: keep going until
  // nothing is pending.
  while (!pending_.empty()) {
    std::vector<Request> requests = std::exchange(pending_, {});
    for (Request& request : requests) {
      const bool removes = request.op != Op::push;
      if (!request.screen && request.op != Op::pop) continue;  // nothing to show
      if (request.op == Op::pop && screens_.empty()) continue;
      if (Screen* before = top()) before->leave();
      if (removes) {
        const std::size_t keep = request.op == Op::replaceAll || screens_.empty() ? 0 : screens_.size() - 1;
        while (screens_.size() > keep) screens_.pop_back();  // top down
      }
      if (request.screen) {
        request.screen->app_ = &app_;
        screens_.push_back(std::move(request.screen));
      }
      if (Screen* after = top()) after->enter();
    }
  }
}

}  // namespace qv
