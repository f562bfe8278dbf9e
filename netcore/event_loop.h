// The one thread's event loop: sockets complete their work here, and the
// program polls it from its frame loop (or, headless, waits on it).
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>

namespace qv {

class EventLoop {
 public:
  EventLoop();
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Runs the handlers that are ready, until none is left or `budget` has
  // passed (a frame loop calls this once per frame). Returns how many ran.
  std::size_t poll(std::chrono::microseconds budget);
  // Waits up to `wait` for a handler, then runs whatever else is ready
  // within the same time: the loop of a program without a window.
  std::size_t runFor(std::chrono::microseconds wait);

  // The socket code's view of the loop.
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace qv
