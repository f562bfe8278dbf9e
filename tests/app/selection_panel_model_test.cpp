/*
 * Checks what the selection panel says about units, buildings, mines and cells of nature, without
 * drawing anything. A scene holds a small simulated world plus what is selected or inspected, and
 * answers the panel's sprite lookups with fixed names. Tests write straight into the world's
 * arrays, indexed by entity id or by cell, then ask for a model and read its rows through the
 * helpers below. A model is a snapshot: after changing the scene, a test has to call panel() again
 * to see the effect.
 */
#include "app/ui/selection_panel_model.h"

#include "sim/techs.h"
#include <gtest/gtest.h>

#include "tests/sim/sim_fixture.h"

namespace qv {
namespace {

// Player 0 (Rome) looks; player 1 plays Egypt. Trees in the top row, a gold
// deposit at (4, 4) and one of stone at (8, 4).
struct PanelScene {
  // The map is 20 x 20, and later tests rely on that width: a cell's index is y * 20 + x, so the
  // gold at (4, 4) is cell 84.
  PanelScene()
      : bare(test::drawnMap({
                 "TTTT................",
                 "....................",
                 "....................",
                 "....................",
                 "....GG..SS..........",
                 "....GG..SS..........",
                 "....................",
                 "....................",
                 "....................",
                 "....................",
                 "....................",
                 "....................",
                 "....................",
                 "....................",
                 "....................",
                 "....................",
                 "....................",
                 "....................",
                 "....................",
                 "....................",
             }),
             2) {
    bare.sim.world.players[1].civ = 1;
  }

  // With reveal true the view shows the whole map; with false player 0 sees only what the fog
  // allows. The view and the source live only for this call, while the returned model is read
  // afterwards.
  SelectionPanelModel panel(bool reveal = true) {
    const PlayerView view(bare.sim, 0, reveal);
    // Filled by position, so the entries must follow the field order of PanelSource; several of
    // the lambdas take the same argument type and could be swapped unnoticed.
    const PanelSource source{view,
                             0,
                             selection,
                             inspected,
                             inspectedCell,
                             [this](int64_t cell) -> std::optional<std::string_view> {
                               const int64_t f = bare.sim.world.feature[static_cast<std::size_t>(cell)];
                               if (f == features::none) return std::nullopt;
                               return f == features::hunt ? "deer_carcass" : f == features::tree ? "oak" : "ore";
                             },
                             [](int64_t) { return std::string_view("brown_bear"); },
                             [](std::string_view key) { return key == "villager@east"; },
                             [](std::string_view) { return false; }};
    return selectionPanel(source);
  }

  PlayerState& me() { return bare.sim.world.players[0]; }

  test::Bare bare;
  std::vector<int64_t> selection;
  std::optional<int64_t> inspected;
  std::optional<int64_t> inspectedCell;
};

// Rows of other kinds, such as queues and trade ratios, are skipped, so an index into the result
// counts text lines and not panel rows.
std::vector<HudLine> lines(const SelectionPanelModel& m) {
  std::vector<HudLine> out;
  for (const PanelRow& row : m.rows) {
    if (const auto* l = std::get_if<HudLine>(&row)) out.push_back(*l);
  }
  return out;
}

std::vector<std::string> texts(const SelectionPanelModel& m) {
  std::vector<std::string> out;
  for (const HudLine& l : lines(m)) out.push_back(l.text);
  return out;
}

// Finds the first line that begins with the given text: rfind from position 0 can match only
// there. The line is returned as a copy because callers pass temporary lists such as
// lines(s.panel()).
std::optional<HudLine> findLine(const std::vector<HudLine>& ls, std::string_view start) {
  for (const HudLine& l : ls) {
    if (l.text.rfind(start, 0) == 0) return l;
  }
  return std::nullopt;
}

// The pointer leads into the model's own rows, so the model must outlive it and must not be
// assigned to while it is in use.
const QueueRow* queueOf(const SelectionPanelModel& m) {
  for (const PanelRow& row : m.rows) {
    if (const auto* q = std::get_if<QueueRow>(&row)) return q;
  }
  return nullptr;
}

TEST(SelectionPanel, ShowsTheHintWithNothingChosenOrWhenTheInspectedThingIsOutOfSight) {
  PanelScene s;
  SelectionPanelModel m = s.panel();
  EXPECT_EQ(m.kind, SelectionPanelModel::Kind::hint);
  EXPECT_EQ(texts(m), std::vector<std::string>{std::string(kPanelHint)});

  // Player 0 owns nothing in this scene, so nothing uncovers the far corner and the spearman shows
  // up only when the map is revealed.
  s.inspected = s.bare.unit(units::spearman, 18, 18, 1);
  EXPECT_EQ(s.panel(false).kind, SelectionPanelModel::Kind::hint);  // never seen: fogged
  EXPECT_EQ(s.panel(true).kind, SelectionPanelModel::Kind::single);
}

TEST(SelectionPanel, AGroupGetsOneChipPerKindInOrderOfFirstAppearance) {
  PanelScene s;
  const int64_t v1 = s.bare.unit(units::villager, 10, 10);
  const int64_t house = s.bare.building(buildings::house, 12, 12);
  const int64_t v2 = s.bare.unit(units::villager, 11, 10);
  // The house stands between the two villagers on purpose: they still share the first chip, with a
  // count of 2, and the house comes second.
  s.selection = {v1, house, v2};
  const SelectionPanelModel m = s.panel();
  ASSERT_EQ(m.kind, SelectionPanelModel::Kind::group);
  ASSERT_EQ(m.chips.size(), 2u);
  EXPECT_EQ(m.chips[0].count, 2);
  EXPECT_EQ(m.chips[0].tooltip, "Select only Villagers");
  EXPECT_EQ(m.chips[0].unitType, units::villager);
  EXPECT_EQ(m.chips[0].sprite, "villager_r_0");
  EXPECT_EQ(m.chips[1].count, 1);
  EXPECT_EQ(m.chips[1].tooltip, "House");
  EXPECT_FALSE(m.chips[1].unitType) << "building chips select nothing";
  EXPECT_EQ(m.tint, civDefs()[0].color);
}

TEST(SelectionPanel, ARulersChipIsNamedAfterTheCivilisationsTitle) {
  PanelScene s;
  s.me().civ = 3;  // Han
  s.selection = {s.bare.unit(units::king, 10, 10), s.bare.unit(units::villager, 11, 10)};
  EXPECT_EQ(s.panel().chips.at(0).tooltip, "Select only Emperors");
}

TEST(SelectionPanel, AQueueShowsEightSquaresAndOnlyItsLastEntryCancels) {
  PanelScene s;
  const int64_t barracks = s.bare.building(buildings::barracks, 10, 10);
  s.selection = {barracks};
  s.me().housing = 50;
  auto& queue = s.bare.sim.world.queue[static_cast<std::size_t>(barracks)];

  // Ten entries fill the eight squares and leave 10 - 8 = 2 for the "more" count. The last entry,
  // the one that could be cancelled, is not among the squares, so none of them cancels.
  queue = std::vector<int64_t>(10, units::spearman);
  SelectionPanelModel m = s.panel();
  const QueueRow* row = queueOf(m);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->building, barracks);
  ASSERT_EQ(row->entries.size(), 8u);
  EXPECT_EQ(row->more, 2);
  for (const QueueEntry& e : row->entries) {
    EXPECT_FALSE(e.cancels);
    EXPECT_EQ(e.tooltip, "Spearman");
  }
  EXPECT_TRUE(row->entries[0].head);
  EXPECT_FALSE(row->entries[1].head);

  // Research shares the queue with units: a value of kResearchBase + n means technology n, here
  // number 0 between two units.
  queue = {units::spearman, Techs::kResearchBase + 0, units::archer};
  m = s.panel();
  // The assignment above replaced the rows the old pointer led to, so it has to be fetched again.
  row = queueOf(m);
  ASSERT_EQ(row->entries.size(), 3u);
  EXPECT_EQ(row->more, 0);
  EXPECT_EQ(row->entries[1].tooltip, std::string(techDefs()[0].name));
  EXPECT_EQ(row->entries[1].icon, HudIcon::basket);
  EXPECT_TRUE(row->entries[2].cancels);
  EXPECT_EQ(row->entries[2].tooltip, "Cancel (refund)");
  EXPECT_FALSE(row->entries[0].cancels);
}

TEST(SelectionPanel, TrainingAtTheHousingLimitAsksForHouses) {
  PanelScene s;
  const int64_t town = s.bare.building(buildings::townCenter, 10, 10);
  s.selection = {town};
  s.bare.sim.world.queue[static_cast<std::size_t>(town)] = {units::villager};
  // Taken as a quarter of the type's own training time, so the line reads 25% whatever the content
  // table says.
  s.bare.sim.world.timer[static_cast<std::size_t>(town)] = unitType(units::villager).trainTime / 4;
  s.me().population = 19;
  s.me().housing = 20;
  std::optional<HudLine> status = findLine(lines(s.panel()), "Training");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->text, "Training Villager 25%");
  EXPECT_EQ(status->colour, hud::kDimmed);

  // At 19 of 20 there was room for one more villager; at 20 of 20 there is none. The percentage
  // stays, and only the suffix and the colour change.
  s.me().population = 20;
  const std::vector<HudLine> full = lines(s.panel());
  status = findLine(full, "Training");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->text, "Training Villager 25% — need houses!");
  EXPECT_EQ(status->colour, hud::kRed);
}

TEST(SelectionPanel, ResearchAtTheHeadOfTheQueueIsShownInLightAmber) {
  PanelScene s;
  const int64_t town = s.bare.building(buildings::townCenter, 10, 10);
  s.selection = {town};
  // The timer is left alone, so the research stands at 0%.
  s.bare.sim.world.queue[static_cast<std::size_t>(town)] = {Techs::kResearchBase + 0};
  std::optional<HudLine> status = findLine(lines(s.panel()), "Researching");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->text, "Researching " + std::string(techDefs()[0].name) + " 0%");
  EXPECT_EQ(status->colour, hud::kLightAmber);
}

TEST(SelectionPanel, AnEnemyMineKeepsItsRichnessSecret) {
  PanelScene s;
  s.inspected = s.bare.building(buildings::mine, 4, 4, 1);
  // For a mine, carryType names the resource it digs.
  s.bare.sim.world.carryType[static_cast<std::size_t>(*s.inspected)] = kGold;
  // The map is revealed here, so the richness is hidden because the mine belongs to someone else
  // and not because of fog.
  const SelectionPanelModel m = s.panel();
  EXPECT_EQ(m.title, "Mine (Egypt)");
  EXPECT_EQ(m.tint, civDefs()[1].color);
  const std::vector<HudLine> ls = lines(m);
  ASSERT_GE(ls.size(), 2u);
  EXPECT_EQ(ls[0].text, "Gold mine");
  EXPECT_EQ(ls[1].text, "Richness unknown: capture it to find out");
  EXPECT_EQ(ls[1].colour, hud::kFaint);
}

TEST(SelectionPanel, AnOwnMineTellsItsWorkersAndItsDeposit) {
  PanelScene s;
  const int64_t mine = s.bare.building(buildings::mine, 8, 4);
  s.bare.sim.world.carryType[static_cast<std::size_t>(mine)] = kStone;
  s.selection = {mine};
  const PlayerView view(s.bare.sim, 0, true);
  // Read from the view instead of being fixed here, so the expectations hold whichever richness
  // the deposit has.
  const int64_t richness = *view.mineRichness(mine);
  const std::vector<HudLine> ls = lines(s.panel());
  EXPECT_TRUE(findLine(ls, "Stone mine · 0/30 workers"));
  const std::optional<HudLine> deposit = findLine(ls, "Deposit: ");
  ASSERT_TRUE(deposit);
  EXPECT_EQ(deposit->text, "Deposit: " + std::string(richnessWord(richness)) + " (" + richnessFactor(richness) +
                               ") · " + std::to_string(*view.mineRemaining(mine)) + " left");
  // From 2048 up the line is bold and amber; below that it is plain and dimmed.
  EXPECT_EQ(deposit->bold, richness >= 2048);
  EXPECT_EQ(deposit->colour, richness >= 2048 ? hud::kAmber : hud::kDimmed);
}

TEST(SelectionPanel, AMineUnderSiegeSaysHowFarTheCaptureIs) {
  PanelScene s;
  const int64_t mine = s.bare.building(buildings::mine, 4, 4);
  s.selection = {mine};
  auto& w = s.bare.sim.world;
  // The siege is read from these two fields: slotBack 0 with slotSide 15 is a capture at 50%,
  // while slotBack 3, set further down, brings the line about resisting workers.
  w.slotBack[static_cast<std::size_t>(mine)] = 0;
  w.slotSide[static_cast<std::size_t>(mine)] = 15;
  const std::optional<HudLine> line = findLine(lines(s.panel()), "Being captured");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->text, "Being captured: 50%");
  EXPECT_EQ(line->colour, hud::kLightRed);
  w.slotBack[static_cast<std::size_t>(mine)] = 3;
  EXPECT_TRUE(findLine(lines(s.panel()), "Under siege! Workers resist until half have fallen"));
}

TEST(SelectionPanel, BuildingDetailsFollowTheirOrder) {
  PanelScene s;
  // The last argument leaves the farm unfinished. Half of its buildWork then reads as 50%, and the
  // count of two lines shows that its food is not mentioned yet.
  const int64_t farm = s.bare.building(buildings::farm, 10, 10, 0, false);
  s.selection = {farm};
  s.bare.sim.world.progress[static_cast<std::size_t>(farm)] = buildingType(buildings::farm).buildWork / 2;
  std::vector<HudLine> ls = lines(s.panel());
  ASSERT_EQ(ls.size(), 2u);
  EXPECT_EQ(ls[0].text, "Under construction: 50%");
  EXPECT_EQ(ls[0].colour, hud::kLightBlue);
  EXPECT_EQ(ls[1].text, "No reseeds queued: farms disappear when exhausted");
  EXPECT_EQ(ls[1].colour, hud::kLightAmber);

  // With the full buildWork the construction line goes away and carryAmount shows as the food
  // left. The reseeds belong to the player, not to this farm.
  s.bare.sim.world.progress[static_cast<std::size_t>(farm)] = buildingType(buildings::farm).buildWork;
  s.bare.sim.world.carryAmount[static_cast<std::size_t>(farm)] = 240;
  s.me().reseeds = 3;
  EXPECT_EQ(texts(s.panel()), (std::vector<std::string>{"Food: 240 left", "Farm reseeds queued: 3"}));

  s.selection = {s.bare.building(buildings::townCenter, 14, 14)};
  EXPECT_EQ(texts(s.panel()), (std::vector<std::string>{"Garrison: 0/" +
                                                            std::to_string(buildingType(buildings::townCenter).garrison) +
                                                            " (each armed unit adds an arrow)",
                                                        "Drop-off: Food, Wood, Stone, Gold"}));
}

TEST(SelectionPanel, UnitsShowTheirStatsAndOnlyTheirOwnerSeesOrdersAndLoads) {
  PanelScene s;
  const int64_t archer = s.bare.unit(units::archer, 10, 10);
  s.selection = {archer};
  const UnitType& a = unitType(units::archer);
  SelectionPanelModel m = s.panel();
  EXPECT_EQ(m.title, "Archer");
  EXPECT_EQ(m.health, (std::pair<int64_t, int64_t>{a.hp, a.hp}));
  // Ranges are stored in 1024ths, hence the division before the comparison.
  EXPECT_EQ(texts(m), (std::vector<std::string>{"Attack " + std::to_string(a.attack) + " (range " +
                                                    std::to_string(a.range / 1024) + ") · Armour " +
                                                    std::to_string(a.armor),
                                                "Idle"}));

  const int64_t villager = s.bare.unit(units::villager, 11, 10);
  s.bare.sim.world.carryType[static_cast<std::size_t>(villager)] = kWood;
  s.bare.sim.world.carryAmount[static_cast<std::size_t>(villager)] = 7;
  s.selection = {villager};
  EXPECT_EQ(texts(s.panel()).at(1), "Carrying 7 Wood");

  s.selection = {};
  s.inspected = s.bare.unit(units::villager, 12, 10, 1);
  m = s.panel();
  EXPECT_EQ(m.title, "Villager (Egypt)");
  // The one line left is the stats; the owner's view above has a second line for the order or the
  // load.
  EXPECT_EQ(texts(m).size(), 1u) << "no order of someone else's";
}

TEST(SelectionPanel, OnlyTheLocalRulerCarriesTheWarning) {
  PanelScene s;
  // One unit type serves every ruler, and the title comes from the owner's civilisation: Emperor
  // for Rome here, Pharaoh for Egypt below.
  s.selection = {s.bare.unit(units::king, 10, 10)};
  const std::vector<HudLine> ls = lines(s.panel());
  ASSERT_FALSE(ls.empty());
  EXPECT_EQ(ls[0].text, "Protect your ruler — their death means defeat.");
  EXPECT_EQ(ls[0].colour, hud::kAmber);
  EXPECT_EQ(s.panel().title, "Emperor");

  s.selection = {};
  s.inspected = s.bare.unit(units::king, 12, 12, 1);
  EXPECT_EQ(s.panel().title, "Pharaoh (Egypt)");
  EXPECT_FALSE(findLine(lines(s.panel()), "Protect"));
}

TEST(SelectionPanel, AnIdleCaravanOffersItsRatioToEverySelectedTrader) {
  PanelScene s;
  const int64_t c1 = s.bare.unit(units::caravan, 10, 10);
  // A caravan keeps its trade ratio in progress, the field that counts building work for a
  // building. The test compares with what the view reads from it instead of unpacking the number
  // itself.
  s.bare.sim.world.progress[static_cast<std::size_t>(c1)] = 0x1234;
  s.selection = {c1};
  const SelectionPanelModel m = s.panel();
  EXPECT_EQ(texts(m).at(0), "Not trading: right-click one of your markets in another territory");
  const TradeRow* row = nullptr;
  for (const PanelRow& r : m.rows) {
    if (const auto* t = std::get_if<TradeRow>(&r)) row = t;
  }
  ASSERT_NE(row, nullptr);
  const PlayerView view(s.bare.sim, 0, true);
  EXPECT_EQ(row->wanted, view.tradeRatio(c1)->set);
  EXPECT_EQ(row->targets, std::vector<int64_t>{c1});

  s.selection = {s.bare.unit(units::transport, 3, 12)};
  EXPECT_EQ(texts(s.panel()).at(0), "Aboard: 0/10 (right-click land to unload there)");
}

TEST(SelectionPanel, RatioButtonsStepWithinZeroToNine) {
  const std::array<int64_t, 4> r{0, 9, 3, 1};
  EXPECT_EQ(steppedRatio(r, 0, -1), r);
  EXPECT_EQ(steppedRatio(r, 1, 1), r);
  EXPECT_EQ(steppedRatio(r, 2, 1), (std::array<int64_t, 4>{0, 9, 4, 1}));
  EXPECT_EQ(steppedRatio(r, 3, -1), (std::array<int64_t, 4>{0, 9, 3, 0}));
  // Index 4 lies past the last of the four entries, so the ratio comes back unchanged, just as it
  // does when a step would leave the range 0 to 9.
  EXPECT_EQ(steppedRatio(r, 4, 1), r);
}

TEST(SelectionPanel, CellsOfNatureDescribeWhatTheyHold) {
  PanelScene s;
  s.inspectedCell = 0;  // a tree
  SelectionPanelModel m = s.panel();
  EXPECT_EQ(m.kind, SelectionPanelModel::Kind::feature);
  EXPECT_EQ(m.title, "Tree");
  EXPECT_EQ(m.picture, "oak");
  EXPECT_EQ(texts(m), (std::vector<std::string>{"Nature", "Wood: 100 left"}));

  s.inspectedCell = 4 * 20 + 4;  // gold
  m = s.panel();
  EXPECT_EQ(m.title, "Gold deposit");
  EXPECT_EQ(texts(m), (std::vector<std::string>{"Nature", "Richness unknown: build a mine on it to find out",
                                                "Mines hold up to 30 workers; gold flows while they dig"}));

  // Cell 45 is (5, 2), open ground on the drawn map, so both the feature and its amount have to be
  // put there by hand.
  s.bare.sim.world.feature[45] = features::hunt;
  s.bare.sim.world.amount[45] = 120;
  s.inspectedCell = 45;
  m = s.panel();
  EXPECT_EQ(m.title, "Deer carcass");
  EXPECT_EQ(texts(m), (std::vector<std::string>{"Nature", "Food: 120 left", "Harvest soon: uncollected meat slowly rots"}));

  s.inspectedCell = 20 * 10 + 10;  // open grass: nothing to tell
  EXPECT_EQ(s.panel().kind, SelectionPanelModel::Kind::hint);
}

TEST(SelectionPanel, AWildAnimalIsNamedFromItsSprite) {
  PanelScene s;
  // The owner is kNature and not a player. The title is made from the sprite key the scene
  // returns: "brown_bear" loses its underscore and gains a capital.
  s.inspected = s.bare.unit(units::animal, 10, 10, kNature);
  const SelectionPanelModel m = s.panel();
  EXPECT_EQ(m.kind, SelectionPanelModel::Kind::animal);
  EXPECT_EQ(m.title, "Brown bear");
  EXPECT_EQ(m.picture, "brown_bear");
  EXPECT_EQ(texts(m).front(), "Nature");
  EXPECT_EQ(texts(m).back(), "Villagers hunt it, then butcher the carcass");
}

TEST(SelectionPanel, HealthTurnsAmberThenRed) {
  // Both limits belong to the lower colour: exactly 0.6 is already amber and exactly 0.3 is
  // already red.
  EXPECT_EQ(healthColour(0.61), hud::kGreen);
  EXPECT_EQ(healthColour(0.6), hud::kHealthAmber);
  EXPECT_EQ(healthColour(0.31), hud::kHealthAmber);
  EXPECT_EQ(healthColour(0.3), hud::kRed);
}

}  // namespace
}  // namespace qv
