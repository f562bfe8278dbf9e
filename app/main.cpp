// quorvale: the desktop game.
//
// Every failure ends in one line on stderr starting with "quorvale: " and a
// non-zero exit status, so scripts and CI logs show what went wrong.

#include "app/render/asset_locator.h"
#include "app/render/gl_window.h"
#include "app/render/iso.h"
#include "app/ui/game_view_screen.h"
#include "app/ui/menu_screen.h"
#include "app/ui/quorvale_app.h"
#include "map/world_map.h"
#include "sim/content.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

int fail(const std::string& message, int status) {
  std::fprintf(stderr, "quorvale: %s\n", message.c_str());
  return status;
}

// "earth" is the Earth map that ships with the game; anything else is a map
// file's path. Throws std::runtime_error naming the file.
std::shared_ptr<const qv::WorldMap> loadMap(const std::string& which, const qv::AssetLocator& assets) {
  const std::filesystem::path path = which == "earth" ? assets.find("maps/earth.qrvw") : std::filesystem::path(which);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    throw std::runtime_error("no map file at " + path.string());
  }
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes;
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    throw std::runtime_error("cannot read " + path.string() + (errno ? ": " + std::string(std::strerror(errno)) : ""));
  }
  try {
    return std::make_shared<const qv::WorldMap>(qv::WorldMap::decode(bytes));
  } catch (const qv::MapFormatError& e) {
    throw std::runtime_error(path.string() + ": " + e.what());
  }
}

// The world point of a civilisation's capital (by its key, "rome"), or none
// for an unknown key.
std::optional<qv::Vec2> capitalOf(const std::string& civ, const qv::WorldMap& map) {
  for (const qv::CivDef& def : qv::civDefs()) {
    if (def.id != civ) continue;
    const std::int64_t cell = map.startCellAt(def.lat, def.lon);
    return qv::Iso::toWorld(static_cast<double>(cell % map.size()) + 0.5, static_cast<double>(cell / map.size()) + 0.5);
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  qv::AppOptions options;
  std::string terrainMap;
  std::string focus;
  std::optional<double> zoom;
  CLI::App cli{"Quorvale, a real-time strategy game.", "quorvale"};
  CLI::Option* frames = cli.add_option("--frames", options.frames, "Draw N frames, then exit")
                            ->option_text("N")
                            ->check(CLI::Range(1, 1'000'000));
  cli.add_option("--screenshot", options.screenshotPath,
                 "After the last frame, save the window's pixels to FILE as a PNG")
      ->option_text("FILE")
      ->needs(frames);
  CLI::Option* terrain =
      cli.add_option("--terrain", terrainMap, "Show the terrain of MAP: 'earth' or a .qrvw map file")->option_text("MAP");
  cli.add_option("--focus", focus, "With --terrain: start over this civilisation's capital (rome, egypt, ...)")
      ->option_text("CIV")
      ->needs(terrain);
  cli.add_option("--zoom", zoom, "With --terrain: start at this zoom (0.02 to 2.5)")
      ->option_text("Z")
      ->check(CLI::Range(0.02, 2.5))
      ->needs(terrain);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    return fail(std::string(e.what()) + " (see --help)", 2);
  }

  try {
    qv::AssetLocator assets = qv::AssetLocator::fromEnvironment();
    // The map is read before the window opens: a wrong path is a command-line
    // mistake and should say so without a display.
    std::unique_ptr<qv::Screen> first;
    if (!terrainMap.empty()) {
      std::shared_ptr<const qv::WorldMap> map = loadMap(terrainMap, assets);
      qv::ViewStart start{std::nullopt, zoom};
      if (!focus.empty()) {
        start.centre = capitalOf(focus, *map);
        if (!start.centre) return fail("--focus: no civilisation called " + focus, 2);
      }
      first = std::make_unique<qv::GameViewScreen>(map, terrainMap == "earth" ? "Earth" : terrainMap, start);
    } else {
      first = std::make_unique<qv::MenuScreen>();
    }
    qv::QuorvaleApp app(options, std::move(assets));
    app.screens().push(std::move(first));
    app.run();
  } catch (const std::exception& e) {
    return fail(e.what(), 1);
  }
  return 0;
}
