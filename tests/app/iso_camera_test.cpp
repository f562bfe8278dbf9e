/*
 * Pins down the camera's arithmetic and its change reporting. Every test gets a fresh camera over
 * the same play area, at zoom 0.9 with an 800 by 600 viewport and a listener that counts
 * notifications. Expected values follow from one rule: a screen distance divided by the zoom is a
 * world distance, measured from the centre.
 */
#include "app/render/iso_camera.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

const RectD kArea{-1000, 0, 1000, 1000};

class IsoCameraTest : public ::testing::Test {
 protected:
  IsoCameraTest() : camera(kArea, {0, 500}) {
    camera.setViewport({800, 600});
    camera.addListener([this] { ++notified; });
  }
  IsoCamera camera;
  int notified = 0;
};

TEST_F(IsoCameraTest, StartsAtZoomPointNine) { EXPECT_DOUBLE_EQ(camera.zoom(), 0.9); }

TEST_F(IsoCameraTest, ScreenAndWorldAreInverse) {
  const Vec2 world = camera.toWorld({123, 456});
  const Vec2 screen = camera.toScreen(world);
  EXPECT_NEAR(screen.x, 123, 1e-9);
  EXPECT_NEAR(screen.y, 456, 1e-9);
  EXPECT_EQ(camera.toWorld({400, 300}), (Vec2{0, 500}));  // the middle shows the centre
}

TEST_F(IsoCameraTest, ZoomIsClampedBothWays) {
  // 0.9 times 10 is 9, cut to 2.5; 2.5 times 0.001 is 0.0025, raised to 0.02.
  camera.zoomBy(10);
  EXPECT_DOUBLE_EQ(camera.zoom(), 2.5);
  camera.zoomBy(0.001);
  EXPECT_DOUBLE_EQ(camera.zoom(), 0.02);
}

TEST_F(IsoCameraTest, ZoomKeepsThePointUnderTheFocalPointInPlace) {
  const Vec2 focal{700, 100};
  const Vec2 before = camera.toWorld(focal);
  camera.zoomBy(1.5, focal);
  const Vec2 after = camera.toWorld(focal);
  EXPECT_NEAR(after.x, before.x, 1e-9);
  EXPECT_NEAR(after.y, before.y, 1e-9);
  EXPECT_DOUBLE_EQ(camera.zoom(), 1.35);
}

TEST_F(IsoCameraTest, ZoomWithoutAFocalPointKeepsTheCentre) {
  camera.zoomBy(2);
  EXPECT_EQ(camera.center(), (Vec2{0, 500}));
}

TEST_F(IsoCameraTest, ZoomingOutNearTheEdgeLetsThePlayAreaPullTheCentreBack) {
  camera.lookAt({1000, 500});
  // Zooming out about the left edge of the screen would move the centre right,
  // past the play area; the clamp keeps it on the edge instead.
  camera.zoomBy(0.5, Vec2{0, 300});
  // Unclamped, the left edge at 1000 - 400 / 0.9 = 555.6 would stay put and the centre would land
  // at 555.6 + 400 / 0.45 = 1444.4.
  EXPECT_DOUBLE_EQ(camera.center().x, 1000);
}

TEST_F(IsoCameraTest, PanMovesTheContentWithThePointer) {
  camera.lookAt({0, 500}, 2.0);
  camera.panBy({100, -40});
  // Dragging right by 100 pixels at zoom 2 shows what was 50 units to the left.
  EXPECT_EQ(camera.center(), (Vec2{-50, 520}));
}

TEST_F(IsoCameraTest, LookAtOutsideThePlayAreaStopsAtItsNearestEdge) {
  camera.lookAt({5000, -70});
  EXPECT_EQ(camera.center(), (Vec2{1000, 0}));
  // Half a viewport beyond the play area is then on screen.
  EXPECT_DOUBLE_EQ(camera.visibleWorld().right, 1000 + 400 / 0.9);
}

TEST_F(IsoCameraTest, LookAtWithoutAZoomKeepsTheZoom) {
  camera.zoomBy(2);
  camera.lookAt({10, 10});
  EXPECT_DOUBLE_EQ(camera.zoom(), 1.8);
  camera.lookAt({10, 10}, 7.0);
  EXPECT_DOUBLE_EQ(camera.zoom(), 2.5);
}

TEST_F(IsoCameraTest, EveryMoveNotifiesOnceAndBumpsTheRevision) {
  const int start = camera.revision();
  camera.zoomBy(1.1);
  camera.panBy({5, 5});
  camera.lookAt({0, 0});
  // One notification per call, even though zoomBy and lookAt can change both zoom and centre.
  EXPECT_EQ(notified, 3);
  EXPECT_EQ(camera.revision(), start + 3);
}

TEST_F(IsoCameraTest, ViewportChangesBumpTheRevisionButNotifyNobody) {
  const int start = camera.revision();
  camera.setViewport({800, 600});
  EXPECT_EQ(camera.revision(), start);
  camera.setViewport({800, 601});
  EXPECT_EQ(camera.revision(), start + 1);
  EXPECT_EQ(notified, 0);
}

TEST_F(IsoCameraTest, FitZoomNeverGoesBelowTheMinimum) {
  // The zoom is the viewport's width over the given width: 800 / 1600 = 0.5. The second case asks
  // for 800 / 400000 = 0.002 and gets the minimum.
  EXPECT_DOUBLE_EQ(camera.fitZoom(1600), 0.5);
  // A viewport narrower than 0.02 times the width.
  EXPECT_DOUBLE_EQ(camera.fitZoom(800 / 0.02 * 10), 0.02);
}

TEST_F(IsoCameraTest, VisibleWorldIsTheViewportAtTheZoomAroundTheCentre) {
  camera.lookAt({100, 200}, 2.0);
  // At zoom 2 the viewport covers 400 by 300 units, so 200 and 150 to each side of (100, 200).
  EXPECT_EQ(camera.visibleWorld(), (RectD{-100, 50, 300, 350}));
}

TEST_F(IsoCameraTest, AListenerMayRemoveItselfWhileBeingTold) {
  int calls = 0;
  // The listener captures id by reference, because its value is known only once addListener has
  // returned. Removing itself must not make the fixture's own listener miss either pan.
  IsoCamera::ListenerId id = -1;
  id = camera.addListener([&] {
    ++calls;
    camera.removeListener(id);
  });
  camera.panBy({1, 0});
  camera.panBy({1, 0});
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(notified, 2);
}

}  // namespace
}  // namespace qv
