/*
 * Checks how a batch turns an anchored page frame into a world rectangle, and that its entries
 * survive growth.
 */
#include "app/render/sprite_batch.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A 40 x 20 page-pixel frame whose anchor sits 10 right and 16 down of its
// top-left corner.
const SpriteFrame kFrame{2, {100, 50, 140, 70}, 110, 66};

TEST(SpriteBatch, AFrameLandsWithItsAnchorOnThePointAtTwoPagePixelsAWorldUnit) {
  SpriteBatch batch;
  batch.add(kFrame, {500, 300}, 0x99FFFFFFu);
  batch.add(kFrame, {500, 300}, 0xFFFFFFFFu, 0.5);
  ASSERT_EQ(batch.count(), 2);
  // Left is 500 - 10 / 2 = 495 and top is 300 - 16 / 2 = 292.
  EXPECT_EQ(batch.worldRect(0), (RectD{495, 292, 515, 302}));
  // Scale shrinks the anchor offset too: 500 - 2.5 and 300 - 4.
  EXPECT_EQ(batch.worldRect(1), (RectD{497.5, 296, 507.5, 301}));
  EXPECT_EQ(batch.source(0), (RectD{100, 50, 140, 70}));
  EXPECT_EQ(batch.colour(0), 0x99FFFFFFu);
  EXPECT_EQ(batch.page(1), 2);
  EXPECT_EQ(spriteRect(kFrame, {500, 300}, 0.5), batch.worldRect(1));
}

TEST(SpriteBatch, ItGrowsByDoublingKeepingWhatItHoldsAndIsReusedAfterClear) {
  SpriteBatch batch;
  const std::size_t initial = batch.capacity();
  // The inclusive bound adds one sprite beyond the capacity, forcing a single doubling; each
  // colour equals its index, so a lost or moved entry shows.
  for (std::size_t k = 0; k <= initial; ++k) batch.add(kFrame, {static_cast<double>(k), 0}, static_cast<std::uint32_t>(k));
  EXPECT_EQ(batch.capacity(), 2 * initial);
  EXPECT_EQ(batch.colour(7), 7u);
  EXPECT_EQ(batch.colour(static_cast<int>(initial)), static_cast<std::uint32_t>(initial));
  batch.clear();
  EXPECT_EQ(batch.count(), 0);
  // Clearing drops the sprites but keeps the grown capacity.
  EXPECT_EQ(batch.capacity(), 2 * initial);
}

}  // namespace
}  // namespace qv
