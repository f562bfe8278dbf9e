/*
 * Turns what the player has selected or is inspecting into a SelectionPanelModel: a title, a
 * picture, health and rows of text or controls. selectionPanel() makes a PanelBuilder for a single
 * build(), which picks one kind of panel (hint, map feature, animal, single object or group) and
 * lets helpers append rows to a shared model. Row order is therefore call order. What a panel
 * reveals depends on whether the object belongs to the viewing player.
 */
#include "app/ui/selection_panel_model.h"

#include "sim/techs.h"

#include <algorithm>

namespace qv {

namespace {

constexpr int64_t kTransportSeats = 10;
constexpr int64_t kMineWorkers = 30;
constexpr int64_t kCaptureTicks = 30;
constexpr float kSmallerSize = 11.0f;

HudLine line(std::string text, Argb colour = hud::kDimmed, bool bold = false) {
  return HudLine{std::move(text), colour, bold};
}

// Falls back to civilisation 0 when the player is not in the list; a negative number becomes a
// huge index in the cast and takes the same path. The clamp keeps an odd civilisation number
// inside the table.
const CivDef& civOfPlayer(const PlayerView& view, int64_t player) {
  const auto& players = view.players();
  const auto p = static_cast<std::size_t>(player);
  const int64_t civ = p < players.size() ? players[p].civ : 0;
  return civDefs()[static_cast<std::size_t>(std::clamp<int64_t>(civ, 0, static_cast<int64_t>(civDefs().size()) - 1))];
}

// The pointer difference works because civOfPlayer() returns a reference into the civDefs() table
// itself; a copy would break it.
int64_t civIndexOf(const PlayerView& view, int64_t player) {
  return static_cast<int64_t>(&civOfPlayer(view, player) - civDefs().data());
}

// Good for one build(): the helpers add to model_ and nothing resets it. It holds references into
// the PanelSource, which must outlive it.
class PanelBuilder {
 public:
  explicit PanelBuilder(const PanelSource& source)
      : s_(source), view_(source.view), localCiv_(civOfPlayer(view_, source.human)) {}

  // An actual selection takes precedence over an inspected object, and that over an inspected
  // cell. A cell without a describable feature falls through to the hint. The visibility test
  // applies to inspected objects, not to selected ones, so an inspected enemy that slips out of
  // sight gives way to the hint.
  SelectionPanelModel build() {
    const auto& sel = s_.selection;
    if (sel.empty() && !s_.inspected && s_.inspectedCell && feature(*s_.inspectedCell)) return model_;
    if ((sel.empty() && !s_.inspected) || (s_.inspected && sel.empty() && !view_.canSee(*s_.inspected))) {
      model_.kind = SelectionPanelModel::Kind::hint;
      model_.rows.push_back(line(std::string(kPanelHint)));
      return model_;
    }
    // With an empty selection, the tests above guarantee that inspected has a value here.
    if (sel.size() == 1 || sel.empty()) {
      single(sel.empty() ? *s_.inspected : sel.front());
    } else {
      group();
    }
    return model_;
  }

 private:
  void add(HudLine l) { model_.rows.emplace_back(std::move(l)); }

  // Returns false before touching the model when the cell has no feature or no key is available,
  // so build() can still fill in the hint instead.
  bool feature(int64_t cell) {
    const int64_t f = view_.feature(cell);
    const std::optional<std::string_view> key = s_.featureKey ? s_.featureKey(cell) : std::nullopt;
    if (f == features::none || !key) return false;
    model_.kind = SelectionPanelModel::Kind::feature;
    model_.picture = std::string(*key);
    model_.pictureSize = 48;
    // Hunted animals are titled from their key, which tells the kinds apart where the feature
    // number is the same for all of them.
    if (f == features::hunt) {
      model_.title = titleFromKey(*key);
    } else if (*key == "citrus") {
      model_.title = "Citrus tree";
    } else {
      model_.title = std::string(featureName(f));
    }
    add(line("Nature", hud::kFaint));
    // Gold and stone cells show no amount, because their richness stays hidden until a mine stands
    // there; other features list what is left.
    if (f == features::gold || f == features::stone) {
      add(line("Richness unknown: build a mine on it to find out"));
      add(line("Mines hold up to " + std::to_string(kMineWorkers) + " workers; " +
                   (f == features::gold ? "gold" : "stone") + " flows while they dig",
               hud::kFaint));
    } else {
      const int64_t resource = kFeatureResource[static_cast<std::size_t>(f)];
      add(line(std::string(resourceName(resource)) + ": " + std::to_string(view_.amount(cell)) + " left"));
      if (f == features::hunt) add(line("Harvest soon: uncollected meat slowly rots", hud::kFaint));
    }
    return true;
  }

  // The picture depends on hasUnit: a key "deer" becomes "deer_r_0" if hasUnit accepts it, and
  // stays "deer" otherwise. Both callbacks may be unset, in which case the name is "animal".
  void animal(int64_t i) {
    model_.kind = SelectionPanelModel::Kind::animal;
    const std::string_view name = s_.animalKey ? s_.animalKey(i) : std::string_view("animal");
    model_.title = titleFromKey(name);
    model_.picture = s_.hasUnit && s_.hasUnit(name) ? std::string(name) + "_r_0" : std::string(name);
    model_.pictureSize = 48;
    add(line("Nature", hud::kFaint));
    add(line("Food: 150 when hunted"));
    if (view_.attack(i) > 0) add(line("Attack " + std::to_string(view_.attack(i)) + " · Fights back when attacked"));
    add(line("Villagers hunt it, then butcher the carcass", hud::kFaint));
  }

  // Nature's objects branch off before the civilisation lookup, so animals get no tint, owner
  // suffix or health. For other owners the common header is filled in first, then the unit or
  // building rows.
  void single(int64_t i) {
    const int64_t owner = view_.owner(i);
    if (owner == kNature) {
      animal(i);
      return;
    }
    model_.kind = SelectionPanelModel::Kind::single;
    const CivDef& ownerCiv = civOfPlayer(view_, owner);
    const int64_t type = view_.type(i);
    const bool mine = owner == s_.human;
    model_.tint = ownerCiv.color;
    model_.pictureSize = 52;
    if (view_.isUnit(i)) {
      model_.picture = unitSprite(type, ownerCiv.style, s_.hasSprite);
      model_.title = std::string(unitName(type, civIndexOf(view_, owner)));
    } else {
      model_.picture = buildingSprite(type, ownerCiv.style, s_.hasSprite);
      model_.title = std::string(buildingType(type).name);
    }
    if (!mine) model_.title += " (" + std::string(ownerCiv.name) + ")";
    model_.health = std::pair{view_.hp(i), view_.maxHp(i)};
    if (view_.isUnit(i)) {
      unitDetails(i, type, mine);
    } else {
      buildingDetails(i, type, mine);
    }
  }

  // The player's own transports and traders return early with their special rows and show no
  // combat figures. An enemy's go on to the attack and armour line and stop there, so cargo and
  // orders stay private.
  void unitDetails(int64_t i, int64_t type, bool mine) {
    if (mine && type == units::transport) {
      add(line("Aboard: " + std::to_string(view_.passengers(i)) + "/" + std::to_string(kTransportSeats) +
               " (right-click land to unload there)"));
      return;
    }
    if (mine && (type == units::caravan || type == units::tradeShip)) {
      trade(i, type);
      return;
    }
    const UnitType& u = unitType(type);
    // A warning to the ruler's own player; an enemy's ruler is a target.
    if (mine && type == units::king) add(line("Protect your ruler — their death means defeat.", hud::kAmber));
    std::string stats = "Attack " + std::to_string(u.attack);
    // Ranges are stored in 1024ths and divided with truncation: 5120 shows as 5 and 1500 as 1,
    // while anything below 1024 is left out.
    if (u.range >= 1024) stats += " (range " + std::to_string(u.range / 1024) + ")";
    add(line(stats + " · Armour " + std::to_string(u.armor)));
    if (!mine) return;
    if (view_.carryAmt(i) > 0) {
      add(line("Carrying " + std::to_string(view_.carryAmt(i)) + " " + std::string(resourceName(view_.carryRes(i)))));
    }
    add(line(std::string(orderName(view_.order(i))), hud::kFaint));
  }

  // Adds a status line for the trip, then the ratio control if the view supplies a ratio. Without
  // one, the status line is the whole content.
  void trade(int64_t u, int64_t type) {
    const std::optional<TradeView> trip = view_.trade(u);
    if (!trip) {
      add(line(std::string("Not trading: right-click one of your ") +
               (type == units::tradeShip ? "docks" : "markets") + " in another territory"));
    } else if (trip->headingHome) {
      add(line("Bringing back " + std::to_string(trip->cargo) + " goods"));
    } else {
      add(line("Heading out to trade"));
    }
    const std::optional<TradeRatioView> ratio = view_.tradeRatio(u);
    if (!ratio) return;
    TradeRow row{ratio->set, {}};
    // single() runs with at most one id selected, so this finds that trader or, for an inspected
    // one, nothing. The fallback to u keeps the row from having no target.
    for (const int64_t id : s_.selection) {
      const int64_t t = view_.type(id);
      if (view_.isUnit(id) && view_.owner(id) == s_.human && (t == units::caravan || t == units::tradeShip)) {
        row.targets.push_back(id);
      }
    }
    if (row.targets.empty()) row.targets.push_back(u);
    model_.rows.emplace_back(std::move(row));
    // The set ratio can differ from the one the current trip started with, so the old values are
    // spelled out, joined as in "4 : 3 : 2".
    if (trip && ratio->set != ratio->inUse) {
      std::string values;
      for (const int64_t v : ratio->inUse) values += (values.empty() ? "" : " : ") + std::to_string(v);
      HudLine l = line("This trip: " + values + " (changes apply next trip)", hud::kFaint);
      l.size = kSmallerSize;
      add(std::move(l));
    }
  }

  // The rows are independent tests, so a building may collect several. Others' buildings can show
  // construction progress, mine state and drop-off resources; the queue, food, reseeds and
  // garrison need ownership.
  void buildingDetails(int64_t i, int64_t type, bool mine) {
    const BuildingType& b = buildingType(type);
    const PlayerState& p = view_.me();
    const bool complete = view_.isComplete(i);
    if (!complete) {
      add(line("Under construction: " + std::to_string(percentOf(view_.buildProgress(i), b.buildWork)) + "%",
               hud::kLightBlue));
    } else if (mine && !view_.queue(i).empty()) {
      queue(i, p);
    }
    if (mine && complete && type == buildings::farm) {
      add(line("Food: " + std::to_string(view_.carryAmt(i)) + " left"));
    }
    // Reseeds are counted per player, so any of the player's farms or mills shows the same number,
    // even one still under construction.
    if (mine && (type == buildings::farm || type == buildings::mill)) {
      if (p.reseeds == 0) {
        add(line("No reseeds queued: farms disappear when exhausted", hud::kLightAmber));
      } else {
        add(line("Farm reseeds queued: " + std::to_string(p.reseeds), hud::kFaint));
      }
    }
    if (mine && complete && b.garrison > 0) {
      add(line("Garrison: " + std::to_string(view_.garrisoned(i)) + "/" + std::to_string(b.garrison) +
               " (each armed unit adds an arrow)"));
    }
    if (type == buildings::mine) mineDetails(i, mine);
    if (complete && b.dropOff != 0) {
      std::string names;
      for (int64_t r = 0; r < kResourceCount; ++r) {
        // dropOff is a bit mask indexed by resource: a value of 5 has bits 0 and 2 set and lists
        // resources 0 and 2.
        if ((b.dropOff >> r) & 1) names += (names.empty() ? "" : ", ") + std::string(resourceName(r));
      }
      add(line("Drop-off: " + names, hud::kFaint));
    }
  }

  // The owner sees workers and, when the view knows both figures, the deposit; anyone else is told
  // the richness is unknown. The siege lines at the end appear for both.
  void mineDetails(int64_t i, bool mine) {
    const std::string resource(resourceName(view_.mineResource(i)));
    if (mine) {
      add(line(resource + " mine · " + std::to_string(view_.mineWorkers(i)) + "/" + std::to_string(kMineWorkers) +
               " workers"));
      const std::optional<int64_t> richness = view_.mineRichness(i);
      const std::optional<int64_t> remaining = view_.mineRemaining(i);
      if (richness && remaining) {
        // From 2048 upwards the deposit line turns bold and amber.
        const bool rich = *richness >= 2048;
        add(line("Deposit: " + std::string(richnessWord(*richness)) + " (" + richnessFactor(*richness) + ") · " +
                     std::to_string(*remaining) + " left",
                 rich ? hud::kAmber : hud::kDimmed, rich));
      }
    } else {
      add(line(resource + " mine"));
      add(line("Richness unknown: capture it to find out", hud::kFaint));
    }
    // Capture progress shows once no defender is left and ticks have begun to count. Any remaining
    // defender gives the siege warning instead, and zero for both adds no line.
    const auto [defenders, ticks] = view_.mineSiege(i);
    if (defenders == 0 && ticks > 0) {
      add(line("Being captured: " + std::to_string(percentOf(ticks, kCaptureTicks)) + "%", hud::kLightRed));
    } else if (defenders >= 1) {
      add(line("Under siege! Workers resist until half have fallen", hud::kLightRed));
    }
  }

  // Expects a non-empty queue, since it reads the front item; buildingDetails() checks this first.
  // It adds a row of icons, then a progress line for the head item.
  void queue(int64_t i, const PlayerState& p) {
    const std::vector<int64_t> items = view_.queue(i);
    QueueRow row;
    row.building = i;
    const auto shown = std::min<std::size_t>(items.size(), kQueueShown);
    for (std::size_t k = 0; k < shown; ++k) {
      QueueEntry e;
      const int64_t item = items[k];
      // One number range holds both kinds of item: below kResearchBase it is a unit type, and from
      // there on the excess is the index into techDefs().
      if (item < Techs::kResearchBase) {
        e.sprite = unitSprite(item, localCiv_.style, s_.hasSprite);
        e.tooltip = std::string(unitName(item, p.civ));
      } else {
        const TechDef& tech = techDefs()[static_cast<std::size_t>(item - Techs::kResearchBase)];
        e.icon = techIcon(tech);
        e.tooltip = std::string(tech.name);
      }
      e.head = k == 0;
      // The last queued item offers cancelling in place of its name. In a queue of one, that item
      // is both the head and the one to cancel.
      if (k + 1 == items.size()) {
        e.tooltip = "Cancel (refund)";
        e.cancels = true;
      }
      row.entries.push_back(std::move(e));
    }
    // Counts the items beyond the icons shown; the lower bound of 0 covers queues shorter than
    // kQueueShown.
    row.more = std::max<int64_t>(0, static_cast<int64_t>(items.size()) - kQueueShown);
    model_.rows.emplace_back(std::move(row));

    const int64_t head = items.front();
    if (head < Techs::kResearchBase) {
      // Reaching the housing limit changes only the text and colour here: the percentage still
      // comes from the queue timer.
      const bool full = p.population >= p.housing;
      add(line("Training " + std::string(unitName(head, p.civ)) + " " +
                   std::to_string(percentOf(view_.queueTimer(i), unitType(head).trainTime)) + "%" +
                   (full ? " — need houses!" : ""),
               full ? hud::kRed : hud::kDimmed));
    } else {
      const TechDef& tech = techDefs()[static_cast<std::size_t>(head - Techs::kResearchBase)];
      add(line("Researching " + std::string(tech.name) + " " + std::to_string(percentOf(view_.queueTimer(i), tech.time)) +
                   "%",
               hud::kLightAmber));
    }
  }

  // Counts the selection by type and makes one chip per type. Names, sprites and tint follow the
  // viewing player's civilisation, not the owner of each object.
  void group() {
    model_.kind = SelectionPanelModel::Kind::group;
    // Units by their type, buildings by 100 + theirs, in order of first appearance.
    std::vector<std::pair<int64_t, int64_t>> counts;
    for (const int64_t id : s_.selection) {
      // The offset keeps a building from merging with a unit of the same number: building type 3
      // counts under 103, unit type 3 under 3. It relies on unit types staying below 100.
      const int64_t g = view_.isBuilding(id) ? 100 + view_.type(id) : view_.type(id);
      auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == g; });
      if (it == counts.end()) {
        counts.emplace_back(g, 1);
      } else {
        ++it->second;
      }
    }
    const int64_t civ = civIndexOf(view_, s_.human);
    for (const auto& [g, n] : counts) {
      Chip chip;
      chip.count = n;
      if (g >= 100) {
        chip.sprite = buildingSprite(g - 100, localCiv_.style, s_.hasSprite);
        chip.tooltip = std::string(buildingType(g - 100).name);
      } else {
        chip.sprite = unitSprite(g, localCiv_.style, s_.hasSprite);
        chip.tooltip = "Select only " + pluralName(unitName(g, civ));
        // Set for unit chips alone; a building chip keeps the default, and its tooltip is just the
        // name.
        chip.unitType = g;
      }
      model_.chips.push_back(std::move(chip));
    }
    model_.tint = localCiv_.color;
  }

  const PanelSource& s_;
  const PlayerView& view_;
  // Initialised through view_, so it must stay declared after it.
  const CivDef& localCiv_;
  SelectionPanelModel model_;
};

}  // namespace

SelectionPanelModel selectionPanel(const PanelSource& source) { return PanelBuilder(source).build(); }

// The bounds are strict: exactly 0.6 is amber and exactly 0.3 is red.
Argb healthColour(double ratio) {
  if (ratio > 0.6) return hud::kGreen;
  if (ratio > 0.3) return hud::kHealthAmber;
  return hud::kRed;
}

// Works on its own copy and changes one share, held between 0 and 9: stepping 9 by 1 leaves 9, and
// 0 by -1 leaves 0. A resource outside the range returns the ratio unchanged.
std::array<int64_t, kResourceCount> steppedRatio(std::array<int64_t, kResourceCount> wanted, int64_t resource,
                                                 int64_t step) {
  if (resource < 0 || resource >= kResourceCount) return wanted;
  auto& v = wanted[static_cast<std::size_t>(resource)];
  v = std::clamp<int64_t>(v + step, 0, 9);
  return wanted;
}

}  // namespace qv
