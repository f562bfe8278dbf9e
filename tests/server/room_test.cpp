// Rooms: create, join, the lobby state, settings, readiness, start, chat,
// leave, kick and the errors a client recognises.
#include "tests/server/relay_fixture.h"

namespace qv::server::test {
namespace {

// Follows a room from its creation to the departure of its last member, mostly through the "lobby"
// message that the relay pushes to the members when the room changes. Tests act on one connection
// and read the newest lobby on another, which shows both that the change happened and that it was
// passed on. Members appear in the order they joined and the first is the head, so index 0 and 1
// stand for the creator and the first guest to join. Ids and codes are taken from those messages,
// as a client would do it.
TEST_F(RelayTest, CreatingARoomAnswersWithItsLobbyState) {
  const ConnId a = create(1);
  const Json lobby = last(a, "lobby");
  ASSERT_TRUE(lobby.is_object());
  EXPECT_FALSE(lobby["id"].get<std::string>().empty());
  EXPECT_EQ(lobby["code"].get<std::string>().size(), 6u);
  EXPECT_EQ(lobby["name"], "Room");
  EXPECT_EQ(lobby["started"], false);
  EXPECT_EQ(lobby["settings"], (Json{{"map", "earth"}, {"seed", 1}}));
  ASSERT_EQ(lobby["members"].size(), 1u);
  // The whole member is compared, so an extra field, such as a guest id, would fail here.
  EXPECT_EQ(lobby["members"][0], (Json{{"id", lobby["you"]}, {"name", "Player 1"}, {"present", true}, {"ready", false}}));
}

TEST_F(RelayTest, RoomWithoutANameIsNamedAfterItsCreator) {
  const ConnId a = hello({{"lobby_create", true}, {"name", "Ada"}}, 1);
  EXPECT_EQ(last(a, "lobby")["name"], "Ada's room");
}

TEST_F(RelayTest, JoiningByCodeOrIdPushesTheRoomToEveryMember) {
  const ConnId a = create(1);
  const Json first = last(a, "lobby");
  const ConnId b = joinCode(first["code"], 2);
  // Codes are matched whatever their case.
  std::string lower = first["code"];
  // tolower() is undefined for negative values, which a plain char may hold, hence the cast.
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const ConnId c = joinCode(lower, 3);
  const ConnId d = joinId(first["id"], 4);
  // The earlier members are checked as well: a's newest lobby shows 4 members only if each later
  // join was pushed to it.
  for (ConnId conn : {a, b, c, d}) {
    const Json lobby = last(conn, "lobby");
    ASSERT_EQ(lobby["members"].size(), 4u);
    EXPECT_EQ(lobby["id"], first["id"]);
  }
  // The lists are the same for all, and only "you" differs: the first entry for a and the fourth
  // for d.
  EXPECT_EQ(last(a, "lobby")["you"], last(a, "lobby")["members"][0]["id"]);
  EXPECT_EQ(last(d, "lobby")["you"], last(d, "lobby")["members"][3]["id"]);
  EXPECT_NE(last(b, "lobby")["you"], last(c, "lobby")["you"]);
}

TEST_F(RelayTest, JoinErrorsNameTheirSituation) {
  // With two places, one join fills the open room, while the invite-only room keeps one free and
  // cannot be refused as full.
  settings.roomCapacity = 2;
  makeRelay();
  const ConnId open_ = create(1);
  const Json openRoom = last(open_, "lobby");
  const ConnId invite = hello({{"lobby_create", true}, {"entry", "invite"}}, 2);
  const Json inviteRoom = last(invite, "lobby");

  struct Case {
    // Only names the case in failure messages.
    std::string what;
    Json params;
    std::string error;
    bool closes;
  };
  joinCode(openRoom["code"], 3);  // the open room is now full
  const std::vector<Case> cases = {
      {"unknown id", {{"lobby", "nosuchroom"}}, "room not found", true},
      {"unknown code", {{"lobby_code", "ZZZZZZ"}}, "room not found", true},
      {"full room", {{"lobby", openRoom["id"]}}, "room full", true},
      {"invite-only room by id", {{"lobby", inviteRoom["id"]}}, "invite only", true},
  };
  int guest = 10;
  for (const Case& k : cases) {
    // Each case uses a new guest, because a guest who is already a member would be rejoining
    // rather than joining.
    const ConnId c = hello(k.params, guest++);
    EXPECT_EQ(errors(c), std::vector<std::string>{k.error}) << k.what;
    EXPECT_EQ(isClosed(c), k.closes) << k.what;
    EXPECT_TRUE(got(c, "lobby").empty()) << k.what;
  }
  // The code is the invitation.
  const ConnId invited = joinCode(inviteRoom["code"], 20);
  EXPECT_TRUE(errors(invited).empty());
  EXPECT_EQ(last(invited, "lobby")["members"].size(), 2u);
}

TEST_F(RelayTest, JoiningARunningMatchWaitsInTheRoom) {
  auto conns = startedMatch(2);
  const ConnId late = joinCode(last(conns[0], "lobby")["code"], 9);
  EXPECT_EQ(errors(late), std::vector<std::string>{"match in progress"});
  EXPECT_FALSE(isClosed(late));
  // The room state came first, so the passing notice is the latest word.
  EXPECT_EQ(out.sent[late].back()["t"], "error");
  EXPECT_EQ(last(late, "lobby")["started"], true);
  EXPECT_TRUE(got(late, "welcome").empty());
  // Lets the running match go on for a while, so that a turn sent to the latecomer by mistake
  // would have a chance to show.
  advance(100);
  EXPECT_TRUE(got(late, "turn").empty());
}

TEST_F(RelayTest, SettingsMergeAndClearEveryonesReady) {
  const ConnId a = create(1);
  const ConnId b = joinCode(last(a, "lobby")["code"], 2);
  const std::string you = last(b, "lobby")["you"];
  say(a, {{"t", "ready"}, {"ready", true}});
  say(b, {{"t", "ready"}, {"ready", true}});
  // Shows that the flags were really set, so finding them false below is the work of the settings
  // change.
  EXPECT_EQ(last(a, "lobby")["members"][1]["ready"], true);

  // One message sets, adds and removes: seed goes from 1 to 12345, the member's own civ key is
  // new, and null takes map out.
  say(b, {{"t", "settings"}, {"settings", {{"seed", 12345}, {"civ." + you, 3}, {"map", nullptr}}}});
  const Json lobby = last(a, "lobby");
  EXPECT_EQ(lobby["settings"], (Json{{"seed", 12345}, {"civ." + you, 3}}));
  EXPECT_EQ(lobby["members"][0]["ready"], false);
  EXPECT_EQ(lobby["members"][1]["ready"], false);
}

TEST_F(RelayTest, SettingsThatSpeakForAnotherMemberOrAreNotFlatAreRefusedWhole) {
  const ConnId a = create(1);
  const ConnId b = joinCode(last(a, "lobby")["code"], 2);
  const std::string head = last(a, "lobby")["you"];
  const Json before = last(a, "lobby")["settings"];
  // Counting the pushes also catches a refusal that leaves the settings alone but still sends the
  // lobby to everyone.
  const auto pushes = got(a, "lobby").size();
  // The first change pairs a key of another member with a harmless seed, and the seed must not get
  // through either. The others hold a list, an object, a text that is too long, a list in place of
  // the settings and a key that is too long.
  for (const Json& changes : {Json{{"civ." + head, 1}, {"seed", 5}}, Json{{"seed", {1, 2}}},
                              Json{{"seed", {{"n", 1}}}}, Json{{"name", std::string(100, 'x')}}, Json{1, 2},
                              Json{{std::string(100, 'k'), 1}}})
    say(b, {{"t", "settings"}, {"settings", changes}});
  EXPECT_EQ(got(a, "lobby").size(), pushes);
  EXPECT_EQ(last(a, "lobby")["settings"], before);
}

TEST_F(RelayTest, StartWaitsForEveryPresentMemberUnlessTheHeadForces) {
  const ConnId a = create(1);
  const ConnId b = joinCode(last(a, "lobby")["code"], 2);
  const ConnId c = joinCode(last(a, "lobby")["code"], 3);
  say(a, {{"t", "ready"}, {"ready", true}});
  // Only a is ready at this point, so a plain start from b has to wait.
  say(b, {{"t", "start"}});
  say(b, {{"t", "start"}, {"force", true}});  // only the head may force
  EXPECT_EQ(last(a, "lobby")["started"], false);

  // An away member does not hold the others back, and gets no seat.
  relay->closed(c, now);
  say(b, {{"t", "ready"}, {"ready", true}});
  // Any member may start once all who are present are ready; b is not the head.
  say(b, {{"t", "start"}});
  EXPECT_EQ(last(a, "lobby")["started"], true);
  // Three members are in the room, but seats go to the two who are present.
  EXPECT_EQ(last(a, "welcome")["seats"].size(), 2u);
}

TEST_F(RelayTest, HeadMayForceTheStart) {
  const ConnId a = create(1);
  const ConnId b = joinCode(last(a, "lobby")["code"], 2);
  // Nobody is ready here, and both members still get a seat.
  say(a, {{"t", "start"}, {"force", true}});
  EXPECT_EQ(last(b, "lobby")["started"], true);
  EXPECT_EQ(last(b, "welcome")["seats"].size(), 2u);
}

TEST_F(RelayTest, ChatIsRelayedToTheRoomWithSenderAndPreset) {
  const ConnId a = create(1);
  const ConnId b = joinCode(last(a, "lobby")["code"], 2);
  const ConnId other = create(3);
  // The sender claims another id and name; the expected message below has the ones the room knows
  // for b.
  say(b, {{"t", "chat"}, {"preset", "gl"}, {"from", "p1"}, {"name", "Liar"}});
  const Json expected{{"t", "chat"}, {"from", last(b, "lobby")["you"]}, {"name", "Player 2"}, {"preset", "gl"}};
  EXPECT_EQ(last(a, "chat"), expected);
  // The sender gets its own chat back as well.
  EXPECT_EQ(last(b, "chat"), expected);
  EXPECT_TRUE(got(other, "chat").empty());
  say(b, {{"t", "chat"}});
  say(b, {{"t", "chat"}, {"preset", ""}});
  // A chat with a missing or empty preset is dropped, so the first one remains the only one.
  EXPECT_EQ(got(a, "chat").size(), 1u);
}

TEST_F(RelayTest, LeavingRemovesTheMemberAndTheLastOneClosesTheRoom) {
  const ConnId a = create(1);
  const Json room = last(a, "lobby");
  const ConnId b = joinCode(room["code"], 2);
  say(a, {{"t", "leave"}});
  const Json lobby = last(b, "lobby");
  ASSERT_EQ(lobby["members"].size(), 1u);
  EXPECT_EQ(lobby["members"][0]["id"], lobby["you"]);  // b is the head now
  say(a, {{"t", "chat"}, {"preset", "hi"}});          // no longer heard in the room
  EXPECT_TRUE(got(b, "chat").empty());
  say(b, {{"t", "leave"}});
  EXPECT_TRUE(relay->rooms().empty());
  // The code stops working together with the room.
  EXPECT_EQ(errors(joinCode(room["code"], 3)), std::vector<std::string>{"room not found"});
}

TEST_F(RelayTest, HeadMayKickAMemberWhoCannotComeBack) {
  const ConnId a = create(1);
  const Json room = last(a, "lobby");
  const ConnId b = joinCode(room["code"], 2);
  const ConnId c = joinCode(room["code"], 3);
  // Read before the kick, because the head names the member by this id and not by connection.
  const std::string bId = last(b, "lobby")["you"];
  say(c, {{"t", "kick"}, {"id", bId}});  // not the head
  EXPECT_EQ(last(a, "lobby")["members"].size(), 3u);
  say(a, {{"t", "kick"}, {"id", bId}});
  EXPECT_EQ(errors(b), std::vector<std::string>{"kicked"});
  EXPECT_TRUE(isClosed(b));
  EXPECT_EQ(last(a, "lobby")["members"].size(), 2u);
  // The room is open to all and has places left, so only the memory of the kick can refuse this
  // guest.
  EXPECT_EQ(errors(joinId(room["id"], 2)), std::vector<std::string>{"kicked"});
}

TEST_F(RelayTest, MemberWhoDropsStaysAwayAndRejoinsAsItself) {
  const ConnId a = create(1);
  const Json room = last(a, "lobby");
  const ConnId b = joinCode(room["code"], 2);
  const std::string bId = last(b, "lobby")["you"];
  relay->closed(b, now);
  EXPECT_EQ(last(a, "lobby")["members"][1]["present"], false);
  // Only the guest id ties this connection to the earlier one; the member id it gets back must be
  // the same.
  const ConnId back = joinId(room["id"], 2);
  EXPECT_EQ(last(back, "lobby")["you"], bId);
  EXPECT_EQ(last(a, "lobby")["members"].size(), 2u);
  // The member keeps its place in the list instead of being added at the end.
  EXPECT_EQ(last(a, "lobby")["members"][1]["present"], true);
}

TEST_F(RelayTest, NewConnectionOfAMemberReplacesTheOldOne) {
  const ConnId a = create(1);
  const ConnId b = joinCode(last(a, "lobby")["code"], 2);
  const ConnId again = joinId(last(a, "lobby")["id"], 2);
  EXPECT_TRUE(isClosed(b));
  EXPECT_EQ(last(a, "lobby")["members"].size(), 2u);
  // A socket's end may be reported after its replacement is in use, so it must count only for the
  // connection that still speaks for the member.
  relay->closed(b, now);  // the old socket's end does not make the member away
  EXPECT_EQ(last(a, "lobby")["members"][1]["present"], true);
  say(again, {{"t", "chat"}, {"preset", "hi"}});
  EXPECT_EQ(got(a, "chat").size(), 1u);
}

TEST_F(RelayTest, AwayMembersAreLetGoBetweenMatches) {
  settings.awayTimeoutMs = 10'000;
  makeRelay();
  const ConnId a = create(1);
  const ConnId b = joinCode(last(a, "lobby")["code"], 2);
  relay->closed(b, now);
  // One second past the time limit; a is still connected, so the room itself stays.
  advance(11'000);
  EXPECT_EQ(last(a, "lobby")["members"].size(), 1u);
}

TEST_F(RelayTest, ListingShowsListedRoomsAndTheGuestsOwn) {
  const ConnId pub = create(1, true);
  const ConnId priv = create(2, false);
  const ConnId other = create(3, false);
  // The room is unlisted and now has nobody present, so it can appear only because guest 2 still
  // belongs to it.
  relay->closed(priv, now);  // away, but still a member
  (void)other;
  const ConnId browser = hello({{"browse", true}}, 2);
  const Json open = last(browser, "listing")["open"];
  // Two of the three rooms: the listed one and the guest's own. The unlisted room of guest 3 is
  // left out.
  ASSERT_EQ(open.size(), 2u);
  std::map<std::string, Json> byId;
  // Looked up by id, so the test does not depend on the order of the listing.
  for (const Json& r : open) byId[r["room"]] = r;
  const Json pubRoom = byId.at(last(pub, "lobby")["id"]);
  EXPECT_EQ(pubRoom, (Json{{"room", last(pub, "lobby")["id"]}, {"name", "Room"}, {"players", 1}, {"capacity", 8},
                           {"live", false}, {"member", false}}));
  const Json mine = byId.at(last(priv, "lobby")["id"]);
  EXPECT_EQ(mine["member"], true);
  // Counts those present, not the members: the only member is away.
  EXPECT_EQ(mine["players"], 0);
  // The code lets a guest into a room, so a listing must not give it away.
  EXPECT_FALSE(open.dump().find(last(pub, "lobby")["code"].get<std::string>()) != std::string::npos);
}

}  // namespace
}  // namespace qv::server::test
