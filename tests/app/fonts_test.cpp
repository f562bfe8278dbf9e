/*
 * Loads real and damaged font files into an ImGui atlas and checks that a drawable font always
 * comes back. Each test gets its own scratch folder for made-up files and one atlas, which
 * repeated loadFonts calls refill. Sizes are checked in two units: the logical size kept in Fonts,
 * and the rasterised FontSize, which is the logical size times the pixel ratio. When a file can't
 * be used, the built-in font takes its place and a flag records it, separately for body and title.
 */
#include "app/ui/fonts.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <unistd.h>
#include <vector>

namespace qv {
namespace {

// Reads raw bytes, with no newline translation or skipped whitespace. A file that can't be opened
// gives an empty vector, which callers have to check for.
std::vector<char> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LoadFonts : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so a machine without the fonts reports
  // the missing package rather than a string of odd failures. The process id and test name in the
  // folder name keep tests running at the same time out of each other's files.
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(systemFontFiles().title))
        << systemFontFiles().title << " is missing: run scripts/install-deps (fonts-dejavu-core)";
    dir_ = std::filesystem::temp_directory_path() /
           ("qv-fonts-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string writeFile(const std::string& name, const std::vector<char>& bytes) {
    const std::filesystem::path path = dir_ / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the caller hands the path to loadFonts.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

  // Shared by all loads within a test: each pass of a loop reloads over the fonts of the pass
  // before, whose pointers must no longer be used.
  ImFontAtlas atlas_;
  std::filesystem::path dir_;
};

TEST_F(LoadFonts, RasterisesTheDejaVuFacesAtThePixelRatio) {
  for (const float ratio : {1.0f, 1.5f, 2.0f}) {
    const Fonts fonts = loadFonts(atlas_, systemFontFiles(), ratio);
    ASSERT_NE(fonts.title, nullptr);
    ASSERT_NE(fonts.body, nullptr);
    EXPECT_FALSE(fonts.titleIsBuiltIn);
    EXPECT_FALSE(fonts.bodyIsBuiltIn);
    EXPECT_TRUE(atlas_.IsBuilt());
    // Logical sizes stay put; the glyphs get the display's density.
    EXPECT_EQ(fonts.titleSize, kTitleFontSize);
    EXPECT_EQ(fonts.bodySize, kBodyFontSize);
    EXPECT_FLOAT_EQ(fonts.title->FontSize, kTitleFontSize * ratio);
    EXPECT_FLOAT_EQ(fonts.body->FontSize, kBodyFontSize * ratio);
    EXPECT_FLOAT_EQ(fonts.pixelRatio, ratio);
    // The body font is the first, which ImGui uses for every widget.
    EXPECT_EQ(atlas_.Fonts[0], fonts.body);
    EXPECT_NE(fonts.title->FindGlyphNoFallback('Q'), nullptr);
  }
}

TEST_F(LoadFonts, ReloadingReplacesTheFontsInsteadOfAddingMore) {
  loadFonts(atlas_, systemFontFiles(), 1.0f);
  const int once = atlas_.Fonts.Size;
  loadFonts(atlas_, systemFontFiles(), 2.0f);
  EXPECT_EQ(atlas_.Fonts.Size, once);
}

TEST_F(LoadFonts, EveryMenuFaceIsRasterisedAtItsOwnSizeWithTheTextsPunctuation) {
  const Fonts fonts = loadFonts(atlas_, systemFontFiles(), 2.0f);
  const std::pair<FontFace, float> faces[] = {
      {fonts.small, kSmallFontSize},     {fonts.strong, kBodyFontSize},  {fonts.caption, kCaptionFontSize},
      {fonts.heading, kHeadingFontSize}, {fonts.banner, kBannerFontSize}, {fonts.display, kDisplayFontSize}};
  for (const auto& [face, size] : faces) {
    ASSERT_NE(face.font, nullptr);
    EXPECT_EQ(face.size, size);
    EXPECT_FLOAT_EQ(face.font->FontSize, size * 2.0f);
  }
  // The civilisation pages write "Chang’an", "60 food · 20 gold  •  Trains",
  // "×2 damage" and "10 population per house — +5".
  for (const ImWchar c : {0x2019, 0x00B7, 0x2022, 0x00D7, 0x2014}) {
    // The no-fallback lookup returns null for a missing glyph. The ordinary one would return a
    // substitute and hide a gap in the loaded character ranges.
    EXPECT_NE(fonts.body->FindGlyphNoFallback(c), nullptr) << std::hex << c;
    EXPECT_NE(fonts.small.font->FindGlyphNoFallback(c), nullptr) << std::hex << c;
  }
}

TEST_F(LoadFonts, ABadTitleFontFallsBackToTheBuiltInFontScaledUp) {
  const std::vector<char> dejaVu = readAll(systemFontFiles().title);
  ASSERT_GT(dejaVu.size(), 1000u);
  const std::vector<char> half(dejaVu.begin(), dejaVu.begin() + static_cast<long>(dejaVu.size() / 2));
  const std::vector<char> header(dejaVu.begin(), dejaVu.begin() + 200);
  const std::string text = "not a font at all, just some words in a file";

  // The cases fail at different depths: nothing to open, no bytes, bytes of the wrong kind, and
  // two files that begin like a real font but end too soon.
  const std::string badFiles[] = {
      (dir_ / "missing.ttf").string(),
      writeFile("empty.ttf", {}),
      writeFile("text.ttf", std::vector<char>(text.begin(), text.end())),
      writeFile("header-only.ttf", header),
      writeFile("truncated.ttf", half),
      dir_.string(),  // a folder where a file should be
  };
  for (const std::string& bad : badFiles) {
    SCOPED_TRACE(bad);
    // The body path stays good, so only the title and the faces sharing its file may fall back.
    const Fonts fonts = loadFonts(atlas_, FontFiles{systemFontFiles().body, bad}, 2.0f);
    ASSERT_NE(fonts.title, nullptr);
    EXPECT_TRUE(fonts.titleIsBuiltIn);
    EXPECT_FALSE(fonts.bodyIsBuiltIn);
    EXPECT_TRUE(atlas_.IsBuilt());
    // The bold faces come from the same bad file: built-in, yet drawable.
    ASSERT_NE(fonts.display.font, nullptr);
    // Half of the 13-pixel grid: rounding to the nearest multiple is never further off than 6.5. A
    // wanted size of 30, for example, would become 26.
    EXPECT_NEAR(fonts.display.size, kDisplayFontSize, 6.5f);
    // Scaled up on whole multiples of the built-in font's 13-pixel grid, to
    // about the size the real title font would have had.
    EXPECT_EQ(std::fmod(fonts.titleSize, 13.0f), 0.0f);
    EXPECT_NEAR(fonts.titleSize, kTitleFontSize, 6.5f);
    EXPECT_FLOAT_EQ(fonts.title->FontSize, fonts.titleSize * 2.0f);
  }
}

TEST_F(LoadFonts, MissingFilesForBothFontsStillGiveAUsableUi) {
  const Fonts fonts = loadFonts(atlas_, FontFiles{"/nonexistent/body.ttf", "/nonexistent/title.ttf"}, 1.0f);
  ASSERT_NE(fonts.body, nullptr);
  ASSERT_NE(fonts.title, nullptr);
  EXPECT_TRUE(fonts.bodyIsBuiltIn);
  EXPECT_TRUE(fonts.titleIsBuiltIn);
  // Both fonts are built-in here, so this shows that the title is still enlarged on its own
  // instead of sharing the body's size.
  EXPECT_GT(fonts.title->FontSize, 5 * fonts.body->FontSize);
  EXPECT_TRUE(atlas_.IsBuilt());
}

}  // namespace
}  // namespace qv
