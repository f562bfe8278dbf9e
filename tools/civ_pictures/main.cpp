// civ-pictures: paints the civilisation pictures that stand behind the
// civilisation menu, one scene per civilisation, into PNG files named by the
// civilisation's id. `make civ-pictures` rebuilds the committed ones:
//
//   civ-pictures --out assets/civilisations
//   civ-pictures --out /tmp/pics --civ rome --civ han --width 800

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/game/civ_history.h"
#include "tools/civ_pictures/scenes.h"
#include "tools/common/cli_main.h"

namespace {

using namespace qv;

void paintAll(const std::filesystem::path& out, const std::vector<std::string>& only, int width) {
  for (const std::string& id : only) {
    bool known = false;
    for (const civpic::Scene& s : civpic::scenes()) known = known || s.id == id;
    if (!known) throw std::invalid_argument("no civilisation '" + id + "'");
  }
  std::filesystem::create_directories(out);
  for (const civpic::Scene& scene : civpic::scenes()) {
    if (!only.empty() && std::find(only.begin(), only.end(), scene.id) == only.end()) continue;
    civpic::Canvas canvas(width);
    civpic::paintPicture(scene, canvas);
    const std::filesystem::path file = out / std::filesystem::path(civPicturePath(scene.id)).filename();
    canvas.writePng(file);
    std::cout << file.string() << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Paints the civilisation pictures of the menu as PNG files."};
  std::string out = "assets/civilisations";
  std::vector<std::string> only;
  int width = kCivPictureWidth;
  app.add_option("--out", out, "folder to write <id>.png into")->capture_default_str();
  app.add_option("--civ", only, "only this civilisation (repeatable; default all)");
  app.add_option("--width", width, "width in pixels; the height is 10/16 of it")
      ->capture_default_str()
      ->check(CLI::Range(16, 8192));
  app.callback([&] { paintAll(out, only, width); });
  return cli::runCli(app, "civ-pictures", argc, argv);
}
