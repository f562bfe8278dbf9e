// quorvale-sim map generate | info | render: makes random maps, describes map
// files and draws them as pictures.
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "map/map_generator.h"
#include "map/world_map.h"
#include "tools/common/read_file.h"
#include "tools/quorvale_sim/cli.h"
#include "tools/quorvale_sim/map_render.h"
#include "tools/quorvale_sim/setup_render.h"
#include "tools/quorvale_sim/earth_start.h"

namespace qv::cli {

namespace {

constexpr int kExitBadValue = kExitUsage;
// A picture larger than this would take gigabytes before anyone could look at it.
constexpr int64_t kMaxPictureSide = 8192;
// Larger than any map file of the largest map could be.
constexpr int64_t kMaxMapFileBytes = int64_t{128} << 20;

// Indexed by terrain code, so the order must follow the codes. One name too many does not compile,
// but one too few leaves a null pointer at the end.
constexpr std::array<const char*, kTerrainCount> kTerrainNames = {
    "map edge", "deep water", "shallow water", "beach", "grassland", "steppe",
    "desert",   "taiga",      "snow",          "hills", "mountains",
};
// Indexed by feature code, under the same rule as the terrain names.
constexpr std::array<const char*, kMapFeatureCount> kFeatureNames = {
    "none", "tree", "gold deposit", "stone deposit", "berry bush", "fish", "hunt animal",
};

// Ends a command by throwing, so destructors still run on the way out. [[noreturn]] lets callers
// use a checked value right after the check, and lets readFile and loadMap end without a return.
[[noreturn]] void fail(int code, const std::string& message) {
  std::cerr << message << "\n";
  throw Exit{code};
}

std::string lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
  // hence the cast to unsigned char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The enum name ("goldRush") or the menu label ("Gold Rush"), either in any case.
std::optional<MapFlavour> parseFlavour(const std::string& text) {
  // The exact name is tried first; the loop then compares in lower case, so "GOLDRUSH" matches the
  // name and "gold rush" the label.
  if (auto exact = flavourFromName(text)) return exact;
  const std::string wanted = lower(text);
  for (int i = 0; i < kMapFlavourCount; ++i) {
    const auto flavour = static_cast<MapFlavour>(i);
    if (wanted == lower(flavourName(flavour)) || wanted == lower(flavourLabel(flavour))) return flavour;
  }
  return std::nullopt;
}

std::string flavourChoices() {
  std::string out;
  for (int i = 0; i < kMapFlavourCount; ++i) {
    if (i > 0) out += ", ";
    out += flavourName(static_cast<MapFlavour>(i));
  }
  return out;
}

// Takes the whole text or nothing: "12x" stops before the end, " 12" and "+12" do not start with a
// digit or minus sign, and a number too large for 64 bits sets ec. Each of these gives nullopt.
std::optional<int64_t> parseInteger(const std::string& text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Both bounds are included. A value that passes is returned; anything else ends the command with a
// message that names the option.
int64_t integerOption(const std::string& option, const std::string& text, int64_t lo, int64_t hi) {
  const auto value = parseInteger(text);
  if (!value || *value < lo || *value > hi) {
    // With the full 64-bit range, as for --seed, the bounds would tell the user nothing and are
    // left out of the message.
    const std::string range =
        lo == INT64_MIN && hi == INT64_MAX ? "" : " from " + std::to_string(lo) + " to " + std::to_string(hi);
    fail(kExitBadValue, option + " must be a whole number" + range + ", got '" + text + "'");
  }
  return *value;
}

std::vector<uint8_t> readFile(const std::string& path) {
  try {
    return readFileBytes(path, kMaxMapFileBytes);
  } catch (const ReadError& e) {
    fail(kExitFailed, e.what());
  }
}

// Replaces a file that is already there. If the file does not open, the write is skipped and the
// same check below reports it.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) fail(kExitFailed, "cannot write " + path + ": " + std::strerror(errno));
}

// A map file that does not decode ends the command with the format error's text.
WorldMap loadMap(const std::string& path) {
  // Stays outside the try block because readFile reports its own failures and throws Exit.
  const std::vector<uint8_t> bytes = readFile(path);
  try {
    return WorldMap::decode(bytes);
  } catch (const MapFormatError& e) {
    fail(kExitFailed, e.what());
  }
}

// The numbers are kept as text so that integerOption does the parsing and can quote what was
// typed.
struct GenerateOptions {
  std::string flavour, players, seed, size, out;
};

// Every option is checked before the map is made and the file opened, so a bad value leaves an
// existing output file as it was.
void runGenerate(const GenerateOptions& o) {
  const auto flavour = parseFlavour(o.flavour);
  if (!flavour) {
    fail(kExitBadValue,
         "--flavour '" + o.flavour + "' is not a map flavour (one of " + flavourChoices() + ")");
  }
  const int64_t players = integerOption("--players", o.players, 1, kMaxGeneratedMapPlayers);
  const int64_t seed = integerOption("--seed", o.seed, INT64_MIN, INT64_MAX);
  const int64_t size = integerOption("--size", o.size, kMinGeneratedMapSize, kMaxMapSize);

  const GeneratedMap generated = generateMap(*flavour, players, seed, size);
  writeFile(o.out, generated.map.encode());
  // Printed after the file is written, in the form that render takes for --starts.
  std::cout << nlohmann::json(generated.starts).dump() << "\n";
}

struct InfoOptions {
  std::string file;
  bool json = false;
};

// Counts how often each code below N occurs. Larger codes are skipped rather than written past the
// array, so the counts may add up to less than the number of cells.
template <std::size_t N>
std::array<int64_t, N> histogram(const std::vector<uint8_t>& codes) {
  std::array<int64_t, N> counts{};
  for (uint8_t c : codes) {
    if (c < N) ++counts[c];
  }
  return counts;
}

void runInfo(const InfoOptions& o) {
  const WorldMap map = loadMap(o.file);
  const auto terrain = histogram<kTerrainCount>(map.terrain());
  const auto features = histogram<kMapFeatureCount>(map.features());
  const int64_t cells = map.size() * map.size();

  if (o.json) {
    // ordered_json keeps the keys in the order they are set here; the plain json type would sort
    // them by name.
    nlohmann::ordered_json out;
    out["size"] = map.size();
    out["cells"] = cells;
    if (const auto& p = map.earth()) {
      out["projection"] = {
          {"spanX", p->spanX}, {"spanY", p->spanY}, {"north", p->north}, {"south", p->south}};
    } else {
      // The key is present with null on maps without a projection, so a reader of the JSON can
      // rely on finding it.
      out["projection"] = nullptr;
    }
    nlohmann::ordered_json t = nlohmann::ordered_json::object();
    // Codes that do not occur are listed too, with 0.
    for (int i = 0; i < kTerrainCount; ++i) t[kTerrainNames[i]] = terrain[i];
    out["terrain"] = t;
    nlohmann::ordered_json f = nlohmann::ordered_json::object();
    for (int i = 0; i < kMapFeatureCount; ++i) f[kFeatureNames[i]] = features[i];
    out["features"] = f;
    std::cout << out.dump(2) << "\n";
    return;
  }

  std::cout << "size: " << map.size() << " x " << map.size() << " (" << cells << " cells)\n";
  if (const auto& p = map.earth()) {
    std::cout << "projection: spanX " << p->spanX << ", spanY " << p->spanY << ", north " << p->north
              << ", south " << p->south << "\n";
  } else {
    std::cout << "projection: none\n";
  }
  // The parameters are auto because the terrain and feature arrays have different lengths and so
  // different types.
  auto table = [&](const char* title, const auto& names, const auto& counts) {
    std::cout << title << ":\n";
    for (std::size_t i = 0; i < counts.size(); ++i) {
      // The test avoids dividing by zero on a map without cells. On a map of side 256, with 65536
      // cells, a count of 16384 gives 25.0.
      const double share =
          cells > 0 ? 100.0 * static_cast<double>(counts[i]) / static_cast<double>(cells) : 0.0;
      // Each line gets its own stream, so that fixed and the precision do not stay set on
      // std::cout.
      std::ostringstream line;
      line << "  " << std::setw(2) << i << " " << std::left << std::setw(14) << names[i] << std::right
           << std::setw(10) << counts[i] << std::setw(7) << std::fixed << std::setprecision(1) << share << "%";
      std::cout << line.str() << "\n";
    }
  };
  table("terrain", kTerrainNames, terrain);
  table("features", kFeatureNames, features);
}

// setup 0 means a plain picture of the map without a match, and around -1 means the whole map.
// radius counts only together with around.
struct RenderOptions {
  std::string file, out, starts;
  int64_t setup = 0;
  int64_t seed = 1;
  bool regicide = false;
  int64_t around = -1;
  int64_t radius = 40;
  int64_t scale = 1;
};

// Returns the cells in the order given, which later decides the player or marker colour each one
// gets. An empty list is treated like no --starts at all.
std::vector<int64_t> parseStarts(const std::string& text, int64_t cells) {
  const auto usage = "--starts must be a JSON list of cell indices such as [1234,5678]";
  // With exceptions turned off, text that is not JSON comes back as a discarded value, which the
  // next line tests.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_array()) {
    fail(kExitBadValue, std::string(usage) + ", got '" + text + "'");
  }
  std::vector<int64_t> starts;
  for (const auto& v : json) {
    if (!v.is_number_integer()) {
      fail(kExitBadValue, std::string(usage) + ": " + v.dump() + " is not a whole number");
    }
    const auto cell = v.get<int64_t>();
    // The cells are used as positions on the map later, so each must lie inside it: with 65536
    // cells, 65535 is the last one accepted.
    if (cell < 0 || cell >= cells) {
      fail(kExitBadValue, "--starts cell " + std::to_string(cell) + " is outside the map (0 to " +
                              std::to_string(cells - 1) + ")");
    }
    starts.push_back(cell);
  }
  return starts;
}

// The start cells a --setup picture lays its players on: the given ones, or
// the capitals on a map with the Earth projection.
std::vector<int64_t> setupStarts(const RenderOptions& o, const WorldMap& map, std::vector<int64_t> starts) {
  if (!starts.empty()) {
    if (static_cast<int64_t>(starts.size()) < o.setup)
      fail(kExitBadValue, "--setup " + std::to_string(o.setup) + " needs that many --starts cells");
    // Surplus cells are dropped from the end: --setup 2 with three cells keeps the first two.
    starts.resize(static_cast<std::size_t>(o.setup));
    return starts;
  }
  if (!map.earth())
    fail(kExitBadValue, "--setup on a map without the Earth projection needs --starts (the cells map generate printed)");
  // Player k gets the capital of civilisation k, so the cells follow the order of the civilisation
  // table.
  for (int64_t civ = 0; civ < o.setup; ++civ) starts.push_back(earthStartCell(map, civ));
  return starts;
}

// Checks the options against the map first, then builds the pixels in one of two ways, and writes
// the PNG last. The size limit is tested before any pixels are made, so a picture that is too
// large costs no memory.
void runRender(const RenderOptions& o) {
  auto map = std::make_shared<const WorldMap>(loadMap(o.file));
  if (map->size() == 0) fail(kExitFailed, o.file + " has no cells to draw");
  const int64_t cells = map->size() * map->size();
  // Only the upper end needs a test here, because the option itself refuses negative numbers.
  if (o.around >= cells) fail(kExitBadValue, "--around cell " + std::to_string(o.around) + " is outside the map");
  // The window has the cell in the middle and radius cells on each side: the default 40 gives 2 *
  // 40 + 1 = 81 cells, or the side of the map if that is smaller.
  const int64_t drawn = o.around >= 0 ? std::min(2 * o.radius + 1, map->size()) : map->size();
  // 81 cells at scale 16 make 1296 pixels and pass; 1024 cells at scale 16 make 16384 and are
  // refused.
  if (drawn * o.scale > kMaxPictureSide) {
    fail(kExitBadValue, "the picture would be " + std::to_string(drawn * o.scale) + " pixels a side; the limit is " +
                            std::to_string(kMaxPictureSide) + " (lower --scale or --radius)");
  }
  std::vector<int64_t> starts = o.starts.empty() ? std::vector<int64_t>{} : parseStarts(o.starts, cells);
  std::vector<uint32_t> pixels;
  // side must match the pixels given to writePng, so both calls below that may change the
  // picture's size return the new one.
  int64_t side = map->size();
  if (o.setup > 0) {
    SetupPicture picture;
    picture.players = o.setup;
    // Here the starts are where the players are set up; without --setup they are only marked on
    // the map.
    picture.starts = setupStarts(o, *map, starts);
    picture.seed = o.seed;
    picture.regicide = o.regicide;
    picture.around = o.around;
    picture.radius = o.radius;
    picture.scale = o.scale;
    side = drawSetup(map, picture, pixels);
  } else {
    pixels = mapPreviewPixels(*map);
    // The markers go on before cropping and scaling, while a cell index still fits the layout of
    // the pixels. The colour follows the position in the list.
    for (std::size_t i = 0; i < starts.size(); ++i) {
      drawStartMarker(pixels, map->size(), starts[i], startMarkerColour(static_cast<int64_t>(i)));
    }
    // The whole map at scale 1 is already the finished picture and skips this step.
    if (o.around >= 0 || o.scale > 1) {
      // Reuse the setup canvas's window and scale with no players.
      SetupPicture none;
      none.around = o.around, none.radius = o.radius, none.scale = o.scale;
      side = cropAndScale(pixels, map->size(), none);
    }
  }
  try {
    writePng(o.out, side, pixels);
  } catch (const std::runtime_error& e) {
    fail(kExitFailed, e.what());
  }
}

}  // namespace

void addMapCommands(CLI::App& root) {
  CLI::App* map = root.add_subcommand("map", "Generate random maps, describe map files, draw them");
  map->require_subcommand(1);

  // CLI11 writes into these fields and runs the callback after this function has returned. The
  // lambda holds a copy of the shared pointer, which keeps the options alive until then; info and
  // render below work the same way.
  auto gen = std::make_shared<GenerateOptions>();
  CLI::App* generate =
      map->add_subcommand("generate", "Write a random map file and print its start cells as a JSON list");
  generate->add_option("--flavour", gen->flavour, "Map flavour: " + flavourChoices() + " (or the menu label)")
      ->type_name("NAME")
      ->required();
  // Bound to text, so CLI11 accepts any value here and the type name only serves the help;
  // runGenerate enforces the range.
  generate->add_option("--players", gen->players, "Number of players (one start each)")
      ->type_name("INT 1.." + std::to_string(kMaxGeneratedMapPlayers))
      ->required();
  generate->add_option("--seed", gen->seed, "Seed (only the low 31 bits count)")->type_name("INT")->required();
  generate->add_option("--size", gen->size, "Side of the map in cells")
      ->type_name("INT " + std::to_string(kMinGeneratedMapSize) + ".." + std::to_string(kMaxMapSize))
      ->required();
  generate->add_option("--out", gen->out, "Map file to write (.qrvw)")->type_name("FILE")->required();
  generate->callback([gen] { runGenerate(*gen); });

  auto info = std::make_shared<InfoOptions>();
  CLI::App* infoCmd = map->add_subcommand("info", "Print a map file's size, projection and histograms");
  infoCmd->add_option("file", info->file, "Map file (.qrvw)")->type_name("FILE")->required();
  infoCmd->add_flag("--json", info->json, "Print a JSON object instead of text");
  infoCmd->callback([info] { runInfo(*info); });

  auto render = std::make_shared<RenderOptions>();
  CLI::App* renderCmd = map->add_subcommand("render", "Draw a map file as a one-pixel-per-cell PNG");
  renderCmd->add_option("file", render->file, "Map file (.qrvw)")->type_name("FILE")->required();
  renderCmd->add_option("--out", render->out, "PNG file to write")->type_name("FILE")->required();
  renderCmd->add_option("--starts", render->starts, "Start cells to mark, as a JSON list such as [1234,5678]")
      ->type_name("JSON");
  // The range starts at 1, so a setup of 0 can only mean that the option was not given.
  renderCmd
      ->add_option("--setup", render->setup,
                   "Run the start of a match for N players (at --starts, or at the capitals on the Earth "
                   "map) and draw the towns, units, deposits, berries and animals it placed")
      ->check(CLI::Range(1, 8));
  renderCmd->add_option("--seed", render->seed, "Match seed for --setup (default 1)");
  renderCmd->add_flag("--regicide", render->regicide, "With --setup: a regicide match, so rulers are placed");
  // Refusing negative numbers keeps -1 free to mean that no cell was chosen.
  renderCmd->add_option("--around", render->around, "Draw only the square around this cell")->check(CLI::NonNegativeNumber);
  // Range needs both bounds to be of one type, so the 1 is written as int64_t to match
  // kMaxPictureSide.
  renderCmd->add_option("--radius", render->radius, "Half-side of that square in cells (default 40)")
      ->check(CLI::Range(int64_t{1}, kMaxPictureSide));
  renderCmd->add_option("--scale", render->scale, "Pixels per cell, 1 to 16 (default 1)")->check(CLI::Range(1, 16));
  renderCmd->callback([render] { runRender(*render); });
}

}  // namespace qv::cli
