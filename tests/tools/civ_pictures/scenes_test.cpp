/*
 * Checks the civilisation pictures by painting each scene onto a fresh canvas and comparing whole
 * pixel buffers, and checks that scenes line up index by index with the civilisation table.
 */
#include "tools/civ_pictures/scenes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sim/content.h"

namespace qv::civpic {
namespace {

std::vector<std::uint32_t> painted(const Scene& scene, int width) {
  Canvas canvas(width);
  paintPicture(scene, canvas);
  return canvas.pixels();
}

TEST(CivPictureScenes, OneSceneForEveryCivilisationInTableOrder) {
  ASSERT_EQ(scenes().size(), civDefs().size());
  for (std::size_t i = 0; i < civDefs().size(); ++i) EXPECT_EQ(scenes()[i].id, civDefs()[i].id);
}

TEST(CivPictureScenes, TheCanvasKeepsTheLandscapeShapeAtAnyWidth) {
  for (int width : {16, 160, 1600}) {
    const Canvas canvas(width);
    EXPECT_EQ(canvas.width(), width);
    EXPECT_EQ(canvas.height(), width * 10 / 16);
  }
}

TEST(CivPictureScenes, PaintingTwiceGivesTheSamePixelsAndEveryPictureDiffers) {
  std::vector<std::vector<std::uint32_t>> seen;
  for (const Scene& scene : scenes()) {
    const std::vector<std::uint32_t> first = painted(scene, 160);
    EXPECT_EQ(painted(scene, 160), first) << scene.id;
    // Comparing with the scenes already seen covers each pair once. Adding to the list only
    // afterwards keeps a picture from being compared with itself.
    for (const auto& other : seen) EXPECT_NE(other, first) << scene.id;
    seen.push_back(first);
  }
}

}  // namespace
}  // namespace qv::civpic
