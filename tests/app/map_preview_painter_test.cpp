// The painter's output is read back from ImGui's draw list: no window needed.

#include "app/ui/map_preview_painter.h"

#include "app/render/map_preview.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qv {
namespace {

class MapPreviewPainterTest : public ::testing::Test {
 protected:
  MapPreviewPainterTest() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // write no imgui.ini into the working directory
    io.DisplaySize = ImVec2(800, 600);
    io.DeltaTime = 1.0f / 60.0f;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ImGui::NewFrame();
    list = ImGui::GetBackgroundDrawList();
  }
  ~MapPreviewPainterTest() override {
    ImGui::EndFrame();
    ImGui::DestroyContext();
  }

  // Mean position of the vertices drawn in one colour.
  ImVec2 centreOf(ImU32 colour, int* count) const {
    ImVec2 sum(0, 0);
    *count = 0;
    for (const ImDrawVert& v : list->VtxBuffer) {
      if (v.col != colour) continue;
      sum.x += v.pos.x;
      sum.y += v.pos.y;
      ++*count;
    }
    return *count ? ImVec2(sum.x / *count, sum.y / *count) : sum;
  }

  ImDrawList* list = nullptr;
};

TEST_F(MapPreviewPainterTest, DrawsThePictureAsTheMapsDiamondInThePanel) {
  const WorldMap map = WorldMap::uniform(100, kGrassland);
  const ImTextureID picture = reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(42));
  paintMapPreview(list, ImVec2(10, 20), ImVec2(500, 400), picture, map, {}, {});
  // The image is one quad with the picture's texture: its corners are the
  // map's top, right, bottom and left corners, in the panel.
  std::vector<ImVec2> corners;
  unsigned offset = 0;
  for (const ImDrawCmd& cmd : list->CmdBuffer) {
    if (cmd.TextureId == picture) {
      for (unsigned i = 0; i < cmd.ElemCount; ++i) corners.push_back(list->VtxBuffer[list->IdxBuffer[offset + i]].pos);
    }
    offset += cmd.ElemCount;
  }
  ASSERT_EQ(corners.size(), 6u);  // two triangles
  const MapPreviewLayout layout = layoutMapPreview(map, 500, 400);
  const Vec2 expected[] = {layout.toArea(0, 0), layout.toArea(100, 0), layout.toArea(100, 100), layout.toArea(0, 100)};
  for (const Vec2& e : expected) {
    bool found = false;
    for (const ImVec2& c : corners) found = found || (std::abs(c.x - (e.x + 10)) < 0.01 && std::abs(c.y - (e.y + 20)) < 0.01);
    EXPECT_TRUE(found) << "no corner at " << e.x + 10 << "," << e.y + 20;
  }
}

TEST_F(MapPreviewPainterTest, MarksTheStartsInThePlayersColours) {
  const WorldMap map = WorldMap::uniform(10, kGrassland);
  const std::vector<std::int64_t> starts = {11, 88};
  const std::vector<std::uint32_t> colours = {0xFFC62828, 0xFF2E7D32};
  paintMapPreview(list, ImVec2(0, 0), ImVec2(200, 100), ImTextureID{}, map, starts, colours);
  const MapPreviewLayout layout = layoutMapPreview(map, 200, 100);
  int count = 0;
  const ImVec2 red = centreOf(IM_COL32(0xC6, 0x28, 0x28, 0xFF), &count);
  ASSERT_GT(count, 0);
  EXPECT_NEAR(red.x, layout.toArea(1.5, 1.5).x, 0.5);
  EXPECT_NEAR(red.y, layout.toArea(1.5, 1.5).y, 0.5);
  const ImVec2 green = centreOf(IM_COL32(0x2E, 0x7D, 0x32, 0xFF), &count);
  ASSERT_GT(count, 0);
  EXPECT_NEAR(green.x, layout.toArea(8.5, 8.5).x, 0.5);
  // The person's marker has an opaque white ring, the others a faint one.
  centreOf(IM_COL32(255, 255, 255, 255), &count);
  EXPECT_GT(count, 0);
  centreOf(IM_COL32(255, 255, 255, 179), &count);
  EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace qv
