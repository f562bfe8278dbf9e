// Whole matches through a real quorvale-server: headless clients each run
// the simulation on the relayed turns and compare state hashes through it.
#include <gtest/gtest.h>

#include "tools/netclient/match_run.h"
#include "tools/netclient/server_process.h"

namespace qv::server::test {
namespace {

using netclient::MatchPlan;
using netclient::playMatch;

// The whole match: 20,000 ticks. The sanitizer build, many times slower,
// plays the same match for 4,000 of them.
#ifdef QV_SANITIZED
constexpr int64_t kMatchTicks = 4000;
#else
constexpr int64_t kMatchTicks = 20000;
#endif

// A fast turn clock keeps a 20,000-tick match to about ten seconds; the
// rate limit grows with it, since hashes and orders follow the turns.
class LockstepMatchTest : public ::testing::Test {
 protected:
  netclient::ServerProcess server{QV_SERVER_PROGRAM, {"--tick-hz", "2000", "--rate", "8000", "--burst", "8000"}};
};

TEST_F(LockstepMatchTest, TwoClientsPlayAWholeMatchInStepAndAKilledOneComesBackIdentical) {
  MatchPlan plan;
  plan.url = server.url();
  plan.seats = 2;
  plan.computers = 2;
  plan.ticks = kMatchTicks;
  const int64_t killAt = kMatchTicks * 2 / 5;
  plan.killAt = {{1, killAt}};
  const auto r = playMatch(plan);
  ASSERT_TRUE(r.finished) << r.failure;
  ASSERT_EQ(r.seats.size(), 2u);
  for (const auto& seat : r.seats) {
    EXPECT_EQ(seat.ticks, kMatchTicks) << seat.id;
    EXPECT_FALSE(seat.desync.has_value()) << seat.id;
    EXPECT_GT(seat.ordersSent, 0) << seat.id;
    ASSERT_TRUE(seat.outcome.has_value()) << seat.id;
    // The server's result is what the clients computed alike.
    EXPECT_EQ(seat.reported, r.seats[0].reported) << seat.id;
    EXPECT_EQ((*seat.outcome)["winners"], (*seat.reported)["winners"]) << seat.id;
    EXPECT_EQ((*seat.outcome)["ticks"], kMatchTicks) << seat.id;
    EXPECT_EQ(seat.hashes.size(), static_cast<std::size_t>(kMatchTicks / 50)) << seat.id;
  }
  // The computer players ran on both clients and built up their towns.
  ASSERT_EQ(r.seats[0].population.size(), 4u);
  for (std::size_t ai : {2u, 3u})
    EXPECT_GT(r.seats[0].population[ai], r.seats[0].startPopulation[ai]) << "ai" << ai - 2;
  EXPECT_EQ(r.seats[0].population, r.seats[1].population);
  EXPECT_EQ(r.seats[0].hashes, r.seats[1].hashes);
  EXPECT_EQ(r.seats[0].finalHash, r.seats[1].finalHash);
  // The killed client came back to a match already past where it died,
  // and its welcome carried every turn before that.
  EXPECT_GE(r.seats[1].rejoinTurn, killAt);
  EXPECT_EQ(r.seats[1].rejoinLogTurns, static_cast<std::size_t>(r.seats[1].rejoinTurn));
  EXPECT_EQ(r.seats[0].rejoinTurn, -1);
}

TEST_F(LockstepMatchTest, AWrongHashMakesTheServerTellEveryoneOfTheDesync) {
  MatchPlan plan;
  plan.url = server.url();
  plan.ticks = 2000;
  plan.wrongHashAt = {{1, 300}};
  const auto r = playMatch(plan);
  ASSERT_TRUE(r.finished) << r.failure;
  for (const auto& seat : r.seats) {
    EXPECT_EQ(seat.desync, 300) << seat.id;
    EXPECT_FALSE(seat.outcome.has_value()) << seat.id;
    EXPECT_LT(seat.ticks, 2000) << seat.id;  // a desynced match stands still
  }
  // Up to the desync both had computed the same state.
  EXPECT_EQ(r.seats[0].hashes.at(5), r.seats[1].hashes.at(5));
}

}  // namespace
}  // namespace qv::server::test
