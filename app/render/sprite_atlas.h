#pragma once
// Every picture of the world (units, buildings, trees, animals, deposits,
// corpses, loads) lives on a few atlas pages, named by string keys:
//   "<key>#team"            white mask of the parts that take the owner's colour
//   "<key>@<style>"         a civilisation's own variant
//   "<unit>_<r|l>_<frame>"  procedural figure facing right or left, frames 0-5
//   "<unit>_<anim>_<dir>_<frame>"  baked animation frame
// A baked sheet under assets/sprites/ is read first and wins wherever it has
// a sprite; everything else is painted with Cairo at start-up.
//
// The pages are plain CPU pixels: premultiplied RGBA bytes, rows top-down,
// two page pixels per world unit. The renderer uploads them (GL_RGBA,
// GL_UNSIGNED_BYTE) and blends with GL_ONE, GL_ONE_MINUS_SRC_ALPHA; a mask
// drawn with a premultiplied vertex colour takes the owner's colour.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qv {

struct SpriteRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
};

struct SpriteFrame {
  int page = 0;
  SpriteRect rect;  // page pixels
  double anchorX = 0;  // the page pixel placed on the entity's world position
  double anchorY = 0;
};

struct AtlasPage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // premultiplied, width * height * 4 bytes
};

// A unit the baked sheet animates itself.
struct BakedUnit {
  int dirs = 1;                       // facing directions provided, 1 to 8
  std::map<std::string, int> anims;   // animation name -> frame count
};

enum class Anim { idle, walk, attack, work };
std::string_view animName(Anim anim);

// Shelf packing of rectangles (page pixels) in the given order: shelves run
// left to right with a one-pixel gutter round every rectangle, a new shelf
// starts when the row is full and a new page when the page is full. A
// rectangle that cannot fit on an empty page gets page -1.
struct PackedRect {
  int page = -1;
  int x = 0;  // top-left of the rectangle itself (inside the gutter)
  int y = 0;
};
struct ShelfPacking {
  std::vector<PackedRect> rects;
  std::vector<int> pageHeights;  // the used height of each page, at least 1
};
ShelfPacking packShelves(const std::vector<std::pair<int, int>>& sizes, int pageWidth,
                         int maxPageHeight);

// The parsed baked sheet (before its page images are decoded).
struct BakedSheet {
  std::vector<std::string> files;
  std::map<std::string, std::vector<double>> frames;  // key -> [x, y, w, h, ax, ay, page]
  std::map<std::string, BakedUnit> units;
};
// Reads sprites.json's text; none when the text is not a usable sheet (bad
// JSON, wrong types, a resolution other than 2, a bad page index or name).
std::optional<BakedSheet> parseBakedSheet(std::string_view json);

// Lets the frame table be searched with a string_view, without building a
// string for every lookup of the renderer.
struct SpriteKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};
using FrameTable = std::unordered_map<std::string, SpriteFrame, SpriteKeyHash, std::equal_to<>>;

class SpriteAtlas {
 public:
  using WarningSink = std::function<void(const std::string&)>;

  struct Options {
    // Folder of the baked sheet (sprites.json and its pages); empty: none.
    std::filesystem::path bakedDir;
    int pageWidth = 2048;
    int maxPageHeight = 4096;
    // Where warnings go (a missing key, a picture too large); default stderr.
    WarningSink warn;
  };

  SpriteAtlas() = default;
  SpriteAtlas(const SpriteAtlas&) = delete;
  SpriteAtlas& operator=(const SpriteAtlas&) = delete;
  SpriteAtlas(SpriteAtlas&&) = default;
  SpriteAtlas& operator=(SpriteAtlas&&) = default;

  // Fills the atlas once: the baked sheet if there is a usable one, then
  // every procedural sprite it does not provide.
  void build(const Options& options);
  void build() { build(Options{}); }

  const std::vector<AtlasPage>& pages() const { return pages_; }
  // Pages painted here come first; the baked sheet's pages follow.
  int proceduralPageCount() const { return proceduralPages_; }
  const FrameTable& frames() const { return frames_; }
  const std::map<std::string, BakedUnit, std::less<>>& bakedUnits() const { return bakedUnits_; }

  // `<key>@<style>` when the atlas has that variant, else `key`.
  std::string styled(std::string_view key, std::string_view style) const;
  // The frame for the key; an unknown key gives the placeholder (a magenta
  // and black checked diamond) and one warning per key.
  const SpriteFrame& operator[](std::string_view key) const;
  const SpriteFrame* maybe(std::string_view key) const;
  bool hasUnit(std::string_view name) const;
  // The figure of a unit facing dir (0-7, 0 = down-right, 2 = down-left)
  // playing `anim` at `time` seconds, and its player-colour mask if any.
  std::pair<const SpriteFrame*, const SpriteFrame*> unit(std::string_view name, int dir, Anim anim,
                                                         double time,
                                                         std::string_view style = {}) const;
  const SpriteFrame& placeholder() const { return placeholder_; }

  // How long the last build took, in seconds of wall time.
  double buildSeconds() const { return buildSeconds_; }

 private:
  void warnOnce(const std::string& key) const;
  bool loadBaked(const std::filesystem::path& dir, BakedSheet& sheet,
                 std::vector<AtlasPage>& pages) const;

  std::vector<AtlasPage> pages_;
  FrameTable frames_;
  std::map<std::string, BakedUnit, std::less<>> bakedUnits_;
  SpriteFrame placeholder_;
  int proceduralPages_ = 0;
  double buildSeconds_ = 0;
  WarningSink warn_;
  mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace qv
