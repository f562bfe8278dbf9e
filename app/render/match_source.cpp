/*
 * Forwards the renderer's queries to the game controller, adding range handling and conversion to
 * Vec2.
 */
#include "app/render/match_source.h"

#include <algorithm>

namespace qv {

const CivDef& ControllerSource::civOf(int64_t player) const {
  const std::vector<CivDef>& civs = c_.civs();
  // A player outside the table gets the nearest entry, so -1 reads the first.
  return civs[static_cast<std::size_t>(std::clamp<int64_t>(player, 0, static_cast<int64_t>(civs.size()) - 1))];
}

Vec2 ControllerSource::posOf(int64_t id) const {
  const auto [x, y] = c_.posOf(id);
  return {x, y};
}

std::optional<Vec2> ControllerSource::previousPos(int64_t id) const {
  // The recorded positions set the limit: an id beyond them has no earlier position.
  if (id < 0 || id >= static_cast<int64_t>(c_.prevX().size())) return std::nullopt;
  const auto i = static_cast<std::size_t>(id);
  return Vec2{static_cast<double>(c_.prevX()[i]), static_cast<double>(c_.prevY()[i])};
}

bool ControllerSource::canAfford(const Cost& cost) const { return c_.canAfford(cost); }

}  // namespace qv
