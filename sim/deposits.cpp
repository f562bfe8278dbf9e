#include "sim/deposits.h"

#include "sim/bytes.h"
#include "sim/civ_sim.h"

namespace qv {

bool Deposits::isDepositAnchor(int64_t cell) const {
  const World& w = sim_.world;
  if (cell < 0 || cell >= w.size * w.size) return false;
  const auto f = w.feature[static_cast<std::size_t>(cell)];
  if (f != features::gold && f != features::stone) return false;
  const int64_t x = cell % w.size, y = cell / w.size;
  if (x > 0 && w.feature[static_cast<std::size_t>(cell - 1)] == f) return false;
  if (y > 0 && w.feature[static_cast<std::size_t>(cell - w.size)] == f) return false;
  return true;
}

int64_t Deposits::depositRichness(int64_t cell) const {
  // The bytes are hashed as they are encoded: nothing is allocated, and a
  // mine asks for its richness on every tick it is dug.
  HashWriter writer;
  writer.u(static_cast<int64_t>(static_cast<uint32_t>(sim_.world.seed)));
  writer.u(cell);
  const uint32_t h = writer.hash();
  const int64_t b = h % 1000;
  const int64_t c = (h / 1000) % 1024;
  if (b < 600) return c / 2 + 512;    // poor
  if (b < 900) return c + 1024;       // normal
  if (b < 990) return 2 * c + 2048;   // rich
  return 4 * c + 6144;                // very rich
}

}  // namespace qv
