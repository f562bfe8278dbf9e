// What the framework expects of a game: a deterministic simulation over an
// input type. The framework never calls it; the game's controller drives it
// with the players, the relayed inputs and the steps, identically on every
// client.
#pragma once

#include <string>

#include "netcore/protocol.h"

namespace qv {

template <class Input>
class GameSimulation {
 public:
  virtual ~GameSimulation() = default;
  // `settings` is an object of the game's player settings.
  virtual void addPlayer(const std::string& player, const Json& settings) = 0;
  virtual void applyInput(const std::string& player, const Input& input) = 0;
  virtual void step() = 0;
  virtual bool isOver() const = 0;
  // Null while the match runs; afterwards an object with "winners", the
  // list of the winning player ids.
  virtual Json result() const = 0;
};

}  // namespace qv
