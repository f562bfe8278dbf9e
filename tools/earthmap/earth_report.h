// Checks and pictures of a finished Earth map: what the tool prints after
// writing the file, and the images a person looks at.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "map/world_map.h"
#include "tools/earthmap/earth_builder.h"

namespace qv::earthmap {

// The start cell match setup gives a civilisation: the projected capital,
// floored; -1 when the map has no projection or the point lies off the map.
int64_t startCell(const WorldMap& map, const Capital& capital);

// Prints, for every capital, its start cell, the terrain there, the town site
// the setup rule finds and how much land lies around it; the terrain and
// feature histograms; the cells between the closest pair of capitals; and
// whether all capitals can reach each other on foot. Returns false when a
// capital's start cell is not walkable land or it has no town site.
bool reportMap(const WorldMap& map, const std::vector<Capital>& capitals, int64_t fileBytes, std::ostream& out);

// One pixel per cell, in the map preview's colours (trees, gold and stone over
// the terrain palette), cells off the map transparent.
void writeCellPicture(const WorldMap& map, const std::string& path);

// The map as a person knows the Earth: north up, unturned, `width` pixels
// across the projected rectangle, each pixel the mean of the cells under it in
// the preview's colours with the overview's relief shading.
void writeEarthPicture(const WorldMap& map, int64_t width, const std::string& path);

}  // namespace qv::earthmap
