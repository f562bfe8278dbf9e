#pragma once
// Runs the quorvale program on a virtual X display and reads the screenshot
// it saves, for tests that check what a person would see.

#include "run_process.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qv::testing {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;

struct Rgb {
  double r = 0, g = 0, b = 0;
};

struct Picture {
  int width = 0;
  int height = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> rgb{nullptr, [](void*) {}};

  explicit operator bool() const { return rgb != nullptr; }
  Rgb at(int x, int y) const;
  // Mean colour of the (2r+1) x (2r+1) patch around a pixel: textures and
  // waves vary pixel to pixel, what a person sees is the average.
  Rgb around(int x, int y, int r) const;
  // Perceived brightness in [0, 255] (Rec. 709 weights on the stored values).
  double brightness(int x, int y) const;
};

// Null rgb (and stb's reason in `why`) when the file is not a picture.
Picture loadPicture(const std::filesystem::path& path, std::string* why = nullptr);

// quorvale `args...` --screenshot `png`, under xvfb-run on a 1280 x 720
// screen. xvfb-run -a picks the first display number without a lock file; two
// runs starting at the same instant can both pick it and one X server then
// fails to start: that is the test machine's problem, so it is tried again.
ProcessResult runOnVirtualDisplay(std::vector<std::string> args, const std::filesystem::path& png);

// A shell script on its own 1280 x 720 virtual display, for runs that a
// person drives (xdotool) and pictures taken from the screen (import). The
// script gets the quorvale program's path as $1.
ProcessResult runScriptOnVirtualDisplay(const std::string& script, std::chrono::seconds timeout);

// Pieces of such scripts. The display is software-rendered and the machine
// may be busy, so the scripts wait for what they expect to see instead of
// for a fixed time: `shoot FILE X Y R G B` saves the screen until the pixel
// at (X, Y) is within 20 of (R, G, B) in every channel; with a seventh word,
// `away`, until it is not. Each gives up after about a minute.
extern const std::string kShoot;
// Starts the game ($1) with the arguments and gives its window the keyboard.
std::string launch(const std::string& args = "");
extern const std::string kLaunch;
// A call of the shoot function that ends the script (status 4) on failure.
std::string shoot(const std::filesystem::path& png, int x, int y, unsigned rgb, bool away = false);

}  // namespace qv::testing
