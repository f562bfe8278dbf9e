#include "app/ui/frame_pacer.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

TEST(FramePacerPeriod, IsOneRefreshOfTheDisplayAndSixtyHertzWhenUnknown) {
  EXPECT_EQ(FramePacer::periodFor(60, false), Clock::duration(16'666'666ns));
  EXPECT_EQ(FramePacer::periodFor(144, false), Clock::duration(6'944'444ns));
  EXPECT_EQ(FramePacer::periodFor(0, false), FramePacer::periodFor(60, false));
  EXPECT_EQ(FramePacer::periodFor(-5, false), FramePacer::periodFor(60, false));
}

TEST(FramePacerPeriod, IsShorterWhenVsyncWasAcceptedSoItNeverCostsARefresh) {
  const auto withVsync = FramePacer::periodFor(60, true);
  EXPECT_LT(withVsync, FramePacer::periodFor(60, false));
  // Still a cap: a vsync that does nothing holds the loop under 70 frames a second.
  EXPECT_GT(withVsync, Clock::duration(1s) / 70);
}

class FramePacerTimeline : public ::testing::Test {
 protected:
  static constexpr Clock::duration kPeriod = 10ms;
  FramePacer pacer{kPeriod};
  Clock::time_point t0 = Clock::time_point(100s);
};

TEST_F(FramePacerTimeline, SleepsOffTheRestOfEachSlotOfAFastLoop) {
  EXPECT_EQ(pacer.delayAt(t0), 0ns);  // the first frame sets the cadence
  EXPECT_EQ(pacer.delayAt(t0 + 2ms), 8ms);
  EXPECT_EQ(pacer.delayAt(t0 + 10ms + 3ms), 7ms);
  EXPECT_EQ(pacer.delayAt(t0 + 20ms + 9ms), 1ms);
}

TEST_F(FramePacerTimeline, AFrameSlightlyLateKeepsTheCadence) {
  pacer.delayAt(t0);
  EXPECT_EQ(pacer.delayAt(t0 + 14ms), 0ns);  // slot ended at 10 ms
  // The next slot still ends at 20 ms, not 24 ms.
  EXPECT_EQ(pacer.delayAt(t0 + 16ms), 4ms);
}

TEST_F(FramePacerTimeline, ALongStallRestartsTheCadenceInsteadOfRushing) {
  pacer.delayAt(t0);
  EXPECT_EQ(pacer.delayAt(t0 + 500ms), 0ns);
  // Without the restart the 49 missed slots would be run back to back.
  EXPECT_EQ(pacer.delayAt(t0 + 501ms), 9ms);
}

TEST_F(FramePacerTimeline, HoldsALoopWithLittleWorkToOneFramePerSlot) {
  Clock::time_point now = t0;
  for (int frame = 0; frame < 600; ++frame) {
    now += 1ms;  // the frame's work
    now += pacer.delayAt(now);
  }
  EXPECT_EQ(now - t0, 599 * kPeriod + 1ms);
}

}  // namespace
}  // namespace qv
