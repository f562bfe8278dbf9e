/*
 * Checks the two steps from a GL frame to a screenshot: turning bottom-up RGBA rows into top-down
 * RGB, and writing the result as a PNG. The conversion is compared with bytes written out by hand.
 * The file tests work in a temporary folder and either read the picture back through stb_image or
 * provoke a failure and look at its message.
 */
#include "app/render/screenshot.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace qv {
namespace {

TEST(TopDownRgbFromGl, PutsTheBottomRowLastAndDropsAlpha) {
  // 2 x 3 pixels as GL returns them: the first row in memory is the bottom one.
  const std::uint8_t bottomUp[] = {
      10, 11, 12, 99, 13, 14, 15, 99,  // bottom row
      20, 21, 22, 99, 23, 24, 25, 99,  // middle row
      30, 31, 32, 99, 33, 34, 35, 99,  // top row
  };
  const RgbImage image = topDownRgbFromGl(bottomUp, 2, 3);
  ASSERT_EQ(image.width, 2);
  ASSERT_EQ(image.height, 3);
  const std::vector<std::uint8_t> expected = {
      30, 31, 32, 33, 34, 35,  // top row first
      20, 21, 22, 23, 24, 25,  //
      10, 11, 12, 13, 14, 15,  //
  };
  EXPECT_EQ(image.pixels, expected);
}

class WritePng : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep runs that happen at the same time out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("qv-screenshot-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(WritePng, WritesAFileThatReadsBackPixelForPixel) {
  RgbImage image{3, 2, {}};
  // The largest value is 17 * 13 = 221, so nothing wraps and all 18 bytes differ.
  for (int i = 0; i < 3 * 2 * 3; ++i) image.pixels.push_back(static_cast<std::uint8_t>(i * 13));
  const std::string path = (dir_ / "shot.png").string();
  writePng(image, path);

  int w = 0, h = 0, channels = 0;
  // The last argument asks for three channels in memory, while channels reports what the file
  // itself holds, so the check for 3 below shows that no alpha was written.
  std::unique_ptr<unsigned char, void (*)(void*)> read(stbi_load(path.c_str(), &w, &h, &channels, 3),
                                                       stbi_image_free);
  ASSERT_TRUE(read);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(channels, 3);
  EXPECT_EQ(std::vector<std::uint8_t>(read.get(), read.get() + image.pixels.size()), image.pixels);
}

TEST_F(WritePng, NamesTheFileAndTheReasonWhenItCannotWrite) {
  const RgbImage image{1, 1, {1, 2, 3}};
  const std::string path = (dir_ / "missing-folder" / "shot.png").string();
  try {
    writePng(image, path);
    FAIL() << "wrote into a folder that does not exist";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace qv
