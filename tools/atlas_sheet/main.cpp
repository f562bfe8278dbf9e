// atlas-sheet: builds the sprite atlas the way the game does, then writes its
// pages, or a contact sheet of the sprites whose keys match the filters, as
// PNG files. Masks are not listed on their own: each sprite is shown with its
// "#team" mask tinted in a civilisation's colour, as the renderer draws it.
//
//   atlas-sheet --sheet docs/sprite-atlas.png --filter '^tree' --filter '^house'
//   atlas-sheet --pages build/atlas-pages

#include <cairo.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "app/render/sprite_atlas.h"
#include "sim/content.h"

namespace {

// A page as a Cairo surface (Cairo wants premultiplied native-endian ARGB).
cairo_surface_t* pageSurface(const qv::AtlasPage& page) {
  // The caller owns the returned surface and must release it with cairo_surface_destroy. It has
  // the page's exact size, so frame rectangles apply to it unchanged.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, page.width, page.height);
  // Cairo needs a flush before its pixel memory is touched directly and a mark_dirty call
  // afterwards; otherwise it may go on using stale data.
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < page.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    const std::uint8_t* src = page.rgba.data() + static_cast<std::size_t>(y) * page.width * 4;
    for (int x = 0; x < page.width; ++x) {
      // Source bytes come as red, green, blue, alpha and are shifted into one word with alpha on
      // top, so hex 10 20 30 FF becomes 0xFF102030. Nothing is multiplied by alpha here, so the
      // page data has to be premultiplied already.
      row[x] = (std::uint32_t(src[x * 4 + 3]) << 24) | (std::uint32_t(src[x * 4]) << 16) |
               (std::uint32_t(src[x * 4 + 1]) << 8) | src[x * 4 + 2];
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

// The frame's pixels, each channel multiplied by the tint (as the renderer's
// colour multiplication does), as a surface of the frame's size.
cairo_surface_t* tinted(const qv::AtlasPage& page, const qv::SpriteFrame& f, std::uint32_t argb) {
  // The rectangle is in page pixels and the casts drop any fraction. As with pageSurface, the
  // caller must destroy the result.
  const int x0 = static_cast<int>(f.rect.left), y0 = static_cast<int>(f.rect.top);
  const int w = static_cast<int>(f.rect.width()), h = static_cast<int>(f.rect.height());
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  // The top byte of argb is ignored: the opacity of the result comes from the frame's own alpha.
  const unsigned tr = (argb >> 16) & 0xFF, tg = (argb >> 8) & 0xFF, tb = argb & 0xFF;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    const std::uint8_t* src = page.rgba.data() + (static_cast<std::size_t>(y0 + y) * page.width + x0) * 4;
    for (int x = 0; x < w; ++x) {
      // Integer scaling by tint / 255: a tint of 255 keeps the channel, and 200 under a tint of
      // 128 gives 100. Since no factor exceeds 1, premultiplied colours stay at or below their
      // alpha.
      const std::uint32_t r = src[x * 4] * tr / 255, g = src[x * 4 + 1] * tg / 255, b = src[x * 4 + 2] * tb / 255;
      row[x] = (std::uint32_t(src[x * 4 + 3]) << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

// The number in a file name is the index into pages(), the same number a frame holds in its page
// field. The first failed write ends the loop, and pages written before it stay on disk.
bool writePages(const qv::SpriteAtlas& atlas, const std::filesystem::path& dir) {
  std::error_code ec;
  // The error code overload keeps this from throwing. A folder that could not be made shows up
  // below as a failed write of the first page.
  std::filesystem::create_directories(dir, ec);
  for (std::size_t i = 0; i < atlas.pages().size(); ++i) {
    cairo_surface_t* s = pageSurface(atlas.pages()[i]);
    const std::string file = (dir / ("page_" + std::to_string(i) + ".png")).string();
    const bool ok = cairo_surface_write_to_png(s, file.c_str()) == CAIRO_STATUS_SUCCESS;
    // Released before the result is tested, so that the early return does not leak it.
    cairo_surface_destroy(s);
    if (!ok) {
      std::cerr << "atlas-sheet: cannot write " << file << "\n";
      return false;
    }
  }
  return true;
}

// Works in three steps: collect the keys, place their cells, then draw. Placement has to finish
// first because it yields the height the output surface is created with.
bool writeSheet(const qv::SpriteAtlas& atlas, const std::vector<std::string>& filters, double scale,
                int width, const std::string& file) {
  std::vector<std::string> keys;
  for (const std::string& pattern : filters) {
    std::regex re(pattern);
    std::vector<std::string> group;
    for (const auto& [key, frame] : atlas.frames()) {
      if (key.find("#team") != std::string::npos) continue;
      // The first filter to find a key takes it, so overlapping patterns do not show a sprite
      // twice. The search matches anywhere in the key; a pattern needs ^ to bind it to the start.
      if (std::regex_search(key, re) && std::find(keys.begin(), keys.end(), key) == keys.end()) group.push_back(key);
    }
    // Sorting each group by itself keeps the sheet in the order of the filters, alphabetical
    // within each.
    std::sort(group.begin(), group.end());
    keys.insert(keys.end(), group.begin(), group.end());
  }
  if (keys.empty()) {
    std::cerr << "atlas-sheet: no sprite matches the filters\n";
    return false;
  }

  // Flow layout: cells as wide as the sprite (at least the label), rows as tall
  // as their tallest sprite.
  struct Cell {
    std::string key;
    double x, y, w, h;
  };
  const double pad = 10, label = 14;
  std::vector<Cell> cells;
  double x = pad, y = pad, rowH = 0;
  for (const std::string& key : keys) {
    const qv::SpriteFrame& f = atlas[key];
    const double w = std::max(f.rect.width() * scale, 70.0), h = f.rect.height() * scale + label;
    // Wraps when the cell and its right margin would not fit. With width 200 and cells 70 wide,
    // cells start at 10 and 90; a third at 170 would reach 250, so it opens a new row. The test x
    // > pad keeps a sprite wider than the sheet from leaving an empty row before it.
    if (x + w + pad > width && x > pad) {
      x = pad;
      y += rowH + pad;
      rowH = 0;
    }
    cells.push_back({key, x, y, w, h});
    x += w + pad;
    rowH = std::max(rowH, h);
  }
  // The last row was never closed by a wrap, so its height is added here.
  const int height = static_cast<int>(y + rowH + pad);

  // Page surfaces are made on first use and kept until the end, since many sprites can share one
  // page.
  std::map<int, cairo_surface_t*> pages;
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(out);
  cairo_set_source_rgb(cr, 0x4A / 255.0, 0x5E / 255.0, 0x34 / 255.0);
  cairo_paint(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 10);
  const auto& civs = qv::civDefs();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Cell& c = cells[i];
    const qv::SpriteFrame& f = atlas[c.key];
    cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
    cairo_rectangle(cr, c.x - 2, c.y - 2, c.w + 4, c.h + 2);
    cairo_fill(cr);
    const double sx = c.x + (c.w - f.rect.width() * scale) / 2, sy = c.y;
    // Translation and scale must be in place before the source is set, because Cairo ties a source
    // to the matrix current at that moment. Source pixel 0,0 then lands on ox, oy.
    auto draw = [&](const qv::SpriteFrame& frame, cairo_surface_t* src, double ox, double oy) {
      cairo_save(cr);
      cairo_translate(cr, ox, oy);
      cairo_scale(cr, scale, scale);
      cairo_set_source_surface(cr, src, 0, 0);
      cairo_rectangle(cr, 0, 0, frame.rect.width(), frame.rect.height());
      cairo_fill(cr);
      cairo_restore(cr);
    };
    if (!pages.count(f.page)) pages[f.page] = pageSurface(atlas.pages()[f.page]);
    // A subsurface limits sampling to the frame, so a scaled sprite does not pick up colour from
    // its neighbours on the page.
    cairo_surface_t* region = cairo_surface_create_for_rectangle(pages[f.page], f.rect.left, f.rect.top,
                                                                 f.rect.width(), f.rect.height());
    draw(f, region, sx, sy);
    cairo_surface_destroy(region);
    // A sprite without a mask yields null here and is left as drawn. Colours go round by cell
    // index, so neighbouring cells differ in civilisation when there are several.
    if (const qv::SpriteFrame* m = atlas.maybe(c.key + "#team")) {
      // Both anchors on the same point, as the renderer places them.
      const std::uint32_t colour = civs[i % civs.size()].color;
      cairo_surface_t* t = tinted(atlas.pages()[m->page], *m, colour);
      // Anchors are page coordinates, so each is first made relative to its own rectangle. If the
      // sprite's anchor lies 20 pixels from its left edge and the mask's 5, the mask is drawn 15 *
      // scale to the right.
      draw(*m, t, sx + (f.anchorX - f.rect.left - (m->anchorX - m->rect.left)) * scale,
           sy + (f.anchorY - f.rect.top - (m->anchorY - m->rect.top)) * scale);
      cairo_surface_destroy(t);
    }
    cairo_set_source_rgb(cr, 0.95, 0.95, 0.9);
    // The baseline sits inside the 14 pixels that the cell height reserves under the sprite.
    cairo_move_to(cr, c.x, c.y + c.h - 3);
    cairo_show_text(cr, c.key.c_str());
  }
  cairo_destroy(cr);
  for (auto& [page, s] : pages) cairo_surface_destroy(s);
  const bool ok = cairo_surface_write_to_png(out, file.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(out);
  if (!ok) std::cerr << "atlas-sheet: cannot write " << file << "\n";
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Build the sprite atlas and write its pages or a contact sheet as PNG"};
  std::string pagesDir, sheet, baked;
  std::vector<std::string> filters;
  double scale = 1.0;
  int width = 1800;
  app.add_option("--pages", pagesDir, "Write every atlas page into this folder (page_N.png)");
  app.add_option("--sheet", sheet, "Write a contact sheet of the sprites matching --filter");
  app.add_option("--filter", filters, "Regular expression over sprite keys (repeatable; default: all)");
  app.add_option("--scale", scale, "Sheet pixels per page pixel (page pixels are 2 per world unit)")
      ->check(CLI::Range(0.1, 4.0));
  app.add_option("--width", width, "Sheet width in pixels")->check(CLI::Range(200, 8000));
  app.add_option("--baked", baked, "Folder of a baked sheet (sprites.json) to read first");
  bool list = false;
  app.add_flag("--list", list, "Print every frame matching --filter: key, page, rectangle, anchor");
  // This macro returns from main by itself on --help or a bad argument, before the atlas is built.
  CLI11_PARSE(app, argc, argv);

  qv::SpriteAtlas atlas;
  qv::SpriteAtlas::Options options;
  options.bakedDir = baked;
  atlas.build(options);
  std::size_t pixels = 0;
  for (const qv::AtlasPage& p : atlas.pages()) pixels += static_cast<std::size_t>(p.width) * p.height;
  std::printf("atlas: %zu frames on %zu pages (%d painted), %.1f Mpx, built in %.3f s\n", atlas.frames().size(),
              atlas.pages().size(), atlas.proceduralPageCount(), pixels / 1e6, atlas.buildSeconds());

  // Patterns are compiled inside this block, both for the list and in writeSheet, so a malformed
  // one ends with exit code 2, while failed output gives 1.
  try {
    if (list) {
      std::vector<std::regex> res;
      for (const std::string& f : filters.empty() ? std::vector<std::string>{"."} : filters) res.emplace_back(f);
      std::vector<std::string> keys;
      for (const auto& [key, f] : atlas.frames()) {
        // Unlike the sheet, the list keeps "#team" masks and sorts all matches together. A key
        // matching several patterns is printed once.
        if (std::any_of(res.begin(), res.end(), [&](const std::regex& re) { return std::regex_search(key, re); })) {
          keys.push_back(key);
        }
      }
      std::sort(keys.begin(), keys.end());
      for (const std::string& key : keys) {
        const qv::SpriteFrame& f = atlas[key];
        std::printf("%s page %d rect %.0f %.0f %.0f %.0f anchor %.1f %.1f\n", key.c_str(), f.page, f.rect.left,
                    f.rect.top, f.rect.width(), f.rect.height(), f.anchorX, f.anchorY);
      }
    }
    // Pages are written before the sheet, so they remain even if the sheet then fails.
    if (!pagesDir.empty() && !writePages(atlas, pagesDir)) return 1;
    if (!sheet.empty() && !writeSheet(atlas, filters.empty() ? std::vector<std::string>{"."} : filters, scale, width, sheet)) {
      return 1;
    }
  } catch (const std::regex_error& e) {
    std::cerr << "atlas-sheet: bad --filter: " << e.what() << "\n";
    return 2;
  }
  return 0;
}
