#include "app/ui/frame_pacer.h"

#include <thread>

namespace qv {

FramePacer::Clock::duration FramePacer::periodFor(int refreshHz, bool vsyncAccepted) {
  if (refreshHz <= 0) refreshHz = 60;
  const auto slot = std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(1'000'000'000) / refreshHz);
  // 90%: a real vsync wait makes every frame a whole slot long, so this never
  // sleeps; a vsync that does nothing is still held near the refresh rate.
  return vsyncAccepted ? slot * 9 / 10 : slot;
}

FramePacer::Clock::duration FramePacer::delayAt(Clock::time_point now) {
  if (!started_) {
    started_ = true;
    nextStart_ = now + period_;
    return Clock::duration::zero();
  }
  if (now < nextStart_) {
    const Clock::duration delay = nextStart_ - now;
    nextStart_ += period_;
    return delay;
  }
  // Late: keep the cadence when the frame overran its slot by less than a
  // slot, otherwise start afresh from now.
  nextStart_ = (now - nextStart_ < period_) ? nextStart_ + period_ : now + period_;
  return Clock::duration::zero();
}

void FramePacer::wait() {
  const Clock::duration delay = delayAt(Clock::now());
  if (delay > Clock::duration::zero()) std::this_thread::sleep_for(delay);
}

}  // namespace qv
