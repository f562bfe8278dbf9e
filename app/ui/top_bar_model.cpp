/*
 * Formats one player's state into display strings and flags; p.civ indexes civDefs() directly, so
 * it must be a valid row, and the population counts as full on equality, at 15/15 as well as
 * 16/15.
 */
#include "app/ui/top_bar_model.h"

namespace qv {

TopBarModel topBarModel(const PlayerView& view, int64_t idle, const HasSprite& hasSprite) {
  const PlayerState& p = view.me();
  const CivDef& civ = civDefs()[static_cast<std::size_t>(p.civ)];
  TopBarModel m;
  for (std::size_t r = 0; r < m.stocks.size(); ++r) m.stocks[r] = stockText(p.resources[r]);
  m.population = std::to_string(p.population) + "/" + std::to_string(p.housing);
  m.populationFull = p.population >= p.housing;
  m.civColour = civ.color;
  m.civName = std::string(civ.name);
  m.age = ageText(p);
  m.clock = clockText(view.tick());
  m.villagerSprite = unitSprite(units::villager, civ.style, hasSprite);
  m.idle = idle;
  return m;
}

}  // namespace qv
