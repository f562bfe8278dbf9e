/*
 * Checks that a screen stack holds navigation back until apply() runs, and in which order its
 * screens are entered, left and destroyed. A minimal app owns a real stack, and the screens pushed
 * onto it write their events into one shared log that the tests compare with an expected sequence.
 * The log is cleared in between when only the later events matter.
 */
#include "app/ui/screen_stack.h"

#include "app/render/asset_locator.h"
#include "app/render/event_loop.h"
#include "app/render/game_assets.h"
#include "app/ui/app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

struct FakeApp : App {
  ScreenStack& screens() override { return stack; }
  EventLoop& loop() override { return events; }
  const AssetLocator& assets() const override { return locator; }
  SharedLoads& shared() override { return loads; }

  // Members are built in the order written: the stack receives the app before the members below
  // exist, and loads needs events and locator to be there already.
  ScreenStack stack{*this};
  EventLoop events;
  AssetLocator locator{{}};
  SharedLoads loads{events, locator};
};

// Writes what happens to it into a shared log.
class LoggingScreen : public Screen {
 public:
  LoggingScreen(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  ~LoggingScreen() override { log_.push_back(name_ + " gone"); }
  void enter() override { log_.push_back(name_ + " enter"); }
  void leave() override { log_.push_back(name_ + " leave"); }
  void draw(const ScreenContext&) override {}

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

class ScreenStackTest : public ::testing::Test {
 protected:
  std::unique_ptr<Screen> screen(const std::string& name) { return std::make_unique<LoggingScreen>(name, log); }
  // Declared before app so that it is destroyed after it: screens still on the stack write "gone"
  // into this log from their destructors.
  std::vector<std::string> log;
  FakeApp app;
};

TEST_F(ScreenStackTest, NavigationWaitsForApply) {
  app.stack.push(screen("menu"));
  // The push is only queued, so there is no top yet, but empty() already counts the waiting
  // screen.
  EXPECT_EQ(app.stack.top(), nullptr);
  EXPECT_FALSE(app.stack.empty());
  app.stack.apply();
  ASSERT_NE(app.stack.top(), nullptr);
  EXPECT_EQ(&app.stack.top()->app(), &app);
  EXPECT_EQ(log, (std::vector<std::string>{"menu enter"}));
}

TEST_F(ScreenStackTest, PushCoversAndPopUncovers) {
  app.stack.push(screen("menu"));
  app.stack.apply();
  log.clear();
  app.stack.push(screen("multiplayer"));
  app.stack.apply();
  EXPECT_EQ(app.stack.depth(), 2u);
  app.stack.pop();
  app.stack.apply();
  EXPECT_EQ(log, (std::vector<std::string>{"menu leave", "multiplayer enter", "multiplayer leave", "multiplayer gone",
                                           "menu enter"}));
}

TEST_F(ScreenStackTest, ReplaceSwapsTheTopAndReplaceAllClearsEverything) {
  app.stack.push(screen("menu"));
  app.stack.push(screen("loading"));
  app.stack.apply();
  log.clear();
  app.stack.replace(screen("game"));
  app.stack.apply();
  EXPECT_EQ(app.stack.depth(), 2u);
  EXPECT_EQ(log, (std::vector<std::string>{"loading leave", "loading gone", "game enter"}));
  log.clear();
  app.stack.replaceAll(screen("menu2"));
  app.stack.apply();
  EXPECT_EQ(app.stack.depth(), 1u);
  // The covered menu is destroyed without a leave, since only the top screen gets one.
  EXPECT_EQ(log, (std::vector<std::string>{"game leave", "game gone", "menu gone", "menu2 enter"}));
}

TEST_F(ScreenStackTest, PoppingTheLastScreenEmptiesTheStackAndExtraPopsAreHarmless) {
  app.stack.push(screen("title"));
  app.stack.apply();
  app.stack.pop();
  app.stack.pop();
  app.stack.apply();
  EXPECT_TRUE(app.stack.empty());
  EXPECT_EQ(app.stack.top(), nullptr);
}

TEST_F(ScreenStackTest, AGuardedCallbackDoesNothingOnceItsScreenIsGone) {
  app.stack.push(screen("menu"));
  app.stack.apply();
  int calls = 0;
  auto late = app.stack.top()->guard([&calls](int amount) { calls += amount; });
  late(1);
  app.stack.pop();
  app.stack.apply();
  // Adds nothing once the menu is gone; an unguarded call would bring the sum to 11.
  late(10);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace qv
