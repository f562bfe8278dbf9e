/*
 * Fixes the order in which a stream calls its listeners, what happens when they cancel or close it
 * in the middle of an event, and how a one-time result reaches its waiters.
 */
#include "netcore/event_stream.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(EventStream, DeliversToEveryListenerInOrderAndNothingToLateOnes) {
  EventStream<int> s;
  std::vector<std::string> seen;
  s.listen([&](int v) { seen.push_back("a" + std::to_string(v)); });
  s.add(1);
  s.listen([&](int v) { seen.push_back("b" + std::to_string(v)); });
  s.add(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"a1", "a2", "b2"}));
}

TEST(EventStream, ListenersMayCancelAndCloseFromInsideACallback) {
  EventStream<int> s;
  std::vector<std::string> seen;
  // Declared ahead of the first listener, which captures it by reference and reads the id assigned
  // further down.
  EventStream<int>::Id second = 0;
  s.listen([&](int v) {
    seen.push_back("a" + std::to_string(v));
    s.cancel(second);  // the later listener misses this very event
  });
  second = s.listen([&](int v) { seen.push_back("b" + std::to_string(v)); });
  s.add(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"a1"}));

  EventStream<int> t;
  int done = 0, events = 0;
  // close() runs inside add(1), yet both done callbacks fire, even for the listener that never saw
  // the event.
  t.listen([&](int) { t.close(); }, [&] { ++done; });
  t.listen([&](int) { ++events; }, [&] { ++done; });
  t.add(1);
  t.add(2);
  EXPECT_EQ(events, 0);  // closed before the second listener's turn
  EXPECT_EQ(done, 2);
  EXPECT_TRUE(t.isClosed());
}

TEST(EventStream, ClosedStreamIgnoresEventsErrorsAndSecondCloses) {
  EventStream<int> s;
  int events = 0, errors = 0, done = 0;
  // The callbacks are passed in the order event, done, error. An error does not end the stream:
  // done still arrives with close().
  s.listen([&](int) { ++events; }, [&] { ++done; }, [&](const std::string&) { ++errors; });
  s.addError("boom");
  s.close();
  s.close();
  s.add(1);
  s.addError("again");
  EXPECT_EQ(events, 0);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(done, 1);
}

TEST(OneShot, CompletesOnceForEarlyAndLateWaiters) {
  OneShot<int> f;
  std::vector<int> seen;
  f.then([&](int v) { seen.push_back(v); });
  EXPECT_TRUE(f.complete(5));
  EXPECT_FALSE(f.complete(6));
  // A late waiter gets the stored 5, not the refused 6, hence 50.
  f.then([&](int v) { seen.push_back(v * 10); });
  EXPECT_EQ(seen, (std::vector<int>{5, 50}));
  EXPECT_EQ(f.value(), 5);
}

}  // namespace
}  // namespace qv
