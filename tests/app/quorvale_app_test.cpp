#include "app/ui/quorvale_app.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace std::chrono_literals;

TEST(FrameSeconds, AStalledWindowHandsOnAtMostAFiftiethOfASecond) {
  EXPECT_DOUBLE_EQ(frameSeconds(1s), 0.05);
  EXPECT_DOUBLE_EQ(frameSeconds(16ms), 0.016);
  // A clock that went backwards (it should not) gives no time at all.
  EXPECT_DOUBLE_EQ(frameSeconds(-5ms), 0.0);
}

}  // namespace
}  // namespace qv
