/*
 * Checks the sprite atlas with both of its sources, pictures painted by the program and sheets
 * baked beforehand and read from a folder. The first group shares one painted atlas and asks it
 * for the keys the game uses, for the frame that fits a direction, animation and time, and for the
 * layout and pixels of its pages. The shelf packer is then tested alone with plain sizes. The last
 * group writes small sheets to disk and builds an atlas over them: usable frames take the place of
 * painted ones, and a faulty sheet must leave the painted atlas as it was.
 */
#include "app/render/sprite_atlas.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>
#include <set>
#include <string>
#include <vector>

#include "sim/content.h"

namespace qv {
namespace {

// One procedural atlas for the whole suite: building it is the slow part.
class SpriteAtlasTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. The callback writes into a static list because
  // the atlas keeps warning long after this function has returned, whenever a test asks for an
  // unknown key.
  static void SetUpTestSuite() {
    atlas_ = new SpriteAtlas();
    SpriteAtlas::Options options;
    options.warn = [](const std::string& w) { warnings_.push_back(w); };
    atlas_->build(options);
  }
  static void TearDownTestSuite() {
    delete atlas_;
    atlas_ = nullptr;
  }
  // Drops the warnings of the build and of earlier tests. It does not reset the atlas, which warns
  // once per unknown name, so a test that expects a warning needs a name no other test has missed
  // before.
  void SetUp() override { warnings_.clear(); }

  static const SpriteAtlas& atlas() { return *atlas_; }
  // Compares page and corner instead of addresses, so another frame object that shows the
  // placeholder's rectangle counts too. Null is not a placeholder.
  static bool isPlaceholder(const SpriteFrame* f) {
    const SpriteFrame& p = atlas_->placeholder();
    return f && f->page == p.page && f->rect.left == p.rect.left && f->rect.top == p.rect.top;
  }

  static SpriteAtlas* atlas_;
  static std::vector<std::string> warnings_;
};

SpriteAtlas* SpriteAtlasTest::atlas_ = nullptr;
std::vector<std::string> SpriteAtlasTest::warnings_;

std::vector<std::string> civStyles() {
  std::vector<std::string> out;
  for (const CivDef& c : civDefs()) out.emplace_back(c.style);
  return out;
}

// Every key the world renderer and the HUD build from the content tables.
std::vector<std::string> buildingKeys() {
  std::vector<std::string> keys;
  for (const BuildingType& b : buildingTypes()) {
    // Left out here because the list below adds both again together with their variants.
    if (b.key == "wall" || b.key == "gate") continue;
    keys.emplace_back(b.key);
  }
  for (const char* k : {"mine_gold", "mine_stone", "wall", "wall_x", "wall_cross", "gate", "gate_x", "gate_open",
                        "gate_x_open"}) {
    keys.emplace_back(k);
  }
  return keys;
}

TEST_F(SpriteAtlasTest, EveryBuildingKeyResolvesPlainAndInEveryCivilisationStyle) {
  for (const std::string& key : buildingKeys()) {
    // maybe() returns null for a missing key without a warning, so a gap is reported here by name
    // instead of being hidden behind the placeholder.
    const SpriteFrame* plain = atlas().maybe(key);
    ASSERT_NE(plain, nullptr) << key;
    EXPECT_GT(plain->rect.width(), 0) << key;
    for (const std::string& style : civStyles()) {
      const std::string styled = atlas().styled(key, style);
      ASSERT_NE(atlas().maybe(styled), nullptr) << styled;
      // Fields and mines look the same everywhere; every other building has
      // the civilisation's own look and a player-colour mask.
      if (key == "farm" || key.rfind("mine", 0) == 0) {
        // The prefix test covers "mine" itself as well as "mine_gold" and "mine_stone". For these
        // styled() must return the plain key, since no picture of their own exists for a style.
        EXPECT_EQ(styled, key);
      } else {
        EXPECT_EQ(styled, key + "@" + style);
      }
      // This holds for the plain keys too: farms and mines have a mask although they have no
      // styles.
      EXPECT_NE(atlas().maybe(styled + "#team"), nullptr) << styled;
    }
  }
  for (int side = 1; side <= 4; ++side) {
    EXPECT_NE(atlas().maybe("scaffold_" + std::to_string(side)), nullptr) << side;
  }
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(SpriteAtlasTest, EveryUnitTypeHasSixFramesInTwoFacingsWithMasks) {
  for (const UnitType& u : unitTypes()) {
    if (u.id == units::animal) continue;  // wild animals are drawn by species
    for (const char* side : {"_r_", "_l_"}) {
      for (int f = 0; f < 6; ++f) {
        const std::string key = std::string(u.key) + side + std::to_string(f);
        EXPECT_NE(atlas().maybe(key), nullptr) << key;
        EXPECT_NE(atlas().maybe(key + "#team"), nullptr) << key;
      }
    }
    for (int dir = 0; dir < 8; ++dir) {
      for (Anim anim : {Anim::idle, Anim::walk, Anim::attack, Anim::work}) {
        // Besides the start, the times include one past 1, so a frame number that failed to wrap
        // round would miss its key and bring up the placeholder.
        for (double t : {0.0, 0.1, 0.33, 0.5, 1.7}) {
          auto [frame, mask] = atlas().unit(u.key, dir, anim, t, "rome");
          EXPECT_FALSE(isPlaceholder(frame)) << u.key;
          EXPECT_NE(mask, nullptr) << u.key;
        }
      }
    }
  }
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(SpriteAtlasTest, NatureAnimalsRemainsAndLoadsResolve) {
  std::vector<std::string> keys = {"berries", "citrus", "fish", "deposit_gold", "deposit_stone", "gold", "stone"};
  for (int v = 0; v < 6; ++v) keys.push_back("tree" + std::to_string(v));
  for (int v = 0; v < 6; ++v) keys.push_back("pine" + std::to_string(v));
  for (int v = 0; v < 4; ++v) keys.push_back("palm" + std::to_string(v));
  for (const char* a : {"deer", "gazelle", "bison", "llama", "zebra", "emu", "kangaroo", "elephant", "rhinoceros",
                        "brown_bear"}) {
    keys.emplace_back(a);
    keys.push_back(std::string(a) + "_carcass");
  }
  for (int r = 0; r < 4; ++r) keys.push_back("carry_" + std::to_string(r));
  for (const std::string& key : keys) EXPECT_NE(atlas().maybe(key), nullptr) << key;

  // Remains are asked for through unit(): "<name>_r_0" and "<name>_l_0".
  std::vector<std::string> remains = {"scout_corpse", "pack_animal_corpse", "human_bones", "animal_bones",
                                      "ship_wreck",   "siege_wreck",        "cart_wreck"};
  for (const UnitType& u : unitTypes()) {
    // Ships, siege engines, caravans and chariot archers are not asked for a corpse of their own;
    // the list above holds wrecks and a pack animal's remains. Wild animals have carcasses
    // instead, checked earlier by species.
    if (u.id == units::animal || u.naval || u.armorClass == ArmorClass::siege || u.id == units::caravan ||
        u.id == units::chariotArcher) {
      continue;
    }
    remains.push_back(std::string(u.key) + "_corpse");
  }
  for (const std::string& name : remains) {
    // Direction 0 picks the right-facing picture and 4 the left-facing one, so both keys of each
    // name are tried.
    for (int dir : {0, 4}) {
      auto [frame, mask] = atlas().unit(name, dir, Anim::idle, 0, "egypt");
      EXPECT_FALSE(isPlaceholder(frame)) << name;
    }
  }
  // A villager's corpse still wears the player's colour and has a mask; bones have none, and
  // unit() then returns null for it.
  EXPECT_NE(atlas().unit("villager_corpse", 0, Anim::idle, 0).second, nullptr);
  EXPECT_EQ(atlas().unit("human_bones", 0, Anim::idle, 0).second, nullptr);
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(SpriteAtlasTest, UnknownKeyDrawsThePlaceholderAndWarnsOnce) {
  EXPECT_EQ(atlas().maybe("no_such_sprite"), nullptr);
  // The maybe() call above must not warn and the second lookup must stay silent, which leaves
  // exactly one warning. unit() below follows the same rule, so its miss makes two.
  EXPECT_TRUE(isPlaceholder(&atlas()["no_such_sprite"]));
  EXPECT_TRUE(isPlaceholder(&atlas()["no_such_sprite"]));
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("no_such_sprite"), std::string::npos);

  auto [frame, mask] = atlas().unit("dragon", 2, Anim::walk, 0.3);
  EXPECT_TRUE(isPlaceholder(frame));
  EXPECT_EQ(mask, nullptr);
  ASSERT_EQ(warnings_.size(), 2u);
  EXPECT_NE(warnings_[1].find("dragon"), std::string::npos);
  // The placeholder is a real picture on a page, not an empty rectangle.
  EXPECT_GT(atlas().placeholder().rect.width(), 8);
}

TEST_F(SpriteAtlasTest, StyledFallsBackToThePlainKey) {
  EXPECT_EQ(atlas().styled("house", "rome"), "house@rome");
  EXPECT_EQ(atlas().styled("house", ""), "house");
  // A style without a picture gives the plain key, just like an empty style, so callers can use
  // the result without checking it.
  EXPECT_EQ(atlas().styled("house", "atlantis"), "house");
  EXPECT_EQ(atlas().styled("farm", "han"), "farm");
}

// One call of unit() and the key of the frame it has to return.
struct UnitCase {
  const char* name;
  int dir;
  Anim anim;
  double time;
  const char* key;
};

TEST_F(SpriteAtlasTest, UnitPicksSideAndFrameFromDirectionAnimationAndTime) {
  // Directions 2 to 5 face left; 6, 7, 0 and 1 face right. Walking uses frame floor(7t) mod 4 + 1,
  // so 0.15 gives floor(1.05) = 1 and frame 2, and 0.43 gives floor(3.01) = 3 and frame 4.
  // Attacking takes floor(2.5t) and shows frame 5 when that is even and frame 0 when it is odd.
  // Idle stays on frame 0.
  const UnitCase cases[] = {
      {"scout", 3, Anim::walk, 0.5, "scout_l_4"},      // floor(3.5) = 3, 3 mod 4 + 1
      {"archer", 0, Anim::attack, 0.3, "archer_r_5"},  // floor(0.75) = 0 is even
      {"archer", 0, Anim::attack, 0.5, "archer_r_0"},  // floor(1.25) = 1 is odd
      {"villager", 1, Anim::work, 0.0, "villager_r_5"},
      {"villager", 2, Anim::idle, 9.0, "villager_l_0"},
      {"villager", 6, Anim::walk, 0.0, "villager_r_1"},
      {"villager", 7, Anim::walk, 0.15, "villager_r_2"},
      {"villager", 5, Anim::walk, -0.1, "villager_l_4"},  // floor(-0.7) = -1, non-negative mod
      {"spearman", 4, Anim::walk, 0.43, "spearman_l_4"},
      {"spearman", 10, Anim::idle, 0.0, "spearman_l_0"},  // dir taken mod 8
  };
  for (const UnitCase& c : cases) {
    auto [frame, mask] = atlas().unit(c.name, c.dir, c.anim, c.time);
    const SpriteFrame* expected = atlas().maybe(c.key);
    ASSERT_NE(expected, nullptr) << c.key;
    // Compares addresses: unit() must hand out the atlas's own frame for that key, not a copy.
    EXPECT_EQ(frame, expected) << c.key;
    EXPECT_EQ(mask, atlas().maybe(std::string(c.key) + "#team")) << c.key;
  }
}

// Rows follow each other from the top with four bytes per pixel: on a page 16 wide, (3, 2) starts
// at byte (2 * 16 + 3) * 4 = 140. The caller must keep x and y inside the page, as nothing is
// checked here.
const std::uint8_t* pixel(const AtlasPage& page, int x, int y) {
  return page.rgba.data() + (static_cast<std::size_t>(y) * page.width + x) * 4;
}

TEST_F(SpriteAtlasTest, FramesLieInsideTheirPagesWithoutOverlapping) {
  std::map<int, std::vector<SpriteRect>> byPage;
  for (const auto& [key, f] : atlas().frames()) {
    ASSERT_GE(f.page, 0) << key;
    ASSERT_LT(f.page, static_cast<int>(atlas().pages().size())) << key;
    const AtlasPage& page = atlas().pages()[f.page];
    // Frames keep one pixel away from the page's edges, as they do from each other.
    EXPECT_GE(f.rect.left, 1) << key;
    EXPECT_GE(f.rect.top, 1) << key;
    EXPECT_LE(f.rect.right, page.width - 1) << key;
    EXPECT_LE(f.rect.bottom, page.height - 1) << key;
    auto& rects = byPage[f.page];
    bool same = false;
    for (const SpriteRect& r : rects) same |= r.left == f.rect.left && r.top == f.rect.top;
    if (!same) rects.push_back(f.rect);  // aliases share a rectangle
  }
  for (const auto& [page, rects] : byPage) {
    for (std::size_t i = 0; i < rects.size(); ++i) {
      for (std::size_t j = i + 1; j < rects.size(); ++j) {
        const SpriteRect& a = rects[i];
        const SpriteRect& b = rects[j];
        // At least one free pixel must lie between two rectangles in one direction: a right edge
        // at 41 allows a left edge at 42 but not at 41.5. The tiny tolerance lets a gap of exactly
        // one pixel pass despite the strict comparison.
        const bool apart = a.right + 1 < b.left + 1e-9 || b.right + 1 < a.left + 1e-9 ||
                           a.bottom + 1 < b.top + 1e-9 || b.bottom + 1 < a.top + 1e-9;
        EXPECT_TRUE(apart) << "page " << page << ": rectangles " << i << " and " << j << " touch";
      }
    }
  }
}

TEST_F(SpriteAtlasTest, PagesArePremultiplied) {
  for (const AtlasPage& page : atlas().pages()) {
    ASSERT_EQ(page.rgba.size(), static_cast<std::size_t>(page.width) * page.height * 4);
    for (std::size_t i = 0; i < page.rgba.size(); i += 4) {
      const std::uint8_t a = page.rgba[i + 3];
      // A premultiplied colour is scaled by its alpha and so can't exceed it: white at alpha 128
      // is stored as 128 in all four bytes. A larger colour would mean the scaling was left out.
      ASSERT_LE(page.rgba[i], a);
      ASSERT_LE(page.rgba[i + 1], a);
      ASSERT_LE(page.rgba[i + 2], a);
    }
  }
}

// The mask covers only the player-colour parts: where it is opaque the picture
// is a neutral grey (which the tint will replace), and it leaves the skin, the
// outlines and the weapon alone.
TEST_F(SpriteAtlasTest, TeamMaskCoversOnlyTheNeutralGreyParts) {
  for (const char* key : {"villager_r_0", "spearman_l_3", "house@rome", "war_galley_r_1"}) {
    const SpriteFrame& pic = atlas()[key];
    const SpriteFrame* mask = atlas().maybe(std::string(key) + "#team");
    ASSERT_NE(mask, nullptr) << key;
    const AtlasPage& pp = atlas().pages()[pic.page];
    const AtlasPage& mp = atlas().pages()[mask->page];
    int opaqueMask = 0, opaquePic = 0, grey = 0;
    // Mask and picture have rectangles of different sizes, so their pixels are matched through the
    // anchors: a mask pixel 3 to the right of its anchor is compared with the picture pixel 3 to
    // the right of the picture's anchor.
    for (int y = static_cast<int>(mask->rect.top); y < mask->rect.bottom; ++y) {
      for (int x = static_cast<int>(mask->rect.left); x < mask->rect.right; ++x) {
        const std::uint8_t* m = pixel(mp, x, y);
        // Half-transparent edge pixels are blended with their surroundings and say nothing clear
        // about the colour beneath.
        if (m[3] != 255) continue;
        EXPECT_TRUE(m[0] == m[1] && m[1] == m[2] && m[0] >= 0x90) << key << ": mask is not white to grey";
        ++opaqueMask;
        // The same world point on the picture.
        const int px = static_cast<int>(x - mask->anchorX + pic.anchorX);
        const int py = static_cast<int>(y - mask->anchorY + pic.anchorY);
        // Outside the rectangle the lookup would read the gutter or a neighbouring sprite.
        ASSERT_TRUE(px >= pic.rect.left && px < pic.rect.right && py >= pic.rect.top && py < pic.rect.bottom) << key;
        const std::uint8_t* p = pixel(pp, px, py);
        // Counts as grey when neighbouring channels differ by 2 at most, which leaves room for
        // rounding.
        if (std::abs(p[0] - p[1]) <= 2 && std::abs(p[1] - p[2]) <= 2) ++grey;
      }
    }
    for (int y = static_cast<int>(pic.rect.top); y < pic.rect.bottom; ++y) {
      for (int x = static_cast<int>(pic.rect.left); x < pic.rect.right; ++x) opaquePic += pixel(pp, x, y)[3] == 255;
    }
    // The first limit keeps an almost empty mask from passing the other two. With 1000 opaque
    // picture pixels the mask must stay under 600, and of 200 opaque mask pixels more than 190
    // must lie on grey.
    EXPECT_GT(opaqueMask, 20) << key;
    EXPECT_LT(opaqueMask, opaquePic * 6 / 10) << key;
    EXPECT_GT(grey, opaqueMask * 95 / 100) << key;
  }
  // A tree belongs to no player and has no mask.
  EXPECT_EQ(atlas().maybe("tree0#team"), nullptr);
}

// Left-facing figures are their right-facing twins flipped: same size, the
// anchor mirrored, every row of pixels reversed.
TEST_F(SpriteAtlasTest, LeftFacingFiguresMirrorTheRightFacingOnes) {
  // Patterns for snprintf, filled with "r" and "l" to name the two twins. They cover units, a
  // ship, a mask and a corpse.
  for (const char* base : {"villager_%s_1", "cavalry_%s_5", "war_galley_%s_3", "catapult_%s_5#team", "king_corpse_%s_0"}) {
    char right[64], left[64];
    std::snprintf(right, sizeof right, base, "r");
    std::snprintf(left, sizeof left, base, "l");
    const SpriteFrame* r = atlas().maybe(right);
    const SpriteFrame* l = atlas().maybe(left);
    ASSERT_TRUE(r && l) << right;
    ASSERT_EQ(r->rect.width(), l->rect.width()) << right;
    ASSERT_EQ(r->rect.height(), l->rect.height()) << right;
    // What lies left of the anchor in one twin lies right of it in the other: with a width of 10
    // and an anchor 3 from the left, the twin's anchor is 7 from the left. The height above the
    // ground does not change.
    EXPECT_EQ(l->anchorX - l->rect.left, r->rect.right - r->anchorX) << right;
    EXPECT_EQ(l->anchorY - l->rect.top, r->anchorY - r->rect.top) << right;
    const AtlasPage& rp = atlas().pages()[r->page];
    const AtlasPage& lp = atlas().pages()[l->page];
    const int w = static_cast<int>(r->rect.width()), h = static_cast<int>(r->rect.height());
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* a = pixel(rp, static_cast<int>(r->rect.left) + x, static_cast<int>(r->rect.top) + y);
        // Column x is compared with column w - 1 - x of the same row, alpha included, so for a
        // width of 10 column 0 meets column 9.
        const std::uint8_t* b = pixel(lp, static_cast<int>(l->rect.left) + w - 1 - x, static_cast<int>(l->rect.top) + y);
        ASSERT_TRUE(std::equal(a, a + 4, b)) << right << " at " << x << "," << y;
      }
    }
  }
}

// Two separate builds must agree on pages, pixels and frames, so nothing in the painting or
// packing may depend on chance or on memory addresses.
TEST(SpriteAtlasBuild, SameBytesEveryTime) {
  SpriteAtlas a, b;
  a.build();
  b.build();
  ASSERT_EQ(a.pages().size(), b.pages().size());
  for (std::size_t i = 0; i < a.pages().size(); ++i) {
    EXPECT_EQ(a.pages()[i].width, b.pages()[i].width);
    EXPECT_EQ(a.pages()[i].height, b.pages()[i].height);
    EXPECT_TRUE(a.pages()[i].rgba == b.pages()[i].rgba) << "page " << i;
  }
  // Equal counts, together with every key of the first being found in the second, mean that both
  // hold the same set of keys.
  ASSERT_EQ(a.frames().size(), b.frames().size());
  for (const auto& [key, f] : a.frames()) {
    const SpriteFrame* g = b.maybe(key);
    ASSERT_NE(g, nullptr) << key;
    EXPECT_EQ(f.page, g->page);
    EXPECT_EQ(f.rect.left, g->rect.left);
    EXPECT_EQ(f.rect.top, g->rect.top);
    EXPECT_EQ(f.anchorX, g->anchorX);
    EXPECT_EQ(f.anchorY, g->anchorY);
  }
}

// ---- Shelf packing ----------------------------------------------------------

TEST(ShelfPacking, RowsFillLeftToRightThenStartANewShelfAndPage) {
  // Pages are 100 wide and at most 60 high. The positions returned are those of the pictures
  // themselves, already moved in by the gutter pixel, which is why the first one sits at (1, 1).
  const ShelfPacking p = packShelves({{40, 30}, {40, 20}, {40, 20}, {40, 10}, {40, 10}, {200, 5}}, 100, 60);
  ASSERT_EQ(p.rects.size(), 6u);
  auto at = [&](int i) { return std::tuple(p.rects[i].page, p.rects[i].x, p.rects[i].y); };
  EXPECT_EQ(at(0), std::tuple(0, 1, 1));
  EXPECT_EQ(at(1), std::tuple(0, 43, 1));   // 40 wide plus a pixel of gutter on each side
  EXPECT_EQ(at(2), std::tuple(0, 1, 33));   // 84 + 42 > 100: a new shelf under the tallest (30 + 2)
  EXPECT_EQ(at(3), std::tuple(0, 43, 33));
  EXPECT_EQ(at(4), std::tuple(1, 1, 1));    // a third shelf would end at 54 + 12 > 60: a new page
  EXPECT_EQ(std::get<0>(at(5)), -1);        // wider than any page
  // Each height covers only the shelves in use: 32 + 22 = 54 on the first page and 10 + 2 = 12 on
  // the second. The rectangle that fits nowhere adds nothing.
  EXPECT_EQ(p.pageHeights, (std::vector<int>{54, 12}));
}

TEST(ShelfPacking, ManyRectanglesNeverOverlapAndStayOnTheirPage) {
  std::vector<std::pair<int, int>> sizes;
  // A fixed formula gives varied but repeatable sizes, 5 to 94 wide and 3 to 72 high, all small
  // enough for a page of 256.
  for (int i = 0; i < 300; ++i) sizes.emplace_back(5 + (i * 37) % 90, 3 + (i * 53) % 70);
  // With the tallest first, the first rectangle on a shelf sets its height and later ones can't
  // exceed it.
  std::stable_sort(sizes.begin(), sizes.end(), [](auto a, auto b) { return a.second > b.second; });
  const ShelfPacking p = packShelves(sizes, 256, 256);
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const PackedRect& a = p.rects[i];
    ASSERT_GE(a.page, 0);
    EXPECT_GE(a.x, 1);
    EXPECT_LE(a.x + sizes[i].first + 1, 256);
    EXPECT_LE(a.y + sizes[i].second + 1, p.pageHeights[a.page]);
    for (std::size_t j = 0; j < i; ++j) {
      const PackedRect& b = p.rects[j];
      if (a.page != b.page) continue;
      // Each rectangle owns one gutter pixel on every side and these must not be shared, so two
      // pixels separate neighbours: 40 wide at x = 1 ends its gutter at 42, and the next picture
      // starts at 43 or later.
      const bool apart = a.x + sizes[i].first + 1 <= b.x - 1 || b.x + sizes[j].first + 1 <= a.x - 1 ||
                         a.y + sizes[i].second + 1 <= b.y - 1 || b.y + sizes[j].second + 1 <= a.y - 1;
      EXPECT_TRUE(apart) << i << " and " << j;
    }
  }
}

// ---- Baked sheet ------------------------------------------------------------

class BakedSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("baked_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was cut short may have left files here, and an old sheet or page would change
    // what the test sees.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // A 16 x 8 page: left half opaque red, right half half-transparent white.
    std::vector<std::uint8_t> rgba(16 * 8 * 4);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 16; ++x) {
        std::uint8_t* p = &rgba[(y * 16 + x) * 4];
        if (x < 8) {
          p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
        } else {
          p[0] = 255, p[1] = 255, p[2] = 255, p[3] = 128;
        }
      }
    }
    // The last argument is the length of a row in bytes, and a result of 0 means the write failed.
    // The colours go in without premultiplication, so the atlas has to do that itself when it
    // loads the page.
    ASSERT_NE(stbi_write_png((dir_ / "page.png").string().c_str(), 16, 8, 4, rgba.data(), 16 * 4), 0);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The temporary stream closes at the end of the statement, so the file is complete before
  // build() reads it. A second call replaces the text.
  void writeJson(const std::string& text) { std::ofstream(dir_ / "sprites.json") << text; }

  SpriteAtlas build() {
    SpriteAtlas atlas;
    SpriteAtlas::Options options;
    options.bakedDir = dir_;
    // Complaints are swallowed because some tests feed in faulty sheets on purpose.
    options.warn = [](const std::string&) {};
    atlas.build(options);
    return atlas;
  }

  std::filesystem::path dir_;
};

TEST_F(BakedSheetTest, BakedFramesWinOverPaintedOnes) {
  // A frame lists left, top, width, height, anchor x, anchor y and the page's index in files.
  // Names of baked unit frames are put together from unit, animation, direction and frame number.
  writeJson(R"({"res": 2, "files": ["page.png"],
    "frames": {"house": [0, 0, 8, 8, 4, 7, 0], "villager_idle_1_0": [8, 0, 8, 8, 4, 8, 0],
               "villager_idle_1_0#team": [8, 0, 4, 4, 2, 4, 0]},
    "units": {"villager": {"dirs": 8, "anims": {"idle": 1, "walk": 4}}}})");
  SpriteAtlas atlas = build();
  // Painted pages come first, so their count is also the index of the first baked page.
  const int baked = atlas.proceduralPageCount();
  ASSERT_EQ(static_cast<int>(atlas.pages().size()), baked + 1);
  const SpriteFrame& house = atlas["house"];
  EXPECT_EQ(house.page, baked);
  EXPECT_EQ(house.rect.right, 8);
  EXPECT_EQ(house.anchorY, 7);
  // The painted mask of a baked picture would not fit it: it is dropped.
  EXPECT_EQ(atlas.maybe("house#team"), nullptr);
  // Styled variants of the house are not baked and stay painted.
  EXPECT_LT(atlas["house@rome"].page, baked);
  // The baked villager replaces all 24 painted villager figures; its icon key
  // names the frame of direction 1 * 8 / 8 = 1.
  EXPECT_EQ(atlas.maybe("villager_l_3"), nullptr);
  // The 24 are six frames in two facings, each with a picture and a mask.
  EXPECT_EQ(atlas.maybe("villager_r_5#team"), nullptr);
  EXPECT_EQ(atlas["villager_r_0"].page, baked);
  EXPECT_EQ(atlas["villager_r_0"].rect.left, 8);
  EXPECT_NE(atlas.maybe("villager_r_0#team"), nullptr);
  EXPECT_TRUE(atlas.hasUnit("villager"));
  EXPECT_NE(atlas.maybe("villager_corpse_r_0"), nullptr);  // not a figure of the unit
  // The idle animation has a single frame, so time 3.2 still gives frame 0. With eight baked
  // directions, direction 1 is used as it is.
  auto [frame, mask] = atlas.unit("villager", 1, Anim::idle, 3.2, "rome");
  EXPECT_EQ(frame, atlas.maybe("villager_idle_1_0"));
  EXPECT_EQ(mask, atlas.maybe("villager_idle_1_0#team"));
  // Baked pixels are premultiplied like painted ones.
  const AtlasPage& page = atlas.pages()[baked];
  // Pixel (12, 0) lies in the half-transparent white half: 255 * 128 / 255 = 128.
  const std::uint8_t* p = &page.rgba[(0 * 16 + 12) * 4];
  EXPECT_EQ(p[3], 128);
  EXPECT_EQ(p[0], 128);
}

TEST_F(BakedSheetTest, UnusableSheetsAreIgnoredWhole) {
  // Faults that only show once the files are read (the text-level ones are
  // parseBakedSheet's cases below).
  const char* sheets[] = {
      R"({"res": 1, "files": ["page.png"], "frames": {"house": [0, 0, 8, 8, 4, 7, 0]},
          "units": {"villager": {"dirs": 8, "anims": {"idle": 1}}}})",
      R"({"res": 2, "files": ["page.png"], "frames": {"house": [0, 0, 32, 8, 4, 7, 0]}})",
      R"({"res": 2, "pages": 1, "frames": {"house": [0, 0, 8, 8, 4, 7, 0]}})",
  };
  // In turn: a res of 1, a frame 32 wide on a page of 16, and a sheet without files whose page
  // would be sprites_0.png, which is not in the folder.
  for (const char* text : sheets) {
    writeJson(text);
    SpriteAtlas atlas = build();
    // One bad entry rejects the whole sheet: no page is added, the unit does not count as baked,
    // and the painted house keeps its mask.
    EXPECT_EQ(static_cast<int>(atlas.pages().size()), atlas.proceduralPageCount()) << text;
    EXPECT_FALSE(atlas.hasUnit("villager")) << text;
    EXPECT_LT(atlas["house"].page, atlas.proceduralPageCount()) << text;
    EXPECT_NE(atlas.maybe("house#team"), nullptr) << text;
  }
}

TEST_F(BakedSheetTest, PageNamesComeFromTheCountWhenFilesAreAbsent) {
  // Without a files list, a page count of 1 stands for sprites_0.png.
  std::filesystem::copy_file(dir_ / "page.png", dir_ / "sprites_0.png");
  writeJson(R"({"res": 2, "pages": 1, "frames": {"fish": [0, 0, 4, 4, 2, 2, 0]}})");
  SpriteAtlas atlas = build();
  EXPECT_EQ(atlas["fish"].page, atlas.proceduralPageCount());
}

TEST(BakedSheetParse, ReadsUnitsAndRejectsBadValues) {
  // A res written as 2.0 is accepted as 2, and page index 1 is valid because two files are listed.
  const auto sheet = parseBakedSheet(R"({"res": 2.0, "files": ["a.png", "b.png"],
      "frames": {"x": [1, 2, 3, 4, 5, 6, 1]},
      "units": {"elephant": {"dirs": 2, "anims": {"walk": 6}}}})");
  ASSERT_TRUE(sheet.has_value());
  EXPECT_EQ(sheet->files, (std::vector<std::string>{"a.png", "b.png"}));
  EXPECT_EQ(sheet->units.at("elephant").dirs, 2);
  EXPECT_EQ(sheet->units.at("elephant").anims.at("walk"), 6);
  EXPECT_FALSE(parseBakedSheet("not json").has_value());
  EXPECT_FALSE(parseBakedSheet(R"([1, 2, 3])").has_value());
  EXPECT_FALSE(parseBakedSheet(R"({"res": 1, "files": ["a"]})").has_value());
  // A frame needs all seven numbers, and its page must be a whole number below the count of files;
  // with one file, only page 0 exists.
  EXPECT_FALSE(parseBakedSheet(R"({"res": 2, "files": ["a"], "frames": {"x": [0, 0, 8, 8, 4, 7]}})").has_value());
  EXPECT_FALSE(parseBakedSheet(R"({"res": 2, "files": ["a"], "frames": {"x": [0, 0, 8, 8, 4, 7, 1]}})").has_value());
  EXPECT_FALSE(parseBakedSheet(R"({"res": 2, "files": ["a"], "frames": {"x": [0, 0, 8, 8, 4, 7, 0.5]}})").has_value());
  // A unit needs at least one direction, at most eight, and at least one frame in each animation;
  // zero would leave nothing to choose from.
  EXPECT_FALSE(parseBakedSheet(R"({"res": 2, "files": ["a"], "units": {"u": {"dirs": 0}}})").has_value());
  EXPECT_FALSE(parseBakedSheet(R"({"res": 2, "files": ["a"], "units": {"u": {"dirs": 8, "anims": {"walk": 0}}}})").has_value());
  // Values of the wrong kind are refused, not converted: a res in quotes fails although the digit
  // is right, and so does a number as a file name.
  EXPECT_FALSE(parseBakedSheet(R"({"res": "2", "pages": 1})").has_value());
  EXPECT_FALSE(parseBakedSheet(R"({"res": 2, "pages": -1})").has_value());
  EXPECT_FALSE(parseBakedSheet(R"({"res": 2, "files": [3]})").has_value());
  EXPECT_FALSE(parseBakedSheet(R"({"res": 2, "files": ["a"], "frames": {"x": [0, 0, -1, 4, 0, 0, 0]}})").has_value());
  EXPECT_FALSE(parseBakedSheet(R"({"res": 2, "files": ["a"], "units": {"u": {"dirs": 9}}})").has_value());
}

TEST_F(BakedSheetTest, TwoDirectionUnitsUseDirectionZeroThenOne) {
  writeJson(R"({"res": 2, "files": ["page.png"],
    "frames": {"elephant_walk_0_0": [0, 0, 8, 8, 4, 8, 0], "elephant_walk_1_0": [8, 0, 8, 8, 4, 8, 0],
               "elephant_idle_0_0": [0, 0, 4, 4, 2, 4, 0], "elephant_idle_1_0": [8, 0, 4, 4, 2, 4, 0]},
    "units": {"elephant": {"dirs": 2, "anims": {"walk": 1, "idle": 1}}}})");
  SpriteAtlas atlas = build();
  for (int dir = 0; dir < 8; ++dir) {
    auto [frame, mask] = atlas.unit("elephant", dir, Anim::walk, 0.2);
    // The eight directions are scaled to the sheet's two by dir * 2 / 8 in whole numbers: 3 gives
    // 0 and 4 gives 1.
    EXPECT_EQ(frame, atlas.maybe(dir < 4 ? "elephant_walk_0_0" : "elephant_walk_1_0")) << dir;
    // The sheet has no mask for these frames, and the painted elephant's mask must not be paired
    // with a baked picture.
    EXPECT_EQ(mask, nullptr);
  }
  auto [idle, none] = atlas.unit("elephant", 0, Anim::idle, 0);
  EXPECT_EQ(idle, atlas.maybe("elephant_idle_0_0"));
  // The icon key takes direction 1 * 2 / 8 = 0.
  EXPECT_EQ(atlas["elephant_r_0"].rect.left, 0);
  // No "work" animation: it stands in for "attack", which the sheet lacks
  // too, so the frame is the placeholder rather than a crash.
  auto [work, workMask] = atlas.unit("elephant", 0, Anim::work, 0);
  EXPECT_EQ(work, &atlas.placeholder());
}

}  // namespace
}  // namespace qv
