#include "tools/netclient/match_client.h"

#include <algorithm>

#include "map/map_generator.h"

namespace qv::netclient {

namespace {

// Catching up yields to the network this often.
constexpr int64_t kStepsPerUpdate = 500;

int64_t setting(const Json& settings, const char* key, int64_t fallback, int64_t lo, int64_t hi) {
  const auto v = settings.contains(key) ? jsonInt(settings[key]) : std::nullopt;
  return std::clamp(v.value_or(fallback), lo, hi);
}

}  // namespace

MatchClient::MatchClient(EventLoop& loop, std::string url, std::string guest, std::string name, SeatOptions options,
                         TransportOptions transport)
    : peer_(loop, std::move(url), std::move(guest), std::move(name), std::move(transport)), options_(options) {}

void MatchClient::open(const Json& params, std::function<void(const std::string&)> done) {
  peer_.open(params, std::move(done));
  ServerConnection& c = *peer_.connection();
  c.lockstepWelcomes.listen([this](const LockstepWelcome& w) { onWelcome(w); });
  c.turns.listen([this](const LockstepTurn& t) {
    // Turns arrive in order; one already known is ignored.
    if (t.n < known_) return;
    if (!t.inputs.empty()) pending_[t.n] = t.inputs;
    if (t.n == known_) known_ = t.n + 1;
  });
  c.desyncs.listen([this](int64_t tick) {
    if (!desync_) desync_ = tick;
  });
  c.result.then([this](const Json& r) { outcome_ = r; });
}

void MatchClient::onWelcome(const LockstepWelcome& w) {
  const bool resume = game_ && welcome_ && welcome_->room == w.room;
  welcome_ = w;
  if (!resume) build(w);
  for (const LockstepTurn& t : w.log)
    if (t.n >= known_) pending_[t.n] = t.inputs;
  known_ = std::max(known_, w.turn);
  if (!desync_) desync_ = w.desync;
  if (!resume) peer_.connection()->sendLoaded();
}

// The match as every client builds it from the welcome: the seats, then the
// computer players "ai0", "ai1"... on a random map from the settings' seed.
void MatchClient::build(const LockstepWelcome& w) {
  const int64_t seed = setting(w.settings, "seed", 1, 1, 999'999'999);
  // The sizes a room offers; any other value reads as the default.
  const auto asked = w.settings.contains("size") ? jsonInt(w.settings["size"]) : std::nullopt;
  const int64_t size = asked == 192 || asked == 384 ? *asked : 256;
  const int64_t seats = std::min<int64_t>(static_cast<int64_t>(w.seats.size()), 8);
  const int64_t ai = setting(w.settings, "ai", 0, 0, 8 - seats);
  ids_.assign(w.seats.begin(), w.seats.begin() + seats);
  for (int64_t k = 0; k < ai; ++k) ids_.push_back("ai" + std::to_string(k));

  const auto flavour = w.settings.contains("flavour") && w.settings["flavour"].is_string()
                           ? flavourFromName(w.settings["flavour"].get<std::string>())
                           : std::nullopt;
  GeneratedMap generated = generateMap(flavour.value_or(MapFlavour::continents), static_cast<int64_t>(ids_.size()), seed, size);
  game_ = std::make_unique<CivSimGame>(std::make_shared<const WorldMap>(std::move(generated.map)), seed,
                                       VictoryCondition::conquest);
  for (std::size_t k = 0; k < ids_.size(); ++k) {
    const auto name = w.names.find(ids_[k]);
    game_->addPlayer(ids_[k], {{"name", name == w.names.end() ? ids_[k] : name->second},
                               {"civ", static_cast<int64_t>(k % 9)},
                               {"startCell", generated.starts[k]}});
  }
  game_->step();
  game_->step();
  startPopulation_ = population();

  // As the game's controller makes them: each knows the others' start
  // cells, in player order, and derives its generator from the seed.
  computers_.clear();
  for (int64_t k = seats; k < static_cast<int64_t>(ids_.size()); ++k) {
    std::vector<int64_t> enemyStarts;
    for (int64_t j = 0; j < static_cast<int64_t>(ids_.size()); ++j)
      if (j != k) enemyStarts.push_back(generated.starts[static_cast<std::size_t>(j)]);
    computers_.emplace_back(k, ids_[static_cast<std::size_t>(k)], std::move(enemyStarts), seed);
  }
  const auto me = std::find(ids_.begin(), ids_.end(), w.you);
  if (me != ids_.end())
    mine_.emplace(static_cast<uint64_t>(seed) * 31 + 17, static_cast<int64_t>(me - ids_.begin()));
}

std::vector<int64_t> MatchClient::population() const {
  std::vector<int64_t> counts;
  if (game_)
    for (const PlayerState& p : game_->sim().world.players) counts.push_back(p.population);
  return counts;
}

void MatchClient::stepOnce(const std::vector<RelayedInput>& inputs) {
  if (game_->isOver()) return;
  for (const auto& [player, bytes] : inputs) {
    try {
      Command c = CommandCodec::decode(bytes);
      if (!c.as<JoinPlayer>()) game_->applyInput(player, c);
    } catch (const std::exception&) {
      // An undecodable payload loses only its own command.
    }
  }
  for (SkirmishAi& ai : computers_)
    for (const Command& c : ai.tick(game_->sim()))
      if (!c.as<JoinPlayer>()) game_->applyInput(ai.id(), c);
  game_->step();
}

void MatchClient::update() {
  if (!game_ || desync_) return;  // a desynced match stands still
  for (int64_t steps = 0; steps < kStepsPerUpdate && netTicks_ < known_ && netTicks_ < options_.stopAt; ++steps) {
    std::vector<RelayedInput> inputs;
    if (auto it = pending_.find(netTicks_); it != pending_.end()) {
      inputs = std::move(it->second);
      pending_.erase(it);
    }
    stepOnce(inputs);
    ++netTicks_;
    if (netTicks_ % 50 == 0) {
      const uint32_t h = liveHash();
      hashes_.emplace_back(netTicks_, h);
      peer_.connection()->sendHash(netTicks_, options_.wrongHashAt == netTicks_ ? h + 1 : h);
    }
    // A person gives orders only in the present, not while a client that
    // came back replays what it missed.
    if (mine_ && netTicks_ >= welcome_->turn && netTicks_ < options_.stopAt)
      for (const Command& c : mine_->think(game_->sim())) {
        peer_.connection()->sendInput(CommandCodec::encode(c));
        ++ordersSent_;
      }
  }
  if (!reported_ && (game_->isOver() || netTicks_ >= options_.stopAt)) {
    Json winners = Json::array();
    const World& w = game_->sim().world;
    for (const PlayerState& p : w.players)
      if (p.alive) winners.push_back(p.id);
    reported_ = Json{{"winners", winners}, {"ticks", netTicks_}};
    peer_.connection()->reportOver(*reported_);
  }
}

}  // namespace qv::netclient
