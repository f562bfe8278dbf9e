/*
 * Feeds EventLoop made-up time points in place of the real clock, so each runDue call is one turn
 * at a chosen moment and nothing has to sleep. Callbacks write into locals captured by reference,
 * and the checks between turns show both the order and the delay. Work created during a turn,
 * whether a posted task or a zero-delay timer, waits for the following turn. The promise tests
 * rely on the same loop to deliver results.
 */
#include "app/render/event_loop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace qv {
namespace {

using namespace std::chrono_literals;
using Clock = EventLoop::Clock;

const Clock::time_point t0{};

TEST(EventLoop, RunsPostedTasksInOrderAtTheNextTurn) {
  EventLoop loop(t0);
  std::vector<int> ran;
  loop.post([&] { ran.push_back(1); });
  loop.post([&] {
    ran.push_back(2);
    loop.post([&] { ran.push_back(3); });  // waits for the next turn
  });
  EXPECT_TRUE(ran.empty());
  loop.runDue(t0);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  loop.runDue(t0);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(loop.idle());
}

TEST(EventLoop, TimersFireWhenDueInDueOrder) {
  EventLoop loop(t0);
  std::vector<std::string> ran;
  Timer late = loop.after(180ms, [&] { ran.push_back("late"); });
  Timer early = loop.after(30ms, [&] { ran.push_back("early"); });
  Timer same = loop.after(30ms, [&] { ran.push_back("same"); });
  // One millisecond short of the 30 ms deadline, so a timer that fires early is caught here.
  loop.runDue(t0 + 29ms);
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(late.pending());
  // All three are now overdue in a single turn. Deadline decides first, so 30 ms beats 180 ms
  // although "late" was created first; equal deadlines keep creation order.
  loop.runDue(t0 + 200ms);
  EXPECT_EQ(ran, (std::vector<std::string>{"early", "same", "late"}));
  EXPECT_FALSE(late.pending());
}

TEST(EventLoop, ATimerLetGoOrCancelledNeverFires) {
  EventLoop loop(t0);
  int fired = 0;
  { Timer dropped = loop.after(10ms, [&] { ++fired; }); }
  Timer cancelled = loop.after(10ms, [&] { ++fired; });
  cancelled.cancel();
  // Reassigning a timer cancels the one it held: a refresh that restarts its delay.
  Timer refresh = loop.after(10ms, [&] { fired += 10; });
  refresh = loop.after(20ms, [&] { fired += 100; });
  loop.runDue(t0 + 1s);
  EXPECT_EQ(fired, 100);
}

TEST(EventLoop, ATimerCancelledByAnEarlierOneDoesNotRun) {
  EventLoop loop(t0);
  int fired = 0;
  Timer second;
  Timer first = loop.after(5ms, [&] { second.cancel(); });
  second = loop.after(6ms, [&] { ++fired; });
  // Both timers are due in this one turn, so the cancel has to count even after the turn has
  // begun.
  loop.runDue(t0 + 10ms);
  EXPECT_EQ(fired, 0);
}

TEST(EventLoop, ATimerStartedByATimerWaitsForTheNextTurn) {
  EventLoop loop(t0);
  int fired = 0;
  Timer again;
  // The inner handle goes into the outer variable because a Timer local to the callback would
  // cancel itself on return.
  Timer first = loop.after(0ms, [&] { again = loop.after(0ms, [&] { ++fired; }); });
  loop.runDue(t0);
  EXPECT_EQ(fired, 0);
  loop.runDue(t0);
  EXPECT_EQ(fired, 1);
}

TEST(Future, DeliversTheValueToEveryWaiterOnTheLoop) {
  EventLoop loop(t0);
  Promise<int> promise(loop);
  const Future<int> future = promise.future();
  std::vector<int> seen;
  future.then([&](const Future<int>& f) { seen.push_back(f.get()); });
  future.then([&](const Future<int>& f) { seen.push_back(f.get() * 10); });
  promise.resolve(7);
  EXPECT_TRUE(seen.empty());  // never inside resolve
  loop.runDue(t0);
  EXPECT_EQ(seen, (std::vector<int>{7, 70}));
  // A late waiter still hears, at the next turn.
  future.then([&](const Future<int>& f) { seen.push_back(f.get() + 1); });
  loop.runDue(t0);
  EXPECT_EQ(seen.back(), 8);
}

TEST(Future, CarriesTheFirstErrorAndIgnoresLaterResults) {
  EventLoop loop(t0);
  Promise<Done> promise(loop);
  promise.fail(std::make_exception_ptr(std::runtime_error("Terrain atlas must be 2080 × 1560")));
  promise.resolve(Done{});
  const Future<Done> future = promise.future();
  ASSERT_TRUE(future.ready());
  EXPECT_TRUE(future.failed());
  EXPECT_EQ(future.errorText(), "Terrain atlas must be 2080 × 1560");
  EXPECT_THROW(future.get(), std::runtime_error);
}

}  // namespace
}  // namespace qv
