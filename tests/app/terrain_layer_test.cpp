#include "app/render/terrain_layer.h"

#include "app/render/asset_locator.h"
#include "app/render/gl_framebuffer.h"
#include "app/render/iso_camera.h"
#include "app/render/terrain_palette.h"
#include "gl_test_context.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(GroundAtlas, TheShippedAtlasLoads) {
  const RgbaImage atlas = buildTerrainAtlas(AssetLocator({fs::path(QV_SOURCE_DIR) / "assets"}));
  EXPECT_EQ(atlas.width, 2080);
  EXPECT_EQ(atlas.height, 1560);
}

TEST(GroundAtlas, APictureOfAnotherSizeIsRejected) {
  const fs::path root = fs::temp_directory_path() / ("qv_atlas_" + std::to_string(::getpid()));
  fs::create_directories(root / "terrain");
  const std::vector<std::uint8_t> pixels(2080 * 1561 * 3, 90);
  ASSERT_TRUE(stbi_write_png((root / "terrain" / "ground.png").c_str(), 2080, 1561, 3, pixels.data(), 2080 * 3));
  try {
    buildTerrainAtlas(AssetLocator({root}));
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
    buildTerrainAtlas(AssetLocator({root}));
    ADD_FAILURE() << "accepted a broken file";
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("ground.png is not a readable picture"), std::string::npos) << e.what();
  }
  fs::remove_all(root);
}

// A 32 x 32 map: snow in the left half (x < 16), deep sea in the right.
std::shared_ptr<const WorldMap> snowAndSea() {
  std::vector<std::uint8_t> terrain(32 * 32, kSnow);
  for (int y = 0; y < 32; ++y) {
    for (int x = 16; x < 32; ++x) terrain[y * 32 + x] = kDeepWater;
  }
  return std::make_shared<const WorldMap>(32, terrain, std::vector<std::uint8_t>(32 * 32, 0),
                                          std::vector<std::int16_t>(32 * 32, 0));
}

const AssetLocator kShipped({fs::path(QV_SOURCE_DIR) / "assets"});

// Turns the loop until the future settles (each step of the preparation
// takes one turn).
void settle(EventLoop& loop, const Future<Done>& future) {
  for (int turn = 0; turn < 20 && !future.ready(); ++turn) loop.runDue(loop.now());
}

class TerrainLayerPaint : public testing::GlTest {
 protected:
  // Paints the layer into a 64 x 64 image with the camera on the map's centre.
  RgbaImage paintAt(TerrainLayer& terrain, double zoom) {
    Framebuffer target(64, 64);
    IsoCamera camera(terrain.playArea(), Iso::toWorld(16, 16));
    camera.setViewport({64, 64});
    camera.lookAt(camera.center(), zoom);
    auto into = target.drawInto();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    terrain.paint({{64, 64}, 64, 64}, camera, 0.0);
    return target.read();
  }
};

TEST_F(TerrainLayerPaint, ReadingBeforeInitAndInitTwiceAreErrors) {
  EventLoop loop;
  TerrainLayer terrain(snowAndSea());
  EXPECT_THROW(terrain.playArea(), std::logic_error);
  EXPECT_THROW(terrain.overview(), std::logic_error);
  const Future<Done> done = terrain.init(loop, kShipped);
  EXPECT_FALSE(terrain.ready());
  settle(loop, done);
  ASSERT_TRUE(done.ready());
  EXPECT_FALSE(done.failed()) << done.errorText();
  EXPECT_TRUE(terrain.ready());
  EXPECT_EQ(terrain.overview().width(), 4096);
  EXPECT_THROW(terrain.init(loop, kShipped), std::logic_error);
}

TEST_F(TerrainLayerPaint, AMissingGroundAtlasFailsTheInit) {
  const fs::path root = fs::temp_directory_path() / ("qv_no_atlas_" + std::to_string(::getpid()));
  fs::create_directories(root);
  fs::copy(fs::path(QV_SOURCE_DIR) / "assets" / "shaders", root / "shaders");
  EventLoop loop;
  TerrainLayer terrain(snowAndSea());
  const Future<Done> done = terrain.init(loop, AssetLocator({root}));
  settle(loop, done);
  fs::remove_all(root);
  ASSERT_TRUE(done.failed());
  EXPECT_NE(done.errorText().find("missing asset terrain/ground.png"), std::string::npos) << done.errorText();
  EXPECT_FALSE(terrain.ready());
}

TEST_F(TerrainLayerPaint, DestroyingTheLayerAbandonsItsPreparation) {
  EventLoop loop;
  Future<Done> done;
  {
    TerrainLayer terrain(snowAndSea());
    done = terrain.init(loop, kShipped);
    loop.runDue(loop.now());
  }
  settle(loop, done);
  EXPECT_FALSE(done.ready());  // nothing ran on the dead layer
  EXPECT_TRUE(loop.idle());
}

TEST_F(TerrainLayerPaint, ZoomPointZeroSixIsTheShaderAndBelowItTheOverview) {
  EventLoop loop;
  TerrainLayer terrain(snowAndSea());
  settle(loop, terrain.init(loop, kShipped));
  ASSERT_TRUE(terrain.ready());
  // At zoom 0.06 the 32-cell map spans 123 pixels: the image's middle shows
  // snow in its left part and sea in its right. Rows 28 to 36, columns 8 to
  // 18 lie on snow cells at least a cell from the sea (filtering far out
  // blends a few world units), 44 to 54 on sea.
  const auto patch = [](const RgbaImage& image, int x0) {
    std::vector<std::uint32_t> out;
    for (int y = 28; y <= 36; ++y) {
      for (int x = x0; x <= x0 + 10; ++x) out.push_back(image.argb(x, y));
    }
    return out;
  };
  // The overview: flat palette colours, exactly.
  const RgbaImage far = paintAt(terrain, 0.0599);
  for (std::uint32_t c : patch(far, 8)) EXPECT_EQ(c, kTerrainPalette[kSnow]);
  for (std::uint32_t c : patch(far, 44)) EXPECT_EQ(c, kTerrainPalette[kDeepWater]);
  // The shader: textured and shaded, so not one flat colour, but still snow
  // white and sea blue.
  const RgbaImage close = paintAt(terrain, 0.06);
  const std::vector<std::uint32_t> snow = patch(close, 8);
  EXPECT_NE(std::count(snow.begin(), snow.end(), kTerrainPalette[kSnow]), static_cast<long>(snow.size()));
  for (std::uint32_t c : snow) EXPECT_GT((c >> 8) & 0xFF, 170u) << std::hex << c;
  for (std::uint32_t c : patch(close, 44)) EXPECT_GT(c & 0xFF, (c >> 16) & 0xFF) << std::hex << c;
}

}  // namespace
}  // namespace qv
