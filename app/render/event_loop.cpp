/*
 * Runs timers and posted tasks when the owner calls runDue. A timer lives in two maps that must
 * change together: timers_ orders callbacks by due time, and timerDue_ finds that time from the id
 * a Timer holds.
 */
#include "app/render/event_loop.h"

#include <algorithm>

namespace qv {

Timer& Timer::operator=(Timer&& other) noexcept {
  if (this != &other) {
    cancel();
    loop_ = std::exchange(other.loop_, nullptr);
    id_ = other.id_;
  }
  return *this;
}

void Timer::cancel() {
  if (loop_) loop_->cancelTimer(id_);
  loop_ = nullptr;
}

bool Timer::pending() const { return loop_ && loop_->timerPending(id_); }

EventLoop::~EventLoop() {
  // Captured Timers call cancelTimer as these locals die, so the members must already be empty by
  // then.
  auto timers = std::move(timers_);
  auto tasks = std::move(tasks_);
  timers_.clear();
  timerDue_.clear();
  tasks_.clear();
}

void EventLoop::post(Task task) { tasks_.push_back(std::move(task)); }

Timer EventLoop::after(Clock::duration delay, Task task) {
  const std::uint64_t id = nextTimer_++;
  // Counted from the time of the last runDue, not from the real clock.
  const Clock::time_point due = now_ + delay;
  timers_.emplace(std::make_pair(due, id), std::move(task));
  timerDue_.emplace(id, due);
  return Timer(this, id);
}

void EventLoop::cancelTimer(std::uint64_t id) {
  const auto it = timerDue_.find(id);
  if (it == timerDue_.end()) return;
  timers_.erase({it->second, id});
  timerDue_.erase(it);
}

void EventLoop::runDue(Clock::time_point now) {
  now_ = std::max(now_, now);
  // Decide first which timers are due: one started by a callback waits for
  // the next call, and one cancelled by an earlier callback does not run.
  std::vector<std::uint64_t> due;
  for (auto it = timers_.begin(); it != timers_.end() && it->first.first <= now_; ++it) {
    due.push_back(it->first.second);
  }
  for (std::uint64_t id : due) {
    const auto at = timerDue_.find(id);
    if (at == timerDue_.end()) continue;
    // Taken out of both maps before the call, so a callback can cancel its own Timer without
    // destroying the function being run.
    auto node = timers_.extract({at->second, id});
    timerDue_.erase(at);
    node.mapped()();
  }
  for (std::size_t n = tasks_.size(); n > 0 && !tasks_.empty(); --n) {
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    task();
  }
}

}  // namespace qv
