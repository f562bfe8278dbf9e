// quorvale-sim arrivals: orders groups of soldiers across a map and counts how
// many members reach their formation slot at the destination, by group size
// and distance. A player who sends an army across the map expects all of it
// to get there; this measures how close the movement rules come.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "map/rings.h"
#include "sim/civ_sim.h"
#include "sim/fixed.h"
#include "tools/quorvale_sim/cli.h"
#include "tools/quorvale_sim/map_choice.h"

namespace qv::cli {

namespace {

struct ArrivalOptions {
  MapChoice map;
  std::vector<int64_t> sizes{5, 12, 30};
  std::vector<int64_t> distances{40, 150, 400};
  int64_t groups = 10;
  std::string formation = "line";
  bool json = false;
};

// A small deterministic generator of the tool's own, so that the match's
// generator is not drawn from by the choice of places.
struct Picker {
  uint64_t state;
  int64_t below(int64_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int64_t>((state >> 33) % static_cast<uint64_t>(n));
  }
};

struct Trial {
  int64_t size, distance;
  std::vector<int64_t> units;
  std::vector<Movement::Point> slots;  // where each member's slot ends up
};

// Open ground where a group can stand: a passable cell with room around it.
int64_t openCell(CivSim& sim, Picker& pick) {
  const int64_t cells = sim.world.size * sim.world.size;
  for (int tries = 0; tries < 20000; ++tries) {
    const int64_t c = pick.below(cells);
    if (sim.passable(c) && sim.movement.openGround(c)) return c;
  }
  return -1;
}

// A destination about `distance` cells away on the same landmass.
int64_t destinationFrom(CivSim& sim, Picker& pick, int64_t from, int64_t distance) {
  const int64_t size = sim.world.size;
  const auto& land = sim.hpa.components();
  for (int tries = 0; tries < 400; ++tries) {
    const int64_t dx = pick.below(2 * distance + 1) - distance;
    const int64_t ady = distance - std::abs(dx) / 3;  // roughly on a ring of that radius
    const int64_t dy = pick.below(2) == 0 ? ady : -ady;
    const int64_t x = from % size + dx, y = from / size + dy;
    if (x < 0 || y < 0 || x >= size || y >= size) continue;
    const int64_t c = y * size + x;
    if (sim.passable(c) && land[static_cast<std::size_t>(c)] == land[static_cast<std::size_t>(from)] &&
        sim.movement.openGround(c))
      return c;
  }
  return -1;
}

void runArrivals(const ArrivalOptions& o) {
  const int64_t formation = formationFromName(o.formation);
  if (formation < 0) {
    std::cerr << "--formation must be line, box, column or loose\n";
    throw Exit{kExitUsage};
  }
  auto map = o.map.load(2, nullptr);
  CivSim sim(map, false, o.map.seed, VictoryCondition::conquest);
  World& w = sim.world;
  w.players.emplace_back("p0", 0, Cost{}, w.size);
  Picker pick{static_cast<uint64_t>(o.map.seed) * 2654435761u + 1};

  std::vector<Trial> trials;
  std::vector<uint8_t> taken(static_cast<std::size_t>(w.size * w.size), 0);
  for (int64_t n : o.sizes) {
    for (int64_t d : o.distances) {
      for (int64_t g = 0; g < o.groups; ++g) {
        const int64_t start = openCell(sim, pick);
        const int64_t dest = start < 0 ? -1 : destinationFrom(sim, pick, start, d);
        if (dest < 0) continue;
        Trial t{n, d, {}, {}};
        // Stand the soldiers on the free cells nearest the start, one per cell.
        forRing(start % w.size, start / w.size, 12, [&](int64_t x, int64_t y) {
          if (x < 0 || y < 0 || x >= w.size || y >= w.size) return false;
          const int64_t c = y * w.size + x;
          if (!sim.passable(c) || taken[static_cast<std::size_t>(c)]) return false;
          taken[static_cast<std::size_t>(c)] = 1;
          t.units.push_back(w.spawn(kinds::unit, units::spearman, 0, cellCentre(x), cellCentre(y),
                                    unitType(units::spearman).hp));
          return static_cast<int64_t>(t.units.size()) == n;
        });
        if (static_cast<int64_t>(t.units.size()) < n) continue;
        sim.movement.cmdMove(0, t.units, cellCentre(dest % w.size), cellCentre(dest / w.size),
                             static_cast<Formation>(formation), false);
        const int64_t group = w.group[t.units[0]];
        if (group < 0) continue;
        for (int64_t u : t.units) t.slots.push_back(sim.movement.slotTargetAt(u, w.groupLength(group)));
        trials.push_back(std::move(t));
      }
    }
  }

  // Run until every soldier has arrived or given up.
  const int64_t farthest = *std::max_element(o.distances.begin(), o.distances.end());
  const int64_t limit = 4 * 1024 * farthest / unitType(units::spearman).speed + 2000;
  int64_t ticks = 0;
  const auto moving = [&] {
    for (const Trial& t : trials)
      for (int64_t u : t.units)
        if (w.group[u] >= 0) return true;
    return false;
  };
  while (ticks < limit && moving()) sim.step(), ++ticks;

  // A member arrived if it stands within two cells of its slot.
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  std::ostringstream text;
  text << "map " << o.map.map << (o.map.map == "random" ? " " + o.map.flavour + " " + std::to_string(o.map.size) : "")
       << ", seed " << o.map.seed << ", formation " << o.formation << ", " << ticks << " ticks\n";
  text << "group  distance  groups  members  arrived  share  still moving\n";
  for (int64_t n : o.sizes) {
    for (int64_t d : o.distances) {
      int64_t groups = 0, members = 0, arrived = 0, moving = 0;
      for (const Trial& t : trials) {
        if (t.size != n || t.distance != d) continue;
        ++groups;
        for (std::size_t k = 0; k < t.units.size(); ++k) {
          ++members;
          const int64_t u = t.units[k];
          moving += w.group[u] >= 0;
          const int64_t dx = w.x[u] - t.slots[k].x, dy = w.y[u] - t.slots[k].y;
          if (dx * dx + dy * dy <= 2048 * 2048) ++arrived;
        }
      }
      const int64_t share = members ? (1000 * arrived / members + 5) / 10 : 0;
      rows.push_back({{"group", n}, {"distance", d}, {"groups", groups}, {"members", members},
                      {"arrived", arrived}, {"sharePercent", share}, {"stillMoving", moving}});
      char line[160];
      std::snprintf(line, sizeof line, "%5lld  %8lld  %6lld  %7lld  %7lld  %4lld%%  %12lld\n",
                    static_cast<long long>(n), static_cast<long long>(d), static_cast<long long>(groups),
                    static_cast<long long>(members), static_cast<long long>(arrived), static_cast<long long>(share),
                    static_cast<long long>(moving));
      text << line;
    }
  }
  if (o.json) {
    std::cout << nlohmann::ordered_json{{"ticks", ticks}, {"rows", rows}}.dump() << '\n';
  } else {
    std::cout << text.str();
  }
}

}  // namespace

void addArrivalsCommand(CLI::App& root) {
  auto o = std::make_shared<ArrivalOptions>();
  auto* cmd = root.add_subcommand(
      "arrivals", "Order groups of spearmen across a map and count the members that reach their slot.");
  o->map.addOptions(*cmd);
  cmd->add_option("--sizes", o->sizes, "Group sizes")->capture_default_str()->delimiter(',')->check(CLI::Range(1, 200));
  cmd->add_option("--distances", o->distances, "Distances in cells")
      ->capture_default_str()
      ->delimiter(',')
      ->check(CLI::Range(1, 4096));
  cmd->add_option("--groups", o->groups, "Groups per size and distance")->capture_default_str()->check(CLI::Range(1, 100));
  cmd->add_option("--formation", o->formation, "line, box, column or loose")->capture_default_str();
  cmd->add_flag("--json", o->json, "Print one JSON object instead of the table");
  cmd->callback([o] { runArrivals(*o); });
}

}  // namespace qv::cli
