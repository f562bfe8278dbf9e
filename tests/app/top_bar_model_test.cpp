/*
 * Checks the texts and flags that topBarModel computes from a player's state, on a bare simulation
 * whose stocks and population are set by hand.
 */
#include "app/ui/top_bar_model.h"

#include <gtest/gtest.h>

#include "tests/sim/sim_fixture.h"

namespace qv {
namespace {

TEST(TopBar, ShowsStocksPopulationAgeAndTime) {
  test::Bare bare(test::blankMap(16));
  PlayerState& p = bare.sim.world.players[0];
  // Covers the number format's steps: 9999 is still written out, 10000 gets one decimal and 123456
  // none.
  p.resources = {9999, 10000, 123456, 0};
  p.population = 12;
  p.housing = 15;
  const HasSprite none = [](std::string_view) { return false; };
  TopBarModel m = topBarModel(PlayerView(bare.sim, 0), 3, none);
  EXPECT_EQ(m.stocks, (std::array<std::string, 4>{"9999", "10.0k", "123k", "0"}));
  EXPECT_EQ(m.population, "12/15");
  EXPECT_FALSE(m.populationFull);
  EXPECT_EQ(m.civName, "Rome");
  EXPECT_EQ(m.civColour, civDefs()[0].color);
  EXPECT_EQ(m.age, std::string(ageDefs()[0].name));
  EXPECT_EQ(m.clock, clockText(bare.sim.world.tick));
  EXPECT_EQ(m.villagerSprite, "villager_r_0");
  EXPECT_EQ(m.idle, 3);

  // Full means population equal to housing, not only above it.
  p.population = 20;
  p.housing = 20;
  m = topBarModel(PlayerView(bare.sim, 0), 0, none);
  EXPECT_EQ(m.population, "20/20");
  EXPECT_TRUE(m.populationFull) << "drawn in the red accent";
}

}  // namespace
}  // namespace qv
