/*
 * Feeds hand-made input events to a CameraControl and reads the effect off an IsoCamera. Wheel,
 * drag and zoom keys act on the camera inside input(), while arrow keys are only remembered there
 * and move it when update() is given the elapsed seconds. Several tests also check the result of
 * input(), which is false for events the control makes no use of.
 */
#include "app/ui/camera_control.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

InputEvent mouse(InputType type, MouseButton button, Vec2 at, Vec2 delta = {}) {
  InputEvent e;
  e.type = type;
  e.button = button;
  e.position = at;
  e.delta = delta;
  return e;
}

InputEvent key(InputType type, const char* name) {
  InputEvent e;
  e.type = type;
  e.key = name;
  return e;
}

class CameraControlTest : public ::testing::Test {
 protected:
  // The bounds are 200000 units wide, far more than the tests scroll, and zoom 1 makes one pixel
  // one world unit, so expected centres can be read straight from pixel distances.
  CameraControlTest() : camera({-100000, -100000, 100000, 100000}, {0, 0}) {
    camera.setViewport({800, 600});
    camera.lookAt({0, 0}, 1.0);
  }
  IsoCamera camera;
  CameraControl control;
};

TEST_F(CameraControlTest, WheelZoomsAboutThePointer) {
  const Vec2 pointer{700, 100};
  // Taken before zooming, because the same pointer position must still map to this point
  // afterwards.
  const Vec2 under = camera.toWorld(pointer);
  InputEvent wheel = mouse(InputType::wheel, MouseButton::none, pointer, {0, 1});
  EXPECT_TRUE(control.input(wheel, camera));
  // One notch away from the person: 0.9985 to the power of -100, zooming in.
  EXPECT_NEAR(camera.zoom(), std::pow(0.9985, -100.0), 1e-12);
  EXPECT_GT(camera.zoom(), 1.0);
  EXPECT_NEAR(camera.toWorld(pointer).x, under.x, 1e-9);
  EXPECT_NEAR(camera.toWorld(pointer).y, under.y, 1e-9);
  // Two notches back undo the first and add one more: the exponent goes from -100 to +100, about
  // 0.86.
  wheel.delta = {0, -2};
  control.input(wheel, camera);
  EXPECT_NEAR(camera.zoom(), std::pow(0.9985, 100.0), 1e-12);
}

TEST_F(CameraControlTest, AMiddleDragPansOnlyOnceItHasMovedMoreThanSixPixels) {
  control.input(mouse(InputType::mouseDown, MouseButton::middle, {100, 100}), camera);
  // (5, 3) from the press is about 5.8 pixels, still under six; the next motion makes it (10, 3),
  // about 10.4. Motion events carry no button, so the control has to remember the press.
  EXPECT_FALSE(control.input(mouse(InputType::motion, MouseButton::none, {105, 103}, {5, 3}), camera));
  EXPECT_EQ(camera.center(), (Vec2{0, 0}));
  EXPECT_TRUE(control.input(mouse(InputType::motion, MouseButton::none, {110, 103}, {5, 0}), camera));
  EXPECT_TRUE(control.dragging());
  // From then on the content follows the pointer.
  control.input(mouse(InputType::motion, MouseButton::none, {130, 113}, {20, 10}), camera);
  // The pan is (5, 0) plus (20, 10), negated. The first (5, 3), moved before the threshold was
  // passed, is not made up for.
  EXPECT_EQ(camera.center(), (Vec2{-25, -10}));
  control.input(mouse(InputType::mouseUp, MouseButton::middle, {130, 113}), camera);
  EXPECT_FALSE(control.dragging());
  control.input(mouse(InputType::motion, MouseButton::none, {200, 200}, {70, 87}), camera);
  EXPECT_EQ(camera.center(), (Vec2{-25, -10}));
}

TEST_F(CameraControlTest, ALeftDragDoesNotPan) {
  EXPECT_FALSE(control.input(mouse(InputType::mouseDown, MouseButton::left, {100, 100}), camera));
  // 100 pixels is far past the drag threshold, so only the choice of button can keep the camera
  // still.
  control.input(mouse(InputType::motion, MouseButton::none, {200, 100}, {100, 0}), camera);
  EXPECT_EQ(camera.center(), (Vec2{0, 0}));
}

TEST_F(CameraControlTest, HeldArrowsScrollNineHundredPixelsASecond) {
  control.input(key(InputType::keyDown, "Right"), camera);
  control.input(key(InputType::keyDown, "Up"), camera);
  camera.zoomBy(2.0);  // at zoom 2, 900 pixels are 450 world units
  // 900 pixels × 0.1 s ÷ zoom 2 = 45 units. Each axis gets the full speed, so a diagonal is not
  // slowed down.
  control.update(0.1, camera);
  EXPECT_NEAR(camera.center().x, 45, 1e-9);
  EXPECT_NEAR(camera.center().y, -45, 1e-9);
  control.input(key(InputType::keyUp, "Right"), camera);
  control.update(0.1, camera);
  EXPECT_NEAR(camera.center().x, 45, 1e-9);
  EXPECT_NEAR(camera.center().y, -90, 1e-9);
}

TEST_F(CameraControlTest, LosingFocusReleasesEverythingHeld) {
  control.input(key(InputType::keyDown, "Left"), camera);
  control.input(mouse(InputType::mouseDown, MouseButton::right, {0, 0}), camera);
  control.input(key(InputType::focusLost, ""), camera);
  // If Left were still held, this second would move the camera 900 units; the motion after it
  // would pan if the right button still counted as down.
  control.update(1.0, camera);
  control.input(mouse(InputType::motion, MouseButton::none, {50, 50}, {50, 50}), camera);
  EXPECT_EQ(camera.center(), (Vec2{0, 0}));
}

TEST_F(CameraControlTest, KeysZoomAndShowTheWholeMap) {
  control.input(key(InputType::keyDown, "="), camera);
  EXPECT_DOUBLE_EQ(camera.zoom(), 1.25);
  // One step multiplies by 1.25 and the other divides by it, so the pair returns to exactly 1.
  control.input(key(InputType::keyDown, "-"), camera);
  EXPECT_DOUBLE_EQ(camera.zoom(), 1.0);
  control.input(key(InputType::keyDown, "Home"), camera);
  EXPECT_DOUBLE_EQ(camera.zoom(), 0.02);  // 800 / 200000 is below the minimum
  EXPECT_FALSE(control.input(key(InputType::keyDown, "Q"), camera));
}

}  // namespace
}  // namespace qv
