/*
 * Runs the program under xvfb-run, either directly to save one screenshot or from a shell script
 * that plays it with xdotool, and reads saved pictures back as pixels. The string helpers are
 * pieces of such a script: kShoot must come first because it defines the shell functions, launch
 * starts the program, and shoot then waits for a colour. Exit status 3 means that no window was
 * found, 4 that the colour never came.
 */
#include "virtual_display.h"

#include <stb_image.h>

namespace qv::testing {

// The caller keeps x and y inside the picture. Rows follow each other at 3 bytes a pixel: at width
// 1280, pixel (2, 1) starts at byte 3846.
Rgb Picture::at(int x, int y) const {
  const unsigned char* p = rgb.get() + (static_cast<std::size_t>(y) * width + x) * 3;
  return {static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])};
}

// Averages a square of side 2r + 1, less what lies outside: r = 1 takes 9 pixels, but 4 at a
// corner.
Rgb Picture::around(int x, int y, int r) const {
  Rgb sum;
  int count = 0;
  for (int j = y - r; j <= y + r; ++j) {
    for (int i = x - r; i <= x + r; ++i) {
      if (i < 0 || j < 0 || i >= width || j >= height) continue;
      const Rgb c = at(i, j);
      sum.r += c.r;
      sum.g += c.g;
      sum.b += c.b;
      ++count;
    }
  }
  if (count == 0) return sum;
  return {sum.r / count, sum.g / count, sum.b / count};
}

double Picture::brightness(int x, int y) const {
  const Rgb c = at(x, y);
  // The weights add up to 1, so white gives 255 and pure green about 182.
  return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

Picture loadPicture(const std::filesystem::path& path, std::string* why) {
  Picture picture;
  int channels = 0;
  picture.rgb = {stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3), stbi_image_free};
  if (!picture.rgb && why) *why = stbi_failure_reason();
  return picture;
}

namespace {

const char* const kXvfbScreen = "-screen 0 1280x720x24 -nolisten tcp";

ProcessResult runRetryingXvfb(const ProcessRequest& request) {
  ProcessResult run;
  for (int attempt = 0; attempt < 3; ++attempt) {
    run = runProcess(request);
    // Only a failed X server start is tried again; other failures go straight to the caller.
    if (run.err.find("Xvfb failed to start") == std::string::npos) break;
  }
  return run;
}

}  // namespace

ProcessResult runOnVirtualDisplay(std::vector<std::string> args, const std::filesystem::path& png) {
  std::vector<std::string> argv = {"xvfb-run", "-a", "-s", kXvfbScreen, QV_QUORVALE_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.insert(argv.end(), {"--screenshot", png.string()});
  return runRetryingXvfb(ProcessRequest{argv, {"SDL_VIDEODRIVER"}, std::chrono::seconds(60)});
}

ProcessResult runScriptOnVirtualDisplay(const std::string& script, std::chrono::seconds timeout) {
  // After the script, "sh" becomes $0 and the program path $1, which launch relies on.
  const std::vector<std::string> argv = {"xvfb-run", "-a", "-s", kXvfbScreen, "sh", "-c", script, "sh", QV_QUORVALE_PATH};
  return runRetryingXvfb(ProcessRequest{argv, {"SDL_VIDEODRIVER"}, timeout});
}

// near compares three wanted channels with three seen, allowing 20 each: 19 against 39 passes, 40
// does not. With "away", shoot waits for the colour to go instead.
const std::string kShoot =
    "near() { for c in 1 2 3; do eval \"a=\\$$c b=\\$$((c + 3))\"; v=$((a - b)); [ ${v#-} -le 20 ] || return 1; done; }\n"
    "shoot() {\n"
    "  for i in $(seq 1 60); do\n"
    "    import -window root \"$1\" || return 1\n"
    "    rgb=$(convert \"$1\" -format \"%[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] "
    "%[fx:int(255*p{$2,$3}.b+0.5)]\" info:)\n"
    "    if near $4 $5 $6 $rgb; then [ \"$7\" = away ] || return 0; else [ \"$7\" = away ] && return 0; fi\n"
    "    sleep 1\n"
    "  done\n"
    "  return 1\n"
    "}\n";

std::string launch(const std::string& args) {
  return "\"$1\" " + args + " >/dev/null 2>&1 & app=$!\n"
         "xdotool search --sync --onlyvisible --name '^Quorvale$' windowfocus --sync || exit 3\n";
}

const std::string kLaunch = launch();

// 0x131A25 is passed as 19 26 37.
std::string shoot(const std::filesystem::path& png, int x, int y, unsigned rgb, bool away) {
  return "shoot '" + png.string() + "' " + std::to_string(x) + " " + std::to_string(y) + " " +
         std::to_string((rgb >> 16) & 0xFF) + " " + std::to_string((rgb >> 8) & 0xFF) + " " +
         std::to_string(rgb & 0xFF) + (away ? " away" : "") + " || exit 4\n";
}

}  // namespace qv::testing
