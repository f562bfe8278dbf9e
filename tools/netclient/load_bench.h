// The relay under load: many clients in many rooms playing at once on
// loopback, each sending an order now and then and a hash every 50 turns,
// plus clients browsing the room list. Measures how late each turn reaches
// each client against the room's own turn clock.
#pragma once

#include <chrono>
#include <string>

#include <sys/types.h>

namespace qv::netclient {

struct LoadPlan {
  std::string url;
  pid_t serverPid = -1;  // when known, the server's CPU time and memory are read from /proc
  int rooms = 60;
  int perRoom = 8;
  int browsers = 20;     // more clients, each refreshing the room list every few seconds
  double tickHz = 10;    // the server's turn rate
  std::chrono::seconds warmup{3};
  std::chrono::seconds duration{60};
};

struct LoadReport {
  std::string failure;      // empty when every client got in and played
  int clients = 0;          // connections held during the measurement
  int playing = 0;          // of which in a running match
  long long turns = 0;      // turn arrivals measured
  long long inputs = 0;     // orders sent while measuring
  long long desyncs = 0;
  double p50Ms = 0, p99Ms = 0, maxMs = 0;
  double serverCpuPercent = -1;  // of one core, over the measurement
  double serverRssMb = -1, serverPeakRssMb = -1;
  double seconds = 0;
};

LoadReport runLoad(const LoadPlan& plan);

}  // namespace qv::netclient
