#include "tools/civ_pictures/scenes.h"

namespace qv::civpic {

const std::vector<Scene>& scenes() {
  // The tints are the dark surface colours of each civilisation's menu
  // theme, so that a picture's shadows sit well under its page.
  static const std::vector<Scene> all = {
      {"rome", drawRome, 0.0, 0x301C20},       {"egypt", drawEgypt, 0.0, 0x102E2F},
      {"persia", drawPersia, 0.0, 0x291D38},   {"han", drawHan, 0.0, 0x302615},
      {"saba", drawSaba, 0.0, 0x1B2937},       {"akkad", drawAkkad, 0.0, 0x25301D},
      {"ottoman", drawOttoman, 0.0, 0x142F32}, {"nabataea", drawNabataea, 1.5708, 0x38251D},
      {"mughal", drawMughal, 0.0, 0x1C2D26},
  };
  return all;
}

void paintPicture(const Scene& scene, Canvas& canvas) {
  std::uint32_t seed = 17;
  for (char ch : scene.id) seed = seed * 31 + static_cast<unsigned char>(ch);
  scene.draw(canvas);
  brushwork(canvas, seed, scene.flowAngle);
  finish(canvas, hex(scene.shadowTint), seed);
}

}  // namespace qv::civpic
