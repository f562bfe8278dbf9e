// quorvale-earthmap: builds the Earth map asset from geographic data that
// Debian packages install (run through tools/earthmap/build-earth-map), or
// checks an existing map file.
//
//   quorvale-earthmap --land land.bin --land-cols 10800 --land-rows 4200
//       --out assets/maps/earth.qrvw --picture docs/earth-map.png
//   quorvale-earthmap --check assets/maps/earth.qrvw

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "map/world_map.h"
#include "sim/content.h"
#include "tools/earthmap/earth_builder.h"
#include "tools/earthmap/earth_report.h"
#include "tools/common/cli_main.h"
#include "tools/common/read_file.h"
#include "tools/earthmap/geo_sources.h"

namespace {

using namespace qv;
using namespace qv::earthmap;

// Larger than any map file of the largest map.
constexpr int64_t kMaxMapFileBytes = int64_t{128} << 20;

// Replaces an existing file. A single test after the write also catches a failed open, because a
// stream that could not open stays in its failed state.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Building and checking both take this list from the game's own civilisation table, so a capital
// moved there changes the town sites prepared in a new map and the ones the report expects.
std::vector<Capital> capitals() {
  std::vector<Capital> out;
  for (const CivDef& c : civDefs()) out.push_back({std::string(c.name), c.lat, c.lon});
  return out;
}

// An empty path means that picture was not asked for. The width applies to the north-up picture
// only; the cell picture is as wide as the map.
struct Pictures {
  std::string earth, cells;
  int64_t width = 1024;
};

// Reads a map file back, times the decode, prints the report and draws the
// pictures asked for. Returns the process exit code.
int check(const std::string& path, const Pictures& pictures) {
  const auto bytes = cli::readFileBytes(path, kMaxMapFileBytes);
  // Only the decode lies between the two clock readings; reading the file from disk is not part of
  // the time.
  const auto begin = std::chrono::steady_clock::now();
  const WorldMap map = WorldMap::decode(bytes);
  const auto end = std::chrono::steady_clock::now();
  // Dividing whole microseconds by 1000.0 keeps three decimals: 12345 prints as 12.345 ms.
  std::cout << path << ": decoded in "
            << std::chrono::duration_cast<std::chrono::microseconds>(end - begin).count() / 1000.0 << " ms\n";
  // Pictures come before the report, so a map whose capitals fail can still be looked at. An
  // exception from drawing, such as for a map without a projection, ends the check before any
  // report is printed.
  if (!pictures.earth.empty()) writeEarthPicture(map, pictures.width, pictures.earth);
  if (!pictures.cells.empty()) writeCellPicture(map, pictures.cells);
  return reportMap(map, capitals(), int64_t(bytes.size()), std::cout) ? 0 : 1;
}

// Prints what the rasters say at a few well-known places, for tuning.
void probe(const EarthProjection& projection, const CellSamples& s, const std::vector<uint8_t>& terrain) {
  struct Place {
    const char* name;
    double lat, lon;
  };
  std::vector<Place> places{
      {"Alps", 46.5, 9.5},         {"Zagros", 33.5, 47.5},      {"Himalaya", 28.0, 86.9},
      {"Tibet", 33.0, 88.0},       {"Andes", -22.0, -67.0},     {"Rockies", 40.0, -106.0},
      {"Appalachia", 37.5, -81.0}, {"Urals", 60.0, 59.5},       {"Sahara", 23.0, 10.0},
      {"Gobi", 43.0, 105.0},       {"Taklamakan", 39.0, 83.0},  {"Karakum", 39.0, 60.0},
      {"Kazakh steppe", 48, 68},   {"Ukraine", 47.0, 35.0},     {"Great Plains", 40, -100},
      {"Amazon", -5.0, -60.0},     {"Siberia", 60.0, 100.0},    {"Tundra", 70.0, 120.0},
      {"Germany", 51.0, 10.0},     {"France", 47.0, 0.0},       {"Anatolia", 39.0, 33.0},
      {"Ganges", 26.0, 82.0},      {"Ethiopia", 9.0, 38.75},    {"Australia", -25.0, 130.0},
      {"Mont Blanc", 45.9, 6.9},   {"Zagros core", 32.0, 50.5}, {"Aconcagua", -32.6, -70.0},
      {"Colorado", 39.1, -106.4},  {"Caucasus", 43.0, 43.0},    {"Tien Shan", 42.0, 80.0},
      {"Pyrenees", 42.7, 0.5},     {"Atlas", 31.5, -7.0},       {"Hindu Kush", 35.5, 70.0},
      {"Pamir", 38.5, 73.0},       {"Elburz", 36.0, 51.5},      {"Taurus", 37.2, 34.0},
      {"Apennines", 42.5, 13.5},   {"Scandinavia", 62.0, 9.0},  {"Altai", 49.5, 87.5},
      {"Sierra Nevada", 37, -118.5}, {"Alaska Range", 63, -151}, {"Iran plateau", 33, 55},
      {"Wei valley", 34.4, 108.0}, {"Qinling", 33.8, 108.0},    {"Anatolia E", 39.5, 41},
      {"Luxor", 25.7, 32.65},      {"Asyut", 27.2, 31.2},       {"Aswan", 24.1, 32.9},
      {"Nile delta", 30.8, 31.0},  {"Baghdad", 33.3, 44.4},     {"Basra", 30.5, 47.8},
      {"Indus", 27.0, 68.3},       {"Lahore", 31.5, 74.3},      {"Delhi", 28.6, 77.2},
  };
  // The name pointers are kept, not copied, and later go to printf's %s, so the names must be
  // null-terminated and outlive this list.
  for (const CivDef& c : civDefs()) places.push_back({c.name.data(), c.lat, c.lon});
  for (const Place& p : places) {
    const auto [gx, gy] = projection.gridOf(p.lat, p.lon);
    // The index goes straight into the sample arrays, so a place added to the list has to project
    // onto the map at the sizes and latitude limits in use.
    const int64_t i = int64_t(gy) * projection.size + int64_t(gx);
    // Sets the sampled values beside the terrain code chosen from them, which shows which
    // threshold a place fell under when the terrain rules are adjusted.
    std::printf("%-14s land %.2f  %6.0f m  relief %5.0f  rgb %3.0f %3.0f %3.0f  terrain %d\n", p.name,
                double(s.landShare[i]), double(s.metres[i]), double(s.relief[i]), double(s.red[i]),
                double(s.green[i]), double(s.blue[i]), int(terrain[i]));
  }
}

}  // namespace

// Declares the options, then leaves the work to the callback, which runs once parsing has
// succeeded. The callback ends by throwing cli::Exit with the exit code, in check mode, on missing
// options and after a build alike.
int main(int argc, char** argv) {
  CLI::App app{"Builds the Quorvale Earth map from marble's and GSHHG's data, or checks a map file."};
  std::string checkPath, marble = "/usr/share/marble/data/maps/earth", landPath, riversPath, outPath;
  Pictures pictures;
  // Zero marks the two mask dimensions as not given. The range checks on the options refuse an
  // explicit zero, so the callback can test for it.
  int64_t landCols = 0, landRows = 0, size = 2048;
  // A step of 1/30 degree makes 10800 columns span the full 360 degrees, and 4200 rows reach from
  // 78 down to -62, past the default southern limit of -56. A mask of another shape needs matching
  // values here.
  double landWest = -180, landNorth = 78, landStep = 1.0 / 30.0;
  double north = 72, south = -56, margin = 8;
  bool doProbe = false;
  app.add_option("--check", checkPath, "only decode and report on this map file");
  app.add_option("--marble", marble, "marble's Earth data folder")->capture_default_str();
  app.add_option("--land", landPath, "land mask from gmt grdlandmask, raw bytes (grd2xyz -ZTLc)");
  app.add_option("--land-cols", landCols, "land mask columns")->check(CLI::Range(int64_t{1}, int64_t{100000}));
  app.add_option("--land-rows", landRows, "land mask rows")->check(CLI::Range(int64_t{1}, int64_t{100000}));
  app.add_option("--land-west", landWest, "longitude of the mask's west edge")->capture_default_str();
  app.add_option("--land-north", landNorth, "latitude of the mask's north edge")->capture_default_str();
  app.add_option("--land-step", landStep, "degrees per mask pixel")->capture_default_str();
  app.add_option("--rivers", riversPath, "major rivers as gmt coast -M prints them (optional)");
  app.add_option("--size", size, "map side in cells")->capture_default_str()->check(CLI::Range(int64_t{16}, kMaxMapSize));
  app.add_option("--north", north, "northern limit, degrees")->capture_default_str();
  app.add_option("--south", south, "southern limit, degrees")->capture_default_str();
  app.add_option("--margin", margin, "cells left free between the projected rectangle and the map's corners")
      ->capture_default_str();
  app.add_option("--out", outPath, "map file to write");
  app.add_option("--picture", pictures.earth, "north-up picture of the map (PNG)");
  app.add_option("--picture-width", pictures.width, "its width in pixels")
      ->capture_default_str()
      ->check(CLI::Range(int64_t{16}, int64_t{8192}));
  app.add_option("--cells-picture", pictures.cells, "one pixel per cell picture of the map (PNG)");
  app.add_flag("--probe", doProbe, "print what the data say at well-known places");
  app.callback([&] {
    // Checking takes precedence: with --check given, the build options are ignored and no map is
    // written.
    if (!checkPath.empty()) throw cli::Exit{check(checkPath, pictures)};
    // These are tested here rather than marked as required, because --check has to work without
    // them.
    if (landPath.empty() || outPath.empty() || landCols <= 0 || landRows <= 0) {
      std::cerr << "quorvale-earthmap: --land, --land-cols, --land-rows and --out are needed to build a map\n";
      throw cli::Exit{cli::kExitUsage};
    }
    const EarthProjection projection = earthProjection(size, north, south, margin);
    std::cout << "reading the land mask, elevation and colour\n";
    const LandMask land = LandMask::load(landPath, landCols, landRows, landWest, landNorth, landStep);
    // Level 3 gives 16 x 8 tiles, a raster of 10800 x 5400 pixels or 1/30 degree per pixel, the
    // same step as the default land mask. Radius 1 smooths it over 3 x 3 pixels.
    const Elevation elevation = Elevation::loadMarble(marble + "/srtm", 3, 1);
    const ColourImage colour = ColourImage::load(marble + "/bluemarble/bluemarble.jpg");
    std::cout << "sampling " << size << " x " << size << " cells\n";
    // Without a rivers file the list is empty and the build goes on with no river lines.
    const std::vector<GeoLine> rivers = riversPath.empty() ? std::vector<GeoLine>{} : loadLines(riversPath);
    const CellSamples samples = sampleCells(projection, land, elevation, colour, rivers);
    const EarthLayers layers = buildEarth(projection, samples, capitals());
    // Has to wait for buildEarth, since it prints the finished terrain code next to the samples.
    if (doProbe) probe(projection, samples, layers.terrain);
    std::cout << "mountain cells opened into passes: " << layers.stats.mountainPasses
              << ", enclosed slivers sealed: " << layers.stats.sealedPockets
              << ", features cleared to open clearings: " << layers.stats.forestClearings
              << ", cells changed for capitals' town sites: " << layers.stats.capitalFixes;
    for (const std::string& name : layers.stats.fixedCapitals) std::cout << " (" << name << ")";
    std::cout << "\n";
    const WorldMap map(size, layers.terrain, layers.features, layers.elevation, projection);
    // The file is written first and then read back by check, so the report and pictures describe
    // what is on disk rather than the layers in memory. A failing report sets the exit code but
    // leaves the file in place.
    writeFile(outPath, map.encode());
    throw cli::Exit{check(outPath, pictures)};
  });
  return cli::runCli(app, "quorvale-earthmap", argc, argv);
}
