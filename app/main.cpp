// quorvale: the desktop game.
//
// Every failure ends in one line on stderr starting with "quorvale: " and a
// non-zero exit status, so scripts and CI logs show what went wrong.

#include "app/render/asset_locator.h"
#include "app/render/game_assets.h"
#include "app/render/gl_window.h"
#include "app/render/iso.h"
#include "app/ui/game_view_screen.h"
#include "app/ui/menu_screen.h"
#include "app/ui/quick_start.h"
#include "app/ui/quorvale_app.h"
#include "map/map_generator.h"
#include "map/world_map.h"
#include "sim/content.h"
#include "sim/victory.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

// Hands the status back so that main can report and return in one statement: 2 for a command-line
// mistake, 1 for an exception after parsing.
int fail(const std::string& message, int status) {
  std::fprintf(stderr, "quorvale: %s\n", message.c_str());
  return status;
}

// "earth" is the Earth map that ships with the game; anything else is a map
// file's path. Throws std::runtime_error naming the file.
std::shared_ptr<const qv::WorldMap> loadMap(const std::string& which, const qv::AssetLocator& assets) {
  // Only the exact word "earth" goes through the asset locator; a relative path is taken from the
  // working directory.
  return qv::readMapFile(which == "earth" ? assets.find("maps/earth.qrvw") : std::filesystem::path(which));
}

bool isCivilisation(const std::string& key) {
  for (const qv::CivDef& def : qv::civDefs()) {
    if (def.id == key) return true;
  }
  return false;
}

// The world point of a civilisation's capital (by its key, "rome"), or none
// for an unknown key.
std::optional<qv::Vec2> capitalOf(const std::string& civ, const qv::WorldMap& map) {
  for (const qv::CivDef& def : qv::civDefs()) {
    if (def.id != civ) continue;
    // Cells are numbered row by row, so the remainder is the column and the quotient the row;
    // adding 0.5 aims at the cell's middle. On a map of side 256, cell 1000 is column 232, row 3,
    // which gives the point (232.5, 3.5) for toWorld.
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
  bool quick = false;
  qv::QuickStart quickStart;
  std::string randomFlavour;
  CLI::App cli{"Quorvale, a real-time strategy game.", "quorvale"};
  CLI::Option* frames = cli.add_option("--frames", options.frames, "Draw N frames, then exit")
                            ->option_text("N")
                            ->check(CLI::Range(1, 1'000'000));
  // The picture is taken after the last frame, so the parser refuses this option without --frames.
  cli.add_option("--screenshot", options.screenshotPath,
                 "After the last frame, save the window's pixels to FILE as a PNG")
      ->option_text("FILE")
      ->needs(frames);
  cli.add_option("--dump-state", options.dumpStatePath,
                 "When a match leaves the screen (to the menu, or as the program ends), write the local player's "
                 "state to FILE as JSON")
      ->option_text("FILE");
  // The options whose pointers are kept are consulted again below, either to rule out combinations
  // or to see whether they were given at all.
  CLI::Option* terrain =
      cli.add_option("--terrain", terrainMap, "Show the terrain of MAP: 'earth' or a .qrvw map file")->option_text("MAP");
  CLI::Option* quickOption = cli.add_flag("--quick", quick, "Start the Earth match (Rome against Egypt, Persia and Han) without the menu");
  CLI::Option* ticks = cli.add_option("--ticks", quickStart.hooks.ticks, "Quick start: run N ticks before showing the match")
                           ->option_text("N")
                           ->check(CLI::Range(0, 1'000'000));
  CLI::Option* reveal = cli.add_flag("--reveal", quickStart.hooks.reveal, "Quick start: reveal the whole map");
  CLI::Option* autoplay = cli.add_flag("--autoplay", quickStart.hooks.autoplay,
                                       "Quick start: a computer player plays your seat too (a match to watch)");
  CLI::Option* random = cli.add_option("--random", randomFlavour,
                                       "Quick start on a random map of this flavour (continents, pangaea, islands, "
                                       "mediterranean, highlands, goldRush) instead of the Earth")
                            ->option_text("FLAVOUR");
  // Seed and size describe a generated map, so both are refused without --random.
  cli.add_option("--seed", quickStart.randomSeed, "With --random: the map's seed (default 1)")->needs(random);
  cli.add_option("--size", quickStart.randomSize, "With --random: the map's side in cells (default 256)")
      ->check(CLI::Range(64, 1024))
      ->needs(random);
  CLI::Option* focusOption =
      cli.add_option("--focus", focus,
                     "Start over this civilisation's capital with --terrain, or its town in a quick-start match "
                     "(rome, egypt, ...)")
          ->option_text("CIV");
  CLI::Option* opponents = cli.add_option("--opponents", quickStart.opponents,
                                          "Quick start: this many computer opponents, 1 to 7 (default 3)")
                               ->option_text("N")
                               ->check(CLI::Range(1, 7));
  std::string victory;
  CLI::Option* victoryOption =
      cli.add_option("--victory", victory, "Quick start: 'conquest' (the default) or 'regicide'")
          ->option_text("RULE")
          ->check(CLI::IsMember({"conquest", "regicide"}));
  cli.add_option("--zoom", zoom, "Start at this zoom (0.02 to 2.5)")->option_text("Z")->check(CLI::Range(0.02, 2.5));
  // The terrain view has no match, so options that shape one are refused beside it. --focus and
  // --zoom stay allowed because both kinds of view use them; --seed and --size are ruled out
  // through their need for --random.
  terrain->excludes(quickOption)->excludes(ticks)->excludes(reveal)->excludes(random)->excludes(opponents)->excludes(
      victoryOption)->excludes(autoplay);
  // CallForHelp is itself a kind of ParseError, so it must be caught first; otherwise --help would
  // end as a failure with status 2 instead of printing the help text.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    return fail(std::string(e.what()) + " (see --help)", 2);
  }

  // Names that depend on the game's content are checked here, after parsing, with the same status
  // 2 as a parse error.
  if (!focus.empty() && !isCivilisation(focus)) return fail("--focus: no civilisation called " + focus, 2);
  // The parser has already limited the word to conquest or regicide, and an empty string means the
  // option was not given, which keeps the default rule.
  if (!victory.empty()) quickStart.victory = qv::parseVictory(victory);
  if (!randomFlavour.empty()) {
    quickStart.randomFlavour = qv::flavourFromName(randomFlavour);
    if (!quickStart.randomFlavour) return fail("--random: no map flavour called " + randomFlavour, 2);
  }

  // From here on a failure is reported as an exception's message with status 1, whether it comes
  // from finding assets, building the first screen or running the game.
  try {
    qv::AssetLocator assets = qv::AssetLocator::fromEnvironment();
    std::unique_ptr<qv::Screen> first;
    if (!terrainMap.empty()) {
      // The map is read before the window opens: a wrong path is a
      // command-line mistake and should say so without a display.
      std::shared_ptr<const qv::WorldMap> map = loadMap(terrainMap, assets);
      // An empty centre or zoom means the player gave none. With --focus, capitalOf finds a point,
      // because the key was checked against the same civilisation list above.
      qv::ViewStart start{std::nullopt, zoom};
      if (!focus.empty()) start.centre = capitalOf(focus, *map);
      first = std::make_unique<qv::GameViewScreen>(map, terrainMap == "earth" ? "Earth" : terrainMap, start);
    } else if (quick || *ticks || *reveal || *random || *focusOption || *opponents || *victoryOption || *autoplay) {
      // Any of the quick-start options skips the menu.
      quickStart.view = {focus, zoom};
      first = qv::quickStartScreen(quickStart);
    } else {
      first = std::make_unique<qv::MenuScreen>();
    }
    // The locator is moved into the app, so anything that needs it, such as loadMap, has to run
    // before this line.
    qv::QuorvaleApp app(options, std::move(assets));
    app.screens().push(std::move(first));
    app.run();
  } catch (const std::exception& e) {
    return fail(e.what(), 1);
  }
  return 0;
}
