// A whole networked match through a server, as two or more clients in one
// process: the first creates a room, the others join by its code, all get
// ready, the match starts, and every client plays it to the end. Optionally
// one client is killed midway and comes back, or one sends a wrong hash.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "netcore/io_transport.h"
#include "netcore/protocol.h"

namespace qv::netclient {

struct MatchPlan {
  std::string url;
  int seats = 2;
  int computers = 2;
  int64_t ticks = 20000;
  int64_t mapSize = 192;  // 192, 256 or 384
  int64_t seed = 7;
  std::optional<std::pair<int, int64_t>> killAt;       // (seat, tick): dropped then rejoined
  std::optional<std::pair<int, int64_t>> wrongHashAt;  // (seat, tick)
  std::chrono::milliseconds timeLimit{std::chrono::minutes(10)};
  TransportOptions transport;
};

struct SeatReport {
  std::string id;                                   // the player id the server gave
  int64_t ticks = 0;                                // network ticks stepped
  uint32_t finalHash = 0;
  std::vector<std::pair<int64_t, uint32_t>> hashes;  // every 50 ticks
  std::optional<int64_t> desync;
  std::optional<Json> reported;                     // the end this client reported
  std::optional<Json> outcome;                      // the server's "over" result
  int64_t ordersSent = 0;                          // before and after a kill
  std::vector<int64_t> startPopulation, population;  // per player, at the start and the end
  // For a seat that was killed: the welcome it got when it came back.
  int64_t rejoinTurn = -1;
  std::size_t rejoinLogTurns = 0;
};

struct MatchReport {
  bool finished = false;  // every seat ended as planned within the time limit
  std::string failure;    // why not
  std::vector<SeatReport> seats;
  double seconds = 0;
};

MatchReport playMatch(const MatchPlan& plan);

// Whether a "lobby" message shows every member ready.
bool allReady(const Json& lobby);

}  // namespace qv::netclient
