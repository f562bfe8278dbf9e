/*
 * Fills a server with lockstep matches played by bots on one event loop and measures how late the
 * turns arrive and what the server process uses. Setup goes in stages that each wait for the one
 * before: heads create rooms, the others join by code, all get ready, heads start. After a warm-up
 * the main loop sends inputs and reopens browsing connections while the turn listeners record
 * arrivals, which are turned into percentiles at the end.
 */
#include "tools/netclient/load_bench.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>

#include "sim/command.h"
#include "tools/netclient/match_run.h"
#include "tools/netclient/peer.h"

namespace qv::netclient {

namespace {

using Clock = std::chrono::steady_clock;

struct Bot {
  std::unique_ptr<Peer> peer;
  int room = 0;
  bool head = false;
  bool welcomed = false;
  bool started = false;  // got its first turn
  uint32_t hash = kFnvOffset;  // over every relayed input: the same in every seat of a room
  Clock::time_point nextInput;
  // Turn number and arrival time, recorded only while measuring.
  std::vector<std::pair<int64_t, Clock::time_point>> arrivals;
};

// utime + stime of a process, in seconds.
double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The process name stands in parentheses and may itself hold spaces or a ')', so the last one is
  // sought; field 3 starts two characters after it.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int k = 3; k <= 15 && fields >> field; ++k) {
    if (k == 14) utime = std::stod(field);
    if (k == 15) stime = std::stod(field);
  }
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A "Vm..." line of /proc/PID/status in megabytes.
double statusMb(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  // The value is in kB and stod stops before the unit: "VmRSS: 204800 kB" gives 200.
  while (std::getline(in, line))
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  return -1;
}

}  // namespace

LoadReport runLoad(const LoadPlan& plan) {
  EventLoop loop;
  LoadReport report;
  std::mt19937_64 rng(42);
  const auto started = Clock::now();
  // One deadline for all setup stages together: time spent in one is gone for the next.
  const auto setupLimit = started + std::chrono::seconds(60);
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / plan.tickHz));
  bool measuring = false;
  long long desyncs = 0;

  // Sized once and not grown afterwards, because the listeners keep references to the elements. A
  // room's bots are adjacent: with perRoom 4, bot 9 sits in room 2, whose head is bot 8.
  std::vector<Bot> bots(static_cast<std::size_t>(plan.rooms * plan.perRoom));
  for (std::size_t k = 0; k < bots.size(); ++k) {
    Bot& b = bots[k];
    b.room = static_cast<int>(k) / plan.perRoom;
    b.head = k % static_cast<std::size_t>(plan.perRoom) == 0;
    b.peer = std::make_unique<Peer>(loop, plan.url, newGuestId(), "Bot " + std::to_string(k));
  }
  // Attaches to the connection the peer has at that moment, so it is called right after open().
  const auto listen = [&](Bot& b) {
    ServerConnection& c = *b.peer->connection();
    c.lockstepWelcomes.listen([&b, &c](const LockstepWelcome&) {
      b.welcomed = true;
      c.sendLoaded();
    });
    c.turns.listen([&](const LockstepTurn& t) {
      b.started = true;
      if (measuring) b.arrivals.emplace_back(t.n, Clock::now());
      // Only payload bytes are hashed, in the order relayed, so a different order in one seat also
      // changes its hash.
      for (const auto& [who, payload] : t.inputs)
        for (uint8_t byte : payload) b.hash = (b.hash ^ byte) * kFnvPrime;
      // Labelled with the number of the next turn: after turn 49 the hash goes out as 50.
      if ((t.n + 1) % 50 == 0) c.sendHash(t.n + 1, b.hash);
    });
    c.desyncs.listen([&](int64_t) { ++desyncs; });
  };
  const auto waitFor = [&](const std::function<bool()>& done, const std::string& what) {
    if (runUntil(loop, done, std::chrono::duration_cast<std::chrono::milliseconds>(setupLimit - Clock::now())))
      return true;
    report.failure = "timed out " + what;
    return false;
  };

  for (Bot& b : bots)
    if (b.head) {
      b.peer->open({{"lobby_create", true}, {"lobby_name", "Load " + std::to_string(b.room)}, {"entry", "open"},
                    {"listed", b.room % 2 == 0}, {"settings", {{"seed", b.room + 1}}}});
      listen(b);
    }
  const auto heads = [&] {
    return std::all_of(bots.begin(), bots.end(), [](const Bot& b) { return !b.head || b.peer->lobby.is_object(); });
  };
  if (!waitFor(heads, "creating the rooms")) return report;
  for (Bot& b : bots)
    if (!b.head) {
      // The head's lobby is already an object here, since the wait above has passed; its code
      // leads the others into the same room.
      const Bot& head = bots[static_cast<std::size_t>(b.room * plan.perRoom)];
      b.peer->open({{"lobby_code", head.peer->lobby["code"]}});
      listen(b);
    }
  // Every seat must see the full member list, not just the head.
  const auto full = [&] {
    return std::all_of(bots.begin(), bots.end(), [&](const Bot& b) {
      return b.peer->lobby.is_object() && b.peer->lobby["members"].size() == static_cast<std::size_t>(plan.perRoom);
    });
  };
  if (!waitFor(full, "filling the rooms")) return report;
  for (Bot& b : bots) b.peer->connection()->sendRaw({{"t", "ready"}, {"ready", true}});
  const auto ready = [&] {
    return std::all_of(bots.begin(), bots.end(), [](const Bot& b) { return !b.head || allReady(b.peer->lobby); });
  };
  if (!waitFor(ready, "getting ready")) return report;
  for (Bot& b : bots)
    if (b.head) b.peer->connection()->sendRaw({{"t", "start"}});
  if (!waitFor([&] { return std::all_of(bots.begin(), bots.end(), [](const Bot& b) { return b.started; }); },
               "starting the matches"))
    return report;

  std::vector<std::unique_ptr<Peer>> browsers;
  std::vector<Clock::time_point> refreshAt;
  for (int k = 0; k < plan.browsers; ++k) {
    browsers.push_back(std::make_unique<Peer>(loop, plan.url, newGuestId(), "Browser"));
    browsers.back()->open({{"browse", true}});
    // First refreshes are spread over 1000 to 3999 ms so the browsers do not all reconnect at
    // once.
    refreshAt.push_back(Clock::now() + std::chrono::milliseconds(1000 + rng() % 3000));
  }

  const Command order = MoveUnits{.units = {5, 6, 7, 8, 9, 10}, .x = 40000, .y = 52000, .formation = Formation::box};
  // Encoded once, so every input sent has the same bytes.
  const std::vector<uint8_t> payload = CommandCodec::encode(order);
  const auto warmEnd = Clock::now() + plan.warmup;
  Clock::time_point measureStart, measureEnd;
  double cpuStart = 0;
  for (Bot& b : bots) b.nextInput = warmEnd + std::chrono::milliseconds(rng() % 1000);
  while (true) {
    const auto now = Clock::now();
    // Runs once, at the end of the warm-up. Setting the flag makes the turn listeners start
    // recording, and the CPU baseline is taken at the same point so both cover the same span.
    if (!measuring && now >= warmEnd) {
      measuring = true;
      measureStart = now;
      measureEnd = now + plan.duration;
      if (plan.serverPid > 0) cpuStart = cpuSeconds(plan.serverPid);
      report.clients = static_cast<int>(bots.size() + browsers.size());
      for (const Bot& b : bots) report.playing += b.peer->connected() ? 1 : 0;
    }
    if (measuring && now >= measureEnd) break;
    // The bots' network events are handled in here, so the turn listeners run between the checks
    // of this loop.
    loop.runFor(std::chrono::milliseconds(1));
    for (Bot& b : bots)
      if (measuring && now >= b.nextInput && b.peer->connected()) {
        b.peer->connection()->sendInput(payload);
        ++report.inputs;
        // The next input follows after 500 to 1499 ms, about one a second for each bot.
        b.nextInput = now + std::chrono::milliseconds(500 + rng() % 1000);
      }
    for (std::size_t k = 0; k < browsers.size(); ++k)
      if (now >= refreshAt[k]) {
        browsers[k]->drop();
        browsers[k]->open({{"browse", true}});
        refreshAt[k] = now + std::chrono::seconds(3);
      }
  }
  // The time really elapsed, which can run slightly over plan.duration.
  report.seconds = std::chrono::duration<double>(Clock::now() - measureStart).count();
  if (plan.serverPid > 0) {
    // 100 means one core fully busy: 2 CPU seconds over 4 seconds give 50.
    report.serverCpuPercent = 100.0 * (cpuSeconds(plan.serverPid) - cpuStart) / report.seconds;
    report.serverRssMb = statusMb(plan.serverPid, "VmRSS");
    report.serverPeakRssMb = statusMb(plan.serverPid, "VmHWM");
  }

  // Each room's turn n is due at T0 + n * period on the server's clock; T0
  // is taken from the earliest arrival of the room, so a turn's lateness is
  // how much later it arrived than the room's best case.
  std::map<int, Clock::time_point> origin;
  for (const Bot& b : bots)
    for (const auto& [n, at] : b.arrivals) {
      // With a 50 ms period, turn 10 arriving at 530 ms gives base 30 and turn 11 at 600 ms gives
      // 50; the room's origin becomes 30 and the latenesses 0 and 20 ms.
      const auto base = at - n * period;
      auto [it, fresh] = origin.emplace(b.room, base);
      if (!fresh && base < it->second) it->second = base;
    }
  std::vector<double> lateness;
  for (const Bot& b : bots)
    for (const auto& [n, at] : b.arrivals)
      lateness.push_back(std::chrono::duration<double, std::milli>(at - (origin[b.room] + n * period)).count());
  std::sort(lateness.begin(), lateness.end());
  // Counts arrivals, so a turn counts once for each seat that received it.
  report.turns = static_cast<long long>(lateness.size());
  report.desyncs = desyncs;
  if (!lateness.empty()) {
    report.p50Ms = lateness[lateness.size() / 2];
    // Integer division keeps the index below the size: of 200 samples it takes index 198.
    report.p99Ms = lateness[lateness.size() * 99 / 100];
    report.maxMs = lateness.back();
  }
  return report;
}

}  // namespace qv::netclient
