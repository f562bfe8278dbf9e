// quorvale-sim arrivals: groups ordered across a map, counted at their slots.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/tools/run_program.h"

namespace qv {
namespace {

TEST(Arrivals, CountsTheMembersThatReachTheirSlotsPerSizeAndDistance) {
  const auto run = test::runSim(
      "arrivals --map random --flavour pangaea --size 96 --seed 2 --sizes 3,8 --distances 20 --groups 3 --json");
  ASSERT_EQ(run.status, 0) << run.out;
  const auto out = nlohmann::json::parse(run.out);
  ASSERT_EQ(out["rows"].size(), 2u);
  for (const auto& row : out["rows"]) {
    EXPECT_EQ(row["distance"], 20);
    EXPECT_EQ(row["members"].get<int>(), row["groups"].get<int>() * row["group"].get<int>());
    EXPECT_GT(row["groups"].get<int>(), 0);
    // Open ground, short walks: everyone gets there and stops.
    EXPECT_EQ(row["arrived"], row["members"]);
    EXPECT_EQ(row["stillMoving"], 0);
  }
}

TEST(Arrivals, RefusesAnUnknownFormationOrFlavour) {
  EXPECT_EQ(test::runSim("arrivals --map random --size 64 --formation wedge").status, 2);
  EXPECT_EQ(test::runSim("arrivals --map random --size 64 --flavour moon").status, 2);
}

}  // namespace
}  // namespace qv
