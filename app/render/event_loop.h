#pragma once
// The app's one event loop: tasks posted for the next frame, timers, and
// futures for work that completes later (asset loads, map previews, network
// replies). Everything runs on the UI thread, between frames; nothing is
// locked. A late result must not act on a screen that has gone: screens wrap
// their callbacks with Screen::guard, or hold their Timer as a member so that
// it is cancelled with them.

#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv {

class EventLoop;

// Cancels its timer when destroyed or reassigned; empty by default.
class Timer {
 public:
  Timer() = default;
  Timer(EventLoop* loop, std::uint64_t id) : loop_(loop), id_(id) {}
  ~Timer() { cancel(); }
  Timer(Timer&& other) noexcept : loop_(std::exchange(other.loop_, nullptr)), id_(other.id_) {}
  Timer& operator=(Timer&& other) noexcept;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void cancel();
  // True from creation until the callback has run or the timer is cancelled.
  bool pending() const;

 private:
  EventLoop* loop_ = nullptr;
  std::uint64_t id_ = 0;
};

class EventLoop {
 public:
  using Clock = std::chrono::steady_clock;
  using Task = std::function<void()>;

  explicit EventLoop(Clock::time_point start = Clock::now()) : now_(start) {}
  // Pending tasks and timers are dropped; a Timer held by one of them may
  // cancel itself while they go.
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Runs at the next runDue, after the tasks already posted.
  void post(Task task);
  // Runs at the first runDue at or after now + delay. Keep the Timer: letting
  // it go cancels the call.
  [[nodiscard]] Timer after(Clock::duration delay, Task task);

  // Runs the timers that are due at `now` (in due order, then order of
  // creation) and the tasks posted before this call. Tasks posted while it
  // runs wait for the next call, so a task that posts itself again cannot
  // starve the frame.
  void runDue(Clock::time_point now);

  Clock::time_point now() const { return now_; }
  bool idle() const { return tasks_.empty() && timers_.empty(); }

 private:
  friend class Timer;
  void cancelTimer(std::uint64_t id);
  bool timerPending(std::uint64_t id) const { return timerDue_.count(id) != 0; }

  Clock::time_point now_;
  std::deque<Task> tasks_;
  // Keyed by (due time, id): ids grow, so equal due times keep creation order.
  std::map<std::pair<Clock::time_point, std::uint64_t>, Task> timers_;
  std::map<std::uint64_t, Clock::time_point> timerDue_;
  std::uint64_t nextTimer_ = 1;
};

// A value that arrives later, or the error that prevented it. Callbacks run
// on the loop (never inside resolve/fail), once the future settles; several
// callers may wait on one future and all see the same result.
template <class T>
class Future {
 public:
  struct State {
    EventLoop* loop = nullptr;
    std::optional<T> value;
    std::exception_ptr error;
    std::vector<std::function<void(const Future&)>> waiting;
  };

  Future() = default;
  explicit Future(std::shared_ptr<State> state) : state_(std::move(state)) {}

  bool valid() const { return state_ != nullptr; }
  bool ready() const { return state_ && (state_->value || state_->error); }
  bool failed() const { return state_ && state_->error; }
  // The value; rethrows the error of a failed future. Only once ready().
  const T& get() const {
    if (state_->error) std::rethrow_exception(state_->error);
    return *state_->value;
  }
  // The error's text, empty unless failed.
  std::string errorText() const;
  // The error itself, null unless failed: to pass on to another promise.
  std::exception_ptr error() const { return state_ ? state_->error : nullptr; }

  // Calls `done` on the loop once the future is settled (at the next runDue
  // when it already is).
  void then(std::function<void(const Future&)> done) const;

 private:
  std::shared_ptr<State> state_;
};

template <class T>
class Promise {
 public:
  explicit Promise(EventLoop& loop) : state_(std::make_shared<typename Future<T>::State>()) { state_->loop = &loop; }

  Future<T> future() const { return Future<T>(state_); }
  // Settling twice is ignored: the first result stands.
  void resolve(T value) {
    if (settled()) return;
    state_->value.emplace(std::move(value));
    wake();
  }
  void fail(std::exception_ptr error) {
    if (settled()) return;
    state_->error = std::move(error);
    wake();
  }

 private:
  bool settled() const { return state_->value || state_->error; }
  void wake() {
    Future<T> future(state_);
    for (auto& done : std::exchange(state_->waiting, {})) {
      state_->loop->post([done = std::move(done), future] { done(future); });
    }
  }
  std::shared_ptr<typename Future<T>::State> state_;
};

// For futures that carry no value.
struct Done {};

template <class T>
std::string Future<T>::errorText() const {
  if (!failed()) return {};
  try {
    std::rethrow_exception(state_->error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

template <class T>
void Future<T>::then(std::function<void(const Future&)> done) const {
  if (ready()) {
    Future self = *this;
    state_->loop->post([done = std::move(done), self] { done(self); });
  } else {
    state_->waiting.push_back(std::move(done));
  }
}

}  // namespace qv
