// Textures, the dynamic vertex buffer, the quad batch and the framebuffer
// together: a picture drawn through the camera into an image comes back with
// its pixels where the camera puts them.

#include "app/render/quad_batch.h"

#include "app/render/asset_locator.h"
#include "app/render/gl_framebuffer.h"
#include "app/render/iso_camera.h"
#include "gl_test_context.h"

#include <filesystem>

namespace qv {
namespace {

using QuadBatchTest = testing::GlTest;

TEST_F(QuadBatchTest, DrawsATextureWhereTheCameraShowsItsRectangle) {
  // 2 x 2 texels: red, green / blue, white.
  RgbaImage image(2, 2);
  image.setArgb(0, 0xFFFF0000);
  image.setArgb(1, 0xFF00FF00);
  image.setArgb(2, 0xFF0000FF);
  image.setArgb(3, 0xFFFFFFFF);
  const Texture texture(image, {TextureFilter::nearest});
  Framebuffer target(40, 20);
  // The camera shows world (-20..20, -10..10) at zoom 1 on the 40 x 20 image.
  IsoCamera camera({-100, -100, 100, 100}, {0, 0});
  camera.setViewport({40, 20});
  camera.lookAt({0, 0}, 1.0);

  QuadBatch batch(AssetLocator({std::filesystem::path(QV_SOURCE_DIR) / "assets"}));
  batch.addRect({0, 0, 20, 10}, {0, 0, 1, 1}, 0xFFFFFFFF);     // bottom-right quarter of the view
  batch.addRect({-20, -10, -10, 0}, {0, 0, 1, 1}, 0x80FFFFFF);  // half transparent, top-left
  EXPECT_EQ(batch.quadCount(), 2u);
  {
    auto into = target.drawInto();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    batch.draw(texture, clipTransform(camera));
  }
  const RgbaImage out = target.read();
  // Rows come back top to bottom: world y grows downwards on screen.
  EXPECT_EQ(out.argb(22, 12), 0xFFFF0000u);  // texel (0, 0)
  EXPECT_EQ(out.argb(37, 12), 0xFF00FF00u);  // texel (1, 0)
  EXPECT_EQ(out.argb(22, 18), 0xFF0000FFu);  // texel (0, 1)
  EXPECT_EQ(out.argb(37, 18), 0xFFFFFFFFu);
  EXPECT_EQ(out.argb(5, 15), 0u);            // nothing drawn there
  // Alpha 0x80 over nothing: premultiplied red at half strength.
  const std::uint32_t faded = out.argb(2, 2);
  EXPECT_NEAR(static_cast<int>(faded >> 24), 0x80, 1);
  EXPECT_NEAR(static_cast<int>((faded >> 16) & 0xFF), 0x80, 1);
  EXPECT_EQ(faded & 0xFFFF, 0u);
}

TEST_F(QuadBatchTest, AFramebufferRestoresTheViewportItFound) {
  glViewport(1, 2, 30, 40);
  Framebuffer target(8, 8);
  { auto into = target.drawInto(); }
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 1);
  EXPECT_EQ(viewport[3], 40);
}

}  // namespace
}  // namespace qv
