/*
 * Turns the map options of a command line into a loaded map. addOptions binds the options to the
 * fields of a MapChoice, which therefore must stay alive until parsing is over. load then reads
 * those fields and either generates a random map or decodes a file, and returns it shared and
 * read-only. An unknown flavour ends with the usage exit code, a file that cannot be read or
 * decoded with the failure code.
 */
#include "tools/quorvale_sim/map_choice.h"

#include <cstdlib>
#include <iostream>

#include "map/map_generator.h"
#include "tools/common/read_file.h"
#include "tools/quorvale_sim/cli.h"

namespace qv::cli {

namespace {

constexpr int64_t kMaxMapFileBytes = int64_t{128} << 20;

std::string flavourNames() {
  std::string out;
  for (int i = 0; i < kMapFlavourCount; ++i) out += std::string(i ? ", " : "") + std::string(flavourName(static_cast<MapFlavour>(i)));
  return out;
}

// The game's assets: QUORVALE_ASSETS when set, else the source tree's.
std::string earthMapPath() {
  // A variable that is set but empty counts as not set.
  const char* dir = std::getenv("QUORVALE_ASSETS");
  return std::string(dir && *dir ? dir : QV_ASSET_DIR) + "/maps/earth.qrvw";
}

}  // namespace

void MapChoice::addOptions(CLI::App& app) {
  app.add_option("--map", map, "earth, random, or a map file (.qrvw)")->capture_default_str()->type_name("earth|random|FILE");
  app.add_option("--flavour", flavour, "Random map flavour: " + flavourNames())->capture_default_str()->type_name("NAME");
  app.add_option("--size", size, "Random map side in cells")
      ->capture_default_str()
      ->check(CLI::Range(kMinGeneratedMapSize, kMaxMapSize));
  app.add_option("--seed", seed, "Seed of the random map")->capture_default_str();
}

std::shared_ptr<const WorldMap> MapChoice::load(int64_t players, std::vector<int64_t>* starts) const {
  // Cleared first, so cells from an earlier call do not survive when the map comes from a file.
  if (starts) starts->clear();
  if (map == "random") {
    // The flavour is looked up only for random maps; with another map a wrong --flavour goes
    // unnoticed.
    const auto f = flavourFromName(flavour);
    if (!f) {
      std::cerr << "--flavour '" << flavour << "' is not a map flavour (one of " << flavourNames() << ")\n";
      throw Exit{kExitUsage};
    }
    GeneratedMap generated = generateMap(*f, players, seed, size);
    if (starts) *starts = generated.starts;
    return std::make_shared<const WorldMap>(std::move(generated.map));
  }
  // The words "earth" and "random" are taken, so a file of that name needs a path such as ./earth.
  const std::string path = map == "earth" ? earthMapPath() : map;
  try {
    return std::make_shared<const WorldMap>(WorldMap::decode(readFileBytes(path, kMaxMapFileBytes)));
  } catch (const ReadError& e) {
    std::cerr << e.what() << '\n';
  } catch (const MapFormatError& e) {
    std::cerr << path << ": " << e.what() << '\n';
  }
  throw Exit{kExitFailed};
}

}  // namespace qv::cli
