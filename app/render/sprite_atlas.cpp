/*
 * Builds the sprite pages and the table that maps string keys to frames, then answers the
 * renderer's lookups from that table. build() runs first: it reads the optional baked sheet,
 * paints the definitions the sheet does not claim, trims, sorts and packs the pictures, and
 * appends the sheet's own pages after the painted ones. Frames keep their anchors in page pixels,
 * so trimming and packing do not move a sprite in the world. Lookups by key or through unit() fall
 * back to a placeholder frame, and report a missing key once through state shared by the const
 * methods.
 */
#include "app/render/sprite_atlas.h"

#include <cairo.h>
#include <stb_image.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <numeric>
#include <regex>
#include <sstream>

#include "app/render/art_buildings.h"
#include "app/render/art_nature.h"
#include "app/render/art_paint.h"
#include "app/render/art_units.h"

namespace qv {

namespace {

// A name no sprite key can take ('?' is never part of a key the game builds).
constexpr const char* kPlaceholderKey = "?placeholder";

// The checks form a 6 by 6 grid of 6 by 4 cells from (2, 4), which spans exactly the diamond's
// bounding box of 36 by 24. The clip cuts them to the diamond's edges.
void paintPlaceholder(art::Painter& p) {
  // A diamond checked in magenta and black, the colours nobody paints with.
  cairo_t* cr = p.cr;
  art::polygon(cr, {{20, 4}, {38, 16}, {20, 28}, {2, 16}});
  cairo_save(cr);
  cairo_clip_preserve(cr);
  p.fill(0xFFFF00FFu);
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) {
      if ((i + j) % 2) continue;
      cairo_rectangle(cr, 2 + i * 6, 4 + j * 4, 6, 4);
    }
  }
  p.fill(0xFF000000u);
  // Restoring drops the clip, which would otherwise cut off the outer half of the white outline.
  // Cairo does not keep the path in its saved state, so the diamond is traced again for the
  // stroke.
  cairo_restore(cr);
  art::polygon(cr, {{20, 4}, {38, 16}, {20, 28}, {2, 16}});
  p.stroke(0xFFFFFFFFu, 1.0);
}

struct Painted {
  int width = 0;   // trimmed, page pixels
  int height = 0;
  int trimX = 0;   // where the trimmed box starts in the full drawing
  int trimY = 0;
  std::vector<std::uint32_t> argb;  // Cairo's premultiplied ARGB, trimmed
};

// Draws one definition at two pixels per world unit and trims the empty
// border, so that masks holding one small flag take a small rectangle.
Painted paint(const art::SpriteDef& def, art::ShadowCache& shadows) {
  // A 40 by 32 definition gives an 80 by 64 surface. The lower bound of 1 keeps the surface usable
  // for a definition without size.
  const int w = std::max(1, static_cast<int>(std::ceil(def.width * 2)));
  const int h = std::max(1, static_cast<int>(std::ceil(def.height * 2)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, 2, 2);
  // Together the two calls map x to width - x, so the same drawing code yields the flipped figure
  // inside the same box.
  if (def.mirrored) {
    cairo_translate(cr, def.width, 0);
    cairo_scale(cr, -1, 1);
  }
  // The clip is set after the flip and in world units, so it matches the definition's box
  // whichever way the figure faces.
  cairo_rectangle(cr, 0, 0, def.width, def.height);
  cairo_clip(cr);
  art::Painter painter(cr, def.mask, &shadows);
  def.draw(painter);
  cairo_destroy(cr);
  // Cairo requires a flush before its pixel memory is read directly, or pending drawing might be
  // missing.
  cairo_surface_flush(surface);

  const std::uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  auto pixel = [&](int x, int y) {
    return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
  };
  // The box starts inside out: x1 stays at -1 if no pixel has alpha, and the result then keeps its
  // zero size and empty pixel list. build() recognises an empty picture by that list.
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The top byte of a Cairo ARGB32 word is alpha, so faint antialiased edges count as painted
      // and stay inside the trimmed box.
      if (pixel(x, y) >> 24) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    }
  }
  Painted out;
  if (x1 >= 0) {
    out.trimX = x0;
    out.trimY = y0;
    out.width = x1 - x0 + 1;
    out.height = y1 - y0 + 1;
    out.argb.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
      for (int x = 0; x < out.width; ++x) out.argb[y * out.width + x] = pixel(x0 + x, y0 + y);
    }
  }
  cairo_surface_destroy(surface);
  return out;
}

// Flips each row of a trimmed picture and moves the trim offset to the other side. With a full
// width of 80, a box at trimX 10 that is 30 wide lands at 80 - (10 + 30) = 40. The vertical trim
// stays the same. The definition must have the width src was painted with, because the full width
// is computed from it exactly as paint() does.
Painted mirrored(const Painted& src, const art::SpriteDef& def) {
  const int full = std::max(1, static_cast<int>(std::ceil(def.width * 2)));
  Painted out = src;
  if (src.argb.empty()) return out;
  out.trimX = full - (src.trimX + src.width);
  for (int y = 0; y < src.height; ++y) {
    std::reverse(out.argb.begin() + static_cast<std::ptrdiff_t>(y) * src.width,
                 out.argb.begin() + static_cast<std::ptrdiff_t>(y + 1) * src.width);
  }
  return out;
}

// The bound i + 3 < size keeps the four-character window inside the key, so shorter keys fall
// straight through to false.
bool isUnitFrameName(const std::string& key) {
  // "_r_<digit>" or "_l_<digit>" somewhere: the only keys a baked unit name
  // can claim, checked before the slower regular expression.
  for (std::size_t i = 0; i + 3 < key.size(); ++i) {
    if (key[i] == '_' && (key[i + 1] == 'r' || key[i + 1] == 'l') && key[i + 2] == '_' &&
        key[i + 3] >= '0' && key[i + 3] <= '9') {
      return true;
    }
  }
  return false;
}

// Maps a mask key to the key of its picture, such as "oak#team" to "oak"; keys without the suffix
// come back unchanged. build() uses it so that a baked picture also claims the painted mask.
std::string withoutTeam(const std::string& key) {
  constexpr std::string_view kTeam = "#team";
  if (key.size() >= kTeam.size() && key.compare(key.size() - kTeam.size(), kTeam.size(), kTeam) == 0) {
    return key.substr(0, key.size() - kTeam.size());
  }
  return key;
}

bool readFile(const std::filesystem::path& path, std::string& out) {
  // Passing an error code makes a missing or unreadable path return false here instead of
  // throwing.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return static_cast<bool>(in) || in.eof();
}

// Converting an out-of-range or non-finite double to an integer is undefined in C++. Infinities
// and NaN therefore become 0, and the clamp stays below the 64-bit limit of about 9.2e18.
std::int64_t floorToInt(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int64_t>(std::floor(std::clamp(v, -4e18, 4e18)));
}

// The % operator keeps the sign of the dividend, so a plain -1 % 8 is -1; this form gives 7. It
// keeps frame numbers and directions in range for negative input, and n must be positive.
std::int64_t mod(std::int64_t a, std::int64_t n) { return ((a % n) + n) % n; }

}  // namespace

// These strings are parts of the baked frame keys and are looked up in BakedUnit::anims, so they
// must match the spelling in the sheet. The last return covers values outside the enumeration.
std::string_view animName(Anim anim) {
  switch (anim) {
    case Anim::idle: return "idle";
    case Anim::walk: return "walk";
    case Anim::attack: return "attack";
    case Anim::work: return "work";
  }
  return "idle";
}

ShelfPacking packShelves(const std::vector<std::pair<int, int>>& sizes, int pageWidth,
                         int maxPageHeight) {
  ShelfPacking out;
  out.rects.resize(sizes.size());
  // The cursor (x, y) is the corner of the next free cell, gutter included, and shelf is the
  // height of the tallest cell in the current row. Page -1 means that no page is open yet.
  int page = -1, x = 0, y = 0, shelf = 0;
  auto closePage = [&] {
    if (page >= 0) out.pageHeights.push_back(std::max(1, y + shelf));
  };
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const auto [w, h] = sizes[i];
    // The two extra pixels are the gutter, one on each side. Skipped entries keep the default page
    // -1 at their own index, so rects always lines up with sizes.
    if (w + 2 > pageWidth || h + 2 > maxPageHeight || w <= 0 || h <= 0) continue;
    if (page < 0) page = 0;
    // On a page 100 wide, a 60 pixel picture moves x to 62; a 50 pixel one then needs 62 + 52 =
    // 114 and starts a new shelf below the tallest cell so far.
    if (x + w + 2 > pageWidth) {
      y += shelf;
      x = 0;
      shelf = 0;
    }
    // This follows the shelf step because that step may have moved y down. The size check above
    // guarantees that the picture fits on the fresh page.
    if (y + h + 2 > maxPageHeight) {
      closePage();
      ++page;
      x = y = shelf = 0;
    }
    out.rects[i] = PackedRect{page, x + 1, y + 1};
    shelf = std::max(shelf, h + 2);
    x += w + 2;
  }
  // The page still open is recorded here. If nothing was placed, no height is added and the result
  // has no pages.
  closePage();
  return out;
}

// Validation is all or nothing: the first bad entry rejects the whole sheet, so callers can index
// the seven frame numbers and the file list without checking them again. Only the position within
// the page image is left for loadBaked(), which knows the image sizes.
std::optional<BakedSheet> parseBakedSheet(std::string_view text) {
  using nlohmann::json;
  // The false argument turns off exceptions; malformed text yields a discarded value, tested on
  // the next line.
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  const auto res = doc.find("res");
  if (res == doc.end() || !res->is_number() || res->get<double>() != 2.0) return std::nullopt;

  BakedSheet sheet;
  // An explicit file list takes precedence. Otherwise a page count names the files, so a count of
  // 2 means sprites_0.png and sprites_1.png.
  if (const auto files = doc.find("files"); files != doc.end()) {
    if (!files->is_array()) return std::nullopt;
    for (const json& f : *files) {
      if (!f.is_string() || f.get<std::string>().empty()) return std::nullopt;
      sheet.files.push_back(f.get<std::string>());
    }
  } else {
    const auto pages = doc.find("pages");
    if (pages == doc.end() || !pages->is_number_integer()) return std::nullopt;
    const std::int64_t n = pages->get<std::int64_t>();
    if (n < 0 || n > 64) return std::nullopt;
    for (std::int64_t i = 0; i < n; ++i) sheet.files.push_back("sprites_" + std::to_string(i) + ".png");
  }

  if (const auto frames = doc.find("frames"); frames != doc.end()) {
    if (!frames->is_object()) return std::nullopt;
    for (const auto& [key, value] : frames->items()) {
      if (!value.is_array() || value.size() != 7) return std::nullopt;
      std::vector<double> v;
      for (const json& n : value) {
        if (!n.is_number() || !std::isfinite(n.get<double>())) return std::nullopt;
        v.push_back(n.get<double>());
      }
      const double page = v[6];
      // The page number arrives as a double, so it must be whole and within the file list before
      // later code casts it to an index.
      if (page != std::floor(page) || page < 0 || page >= static_cast<double>(sheet.files.size()) ||
          v[2] <= 0 || v[3] <= 0) {
        return std::nullopt;
      }
      sheet.frames.emplace(key, std::move(v));
    }
  }

  if (const auto units = doc.find("units"); units != doc.end()) {
    if (!units->is_object()) return std::nullopt;
    for (const auto& [name, value] : units->items()) {
      if (!value.is_object()) return std::nullopt;
      BakedUnit unit;
      const auto dirs = value.find("dirs");
      if (dirs == value.end() || !dirs->is_number_integer()) return std::nullopt;
      const std::int64_t d = dirs->get<std::int64_t>();
      if (d < 1 || d > 8) return std::nullopt;
      unit.dirs = static_cast<int>(d);
      // A unit may omit its animations; unit() then treats it as having a single idle frame.
      if (const auto anims = value.find("anims"); anims != value.end()) {
        if (!anims->is_object()) return std::nullopt;
        for (const auto& [anim, count] : anims->items()) {
          if (!count.is_number_integer() || count.get<std::int64_t>() < 1 ||
              count.get<std::int64_t>() > 1024) {
            return std::nullopt;
          }
          unit.anims[anim] = static_cast<int>(count.get<std::int64_t>());
        }
      }
      sheet.units.emplace(name, std::move(unit));
    }
  }
  return sheet;
}

// Pages are appended as they are decoded, so a failure can leave some of them in the output, and
// the caller must discard them. The sheet is assigned only after all checks have passed.
bool SpriteAtlas::loadBaked(const std::filesystem::path& dir, BakedSheet& sheet,
                            std::vector<AtlasPage>& pages) const {
  std::string text;
  if (!readFile(dir / "sprites.json", text)) return false;
  std::optional<BakedSheet> parsed = parseBakedSheet(text);
  if (!parsed) return false;
  for (const std::string& name : parsed->files) {
    // The name is appended to the folder as text: an absolute name must not
    // replace the folder.
    const std::filesystem::path file = dir.string() + "/" + name;
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels makes the decoder return RGBA whatever the file holds, which the size
    // and step of the loops below depend on.
    std::uint8_t* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!data) return false;
    AtlasPage page{w, h, std::vector<std::uint8_t>(data, data + static_cast<std::size_t>(w) * h * 4)};
    stbi_image_free(data);
    // PNG pixels are straight alpha; the atlas is premultiplied.
    for (std::size_t i = 0; i < page.rgba.size(); i += 4) {
      const unsigned a = page.rgba[i + 3];
      // Adding 127 rounds to nearest instead of down. Alpha 255 leaves a channel unchanged and
      // alpha 0 makes it 0; 200 at alpha 128 becomes 25727 / 255 = 100.
      for (int c = 0; c < 3; ++c) page.rgba[i + c] = static_cast<std::uint8_t>((page.rgba[i + c] * a + 127) / 255);
    }
    pages.push_back(std::move(page));
  }
  // A frame reaching outside its image makes the whole sheet unusable, since the texture
  // coordinates would point at foreign pixels.
  for (const auto& [key, v] : parsed->frames) {
    const AtlasPage& page = pages[static_cast<std::size_t>(v[6])];
    if (v[0] < 0 || v[1] < 0 || v[0] + v[2] > page.width || v[1] + v[3] > page.height) return false;
  }
  sheet = std::move(*parsed);
  return true;
}

void SpriteAtlas::build(const Options& options) {
  const auto start = std::chrono::steady_clock::now();
  warn_ = options.warn;
  pages_.clear();
  frames_.clear();
  bakedUnits_.clear();
  warned_.clear();

  // 1, 2. The baked sheet, when there is a usable one. Any fault means none.
  BakedSheet sheet;
  std::vector<AtlasPage> bakedPages;
  // A failed load may leave pages behind, so both results are reset together and the build goes on
  // with painted sprites alone.
  if (!options.bakedDir.empty() && !loadBaked(options.bakedDir, sheet, bakedPages)) {
    sheet = BakedSheet{};
    bakedPages.clear();
  }
  for (const auto& [name, unit] : sheet.units) bakedUnits_.emplace(name, unit);

  // 3. Procedural definitions, minus what the sheet provides.
  art::SpriteList list;
  // The placeholder goes through the same painting and packing as the other sprites, and is taken
  // out of the table near the end.
  list.add(kPlaceholderKey, 40, 32, 20, 16, paintPlaceholder);
  art::natureSprites(list);
  art::unitSprites(list);
  art::buildingSprites(list);

  // A baked unit called "scout" claims keys starting with "scout_r_" or "scout_l_" and a digit.
  // The pattern has no end anchor, so masks such as "scout_r_3#team" are claimed too.
  std::vector<std::regex> bakedPatterns;
  for (const auto& [name, unit] : sheet.units) {
    try {
      bakedPatterns.emplace_back("^" + name + "_[rl]_\\d");
    } catch (const std::regex_error&) {
      // A name that is no valid pattern claims no procedural sprite.
    }
  }
  auto isBaked = [&](const std::string& key) {
    // A frame in the sheet replaces both the painted picture and its painted mask, so a mask from
    // one source is not laid over a picture from the other.
    if (sheet.frames.count(withoutTeam(key))) return true;
    if (bakedPatterns.empty() || !isUnitFrameName(key)) return false;
    return std::any_of(bakedPatterns.begin(), bakedPatterns.end(),
                       [&](const std::regex& re) { return std::regex_search(key, re); });
  };

  std::vector<const art::SpriteDef*> drawn;
  std::vector<const art::SpriteDef*> aliases;
  for (const art::SpriteDef& def : list.defs()) {
    if (isBaked(def.name)) continue;
    (def.aliasOf.empty() ? drawn : aliases).push_back(&def);
  }

  // 4-6. Paint, sort tallest first, pack in shelves, copy onto the pages.
  art::ShadowCache shadows;
  std::vector<Painted> painted(drawn.size());
  std::unordered_map<std::string_view, std::size_t> index;
  for (std::size_t i = 0; i < drawn.size(); ++i) index.emplace(drawn[i]->name, i);
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const art::SpriteDef& def = *drawn[i];
    // Copying needs a twin that is already painted, hence the test that its index is below i. If
    // the twin comes later, or the sheet has claimed it, paint() draws the figure itself.
    const auto twin = def.mirrorOf.empty() ? index.end() : index.find(def.mirrorOf);
    // A left-facing figure is its right-facing twin flipped: copying the
    // pixels costs far less than painting them again.
    painted[i] = twin != index.end() && twin->second < i ? mirrored(painted[twin->second], def)
                                                         : paint(def, shadows);
  }

  // The definitions stay where they are and an index list is sorted instead: position k in sizes
  // and packing.rects belongs to drawn[order[k]].
  std::vector<std::size_t> order(drawn.size());
  std::iota(order.begin(), order.end(), 0);
  // Pictures of similar height share a shelf, which wastes less space. The stable sort keeps
  // definition order among equal heights, so the layout does not depend on the sorting algorithm.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return painted[a].height > painted[b].height; });
  std::vector<std::pair<int, int>> sizes;
  sizes.reserve(order.size());
  for (std::size_t i : order) sizes.emplace_back(painted[i].width, painted[i].height);
  const ShelfPacking packing = packShelves(sizes, options.pageWidth, options.maxPageHeight);

  // A page takes the full width but only the height in use. The vector starts zeroed, which is
  // transparent in premultiplied form, so gutters need no clearing.
  for (int height : packing.pageHeights) {
    pages_.push_back(AtlasPage{options.pageWidth, height,
                               std::vector<std::uint8_t>(static_cast<std::size_t>(options.pageWidth) * height * 4)});
  }
  for (std::size_t k = 0; k < order.size(); ++k) {
    const art::SpriteDef& def = *drawn[order[k]];
    const Painted& pic = painted[order[k]];
    // A pass that painted nothing (a mask of a sprite without player
    // colour) is no frame: the renderer then skips the mask draw.
    if (pic.argb.empty()) continue;
    const PackedRect& at = packing.rects[k];
    if (at.page < 0) {
      if (warn_) warn_("sprite atlas: \"" + def.name + "\" is larger than a page");
      continue;
    }
    AtlasPage& page = pages_[at.page];
    for (int y = 0; y < pic.height; ++y) {
      std::uint8_t* row = page.rgba.data() + (static_cast<std::size_t>(at.y + y) * page.width + at.x) * 4;
      for (int x = 0; x < pic.width; ++x) {
        const std::uint32_t c = pic.argb[y * pic.width + x];
        // Shifting the ARGB word gives the byte order the pages promise on any machine: 0xFF204060
        // becomes the bytes 20 40 60 FF. The colours are already premultiplied by Cairo.
        row[x * 4 + 0] = static_cast<std::uint8_t>(c >> 16);
        row[x * 4 + 1] = static_cast<std::uint8_t>(c >> 8);
        row[x * 4 + 2] = static_cast<std::uint8_t>(c);
        row[x * 4 + 3] = static_cast<std::uint8_t>(c >> 24);
      }
    }
    SpriteFrame frame;
    frame.page = at.page;
    frame.rect = SpriteRect{double(at.x), double(at.y), double(at.x + pic.width), double(at.y + pic.height)};
    // Subtracting the trim gives the page position of the untrimmed drawing's corner. With at.x
    // 101, trimX 10 and an anchor of 20 world units, the anchor is 101 - 10 + 40 = 131. It may lie
    // outside the trimmed rectangle.
    frame.anchorX = at.x - pic.trimX + def.anchorX * 2;
    frame.anchorY = at.y - pic.trimY + def.anchorY * 2;
    frames_[def.name] = frame;
  }
  // This count must be taken before the baked pages are appended, because it is the offset added
  // to the page numbers of the sheet.
  proceduralPages_ = static_cast<int>(pages_.size());

  // 7. The sheet's pages follow the painted ones; its frames, and icon keys
  // for its units so that they answer to the same names as painted figures.
  for (AtlasPage& page : bakedPages) pages_.push_back(std::move(page));
  for (const auto& [key, v] : sheet.frames) {
    SpriteFrame f;
    f.page = proceduralPages_ + static_cast<int>(v[6]);
    f.rect = SpriteRect{v[0], v[1], v[0] + v[2], v[1] + v[3]};
    f.anchorX = v[0] + v[4];
    f.anchorY = v[1] + v[5];
    frames_[key] = f;
  }
  // The placeholder must be set before the loop below, since unit() can return it for a missing
  // idle frame. The page size in the options has to leave room for its picture: at() throws if it
  // was not packed.
  placeholder_ = frames_.at(kPlaceholderKey);
  frames_.erase(kPlaceholderKey);
  for (const auto& [name, unit] : bakedUnits_) {
    // Direction 1 is scaled to the directions the unit has. Both pointers stay valid while the
    // next lines insert, because an unordered_map does not move its elements when it grows.
    auto [frame, maskFrame] = this->unit(name, 1, Anim::idle, 0);
    frames_[name + "_r_0"] = *frame;
    if (maskFrame) frames_[name + "_r_0#team"] = *maskFrame;
  }
  // Aliases come last so that they can point at painted frames, baked frames or the icon keys just
  // added. An alias without a target is left out, and an existing key is not replaced.
  for (const art::SpriteDef* def : aliases) {
    if (frames_.count(def->name)) continue;
    if (const auto it = frames_.find(def->aliasOf); it != frames_.end()) frames_[def->name] = it->second;
  }
  // The icon lookups above may have marked keys as reported; clearing the set lets the first
  // lookup after the build warn again.
  warned_.clear();
  buildSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void SpriteAtlas::warnOnce(const std::string& key) const {
  // The insertion doubles as the test: it fails for a key already reported, which stops a missing
  // sprite from warning on each drawn frame.
  if (!warned_.insert(key).second) return;
  const std::string message = "sprite atlas: no sprite for \"" + key + "\", drawing a placeholder";
  if (warn_) {
    warn_(message);
  } else {
    std::cerr << "quorvale: " << message << "\n";
  }
}

std::string SpriteAtlas::styled(std::string_view key, std::string_view style) const {
  if (style.empty()) return std::string(key);
  std::string variant = std::string(key) + "@" + std::string(style);
  // Both tables are checked because a baked unit is listed by its bare name, while its frames have
  // longer keys.
  if (frames_.count(variant) || bakedUnits_.count(variant)) return variant;
  return std::string(key);
}

// Returns null without a warning, for callers that treat absence as normal, such as mask lookups.
// The pointer refers into the table and is valid until the next build().
const SpriteFrame* SpriteAtlas::maybe(std::string_view key) const {
  const auto it = frames_.find(key);
  return it == frames_.end() ? nullptr : &it->second;
}

const SpriteFrame& SpriteAtlas::operator[](std::string_view key) const {
  if (const SpriteFrame* f = maybe(key)) return *f;
  warnOnce(std::string(key));
  return placeholder_;
}

bool SpriteAtlas::hasUnit(std::string_view name) const { return bakedUnits_.count(name) > 0; }

// Picks a baked unit in the requested style, then one with the plain name, and otherwise a painted
// figure, for which the style is ignored. The first pointer is never null, as it falls back to the
// placeholder; the second is null when there is no mask.
std::pair<const SpriteFrame*, const SpriteFrame*> SpriteAtlas::unit(std::string_view name, int dir,
                                                                    Anim anim, double time,
                                                                    std::string_view style) const {
  const std::string plain(name);
  const std::string styledName = style.empty() ? plain : plain + "@" + std::string(style);
  auto baked = bakedUnits_.find(styledName);
  std::string bakedName = styledName;
  if (baked == bakedUnits_.end()) {
    baked = bakedUnits_.find(plain);
    bakedName = plain;
  }
  // Wraps any integer into 0 to 7, so -1 becomes 7 and 8 becomes 0.
  const int d = static_cast<int>(mod(dir, 8));
  std::string key;
  if (baked == bakedUnits_.end()) {
    const char side = (d == 0 || d == 1 || d == 6 || d == 7) ? 'r' : 'l';
    std::int64_t frame = 0;
    if (anim == Anim::walk) {
      // Walking cycles through frames 1 to 4 at seven a second: at 0.5 seconds floor(3.5) is 3,
      // which gives frame 4.
      frame = mod(floorToInt(7 * time), 4) + 1;
    } else if (anim == Anim::attack || anim == Anim::work) {
      // Attack and work switch between frames 5 and 0 every 0.4 seconds, starting with 5.
      frame = mod(floorToInt(2.5 * time), 2) == 0 ? 5 : 0;
    }
    key = plain + "_" + side + "_" + std::to_string(frame);
    if (!maybe(key)) {
      warnOnce(key);
      return {&placeholder_, nullptr};
    }
  } else {
    const BakedUnit& u = baked->second;
    std::string animation(animName(anim));
    // A missing work animation borrows the attack, and any other falls back to idle. If that is
    // missing too, the count below becomes 1 and the final lookup decides between a frame and the
    // placeholder.
    if (!u.anims.count(animation)) animation = anim == Anim::work ? "attack" : "idle";
    const auto count = u.anims.find(animation);
    const std::int64_t frames = count == u.anims.end() ? 1 : count->second;
    const std::int64_t frame = mod(floorToInt(time * (anim == Anim::walk ? 12 : 8)), frames);
    // Integer division folds eight directions onto those provided: with 4, directions 4 and 5 both
    // give 2. The result stays below dirs because d is at most 7.
    const int direction = d * u.dirs / 8;
    key = bakedName + "_" + animation + "_" + std::to_string(direction) + "_" + std::to_string(frame);
  }
  return {&(*this)[key], maybe(key + "#team")};
}

}  // namespace qv
