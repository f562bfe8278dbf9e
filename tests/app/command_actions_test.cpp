/*
 * Checks the command card, the row of buttons that commandActions builds from the selection, the
 * state of the match and the current modes. Each test arranges a CardScene, asks for card(), then
 * reads the buttons or presses them through onTap or runHotkey. Pressed buttons leave their traces
 * in the scene's recording fields, and commands are not carried out, so tests change the world by
 * hand. A card is a snapshot and has to be built again after such a change.
 */
#include "app/ui/command_actions.h"

#include "sim/techs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qv {
namespace {

// The map is this many cells wide and high, and a cell's number is row * kSize + column.
constexpr int64_t kSize = 64;

// A two-player match on grass; the local player's commands are caught
// instead of being queued, and the card's requests to the screen recorded.
struct CardScene {
  // The command sink and the hooks capture this, so a scene must stay where it was built and must
  // not be moved.
  CardScene() {
    const std::vector<int64_t> civs = {0, 1};
    // The players start at column 12, row 12 and at column 50, row 50, which are cells 780 and
    // 3250.
    const std::vector<int64_t> cells = {12 * kSize + 12, 50 * kSize + 50};
    c = GameController::start(std::make_shared<const WorldMap>(WorldMap::uniform(kSize, kGrassland)), civs, 7, cells,
                              VictoryCondition::conquest);
    // From here on a tap changes nothing in the simulation; it only adds to sent.
    c->setCommandSink([this](const Command& command) { sent.push_back(command); });
    hooks.startPlacement = [this](int64_t type) { placed.push_back(type); };
    hooks.startAttackMove = [this] { ++attackMoves; };
    hooks.toggleTradeRoute = [this] { ++tradeRoutes; };
    // The question is answered on the spot: yes runs only while agree is true. Title, body and
    // action are joined into one string, so a single comparison covers all three.
    hooks.confirm = [this](std::string title, std::string body, std::string action, std::function<void()> yes) {
      asked.push_back(title + " / " + body + " / " + action);
      if (agree) yes();
    };
    // Enough of everything that price does not disable a button unless a test lowers the stock.
    me().resources = {5000, 5000, 5000, 5000};
  }

  std::vector<CardAction> card() {
    return commandActions(*c, modes, hooks, [](std::string_view) { return false; });
  }
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (const CardAction& a : card()) out.push_back(a.label);
    return out;
  }
  // Returns the first button whose label begins with start; many labels end in a count or a
  // reason, so tests name only the beginning. The pointer leads into the vector passed in and is
  // dead once that vector is assigned again. It is null when nothing matches.
  const CardAction* find(const std::vector<CardAction>& actions, std::string_view start) {
    for (const CardAction& a : actions) {
      if (a.label.rfind(start, 0) == 0) return &a;
    }
    return nullptr;
  }
  // Player 0 is the local player. The reference leads into the live world, so writing to it
  // changes the match directly.
  PlayerState& me() { return c->sim().world.players[0]; }
  int64_t unit(int64_t type, int64_t cx, int64_t cy) {
    // A cell is 1024 units wide and 512 is half of that, so the unit stands in the middle: cell 14
    // gives 14848. It belongs to player 0 and has full health.
    return c->sim().world.spawn(kinds::unit, type, 0, cx * 1024 + 512, cy * 1024 + 512, unitType(type).hp);
  }
  int64_t building(int64_t type, int64_t cx, int64_t cy, bool finished = true) {
    const int64_t id = c->sim().setup.placeBuilding(0, type, cy * kSize + cx);
    // Progress is set by hand instead of letting villagers work: the full buildWork counts as
    // finished, 0 as just begun.
    c->sim().world.progress[static_cast<std::size_t>(id)] = finished ? buildingType(type).buildWork : 0;
    return id;
  }

  std::unique_ptr<GameController> c;
  CardModes modes;
  CardHooks hooks;
  std::vector<Command> sent;
  std::vector<int64_t> placed;
  int attackMoves = 0;
  int tradeRoutes = 0;
  std::vector<std::string> asked;
  bool agree = true;
};

template <class T>
const T* only(const std::vector<Command>& sent) {
  // Gives the command only if exactly one was sent and it is of type T, otherwise null. It
  // therefore also proves that nothing else was sent. The pointer leads into sent, so clearing
  // sent ends its use.
  return sent.size() == 1 ? std::get_if<T>(&sent.front().value()) : nullptr;
}

TEST(CommandActions, VillagersAndASpearmanGetBuildingsThenMilitaryOrdersGarrisonAndStop) {
  CardScene s;
  s.c->selection = {s.unit(units::villager, 14, 14), s.unit(units::spearman, 15, 14)};
  const std::vector<CardAction> card = s.card();
  const std::vector<std::string> keys = {"Q", "W", "E", "R", "T", "B", "G", "C", "M", "D", "Y", "H", "K", "O", "L", "J", "F"};
  // 17 buildings, attack-move, 4 formations, 4 stances, garrison and stop make 28. The indices
  // below follow from that: formations are 18 to 21, stances 22 to 25, garrison 26 and stop 27.
  ASSERT_EQ(card.size(), 17u + 1 + 4 + 4 + 1 + 1);
  for (std::size_t k = 0; k < keys.size(); ++k) EXPECT_EQ(card[k].hotkey, keys[k]) << card[k].label;
  EXPECT_EQ(card[0].label, "Build House");
  EXPECT_EQ(card[0].sprite, "house");
  EXPECT_EQ(card[0].cost, buildingType(buildings::house).cost);
  EXPECT_EQ(card[10].label, "Temple (needs Classical Age)");
  // A building of a later age keeps its place and names what it needs, instead of vanishing from
  // the card.
  EXPECT_FALSE(card[10].enabled);
  EXPECT_EQ(card[17].label, "Attack-move: click a destination");
  EXPECT_EQ(card[18].label, "Line formation");
  EXPECT_TRUE(card[19].active) << "box is the controller's formation";
  EXPECT_EQ(card[22].label, "Aggressive: engage anything in sight");
  EXPECT_TRUE(card[22].active);
  EXPECT_EQ(card[22].hotkey, "");
  EXPECT_EQ(card[26].hotkey, "I");
  EXPECT_EQ(card[27].label, "Stop");
  EXPECT_EQ(s.find(card, "Train"), nullptr);
  EXPECT_EQ(s.find(card, "Demolish"), nullptr);

  card[0].onTap();
  EXPECT_EQ(s.placed, std::vector<int64_t>{buildings::house});
  card[17].onTap();
  EXPECT_EQ(s.attackMoves, 1);
  // The third formation button. It sets the controller's formation at once and sends no command,
  // which the check for a single command further down relies on.
  card[20].onTap();
  EXPECT_EQ(s.c->formation, Formation::column);
  card[24].onTap();
  const SetStance* stance = only<SetStance>(s.sent);
  ASSERT_NE(stance, nullptr);
  // Stances are numbered from 0, so the third stance button, index 24, sends 2.
  EXPECT_EQ(stance->stance, 2);
}

TEST(CommandActions, ButtonsThatCannotBePaidOrAreInUseShowIt) {
  CardScene s;
  s.c->selection = {s.unit(units::villager, 14, 14)};
  // One wood short of a house, the closest stock that must still disable the button.
  s.me().resources = {0, 24, 0, 0};
  s.modes.placing = buildings::farm;
  const std::vector<CardAction> card = s.card();
  EXPECT_FALSE(card[0].enabled) << "a house costs 25 wood";
  // Farm is the second button. Being placed marks it active and leaves House unmarked.
  EXPECT_TRUE(card[1].active);
  EXPECT_FALSE(card[0].active);
  EXPECT_EQ(s.find(card, "Attack-move"), nullptr) << "villagers are no soldiers";
}

TEST(CommandActions, AFinishedAndAnUnfinishedBarracksTrainAndAskBeforeDemolishing) {
  CardScene s;
  const int64_t done = s.building(buildings::barracks, 20, 20);
  const int64_t raw = s.building(buildings::barracks, 25, 20, false);
  // The two barracks share a type, so the card offers training, and having one finished building
  // is enough to enable it.
  s.c->selection = {done, raw};
  std::vector<CardAction> card = s.card();
  const CardAction* spear = s.find(card, "Train Spearman");
  ASSERT_NE(spear, nullptr);
  EXPECT_TRUE(spear->enabled);
  EXPECT_EQ(spear->hotkey, "Q");
  EXPECT_EQ(spear->sprite, "spearman_r_0");
  const CardAction* demolish = s.find(card, "Demolish");
  ASSERT_NE(demolish, nullptr);
  EXPECT_EQ(demolish->label, "Demolish (no refund for finished buildings)");
  EXPECT_EQ(demolish->hotkey, "Delete");

  // Refusing must leave the question recorded and nothing sent.
  s.agree = false;
  demolish->onTap();
  EXPECT_EQ(s.asked, std::vector<std::string>{"Demolish this building? / Finished buildings give nothing back. / Demolish"});
  EXPECT_TRUE(s.sent.empty());
  s.agree = true;
  demolish->onTap();
  const DeleteBuildings* deleted = only<DeleteBuildings>(s.sent);
  ASSERT_NE(deleted, nullptr);
  // Demolishing covers the whole selection, the unfinished barracks too.
  EXPECT_EQ(deleted->buildings, (std::vector<int64_t>{done, raw}));

  // Emptied because only() accepts a single command; deleted must not be used after this.
  s.sent.clear();
  spear->onTap();
  const TrainUnit* train = only<TrainUnit>(s.sent);
  ASSERT_NE(train, nullptr);
  // The order goes to the finished barracks, not to the one still being built.
  EXPECT_EQ(train->building, done);
}

TEST(CommandActions, TwoKindsOfBuildingGetOnlyTheDemolishButton) {
  CardScene s;
  // With two types selected there is no shared production to offer, but both can still be
  // demolished.
  s.c->selection = {s.building(buildings::barracks, 20, 20), s.building(buildings::house, 25, 20)};
  EXPECT_EQ(s.labels(), std::vector<std::string>{"Demolish (no refund for finished buildings)"});
}

TEST(CommandActions, AnUnfinishedHouseIsCancelledWithoutAsking) {
  CardScene s;
  const int64_t house = s.building(buildings::house, 25, 20, false);
  s.c->selection = {house};
  const std::vector<CardAction> card = s.card();
  ASSERT_EQ(card.size(), 1u);
  // An unfinished building gives everything back, so cancelling loses nothing and no question is
  // asked.
  EXPECT_EQ(card[0].label, "Cancel construction (full refund)");
  card[0].onTap();
  EXPECT_TRUE(s.asked.empty());
  ASSERT_NE(only<DeleteBuildings>(s.sent), nullptr);
}

TEST(CommandActions, SeveralFinishedBuildingsAreCountedInTheQuestion) {
  CardScene s;
  s.c->selection = {s.building(buildings::house, 20, 20), s.building(buildings::house, 25, 20)};
  // Demolish is the last button. The temporary card lives until the end of the statement, long
  // enough for the tap.
  s.card().back().onTap();
  // 22 characters reach just past the question mark and the space, so the rest of the wording is
  // not fixed here.
  EXPECT_EQ(s.asked.at(0).substr(0, 22), "Demolish 2 buildings? ");
}

TEST(CommandActions, AMillCapsReseedsAtFortyAndCancelsOnlyWhatIsQueued) {
  CardScene s;
  const int64_t mill = s.building(buildings::mill, 20, 20);
  s.c->selection = {mill};
  std::vector<CardAction> card = s.card();
  const CardAction* reseed = s.find(card, "Queue a farm reseed");
  ASSERT_NE(reseed, nullptr);
  EXPECT_EQ(reseed->label, "Queue a farm reseed (0 queued): an exhausted farm replants itself instead of disappearing");
  EXPECT_TRUE(reseed->enabled);
  EXPECT_EQ(reseed->hotkey, "F");
  EXPECT_FALSE(s.find(card, "Cancel a reseed (refund)")->enabled);
  reseed->onTap();
  const QueueReseed* queued = only<QueueReseed>(s.sent);
  ASSERT_NE(queued, nullptr);
  EXPECT_EQ(queued->mill, mill);

  // 39 is the last count that still allows another reseed; at 40 the button is disabled.
  s.me().reseeds = 39;
  // Assigning a new card makes the reseed pointer invalid, so buttons are looked up again from
  // here on.
  card = s.card();
  EXPECT_TRUE(s.find(card, "Queue a farm reseed")->enabled);
  s.me().reseeds = 40;
  card = s.card();
  EXPECT_FALSE(s.find(card, "Queue a farm reseed (40 queued)")->enabled);
  EXPECT_TRUE(s.find(card, "Cancel a reseed (refund)")->enabled);
}

TEST(CommandActions, TheTownCentreTrainsResearchesAndAdvances) {
  CardScene s;
  // The match start already gave player 0 a town centre, so the test uses that one instead of
  // placing its own.
  const int64_t town = PlayerView(s.c->sim(), 0).own(kinds::building, buildings::townCenter).at(0);
  s.c->selection = {town};
  std::vector<CardAction> card = s.card();
  const std::vector<std::string> want = {
      "Train Villager",
      "Research Woven Baskets: villagers carry +3",
      "Research Mining Picks: gold mining +15%, stone mining +15%",
      "Research Wheelbarrow: villagers carry +3, villagers +10% speed (needs Classical Age)",
      "Research Shaft Mining: gold mining +20%, stone mining +20% (needs Classical Age)",
  };
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(card.at(k).label, want[k]);
    EXPECT_EQ(card[k].hotkey, std::string(1, "QWERT"[k]));
  }
  // Keys are handed out in order, so the sixth production button is still shown but can only be
  // clicked.
  EXPECT_EQ(card[5].hotkey, "") << "only five production keys";
  const CardAction* advance = s.find(card, "Advance to Classical Age");
  ASSERT_NE(advance, nullptr);
  EXPECT_EQ(advance->hotkey, "U");
  EXPECT_TRUE(advance->enabled);

  // Researching now: shown, highlighted, not pressable; the advance under way.
  s.c->sim().world.queue[static_cast<std::size_t>(town)] = {Techs::kResearchBase + 0};
  // Progress above zero is what marks an advance as under way.
  s.me().ageProgress = 10;
  card = s.card();
  EXPECT_EQ(card[1].label, "Research Woven Baskets: villagers carry +3 (researching)");
  EXPECT_TRUE(card[1].active);
  EXPECT_FALSE(card[1].enabled);
  EXPECT_FALSE(s.find(card, "Advancing to Classical Age…")->enabled);

  // In the Classical Age a technology waits for its prerequisite; no advance is left.
  s.me().age = 1;
  // Back to zero, or the card would still treat an advance as running.
  s.me().ageProgress = 0;
  s.c->sim().world.queue[static_cast<std::size_t>(town)].clear();
  card = s.card();
  // Woven Baskets was missing in the first age as well, but the label named the age then: the age
  // is reported before the prerequisite.
  EXPECT_EQ(s.find(card, "Research Wheelbarrow")->label,
            "Research Wheelbarrow: villagers carry +3, villagers +10% speed (needs Woven Baskets)");
  // The cut-off word matches both "Advance to" and "Advancing to", so neither form may appear.
  EXPECT_EQ(s.find(card, "Advanc"), nullptr);
}

TEST(CommandActions, GarrisonedBuildingsGatesAndMinesOfferTheirOwnActions) {
  CardScene s;
  const int64_t gate = s.building(buildings::gate, 30, 30);
  s.c->selection = {gate};
  std::vector<CardAction> card = s.card();
  // The label tells what a tap will do, so "Open" is shown for a gate that is closed now.
  const CardAction* toggle = s.find(card, "Open the gate (anyone passes)");
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->hotkey, "G");
  toggle->onTap();
  ASSERT_NE(only<ToggleGates>(s.sent), nullptr);

  const int64_t tower = s.building(buildings::tower, 34, 30);
  s.c->selection = {tower};
  card = s.card();
  const CardAction* out = s.find(card, "Ungarrison");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->label, "Ungarrison: everyone inside comes out (0 inside)");
  EXPECT_FALSE(out->enabled);

  // Clears the gate's command, because the count of two below must come from the mines alone.
  s.sent.clear();
  const int64_t m1 = s.building(buildings::mine, 40, 40), m2 = s.building(buildings::mine, 44, 40);
  s.c->selection = {m1, m2};
  card = s.card();
  const CardAction* release = s.find(card, "Release the workers");
  ASSERT_NE(release, nullptr);
  EXPECT_FALSE(release->enabled) << "no one works there";
  // enabled is only a flag for whoever shows the card; calling onTap directly still works, and
  // sends one command for each selected mine.
  release->onTap();
  ASSERT_EQ(s.sent.size(), 2u);
  EXPECT_EQ(std::get<ReleaseWorkers>(s.sent[1].value()).mine, m2);
}

TEST(CommandActions, TradersAndTransportsComeFirstAndTheFirstEnabledKeyWins) {
  CardScene s;
  const int64_t caravan = s.unit(units::caravan, 14, 14);
  const int64_t villager = s.unit(units::villager, 15, 14);
  s.c->selection = {caravan, villager};
  std::vector<CardAction> card = s.card();
  EXPECT_EQ(card[0].label.substr(0, 12), "Trade route:");
  EXPECT_EQ(card[0].hotkey, "T");
  // Lower case matches the key as well. Both the trade route and the mine use T, and the earlier
  // button in the card gets it.
  EXPECT_TRUE(runHotkey(card, "t"));
  EXPECT_EQ(s.tradeRoutes, 1);
  EXPECT_TRUE(s.placed.empty()) << "the mine's T comes later";
  EXPECT_FALSE(runHotkey(card, "P"));

  // The map is all grass, but spawn puts the ship there all the same, which is enough to get its
  // card.
  const int64_t ship = s.unit(units::transport, 3, 3);
  s.c->selection = {ship};
  card = s.card();
  EXPECT_EQ(card[0].hotkey, "L");
  EXPECT_FALSE(card[0].enabled) << "nobody aboard";
  // A disabled match reports false, just like a key that no button has.
  EXPECT_FALSE(runHotkey(card, "L")) << "disabled buttons do nothing";
  EXPECT_EQ(s.find(card, "Attack-move"), nullptr);
}

TEST(CardAction, TooltipsAddTheKeyAndTheCost) {
  // The key is given in lower case to show that the tooltip prints it as a capital. Resources at
  // zero are left out of the cost line.
  CardAction a{"Build House", "house", {}, Cost{0, 25, 0, 0}, "q", true, false, {}};
  EXPECT_EQ(cardTooltip(a), "Build House (Q)\n25 Wood");
  a.hotkey.clear();
  a.cost.reset();
  // With neither key nor cost the label stands alone, without empty brackets or a trailing line
  // break.
  EXPECT_EQ(cardTooltip(a), "Build House");
}

}  // namespace
}  // namespace qv
