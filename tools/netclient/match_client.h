// One seat of a networked match, without a window: it joins through a Peer,
// builds the match from the server's welcome, and steps the simulation in
// lockstep with the relayed turns, as the game's controller does: the
// seat's own orders travel as inputs; the computer players run on every
// client alike and their orders never travel. The game's controller has no
// lockstep frame yet, so this steps the simulation itself, in the
// controller's order: relayed inputs, then each computer player's commands.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/skirmish_ai.h"
#include "tools/netclient/civ_sim_game.h"
#include "tools/netclient/peer.h"
#include "tools/netclient/scripted_orders.h"

namespace qv::netclient {

struct SeatOptions {
  int64_t stopAt = 20000;              // network ticks to play before reporting the end
  std::optional<int64_t> wrongHashAt;  // send a wrong hash for this tick (a client gone astray)
};

class MatchClient {
 public:
  MatchClient(EventLoop& loop, std::string url, std::string guest, std::string name, SeatOptions options,
              TransportOptions transport = {});

  // Connects with these hello parameters and listens for the match.
  void open(const Json& params, std::function<void(const std::string&)> done = nullptr);
  // Steps every tick whose turn has arrived (up to `stopAt`), sends the
  // seat's orders and hashes, and reports the end once.
  void update();

  Peer& peer() { return peer_; }
  bool playing() const { return game_ != nullptr; }
  int64_t netTicks() const { return netTicks_; }
  int64_t known() const { return known_; }
  const std::optional<int64_t>& desync() const { return desync_; }
  const std::optional<Json>& outcome() const { return outcome_; }
  // The end this seat reported: {"winners": [...], "ticks": n}.
  const std::optional<Json>& reported() const { return reported_; }
  const std::optional<LockstepWelcome>& welcome() const { return welcome_; }
  // Every (tick, liveHash) this seat computed, in order.
  const std::vector<std::pair<int64_t, uint32_t>>& hashes() const { return hashes_; }
  uint32_t liveHash() const { return game_->sim().world.liveHash(); }
  // Each player's population, in player order: when the match was built
  // and now.
  const std::vector<int64_t>& startPopulation() const { return startPopulation_; }
  std::vector<int64_t> population() const;
  int64_t ordersSent() const { return ordersSent_; }

 private:
  void onWelcome(const LockstepWelcome& w);
  void build(const LockstepWelcome& w);
  void stepOnce(const std::vector<RelayedInput>& inputs);

  Peer peer_;
  SeatOptions options_;
  std::unique_ptr<CivSimGame> game_;
  std::vector<std::string> ids_;                         // player ids in player order
  std::vector<SkirmishAi> computers_;
  std::optional<ScriptedOrders> mine_;
  std::map<int64_t, std::vector<RelayedInput>> pending_;
  int64_t known_ = 0;
  int64_t netTicks_ = 0;
  std::optional<Json> reported_;
  std::optional<int64_t> desync_;
  std::optional<Json> outcome_;
  std::optional<LockstepWelcome> welcome_;
  std::vector<std::pair<int64_t, uint32_t>> hashes_;
  std::vector<int64_t> startPopulation_;
  int64_t ordersSent_ = 0;
};

}  // namespace qv::netclient
