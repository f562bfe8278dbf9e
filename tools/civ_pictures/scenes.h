#pragma once
// The nine civilisation pictures: one painted scene per civilisation.

#include <string_view>
#include <vector>

#include "tools/civ_pictures/canvas.h"

namespace qv::civpic {

struct Scene {
  std::string_view id;        // the civilisation's id ("rome")
  void (*draw)(Canvas&);      // the scene before the painting passes
  double flowAngle;           // brush direction across flat areas, radians
  std::uint32_t shadowTint;   // 0xRRGGBB the shadows lean toward
};

// In the order of the civilisation table.
const std::vector<Scene>& scenes();

// Draws the scene, lays the brush strokes over it and gives it the common
// finish. The same scene and size always give the same pixels.
void paintPicture(const Scene& scene, Canvas& canvas);

void drawRome(Canvas& c);
void drawEgypt(Canvas& c);
void drawPersia(Canvas& c);
void drawHan(Canvas& c);
void drawSaba(Canvas& c);
void drawAkkad(Canvas& c);
void drawOttoman(Canvas& c);
void drawNabataea(Canvas& c);
void drawMughal(Canvas& c);

}  // namespace qv::civpic
