/*
 * Turns the menu's choices into a player list, a map and start cells. copyWith checks a new
 * civilisation against the table, playerCivs builds the player list around it, and generate takes
 * its player count from that list. earthStarts checks its indices again because they come from the
 * caller. The last setup is a single static value that setLastMatchSetup overwrites, so a
 * reference from lastMatchSetup sees the change.
 */
#include "app/game/match_setup.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "sim/content.h"

namespace qv {

namespace {

// A match holds at most this many players.
constexpr int64_t kMaxPlayers = 8;

int64_t civCount() { return static_cast<int64_t>(civDefs().size()); }

bool validCiv(int64_t civ) { return civ >= 0 && civ < civCount(); }

std::string notACiv(int64_t civ) {
  return "civilisation " + std::to_string(civ) + " is not 0 to " + std::to_string(civCount() - 1);
}

MatchSetup& lastSetupSlot() {
  static MatchSetup setup;
  return setup;
}

}  // namespace

MatchSetup MatchSetup::copyWith(const Changes& changes) const {
  MatchSetup out = *this;
  if (changes.civ) {
    if (!validCiv(*changes.civ)) throw std::invalid_argument(notACiv(*changes.civ));
    out.civ_ = *changes.civ;
  }
  out.opponents_ = changes.opponents.value_or(opponents_);
  out.mapKind_ = changes.mapKind.value_or(mapKind_);
  out.flavour_ = changes.flavour.value_or(flavour_);
  out.mapSize_ = changes.mapSize.value_or(mapSize_);
  out.seed_ = changes.seed.value_or(seed_);
  out.victory_ = changes.victory.value_or(victory_);
  return out;
}

std::vector<int64_t> MatchSetup::playerCivs() const {
  // Three opponents make 4 players; -5 still leaves the local player, and 20 is cut to 8.
  const int64_t players = std::clamp<int64_t>(opponents_ + 1, 1, kMaxPlayers);
  std::vector<int64_t> civs{civ_};
  // With civ_ 2 and 4 players the list becomes 2, 0, 1, 3. A table with fewer rows than players
  // ends it early.
  for (int64_t c = 0; c < civCount() && static_cast<int64_t>(civs.size()) < players; ++c) {
    if (c != civ_) civs.push_back(c);
  }
  return civs;
}

bool MatchSetup::sameMap(const MatchSetup& other) const {
  if (mapKind_ != other.mapKind_) return false;
  if (mapKind_ == MapKind::earth) return true;
  return flavour_ == other.flavour_ && mapSize_ == other.mapSize_ && seed_ == other.seed_ &&
         opponents_ == other.opponents_;
}

GeneratedMap MatchSetup::generate() const {
  return generateMap(flavour_, static_cast<int64_t>(playerCivs().size()), seed_, mapSize_);
}

std::vector<int64_t> earthStarts(const WorldMap& map, std::span<const int64_t> civs) {
  std::vector<int64_t> starts;
  starts.reserve(civs.size());
  for (int64_t civ : civs) {
    // Checked before the cast below, which would turn a negative index into a huge one.
    if (!validCiv(civ)) throw std::out_of_range(notACiv(civ));
    const CivDef& def = civDefs()[static_cast<std::size_t>(civ)];
    starts.push_back(map.startCellAt(def.lat, def.lon));
  }
  return starts;
}

const MatchSetup& lastMatchSetup() { return lastSetupSlot(); }

void setLastMatchSetup(const MatchSetup& setup) { lastSetupSlot() = setup; }

}  // namespace qv
