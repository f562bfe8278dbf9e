// The terrain layer's GL side needs a window (see runs/terrain_screenshot_test);
// loading and checking the ground atlas does not.

#include "app/render/terrain_layer.h"

#include "app/render/asset_locator.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <vector>

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(GroundAtlas, TheShippedAtlasLoads) {
  const RgbaImage atlas = loadGroundAtlas(AssetLocator({fs::path(QV_SOURCE_DIR) / "assets"}));
  EXPECT_EQ(atlas.width, 2080);
  EXPECT_EQ(atlas.height, 1560);
}

TEST(GroundAtlas, APictureOfAnotherSizeIsRejected) {
  const fs::path root = fs::temp_directory_path() / ("qv_atlas_" + std::to_string(::getpid()));
  fs::create_directories(root / "terrain");
  const std::vector<std::uint8_t> pixels(2080 * 1561 * 3, 90);
  ASSERT_TRUE(stbi_write_png((root / "terrain" / "ground.png").c_str(), 2080, 1561, 3, pixels.data(), 2080 * 3));
  try {
    loadGroundAtlas(AssetLocator({root}));
    ADD_FAILURE() << "accepted a 2080 x 1561 atlas";
  } catch (const AssetError& e) {
    EXPECT_STREQ(e.what(), "Terrain atlas must be 2080 × 1560");
  }
  fs::remove_all(root);
}

TEST(GroundAtlas, BytesThatAreNoPictureNameTheFile) {
  const fs::path root = fs::temp_directory_path() / ("qv_atlas_bad_" + std::to_string(::getpid()));
  fs::create_directories(root / "terrain");
  std::FILE* f = std::fopen((root / "terrain" / "ground.png").c_str(), "wb");
  std::fputs("not a png", f);
  std::fclose(f);
  try {
    loadGroundAtlas(AssetLocator({root}));
    ADD_FAILURE() << "accepted a broken file";
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("ground.png is not a readable picture"), std::string::npos) << e.what();
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace qv
