// Mines built on deposits: ore flows straight into the owner's stock while
// villagers work inside; enemies at an undefended mine besiege it.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace qv {

class CivSim;

class Mines {
 public:
  static constexpr int64_t kMaxWorkers = 30;

  explicit Mines(CivSim& sim) : sim_(sim) {}

  // At construction: every map deposit's anchor receives its ore.
  void initDeposits();
  // A mine may stand with its top-left cell on this deposit anchor.
  bool mineSiteOk(int64_t anchor) const;
  bool isMine(int64_t b) const;
  // The villager goes inside to dig, unless the mine is full.
  void enterMine(int64_t villager, int64_t mine);
  void cmdRelease(int64_t p, int64_t mine);
  // Every unit inside the mine comes out, stopped.
  void ejectAll(int64_t mine);
  // Puts a unit outside its container, at the building's door, stopped.
  void eject(int64_t unit);
  // Worker-ticks per unit of ore on this deposit, before technology.
  int64_t workTicks(int64_t anchor) const;

  // The per-tick pass: every live mine digs, then its siege goes on.
  void mines();
  // This tick's ore; an exhausted deposit sends its workers out (the list
  // is emptied with them).
  void dig(int64_t mine, std::vector<int64_t>& workers);
  void siege(int64_t mine, const std::vector<int64_t>& workers);
  // The mine and the workers that defect change hands.
  void capture(int64_t mine, int64_t player, std::span<const int64_t> workers);

 private:
  CivSim& sim_;
  // Scratch of the pass, reused so that a warm tick allocates nothing.
  std::vector<int64_t> mineIds_, workers_, besiegers_, perPlayer_;
  std::vector<std::pair<int64_t, int64_t>> inside_;  // (mine, unit)
};

}  // namespace qv
