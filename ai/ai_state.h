// What a computer player remembers between thinks. Everything else it knows
// is read afresh from its view at every think.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "sim/rng.h"

namespace qv {

// A landmass other than home that can be reached over one of the home seas.
struct Land {
  int64_t id = -1;     // landmass id
  int64_t cells = 0;   // cells of that landmass
  // The land cell next to a home sea nearest to the town centre, and its
  // squared cell distance from the town centre's cell.
  int64_t anchor = -1;
  int64_t anchorDist = int64_t{1} << 30;
  // The same, per home sea the land touches: a landing must face the water
  // the transport sails on, or its passengers cannot be put ashore.
  struct Anchor {
    int64_t cell;
    int64_t dist;
  };
  std::map<int64_t, Anchor> anchorOn;  // sea id -> anchor on it

  const Anchor* anchorFor(int64_t sea) const;
};

// The AI's map knowledge, studied once at its first naval step.
struct Geo {
  int64_t home = -1;           // landmass of the town centre's home cell
  std::vector<int64_t> seas;   // water bodies touching home, ascending
  std::vector<Land> lands;     // reachable other landmasses of 60 cells or more

  const Land* land(int64_t id) const;
};

struct SentTo {
  int64_t cell;
  int64_t tick;
};

struct SentAgainst {
  int64_t target;  // the unit or building it was sent against or to
  int64_t tick;
};

struct AiState {
  AiState(int64_t player, std::vector<int64_t> enemyStarts, int64_t seed);

  int64_t player;
  std::vector<int64_t> enemyStarts;  // the other players' start cells
  Rng rng;                           // the AI's only source of chance
  int64_t waveSize = 8;              // soldiers at home before a wave leaves
  std::map<int64_t, int64_t> avoid;  // resource cell -> tick until which it is ignored
  std::map<int64_t, SentTo> lastSent;  // unit -> where and when it was last sent
  std::map<int64_t, SentAgainst> lastDefence;  // soldier -> the raider it was last sent against
  std::map<std::pair<int64_t, int64_t>, int64_t> lastHelp;  // (villager, foundation) -> tick it was sent to build it
  std::vector<int64_t> unreachedStarts;  // enemy starts soldiers were sent to and could not reach
  int64_t lastAttack = -100000;
  bool scouted = false;

  // --- the sea ---
  std::optional<Geo> geo;
  int64_t tripLand = -1;   // landmass the current trip goes to
  int64_t tripShip = -1;   // the transport used for trips
  std::vector<int64_t> tripFleet;  // other transports carrying the current ferried wave
  int64_t tripState = 0;   // 0 idle, 1 boarding, 2 sailing and unloading, 3 returning
  int64_t tripSince = 0;   // tick at which the trip state began
  std::vector<int64_t> tripUnits;  // the units of the current trip (kept out of the army)
  bool tripMilitary = false;       // the trip carries an attack wave
  std::vector<int64_t> claimedLands;  // landmasses settled by earlier trips
  std::vector<int64_t> failedLands;   // landmasses a trip could not put anyone on
  std::map<int64_t, int64_t> ferryFailures;  // landmass -> ferried waves in a row that landed nobody
  std::map<int64_t, int64_t> shipsSeen;  // enemy ship -> cell where it was last seen
  bool inland = false;  // the last dock site search around the town centre found nothing
};

}  // namespace qv
