#pragma once
// Keeps the frame loop from running faster than the display can show.
//
// With working vsync the buffer swap already blocks until the next refresh.
// Xvfb and llvmpipe (and some drivers with vsync forced off) return from the
// swap at once, and the loop would then spin a core at 100% drawing frames
// nobody sees. The pacer sleeps off the rest of each frame's time slot.

#include <chrono>

namespace qv {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FramePacer(Clock::duration period) : period_(period) {}

  // The slot length for a display refreshing refreshHz times a second (60
  // when unknown). When the driver accepted vsync the pacer is only a safety
  // net for drivers that accept it and ignore it: its slot is a little
  // shorter, so that it never sleeps into a real vsync wait and costs a frame.
  static Clock::duration periodFor(int refreshHz, bool vsyncAccepted);

  // How long to wait, at time `now` at the end of a frame, before starting
  // the next. Slots follow each other at a fixed cadence, so a frame that ends
  // a little late does not shift every later one; after a long stall (a
  // window drag, a breakpoint) the cadence restarts from now instead of
  // rushing through the missed slots.
  Clock::duration delayAt(Clock::time_point now);

  // Sleeps for delayAt(Clock::now()).
  void wait();

  Clock::duration period() const { return period_; }

 private:
  Clock::duration period_;
  Clock::time_point nextStart_{};
  bool started_ = false;
};

}  // namespace qv
