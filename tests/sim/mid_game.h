// A mid-game world in which every rule group has work on every tick: towns
// with garrisons walking in and out, a watchtower manned by archers, a gate
// opened and closed, farms by a mill; mines dug by 30 villagers each, one of
// them besieged by the neighbour's slinger; docks with fishing boats and a
// transport ferrying spearmen over the sea; caravans trading between two
// markets in two territories; priests converting the neighbour's envoys and
// healing the wounded; wild animals wandering on explored land and hunted.
// Two to four players on a square map cut in two by a sea; the benchmarks
// time it and the robustness tests throw hostile commands at it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "map/rings.h"
#include "sim/civ_sim.h"
#include "sim/fixed.h"

namespace qv::test {

class MidGame {
 public:
  // 2 to 4 players, in the four quarters (the first two north of the sea).
  // Below a size of 256 each player's two towns claim one territory and its
  // caravans find no route.
  MidGame(int64_t size, int64_t players, int64_t seed = 7) : size_(size) {
    sim_ = std::make_unique<CivSim>(map(players), false, seed, VictoryCondition::conquest);
    CivSim& sim = *sim_;
    for (int64_t p = 0; p < players; ++p)
      sim.addPlayer(id(p), {.name = {}, .civ = p, .startCell = townY(p) * size + townX(p)});
    sim.step();
    sim.step();
    World& w = sim.world;
    // Everyone has seen the whole map, so every animal wanders.
    for (PlayerState& player : w.players)
      for (int64_t v = 0; v < size; ++v) player.explored.setRow(0, size - 1, v, 1);
    for (int64_t p = 0; p < players; ++p) sides_.push_back(settle(p));
    for (int64_t p = 0; p < players; ++p) besiege(p, sides_[static_cast<std::size_t>((p + 1) % players)]);
    for (int64_t p = 0; p < players; ++p) sendEnvoys(p, (p % 2 == 0 ? p + 1 : p - 1) % players);
    sim.step();  // the territory claims the trade routes need
    for (int64_t p = 0; p < players; ++p) firstOrders(p);
  }

  CivSim& sim() { return *sim_; }

  // The orders the players keep giving, through the command queue: call it
  // once before every step.
  void drive() {
    const World& w = sim_->world;
    const int64_t t = w.tick;
    for (int64_t p = 0; p < static_cast<int64_t>(sides_.size()); ++p) {
      const Side& s = sides_[static_cast<std::size_t>(p)];
      if (t % 100 == 0) {
        send(p, Ungarrison{s.town});
        send(p, Garrison{s.walkers, s.town});
      }
      if (t % 50 == 0) send(p, ToggleGates{{s.gate}});
      if (t % 20 == 0) send(p, SetStance{s.envoys, stances::passive});
      if (t % 400 == 0) send(p, Board{s.troops, s.transport});
      if (t % 400 == 200) {
        const bool over = (t / 400) % 2 == 0;
        send(p, Unload{s.transport, cellCentre(s.ferryX), cellCentre(over ? s.farShoreY : s.nearShoreY)});
      }
      if (t % 100 == 50) {
        for (int64_t priest : s.missionaries)
          if (w.kind[priest] == kinds::unit && w.order[priest] == orders::idle) {
            const int64_t envoy = foreignEnvoy(p, priest);
            if (envoy >= 0) send(p, AttackTarget{{priest}, envoy});
          }
        for (int64_t v : s.hunters)
          if (w.kind[v] == kinds::unit && w.order[v] == orders::idle) {
            const int64_t prey = sim_->wildlife.nearestAnimal(v);
            if (prey >= 0) send(p, AttackTarget{{v}, prey});
          }
      }
    }
  }

 private:
  struct Route {
    std::vector<int64_t> caravans;
    int64_t destination = -1;
  };
  struct Side {
    int64_t town = -1, gate = -1, transport = -1;
    Route route;
    int64_t ferryX = 0, nearShoreY = 0, farShoreY = 0;
    std::vector<int64_t> walkers, troops, envoys, missionaries, hunters, mines;
  };

  static std::string id(int64_t p) { return "p" + std::to_string(p); }
  int64_t size() const { return size_; }
  int64_t quarter(int64_t k) const { return k == 0 ? size_ / 4 : 3 * size_ / 4; }
  int64_t townX(int64_t p) const { return quarter(p % 2); }
  int64_t townY(int64_t p) const { return quarter(p / 2); }
  int64_t seaTop() const { return size_ / 2 - 6; }
  int64_t seaBottom() const { return size_ / 2 + 5; }
  bool north(int64_t p) const { return p < 2; }
  int64_t fishRow(int64_t p) const { return north(p) ? seaTop() + 3 : seaBottom() - 3; }

  std::shared_ptr<const WorldMap> map(int64_t players) const {
    const int64_t size = size_;
    const auto n = static_cast<std::size_t>(size * size);
    std::vector<uint8_t> terrain(n, kGrassland), features(n, features::none);
    const auto at = [size](int64_t x, int64_t y) { return static_cast<std::size_t>(y * size + x); };
    for (int64_t y = seaTop(); y <= seaBottom(); ++y)
      for (int64_t x = 0; x < size; ++x) terrain[at(x, y)] = kDeepWater;
    for (int64_t p = 0; p < players; ++p) {
      // Hills, where bears live, a little off each town; fish off its shore.
      for (int64_t y = townY(p) - 18; y < townY(p) - 12; ++y)
        for (int64_t x = townX(p) + 10; x < townX(p) + 16; ++x) terrain[at(x, y)] = kHills;
      const int64_t fishY = fishRow(p);
      for (int64_t k = 0; k < 4; ++k) features[at(townX(p) + 8 + 2 * k, fishY)] = features::fish;
    }
    // Game in the wild, away from the towns.
    for (int64_t y = 5; y < size - 5; y += 11)
      for (int64_t x = 5; x < size - 5; x += 11) {
        bool wild = terrain[at(x, y)] != kDeepWater;
        for (int64_t p = 0; p < players; ++p)
          wild = wild && (std::abs(x - townX(p)) > 20 || std::abs(y - townY(p)) > 20);
        if (wild) features[at(x, y)] = features::hunt;
      }
    return std::make_shared<const WorldMap>(size, std::move(terrain), std::move(features),
                                            std::vector<int16_t>(n, 0));
  }

  void send(int64_t p, Command c) { sim_->applyInput(id(p), c); }

  int64_t unit(int64_t type, int64_t p, int64_t cx, int64_t cy, int64_t stance = stances::aggressive) {
    World& w = sim_->world;
    const int64_t u = w.spawn(kinds::unit, type, p, cellCentre(cx), cellCentre(cy), unitType(type).hp);
    w.stance[u] = stance;
    return u;
  }

  // A finished building on the first free, bare n x n site (with a free
  // ring around it) found from (cx, cy) outwards.
  int64_t building(int64_t type, int64_t p, int64_t cx, int64_t cy) {
    CivSim& sim = *sim_;
    const int64_t n = buildingType(type).size;
    int64_t cell = -1;
    forRing(cx, cy, 40, [&](int64_t x, int64_t y) {
      if (!sim.economy.siteFree(x - 1, y - 1, n + 2)) return false;
      cell = y * size() + x;
      return true;
    });
    if (cell < 0) return -1;
    const int64_t b = sim.setup.placeBuilding(p, type, cell);
    sim.world.progress[b] = buildingType(type).buildWork;
    if (type == buildings::gate) sim.world.carryAmount[b] = 1;
    return b;
  }

  // Everything a player has by the middle of a match, placed directly.
  Side settle(int64_t p) {
    CivSim& sim = *sim_;
    World& w = sim.world;
    Side s;
    w.players[static_cast<std::size_t>(p)].resources = Cost{1500, 1500, 1500, 1500};  // a mid-game stock
    const int64_t x = townX(p), y = townY(p);
    for (int64_t b = 0; b < w.entityCount(); ++b)
      if (w.kind[b] == kinds::building && w.owner[b] == p && w.type[b] == buildings::townCenter) s.town = b;
    const int64_t toSea = north(p) ? 1 : -1;
    const int64_t shoreY = north(p) ? seaTop() - 1 : seaBottom() + 1;

    // Mines first, on the start's gold, before anything else covers it.
    for (int64_t cy = y - 16; cy <= y + 16 && s.mines.size() < 2; ++cy)
      for (int64_t cx = x - 16; cx <= x + 16 && s.mines.size() < 2; ++cx) {
        const int64_t anchor = cy * size() + cx;
        if (w.feature[static_cast<std::size_t>(anchor)] != features::gold || !sim.mines.mineSiteOk(anchor)) continue;
        const int64_t mine = sim.setup.placeBuilding(p, buildings::mine, anchor);
        w.progress[mine] = buildingType(buildings::mine).buildWork;
        w.carryType[mine] = kGold;
        for (int64_t k = 0; k < Mines::kMaxWorkers; ++k) sim.mines.enterMine(unit(units::villager, p, x, y + 4), mine);
        s.mines.push_back(mine);
      }
    for (int64_t k = 0; k < 24; ++k) building(buildings::house, p, x - 14 + 4 * (k % 8), y - 10 - 3 * (k / 8) * toSea);

    // Ten spearmen shuttle in and out of the town centre; five archers man a tower.
    for (int64_t k = 0; k < 10; ++k) {
      s.walkers.push_back(unit(units::spearman, p, x - 5 + k, y + 6));
      w.hp[s.walkers.back()] = 20;  // wounded: they heal inside, and the priests see to them
    }
    const int64_t tower = building(buildings::tower, p, x - 9, y + 2);
    for (int64_t k = 0; k < 5; ++k) w.container[unit(units::archer, p, x, y)] = tower;
    s.gate = building(buildings::gate, p, x + 6, y + 6);
    building(buildings::wall, p, x + 7, y + 6);
    building(buildings::temple, p, x - 6, y + 8);
    for (int64_t k = 0; k < 2; ++k) unit(units::priest, p, x - 3 + k, y + 7);  // healers, idle

    // Farmers by a mill.
    building(buildings::mill, p, x + 6, y + 12);
    for (int64_t k = 0; k < 2; ++k) {
      const int64_t farm = building(buildings::farm, p, x + 2 + 4 * k, y + 12);
      w.carryAmount[farm] = 300;
      send(p, GatherAt{{unit(units::villager, p, x + 2 + 4 * k, y + 10)}, w.footprintOrigin(farm)});
    }

    // Woodcutters and hunters.
    for (int64_t k = 0; k < 12; ++k) {
      const int64_t v = unit(units::villager, p, x - 3 + k % 6, y + 5 - k / 6);
      const int64_t tree = sim.economy.findFeature(y * size() + x, features::tree, 20);
      if (tree >= 0) send(p, GatherAt{{v}, tree});
    }
    for (int64_t k = 0; k < 3; ++k) s.hunters.push_back(unit(units::villager, p, x + 3 + k, y - 4));

    // A second town by the shore, a market in each territory, caravans
    // between them; a dock with fishing boats and a transport.
    const int64_t portY = shoreY - 12 * toSea;
    building(buildings::townCenter, p, x + 2, portY);
    building(buildings::market, p, x + 10, y - 2);
    const int64_t away = building(buildings::market, p, x + 10, portY);
    std::vector<int64_t> caravans;
    for (int64_t k = 0; k < 6; ++k) {
      caravans.push_back(unit(units::caravan, p, x + 9 + k, y - 5));
      w.progress[caravans.back()] = 0x1111;
    }
    s.route = {caravans, away};
    const int64_t dockY = north(p) ? shoreY : shoreY - 2;
    for (int64_t dockX = x + 6; dockX < x + 30; ++dockX) {
      if (!sim.naval.dockSiteOk(dockY * size() + dockX)) continue;
      w.progress[sim.setup.placeBuilding(p, buildings::dock, dockY * size() + dockX)] = buildingType(buildings::dock).buildWork;
      break;
    }
    const int64_t fishY = fishRow(p);
    for (int64_t k = 0; k < 2; ++k) {
      const int64_t boat = unit(units::fishingBoat, p, x + 8 + k, fishY + toSea);
      send(p, GatherAt{{boat}, fishY * size() + x + 8 + 2 * k});
    }
    s.ferryX = x - 8;
    s.nearShoreY = shoreY - 2 * toSea;
    s.farShoreY = (north(p) ? seaBottom() + 1 : seaTop() - 1) + 2 * toSea;
    s.transport = unit(units::transport, p, s.ferryX, shoreY + toSea);
    for (int64_t k = 0; k < Naval::kCapacity; ++k)
      s.troops.push_back(unit(units::spearman, p, s.ferryX - 5 + k, shoreY - 3 * toSea, stances::passive));
    return s;
  }

  // p's slinger stands at a mine of the victim's for the whole run.
  void besiege(int64_t p, const Side& victim) {
    World& w = sim_->world;
    // The mine farthest from the town, where the garrison coming and going
    // does not defend it.
    int64_t mine = -1, far = -1;
    for (int64_t m : victim.mines) {
      const int64_t dx = w.x[m] - w.x[victim.town], dy = w.y[m] - w.y[victim.town];
      if (dx * dx + dy * dy > far) mine = m, far = dx * dx + dy * dy;
    }
    if (mine < 0) return;
    // One slinger: a worker falls about every 165 ticks, so the siege
    // lasts thousands of ticks.
    const int64_t s = unit(units::slinger, p, w.x[mine] / kCellUnits + 2, w.y[mine] / kCellUnits, stances::passive);
    w.hp[s] = 10000;
  }

  // p's priests stand in the field between its town and its neighbour's,
  // facing four of the neighbour's envoys; converted envoys change sides
  // back and forth.
  void sendEnvoys(int64_t p, int64_t neighbour) {
    Side& s = sides_[static_cast<std::size_t>(p)];
    const int64_t fieldX = (townX(p) + townX(neighbour)) / 2, fieldY = townY(p) - 8;
    const int64_t away = townX(p) < townX(neighbour) ? -1 : 1;
    for (int64_t k = 0; k < 2; ++k) s.missionaries.push_back(unit(units::priest, p, fieldX + 4 * away, fieldY + 2 * k));
    for (int64_t k = 0; k < 4; ++k)
      sides_[static_cast<std::size_t>(neighbour)].envoys.push_back(
          unit(units::spearman, neighbour, fieldX + away, fieldY + k, stances::passive));
  }

  int64_t foreignEnvoy(int64_t p, int64_t priest) const {
    const World& w = sim_->world;
    int64_t best = -1, bestD2 = 0;
    for (const Side& s : sides_)
      for (int64_t e : s.envoys) {
        if (w.kind[e] != kinds::unit || w.owner[e] == p) continue;
        const int64_t dx = w.x[e] - w.x[priest], dy = w.y[e] - w.y[priest];
        if (best < 0 || dx * dx + dy * dy < bestD2) best = e, bestD2 = dx * dx + dy * dy;
      }
    return best;
  }

  void firstOrders(int64_t p) {
    const Side& s = sides_[static_cast<std::size_t>(p)];
    send(p, TradeRoute{s.route.caravans, s.route.destination});
    send(p, TradeRatio{s.route.caravans, 0x2113});
  }

  int64_t size_;
  std::unique_ptr<CivSim> sim_;
  std::vector<Side> sides_;
};

}  // namespace qv::test
