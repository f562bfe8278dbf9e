// quorvale: the desktop game.
//
// Every failure ends in one line on stderr starting with "quorvale: " and a
// non-zero exit status, so scripts and CI logs show what went wrong.

#include "app/render/gl_window.h"
#include "app/ui/quorvale_app.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <string>

namespace {

int fail(const std::string& message, int status) {
  std::fprintf(stderr, "quorvale: %s\n", message.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  qv::AppOptions options;
  CLI::App cli{"Quorvale, a real-time strategy game.", "quorvale"};
  CLI::Option* frames = cli.add_option("--frames", options.frames, "Draw N frames, then exit")
                            ->option_text("N")
                            ->check(CLI::Range(1, 1'000'000));
  cli.add_option("--screenshot", options.screenshotPath,
                 "After the last frame, save the window's pixels to FILE as a PNG")
      ->option_text("FILE")
      ->needs(frames);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    return fail(std::string(e.what()) + " (see --help)", 2);
  }

  try {
    qv::QuorvaleApp app(options);
    app.run();
  } catch (const std::exception& e) {
    return fail(e.what(), 1);
  }
  return 0;
}
