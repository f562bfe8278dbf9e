// A room's match on the relay: welcomes, loading, turns, inputs,
// reconnection, hashes and the end.
#include "tests/server/relay_fixture.h"

namespace qv::server::test {
namespace {

// [a, b]: a two-element list (braces alone would make a one-member object).
Json pair(const Json& a, const Json& b) { return Json::array({a, b}); }

std::vector<int64_t> turnNumbers(const std::vector<Json>& turns) {
  std::vector<int64_t> n;
  for (const Json& t : turns) n.push_back(t["n"]);
  return n;
}

TEST_F(RelayTest, StartSendsEverySeatItsLockstepWelcome) {
  // Passing false leaves the loaded messages to the test, so no turn has gone out and each welcome
  // describes turn 0.
  auto conns = startedMatch(3, false);
  const Json lobby = last(conns[0], "lobby");
  std::vector<std::string> ids;
  for (const Json& m : lobby["members"]) ids.push_back(m["id"]);
  // Every seat gets the same welcome but for "you"; the seats follow the order of the lobby's
  // members.
  for (std::size_t k = 0; k < conns.size(); ++k) {
    const Json w = last(conns[k], "welcome");
    EXPECT_EQ(w["lockstep"], true);
    EXPECT_EQ(w["tickHz"], 10);
    EXPECT_EQ(w["room"], lobby["id"]);
    EXPECT_EQ(w["you"], ids[k]);
    EXPECT_EQ(w["settings"], lobby["settings"]);
    EXPECT_EQ(w["seats"], Json(ids));
    EXPECT_EQ(w["names"][ids[1]], "Player 2");
    EXPECT_EQ(w["turn"], 0);
    EXPECT_EQ(w["log"], Json::array());
    EXPECT_FALSE(w.contains("desync"));
  }
  EXPECT_EQ(lobby["started"], true);
}

TEST_F(RelayTest, TurnsWaitUntilEverySeatHasLoaded) {
  auto conns = startedMatch(2, false);
  say(conns[0], {{"t", "loaded"}});
  // One seat is still loading, so neither step makes a turn. The time is not made up later: the
  // first turn after the second loaded is number 0.
  advance(100);
  advance(100);
  EXPECT_TRUE(got(conns[0], "turn").empty());
  say(conns[1], {{"t", "loaded"}});
  advance(100);
  advance(100);
  EXPECT_EQ(turnNumbers(got(conns[0], "turn")), (std::vector<int64_t>{0, 1}));
}

TEST_F(RelayTest, ASeatThatLeftBeforeLoadingIsNotWaitedFor) {
  auto conns = startedMatch(3, false);
  say(conns[0], {{"t", "loaded"}});
  // Leaving takes this seat off the list of those waited for; it does not stand in for the third
  // one's loaded message.
  say(conns[1], {{"t", "leave"}});
  advance(100);
  EXPECT_TRUE(got(conns[0], "turn").empty());  // the third seat is still loading
  say(conns[2], {{"t", "loaded"}});
  advance(100);
  EXPECT_EQ(turnNumbers(got(conns[2], "turn")), (std::vector<int64_t>{0}));
}

TEST_F(RelayTest, TurnsStartAnywayWhenTheLoadTimeRunsOut) {
  // The settings are changed before makeRelay() and the match is started after it, so that the
  // relay under test works with them.
  settings.loadTimeoutMs = 5000;
  makeRelay();
  auto conns = startedMatch(2, false);
  say(conns[0], {{"t", "loaded"}});
  // 60 steps of 100 ms make 6000 ms, past the limit of 5000. The second seat never reports loaded
  // and still gets the same turns.
  for (int k = 0; k < 60; ++k) advance(100);
  EXPECT_FALSE(got(conns[0], "turn").empty());
  EXPECT_EQ(last(conns[1], "turn")["n"], last(conns[0], "turn")["n"]);
}

TEST_F(RelayTest, TurnsAreConsecutiveAndIdenticalForEveryone) {
  auto conns = startedMatch(3);
  for (int k = 0; k < 20; ++k) {
    if (k % 3 == 0) say(conns[k % 3], {{"t", "input"}, {"tick", 0}, {"payload", "AQID"}});
    advance(100);
  }
  const auto first = got(conns[0], "turn");
  EXPECT_EQ(turnNumbers(first), [] {
    std::vector<int64_t> n(20);
    for (int k = 0; k < 20; ++k) n[k] = k;
    return n;
  }());
  EXPECT_EQ(got(conns[1], "turn"), first);
  EXPECT_EQ(got(conns[2], "turn"), first);
  EXPECT_EQ(first[1]["c"], Json::array());  // an empty turn is still sent
}

TEST_F(RelayTest, InputsGoIntoTheNextTurnCreditedToTheirSender) {
  auto conns = startedMatch(2);
  const std::string a = last(conns[0], "welcome")["you"];
  const std::string b = last(conns[1], "welcome")["you"];
  advance(100);  // turn 0
  // The claimed tick and player are hints at best: the sender is the connection.
  say(conns[1], {{"t", "input"}, {"tick", 999}, {"payload", "AQ=="}, {"player", a}});
  say(conns[0], {{"t", "input"}, {"tick", 0}, {"payload", "Ag=="}});
  say(conns[1], {{"t", "input"}, {"payload", "Aw=="}});
  advance(100);  // turn 1
  // The pairs stand in order of arrival, not grouped by sender: b, a, b. Payloads pass unchanged,
  // and the "player" member naming a has no effect on who is credited.
  EXPECT_EQ(last(conns[0], "turn"),
            (Json{{"t", "turn"}, {"n", 1}, {"c", Json::array({pair(b, "AQ=="), pair(a, "Ag=="), pair(b, "Aw==")})}}));
}

TEST_F(RelayTest, InputsThatCannotBeRelayedSafelyAreDropped) {
  settings.maxPayloadBytes = 8;
  settings.maxInputsPerTurn = 3;
  makeRelay();
  auto conns = startedMatch(2);
  // "AQ=" is not a full group of four and "A===" has too much padding; 12 and null are not
  // strings.
  for (const Json& payload : {Json("not base64!"), Json("AQ="), Json("A==="), Json(12), Json(nullptr),
                              Json("AAAAAAAAAAAAAAAA")})  // the last decodes to 12 bytes: too long
    say(conns[0], {{"t", "input"}, {"payload", payload}});
  advance(100);
  EXPECT_EQ(last(conns[1], "turn")["c"], Json::array());
  // Twelve characters with one padding sign are 9 - 1 = 8 bytes, just within the limit, so only
  // the count of 3 cuts the five inputs down.
  for (int k = 0; k < 5; ++k) say(conns[0], {{"t", "input"}, {"payload", "AAAAAAAAAAA="}});
  advance(100);
  EXPECT_EQ(last(conns[1], "turn")["c"].size(), 3u);
}

TEST_F(RelayTest, OnlySeatedMembersFeedTheMatch) {
  auto conns = startedMatch(2);
  // Joins the room while the match is on, so it has no seat; its input, hash and end report must
  // all be without effect.
  const ConnId late = joinCode(last(conns[0], "lobby")["code"], 9);
  say(late, {{"t", "input"}, {"payload", "AQ=="}});
  say(late, {{"t", "hash"}, {"tick", 1}, {"h", 5}});
  say(late, {{"t", "over"}, {"result", {{"winners", Json::array()}}}});
  advance(100);
  advance(100);
  EXPECT_EQ(last(conns[0], "turn")["c"], Json::array());
  EXPECT_TRUE(got(conns[0], "desync").empty());
  EXPECT_TRUE(got(conns[0], "over").empty());
}

TEST_F(RelayTest, RejoiningMemberGetsTheWholeLogAndTheNextTurn) {
  auto conns = startedMatch(2);
  const Json room = last(conns[0], "lobby");
  say(conns[1], {{"t", "input"}, {"payload", "AQ=="}});
  advance(100);  // turn 0 carries the input
  advance(100);  // turn 1 is empty
  relay->closed(conns[1], now);
  advance(100);  // turn 2, missed by the second player
  say(conns[0], {{"t", "input"}, {"payload", "Ag=="}});
  advance(100);  // turn 3, missed too
  // The closed connection got turns 0 and 1 only; 2 and 3 have to come from the log.
  EXPECT_EQ(last(conns[1], "turn")["n"], 1);

  const ConnId back = joinId(room["id"], 2);
  const Json w = last(back, "welcome");
  const std::string a = w["seats"][0], b = w["seats"][1];
  EXPECT_EQ(w["you"], b);
  // The log covers turns 0 to 3, empty ones included, and "turn" is the next to come, equal to the
  // log's length.
  EXPECT_EQ(w["turn"], 4);
  EXPECT_EQ(w["log"], (Json{pair(0, Json::array({pair(b, "AQ==")})), pair(1, Json::array()), pair(2, Json::array()),
                            pair(3, Json::array({pair(a, "Ag==")}))}));
  advance(100);
  EXPECT_EQ(last(back, "turn")["n"], 4);
  EXPECT_EQ(got(back, "turn").size(), 1u);
}

TEST_F(RelayTest, DifferingHashesSendOneDesyncToEveryoneAndLaterWelcomesTellIt) {
  auto conns = startedMatch(2);
  // Sends turns 0 to 99, enough for hashes of ticks up to 100 to be accepted.
  for (int k = 0; k < 100; ++k) advance(100);
  say(conns[0], {{"t", "hash"}, {"tick", 50}, {"h", 1234}});
  say(conns[1], {{"t", "hash"}, {"tick", 50}, {"h", 1234}});
  EXPECT_TRUE(got(conns[0], "desync").empty());
  say(conns[0], {{"t", "hash"}, {"tick", 100}, {"h", 77}});
  say(conns[1], {{"t", "hash"}, {"tick", 100}, {"h", 78}});
  EXPECT_EQ(got(conns[0], "desync"), (std::vector<Json>{{{"t", "desync"}, {"tick", 100}}}));
  EXPECT_EQ(got(conns[1], "desync").size(), 1u);
  // Tick 50 had matched with 1234; a differing late hash brings no second desync, and the later
  // welcome still names 100.
  say(conns[1], {{"t", "hash"}, {"tick", 50}, {"h", 1}});  // the first desync is the one kept
  EXPECT_EQ(got(conns[0], "desync").size(), 1u);

  relay->closed(conns[1], now);
  const ConnId back = joinId(last(conns[0], "lobby")["id"], 2);
  EXPECT_EQ(last(back, "welcome")["desync"], 100);
}

TEST_F(RelayTest, HashesOfAClientFarBehindAreStillCompared) {
  auto conns = startedMatch(2);
  for (int k = 0; k < 3000; ++k) advance(1);
  // The hash for 2950 comes first, so those for tick 50, 2900 ticks older, must still be kept and
  // compared.
  say(conns[0], {{"t", "hash"}, {"tick", 2950}, {"h", 1}});
  say(conns[1], {{"t", "hash"}, {"tick", 50}, {"h", 1}});
  say(conns[0], {{"t", "hash"}, {"tick", 50}, {"h", 2}});
  EXPECT_EQ(last(conns[1], "desync")["tick"], 50);
}

TEST_F(RelayTest, HashesForTicksNotYetRelayedAreIgnored) {
  auto conns = startedMatch(2);
  advance(100);
  // Only one turn has gone out, so tick 50 lies ahead and the differing hashes are dropped. The
  // string "1" is not a number.
  say(conns[0], {{"t", "hash"}, {"tick", 50}, {"h", 1}});
  say(conns[1], {{"t", "hash"}, {"tick", 50}, {"h", 2}});
  say(conns[1], {{"t", "hash"}, {"tick", "1"}, {"h", 2}});
  EXPECT_TRUE(got(conns[0], "desync").empty());
}

TEST_F(RelayTest, EndReportsAreGatheredIntoOneOver) {
  auto conns = startedMatch(3);
  const Json w = last(conns[0], "welcome");
  const Json winnersA = {w["seats"][0]};
  const Json winnersB = {w["seats"][1]};
  advance(100);
  // Seats 0 and 2 name winnersA and seat 1 winnersB, so A wins two to one; had the second report
  // of seat 0 replaced its first, B would have won.
  say(conns[0], {{"t", "over"}, {"result", {{"winners", winnersA}, {"ticks", 900}}}});
  say(conns[0], {{"t", "over"}, {"result", {{"winners", winnersB}, {"ticks", 900}}}});  // one report each
  say(conns[1], {{"t", "over"}, {"result", {{"winners", winnersB}, {"ticks", 900}}}});
  EXPECT_TRUE(got(conns[0], "over").empty());
  say(conns[2], {{"t", "over"}, {"result", {{"winners", winnersA}, {"ticks", 900}}}});
  for (ConnId c : conns)
    EXPECT_EQ(got(c, "over"), (std::vector<Json>{{{"t", "over"}, {"result", {{"winners", winnersA}, {"ticks", 900}}}}}));
  // The room is back between matches: not started, nobody ready, no more turns.
  EXPECT_EQ(last(conns[0], "lobby")["started"], false);
  const auto turns = got(conns[0], "turn").size();
  advance(100);
  EXPECT_EQ(got(conns[0], "turn").size(), turns);
}

TEST_F(RelayTest, MalformedEndReportsAreIgnored) {
  // With one seat a single accepted report would end the match at once, so any bad result let
  // through would show.
  auto conns = startedMatch(1);
  for (const Json& result : {Json(), Json("won"), Json{{"ticks", 5}}, Json{{"winners", "p1"}},
                             Json{{"winners", {1, 2}}}, Json{{"winners", Json::array()}, {"ticks", "5"}}})
    say(conns[0], {{"t", "over"}, {"result", result}});
  EXPECT_TRUE(got(conns[0], "over").empty());
}

TEST_F(RelayTest, AnAwayPlayerDoesNotHoldUpTheEnd) {
  auto conns = startedMatch(2);
  // The connection is closed without a leave, so the seat stays taken, but only players still
  // connected are waited for.
  relay->closed(conns[1], now);
  say(conns[0], {{"t", "over"}, {"result", {{"winners", Json::array()}, {"ticks", 10}}}});
  EXPECT_EQ(got(conns[0], "over").size(), 1u);
}

TEST_F(RelayTest, ThePlayerWhoNeverReportsIsWaitedForOnlySoLong) {
  settings.overTimeoutMs = 3000;
  makeRelay();
  auto conns = startedMatch(2);
  say(conns[0], {{"t", "over"}, {"result", {{"winners", Json::array()}, {"ticks", 10}}}});
  // 2000 ms is short of the 3000 allowed, 3500 is past it; then the one report decides, and the
  // silent player gets the result too.
  advance(2000);
  EXPECT_TRUE(got(conns[0], "over").empty());
  advance(1500);
  EXPECT_EQ(got(conns[0], "over").size(), 1u);
  EXPECT_EQ(got(conns[1], "over").size(), 1u);
}

TEST_F(RelayTest, MatchWhosePlayersAllLeftEndsForWhoeverWaits) {
  auto conns = startedMatch(2);
  // This member has no seat, so it cannot end the match itself; the match has to end because no
  // seated player is left.
  const ConnId late = joinCode(last(conns[0], "lobby")["code"], 9);
  say(conns[0], {{"t", "leave"}});
  say(conns[1], {{"t", "leave"}});
  advance(300);
  EXPECT_EQ(last(late, "lobby")["started"], false);
  EXPECT_EQ(last(late, "lobby")["members"].size(), 1u);
}

}  // namespace
}  // namespace qv::server::test
