/*
 * Drives several match clients against one server from a single event loop and reports how each
 * seat fared. playMatch() goes through fixed phases: create the room, join, get ready, start,
 * play. Each wait goes through the local runUntil, which polls the loop and then updates the
 * clients. A timeout, a server error or a lost connection sets report.failure; before the start
 * that returns at once without seat reports, while during play the seats are still collected.
 */
#include "tools/netclient/match_run.h"

#include <functional>
#include <memory>

#include "tools/netclient/match_client.h"

namespace qv::netclient {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

// A lobby that hasn't arrived yet is null and counts as not ready, as does a member without a
// "ready" field.
bool allReady(const Json& lobby) {
  if (!lobby.is_object() || !lobby.contains("members") || !lobby["members"].is_array()) return false;
  for (const Json& m : lobby["members"])
    if (!m.value("ready", false)) return false;
  return true;
}

MatchReport playMatch(const MatchPlan& plan) {
  EventLoop loop;
  MatchReport report;
  const auto started = Clock::now();
  // One deadline covers all the phases together, so a slow join leaves less time to play.
  const auto deadline = started + plan.timeLimit;
  // Seats count from 0 here: a wrongHashAt of {1, 5000} concerns the client named "Seat 2". A
  // client that replaces a killed one gets its options from here again.
  const auto seatOptions = [&](int seat) {
    SeatOptions o;
    o.stopAt = plan.ticks;
    if (plan.wrongHashAt && plan.wrongHashAt->first == seat) o.wrongHashAt = plan.wrongHashAt->second;
    return o;
  };
  // Kept outside the clients, because a killed seat must come back under the same guest id.
  std::vector<std::string> guests;
  std::vector<std::unique_ptr<MatchClient>> clients;
  for (int k = 0; k < plan.seats; ++k) {
    guests.push_back(newGuestId());
    clients.push_back(std::make_unique<MatchClient>(loop, plan.url, guests.back(), "Seat " + std::to_string(k + 1),
                                                    seatOptions(k), plan.transport));
  }
  // Waits, polling the loop and stepping the clients, until `done` holds.
  const auto runUntil = [&](const std::function<bool()>& done, const std::string& what) {
    // The condition is tested before the deadline and the errors, so a phase that has just been
    // completed still counts.
    while (!done()) {
      if (Clock::now() > deadline) {
        report.failure = "timed out " + what;
        return false;
      }
      for (const auto& c : clients) {
        if (!c->peer().errors.empty()) {
          report.failure = "server error while " + what + ": " + c->peer().errors.front();
          return false;
        }
        if (c->peer().ended()) {
          report.failure = "connection lost while " + what + (c->peer().connectError.empty() ? "" : ": " + c->peer().connectError);
          return false;
        }
      }
      // The loop runs first so that update() can step the turns that have just arrived.
      loop.runFor(std::chrono::milliseconds(1));
      for (const auto& c : clients) c->update();
    }
    return true;
  };

  const Json settings{{"map", "random"}, {"flavour", "continents"}, {"size", plan.mapSize},
                      {"seed", plan.seed}, {"ai", plan.computers}, {"victory", "conquest"}};
  clients[0]->open({{"lobby_create", true}, {"lobby_name", "Test match"}, {"entry", "open"}, {"listed", false},
                    {"settings", settings}});
  if (!runUntil([&] { return clients[0]->peer().lobby.is_object(); }, "creating the room")) return report;
  // The code lets the other clients join; the id is what a killed seat uses to come back.
  const std::string code = clients[0]->peer().lobby["code"];
  const std::string roomId = clients[0]->peer().lobby["id"];
  for (int k = 1; k < plan.seats; ++k) clients[k]->open({{"lobby_code", code}});
  // Every client, not just the first, must have seen the full member list.
  const auto everyoneIn = [&] {
    for (const auto& c : clients)
      if (!c->peer().lobby.is_object() || c->peer().lobby["members"].size() != clients.size()) return false;
    return true;
  };
  if (!runUntil(everyoneIn, "joining the room")) return report;
  for (const auto& c : clients) c->peer().connection()->sendRaw({{"t", "ready"}, {"ready", true}});
  // Each ready travels on its own connection: start only once the head has
  // seen them all, or the server would not start yet.
  if (!runUntil([&] { return allReady(clients[0]->peer().lobby); }, "getting ready")) return report;
  clients[0]->peer().connection()->sendRaw({{"t", "start"}});

  std::optional<int> killed;
  int64_t ordersBeforeKill = 0;
  // This condition also acts: it carries out the planned kill and may set report.failure.
  const auto finished = [&] {
    if (plan.killAt && !killed && clients[plan.killAt->first]->netTicks() >= plan.killAt->second) {
      // Killed: its socket and everything it knew are gone. It comes back
      // as a new program with the same guest id and the room's id.
      const int seat = plan.killAt->first;
      // Marks the kill as done; otherwise the new client would be killed again on reaching that
      // tick.
      killed = seat;
      // The count is lost with the old client, so it is saved before the replacement.
      ordersBeforeKill = clients[seat]->ordersSent();
      clients[seat] = std::make_unique<MatchClient>(loop, plan.url, guests[seat], "Seat " + std::to_string(seat + 1),
                                                    seatOptions(seat), plan.transport);
      clients[seat]->open({{"lobby", roomId}});
      return false;
    }
    bool all = true;
    for (const auto& c : clients) {
      // With a wrong hash planned, a normal end is the failure. Returning true just stops the
      // waiting; the failure text keeps report.finished false.
      if (plan.wrongHashAt && c->outcome()) {
        report.failure = "the match ended without a desync";
        return true;
      }
      all = all && (plan.wrongHashAt ? c->desync().has_value() : c->outcome().has_value());
    }
    return all;
  };
  // runUntil must be called first, since it is what may fill in report.failure.
  report.finished = runUntil(finished, "playing the match") && report.failure.empty();
  if (!report.finished)
    for (const auto& c : clients)
      report.failure += "; seat at tick " + std::to_string(c->netTicks()) + " of " + std::to_string(c->known()) +
                        (c->desync() ? ", desync" : "") + (c->outcome() ? ", over" : "");

  report.seconds = std::chrono::duration<double>(Clock::now() - started).count();
  for (int k = 0; k < plan.seats; ++k) {
    const MatchClient& c = *clients[k];
    SeatReport seat;
    seat.id = c.welcome() ? c.welcome()->you : "";
    seat.ticks = c.netTicks();
    // liveHash() reads the game, which doesn't exist before a welcome has been received.
    seat.finalHash = c.playing() ? c.liveHash() : 0;
    seat.hashes = c.hashes();
    seat.desync = c.desync();
    seat.reported = c.reported();
    seat.startPopulation = c.startPopulation();
    seat.population = c.population();
    seat.outcome = c.outcome();
    // With 30 orders sent before the kill and 45 after it, the seat reports 75.
    seat.ordersSent = c.ordersSent() + (killed == k ? ordersBeforeKill : 0);
    if (killed == k && c.welcome()) {
      seat.rejoinTurn = c.welcome()->turn;
      seat.rejoinLogTurns = c.welcome()->log.size();
    }
    report.seats.push_back(std::move(seat));
  }
  return report;
}

}  // namespace qv::netclient
