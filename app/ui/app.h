#pragma once
// What a screen can reach of the app: the navigation stack, the event loop
// for work that completes later, the asset folder and the loads shared by
// every match of the run (the Earth map, the sprite atlas).

#include <string>

namespace qv {

inline constexpr const char* kGameTitle = "Quorvale";

class AssetLocator;
class EventLoop;
class ScreenStack;
class SharedLoads;

class App {
 public:
  virtual ~App() = default;
  virtual ScreenStack& screens() = 0;
  virtual EventLoop& loop() = 0;
  virtual const AssetLocator& assets() const = 0;
  virtual SharedLoads& shared() = 0;
  // Where a match writes its state when it leaves the screen (the program's
  // --dump-state); empty for none.
  virtual std::string dumpStatePath() const { return {}; }
};

}  // namespace qv
