// Which sprite the world renderer draws for each thing: building keys with
// their wall and gate pieces, trees by climate, animals by region, features.
// Every choice depends only on the cell or the id, so the same tree or deer
// looks the same in every frame and on every client.

#include "app/render/world_renderer.h"

#include "sim/civ_sim.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace qv {

namespace {

constexpr std::array<std::string_view, 6> kTrees = {"tree0", "tree1", "tree2", "tree3", "tree4", "tree5"};
constexpr std::array<std::string_view, 6> kPines = {"pine0", "pine1", "pine2", "pine3", "pine4", "pine5"};
constexpr std::array<std::string_view, 4> kPalms = {"palm0", "palm1", "palm2", "palm3"};

// A cell's or a number's fixed scramble: the low 31 bits of one LCG step,
// folded.
uint32_t scramble(int64_t v) {
  // Unsigned arithmetic lets the overflow wrap. Both constants are odd, so the lowest bit of the
  // step merely alternates from one v to the next; callers take small remainders, so the high half
  // is folded down into the low one.
  uint32_t g = static_cast<uint32_t>((static_cast<uint64_t>(v) * 1664525u + 1013904223u) & 0x7FFFFFFFu);
  return g ^ (g >> 16);
}

}  // namespace

// ------------------------------------------------------------ buildings

std::string WorldRenderer::keyOf(int64_t building) const {
  const PlayerView& view = match_.view();
  const int64_t type = view.type(building);
  std::string key;
  if (type == buildings::gate) {
    key = gateKey(building);
  } else if (type == buildings::wall) {
    key = wallKey(building);
  } else if (type == buildings::mine) {
    key = view.mineResource(building) == kStone ? "mine_stone" : "mine_gold";
  } else {
    key = std::string(buildingType(type).key);
  }
  return atlas_.styled(key, ownerCiv(building).style);
}

// wall_x is the piece for neighbours along y, wall the one for neighbours along x or none,
// wall_cross for both. Getting "wall_x" back unchanged from styled is the sign that the style has
// no pieces of its own.
std::string WorldRenderer::wallKey(int64_t building) const {
  // A civilisation without wall pieces of its own gets the plain wall.
  if (atlas_.styled("wall_x", ownerCiv(building).style) == "wall_x") return "wall";
  const PlayerView& view = match_.view();
  const int64_t cell = footprintOrigin(building), cx = cell % n_;
  const auto connected = [&](int64_t c) {
    if (c < 0 || c >= n_ * n_) return false;
    const int64_t b = view.occupant(c);
    const int64_t t = b >= 0 ? view.type(b) : -1;
    return t == buildings::tower || t == buildings::wall || t == buildings::gate;
  };
  // Cells are numbered row by row, hence the column tests: with n_ = 100, cell 200 is (0, 2) but
  // cell 199 is (99, 1), at the far side of the map. Steps along y leave the range that connected
  // checks.
  const bool alongX = (cx > 0 && connected(cell - 1)) || (cx < n_ - 1 && connected(cell + 1));
  const bool alongY = connected(cell - n_) || connected(cell + n_);
  if (alongX && alongY) return "wall_cross";
  return alongY ? "wall_x" : "wall";
}

std::string WorldRenderer::gateKey(int64_t building) const {
  const PlayerView& view = match_.view();
  const int64_t cell = footprintOrigin(building);
  const auto counts = [&](int64_t c) {
    if (c < 0 || c >= n_ * n_) return false;
    const int64_t b = view.occupant(c);
    const int64_t t = b >= 0 ? view.type(b) : -1;
    // A tower does not count here as it does in wallKey, so it leaves the gate's direction alone.
    return t == buildings::wall || t == buildings::gate;
  };
  const bool alongY = counts(cell - n_) || counts(cell + n_);
  const bool alongX = counts(cell - 1) || counts(cell + 1);
  // gate_x needs neighbours along y and none along x; with both or neither the gate keeps the
  // plain key.
  std::string key = alongY && !alongX ? "gate_x" : "gate";
  if (view.gateOpen(building)) key += "_open";
  return key;
}

// ------------------------------------------------------------ nature

double WorldRenderer::latitudeOfDiagonal(int64_t diagonal) const {
  // Filled on the first call and kept. Without an Earth projection it stays all zeros, so
  // treeSprite and warm ask for earth() before they use a latitude.
  if (latByRow_.empty()) {
    // Latitude depends only on x + y in the Earth projection.
    latByRow_.assign(static_cast<std::size_t>(2 * n_), 0.0f);
    if (const auto& earth = match_.map().earth()) {
      for (int64_t i = 0; i < 2 * n_; ++i) {
        // The point (g, g) has the same x + y as the cell centres of diagonal i: for i = 7, g is
        // 4, and 4 + 4 equals 3.5 + 4.5, the centre of cell (3, 4).
        const double g = static_cast<double>(i) / 2 + 0.5;
        const auto latLon = earth->latLonOf(g, g);
        // Outside the projection a pole stands in, north for small x + y, so those cells count as
        // cold.
        latByRow_[static_cast<std::size_t>(i)] = static_cast<float>(latLon ? latLon->first : i < n_ ? 90.0 : -90.0);
      }
    }
  }
  return latByRow_[static_cast<std::size_t>(std::clamp<int64_t>(diagonal, 0, 2 * n_ - 1))];
}

// On an Earth map latitude can overrule terrain, equally in both hemispheres: a desert cell gets a
// palm at 10 degrees but one of kTrees at 30, and hills turn to pines beyond 40. On other maps
// terrain alone decides.
std::string_view WorldRenderer::treeSprite(int64_t cell) const {
  const uint8_t t = match_.map().terrain()[static_cast<std::size_t>(cell)];
  const uint32_t g2 = scramble(scramble(cell));
  if (!match_.map().earth()) {
    if (t == kBeach || t == kDesert) return kPalms[g2 % 4];
    if (t == kTaiga || t == kSnow || t == kHills) return kPines[g2 % 6];
    return kTrees[g2 % 6];
  }
  const double latitude = std::abs(latitudeOfDiagonal(cell % n_ + cell / n_));
  if (t == kTaiga || latitude > 52 || (t == kHills && latitude > 40)) return kPines[g2 % 6];
  if (latitude < 24 && (t == kBeach || t == kSteppe || t == kDesert)) return kPalms[g2 % 4];
  return kTrees[g2 % 6];
}

bool WorldRenderer::warm(int64_t cell) const {
  const uint8_t t = match_.map().terrain()[static_cast<std::size_t>(cell)];
  if (t == kTaiga || t == kSnow) return false;
  if (!match_.map().earth()) return true;
  return std::abs(latitudeOfDiagonal(cell % n_ + cell / n_)) < 38;
}

// An empty result means no special animal or no picture of it; animalSprite and huntSprite then
// fall back to species.
std::string_view WorldRenderer::wildSprite(int64_t kind) const {
  std::string_view name;
  if (kind == Wildlife::elephant) name = "elephant";
  else if (kind == Wildlife::rhino) name = "rhinoceros";
  else if (kind == Wildlife::bear) name = "brown_bear";
  else return {};
  // Painted stills count as well as baked animations: a charging elephant
  // must never look like a deer.
  return atlas_.hasUnit(name) || atlas_.maybe(name) ? name : std::string_view{};
}

// h varies the animals within a region: where the choice is h % 3, two in three are bison or llama
// and the rest deer. A place in none of the boxes keeps the deer, and so does a name the atlas has
// no picture for.
std::string_view WorldRenderer::species(uint32_t h, double cx, double cy) const {
  std::string_view name = "deer";
  const WorldMap& map = match_.map();
  std::optional<std::pair<double, double>> latLon;
  if (map.earth()) latLon = map.earth()->latLonOf(cx, cy);
  if (latLon) {
    const auto [lat, lon] = *latLon;
    if (lat > -45 && lat < -10 && lon > 112 && lon < 155) name = h % 2 ? "emu" : "kangaroo";
    else if (lat > 25 && lon > -170 && lon < -50) name = h % 3 ? "bison" : "deer";
    else if (lat > -56 && lat < 13 && lon > -82 && lon < -34) name = h % 3 ? "llama" : "deer";
    else if (lat > -35 && lat < 15 && lon > -20 && lon < 52) name = h % 2 ? "gazelle" : "zebra";
    else if (lat >= 15 && lat < 37 && lon > -20 && lon < 63) name = "gazelle";
  } else {
    // The terrain in the middle of the 32 x 32 block: herds look alike
    // across a region, not cell by cell.
    const auto centre = [this](double c) {
      // For c = 70.5 the block is 2 and its middle 80; on a map 75 cells wide the clamp brings
      // that back to 74.
      return std::clamp<int64_t>(static_cast<int64_t>(std::floor(c / 32)) * 32 + 16, 0, n_ - 1);
    };
    const uint8_t t = map.terrain()[static_cast<std::size_t>(centre(cy) * n_ + centre(cx))];
    if (t == kDesert) name = "gazelle";
    else if (t == kSteppe && h % 3) name = "bison";
  }
  return atlas_.maybe(name) || atlas_.hasUnit(name) ? name : "deer";
}

std::string_view WorldRenderer::animalSprite(int64_t id) const {
  const CivSim& sim = match_.sim();
  const std::string_view wild = wildSprite(sim.wildlife.wildOf(id));
  if (!wild.empty()) return wild;
  const int64_t home = id >= 0 && id < sim.world.entityCount() ? sim.world.auxA[static_cast<std::size_t>(id)] : 0;
  // huntSprite hashes the id and centres the cell in the same way. Keep the two alike, or a
  // carcass can show another species than the living animal. Id 1 hashes to 0x79B1 = 31153, which
  // is 1 modulo 3: a bison where bison and deer mix.
  return species(static_cast<uint32_t>(id * 0x9E3779B1LL) & 0xFFFF, static_cast<double>(home % n_) + 0.5,
                 static_cast<double>(home / n_) + 0.5);
}

std::string_view WorldRenderer::huntSprite(int64_t cell) const {
  const auto source = match_.view().huntSource(cell);
  const int64_t spawn = source ? source->first : cell;
  const int64_t id = source ? source->second : cell;
  std::string_view name = wildSprite(match_.sim().wildlife.wildAt(spawn, id));
  if (name.empty()) {
    name = species(static_cast<uint32_t>(id * 0x9E3779B1LL) & 0xFFFF, static_cast<double>(spawn % n_) + 0.5,
                   static_cast<double>(spawn / n_) + 0.5);
  }
  // Interned so that the view stays valid: the names are the atlas's keys.
  const auto it = atlas_.frames().find(std::string(name) + "_carcass");
  return it != atlas_.frames().end() ? std::string_view(it->first) : name;
}

// No value means nothing is drawn for the cell: featureAt then skips it and groundMarkings leaves
// out its outline.
std::optional<std::string_view> WorldRenderer::featureSprite(int64_t cell) const {
  const PlayerView& view = match_.view();
  switch (view.feature(cell)) {
    case features::tree:
      return treeSprite(cell);
    case features::gold:
    case features::stone:
      // One picture stands for the whole deposit, drawn from its anchor cell, and it gives way to
      // a building on that cell.
      if (!view.depositAnchor(cell) || view.occupant(cell) >= 0) return std::nullopt;
      return view.feature(cell) == features::gold ? "deposit_gold" : "deposit_stone";
    case features::berries:
      return warm(cell) && atlas_.maybe("citrus") && scramble(cell) % 3 == 0 ? "citrus" : "berries";
    case features::fish:
      return "fish";
    case features::hunt:
      return huntSprite(cell);
    default:
      return std::nullopt;
  }
}

Vec2 WorldRenderer::featureAnchor(int64_t cell, std::string_view key) const {
  const double x = static_cast<double>(cell % n_), y = static_cast<double>(cell / n_);
  if (key.starts_with("deposit_")) return Iso::toWorld(x + 1, y + 1);
  // A fixed jitter per cell, so that woods do not stand in rows.
  const uint32_t h = static_cast<uint32_t>(cell * 0x85EBCA77LL) & 0xFFFF;
  // h has 16 bits, a byte for each axis, which shifts the sprite by at most 9 units sideways and 4
  // up or down. Cell 0 hashes to 0 and moves by (-9, -4). featureAt uses this method too, so
  // picking follows the shift.
  return Iso::toWorld(x + 0.5, y + 0.5) +
         Vec2{(static_cast<double>(h & 255) / 255 - 0.5) * 18, (static_cast<double>(h >> 8) / 255 - 0.5) * 8};
}

}  // namespace qv
