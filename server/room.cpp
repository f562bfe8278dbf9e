// Rooms: creating and joining, the members' choices, chat, leaving.
#include <algorithm>

#include "server/relay.h"

namespace qv::server {

namespace {

// Room ids and codes: 32 letters each, without look-alikes in the codes.
constexpr std::string_view kIdAlphabet = "abcdefghijkmnpqrstuvwxyz23456789";
constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
// Bounds both one change and the merged result, so settings can't grow past 64 keys through many
// small changes.
constexpr std::size_t kMaxSettings = 64;
// In bytes, and used for keys as well as string values.
constexpr std::size_t kMaxSettingText = 64;
constexpr std::size_t kMaxPresetText = 32;

// Merges `changes` into `settings`; a null value removes its key. The whole
// change is refused (false, nothing changed) if it is not an object of
// short keys and short scalar values, if it would make the settings too
// large, or if it sets another member's civilisation ("civ." + id): a member
// only speaks for itself.
bool mergeSettings(Json& settings, const Json& changes, const std::string& memberId) {
  if (!changes.is_object() || changes.size() > kMaxSettings) return false;
  for (const auto& [key, value] : changes.items()) {
    if (key.empty() || key.size() > kMaxSettingText) return false;
    // Searching backwards from position 0 makes this a prefix test: member p1 may change "civ.p1",
    // but "civ.p2" or a bare "civ." refuses the whole change.
    if (key.rfind("civ.", 0) == 0 && key != "civ." + memberId) return false;
    const bool scalar = value.is_null() || value.is_boolean() || value.is_number() ||
                        (value.is_string() && value.get_ref<const std::string&>().size() <= kMaxSettingText);
    if (!scalar) return false;
  }
  // The work is done on a copy because the final size is known only after the removals and
  // additions. With 64 keys, a change that removes one and adds another still fits; one that just
  // adds a key makes 65 and leaves `settings` untouched.
  Json merged = settings;
  for (const auto& [key, value] : changes.items()) {
    if (value.is_null())
      merged.erase(key);
    else
      merged[key] = value;
  }
  if (merged.size() > kMaxSettings) return false;
  settings = std::move(merged);
  return true;
}

}  // namespace

bool Match::seated(const std::string& id) const { return std::find(seats.begin(), seats.end(), id) != seats.end(); }

// The pointer leads into `members`, so adding or removing a member can make it invalid. Null if
// the id is not in the room.
Member* Room::member(const std::string& id) {
  for (Member& m : members)
    if (m.id == id) return &m;
  return nullptr;
}

Member* Room::memberByGuest(const std::string& guest) {
  for (Member& m : members)
    if (m.guest == guest) return &m;
  return nullptr;
}

bool Room::anyonePresent() const {
  return std::any_of(members.begin(), members.end(), [](const Member& m) { return m.conn.has_value(); });
}

// Sets up the room completely before attach() sends the first lobby message. The creator becomes
// p1 and, as first in `members`, the head.
void Relay::createRoom(ConnId id, Conn& c, const Json& params, const std::string& name) {
  if (static_cast<int64_t>(rooms_.size()) >= settings_.maxRooms) return refuse(id, "server full");
  std::string roomId, code;
  // Draws again until the id is unused; the code below is checked against `codes_` in the same
  // way, since both are used as map keys.
  do roomId = randomToken(16, kIdAlphabet);
  while (rooms_.count(roomId));
  do code = randomToken(6, kCodeAlphabet);
  while (codes_.count(code));

  Room& room = rooms_[roomId];
  room.id = roomId;
  room.code = code;
  codes_[code] = roomId;
  const std::string* roomName = jsonString(params, "lobby_name");
  room.name = cleanName(roomName ? *roomName : "", 40, name + "'s room");
  const auto listed = params.find("listed");
  // A missing or non-boolean value leaves the room unlisted.
  room.listed = listed != params.end() && listed->is_boolean() && listed->get<bool>();
  const std::string* entry = jsonString(params, "entry");
  // Any other value, or none, gives an open room.
  room.inviteOnly = entry && *entry == "invite";

  Member m;
  // The counter only goes up, so an id is not reused in the room: if p2 leaves, the next newcomer
  // is still p3.
  m.id = "p" + std::to_string(room.nextMember++);
  m.guest = c.guest;
  m.name = name;
  room.members.push_back(m);
  if (const auto settings = params.find("settings"); settings != params.end())
    mergeSettings(room.settings, *settings, m.id);  // unusable settings leave the room's empty
  log_({{"event", "room created"}, {"conn", id}, {"room", roomId}, {"listed", room.listed}});
  attach(id, c, room, room.members.back());
}

// The kicked check comes first and applies to everyone. A guest who is still a member then skips
// the invite and capacity checks, because the place is already theirs, and keeps the old id and
// name.
void Relay::joinRoom(ConnId id, Conn& c, Room& room, bool byCode, const std::string& name) {
  if (room.kicked.count(c.guest)) return refuse(id, "kicked");
  Member* m = room.memberByGuest(c.guest);
  if (m) {
    log_({{"event", "rejoined"}, {"conn", id}, {"room", room.id}, {"member", m->id}});
  } else {
    if (room.inviteOnly && !byCode) return refuse(id, "invite only");
    // Away members count too: with a capacity of 8, six present and two away make the room full.
    if (static_cast<int64_t>(room.members.size()) >= settings_.roomCapacity) return refuse(id, "room full");
    Member fresh;
    fresh.id = "p" + std::to_string(room.nextMember++);
    fresh.guest = c.guest;
    fresh.name = name;
    room.members.push_back(fresh);
    // Taken after the push, which may move the whole vector.
    m = &room.members.back();
    log_({{"event", "joined"}, {"conn", id}, {"room", room.id}, {"member", m->id}});
  }
  attach(id, c, room, *m);
  // Passing, not final: a member without a seat waits in the room for the next match.
  if (room.match && !room.match->seated(m->id)) out_.send(id, textOf({{"t", "error"}, {"msg", "match in progress"}}));
}

// Links both sides, the member to its connection and the connection to its room and member id. A
// seated member gets the lobby first and then the welcome to the running match.
void Relay::attach(ConnId id, Conn& c, Room& room, Member& m) {
  // The newest connection of a member wins (the old one may be a socket
  // that died without the server noticing yet).
  if (m.conn && *m.conn != id) {
    if (auto old = conns_.find(*m.conn); old != conns_.end()) {
      // The old connection forgets its room before it is dropped, so it no longer points at a
      // member that now belongs to the new one.
      old->second.room.clear();
      old->second.member.clear();
    }
    dropConn(*m.conn, "replaced by a new connection");
  }
  // Set before pushLobby(), so this member receives the lobby and is shown as present in it.
  m.conn = id;
  c.room = room.id;
  c.member = m.id;
  pushLobby(room);
  if (room.match && room.match->seated(m.id)) sendWelcome(room, m);
}

// Handles the room's own message types and hands the rest to matchMessage() if the sender has a
// seat. `m` refers into `room.members`, so it must not be used once a member has been removed.
void Relay::roomMessage(ConnId id, Conn& c, Room& room, Member& m, const std::string& type, const Json& e,
                        int64_t nowMs) {
  const auto member = [&](const char* key) -> const Json* {
    const auto it = e.find(key);
    return it == e.end() ? nullptr : &*it;
  };
  if (type == "settings") {
    const Json* changes = member("settings");
    if (!changes || !mergeSettings(room.settings, *changes, m.id)) {
      ++c.dropped;
      return;
    }
    // Readiness was given for the old settings, so any accepted change asks everyone again.
    for (Member& each : room.members) each.ready = false;
    pushLobby(room);
  } else if (type == "ready") {
    const Json* ready = member("ready");
    if (!ready || !ready->is_boolean() || room.match) {
      ++c.dropped;
      return;
    }
    m.ready = ready->get<bool>();
    pushLobby(room);
  } else if (type == "start") {
    if (room.match) return;
    const Json* force = member("force");
    // Force counts only when it is true and comes from the head; otherwise the start needs
    // everyone to be ready.
    const bool forced = force && force->is_boolean() && force->get<bool>() && room.members.front().id == m.id;
    // Away members are not waited for. The sender is, so a start from a member who is not ready
    // does nothing unless forced.
    const bool everyoneReady = std::all_of(room.members.begin(), room.members.end(),
                                           [](const Member& each) { return !each.conn || each.ready; });
    if (forced || everyoneReady) startMatch(room, nowMs);
  } else if (type == "leave") {
    log_({{"event", "left"}, {"conn", id}, {"room", room.id}, {"member", m.id}});
    c.room.clear();
    c.member.clear();
    // The id is copied because erasing shifts the members, and a reference to `m.id` could change
    // while it is still being compared.
    removeMember(room, std::string(m.id));
    if (room.members.empty())
      closeRoom(std::string(room.id));
    else
      pushLobby(room);
  } else if (type == "chat") {
    const std::string* preset = jsonString(e, "preset");
    if (!preset || preset->empty() || preset->size() > kMaxPresetText) {
      ++c.dropped;
      return;
    }
    toPresent(room, textOf({{"t", "chat"}, {"from", m.id}, {"name", m.name}, {"preset", *preset}}));
  } else if (type == "kick") {
    // The head may remove a member between matches; the member cannot come back.
    const std::string* target = jsonString(e, "id");
    Member* victim = target ? room.member(*target) : nullptr;
    // Kicking needs the head, no match, and a target in the room other than the head.
    if (room.match || room.members.front().id != m.id || !victim || victim->id == m.id) {
      ++c.dropped;
      return;
    }
    // Stored by guest id because a member id belongs to one stay; joinRoom() checks this set.
    room.kicked.insert(victim->guest);
    if (victim->conn) {
      Conn& gone = conns_[*victim->conn];
      gone.room.clear();
      gone.member.clear();
      refuse(*victim->conn, "kicked");
    }
    log_({{"event", "kicked"}, {"room", room.id}, {"member", victim->id}});
    removeMember(room, std::string(victim->id));
    pushLobby(room);
  } else if (room.match && room.match->seated(m.id)) {
    matchMessage(room, m, type, e, nowMs);
  } else {
    ++c.dropped;
  }
}

// Leaves the match's seats as they are. References to members are invalid after the erase.
void Relay::removeMember(Room& room, const std::string& memberId) {
  std::erase_if(room.members, [&](const Member& m) { return m.id == memberId; });
  // The start or the end may now be agreed by everyone still here.
  checkLoaded(room);
  checkOver(room);
}

// Connections stay open and merely lose their room. An unknown id does nothing.
void Relay::closeRoom(const std::string& roomId) {
  const auto it = rooms_.find(roomId);
  if (it == rooms_.end()) return;
  for (const Member& m : it->second.members)
    if (m.conn)
      if (auto c = conns_.find(*m.conn); c != conns_.end()) c->second.room.clear();
  // The code is read from the room, so this has to come before the room is erased.
  codes_.erase(it->second.code);
  log_({{"event", "room closed"}, {"room", roomId}});
  rooms_.erase(it);
}

void Relay::pushLobby(Room& room) {
  Json members = Json::array();
  for (const Member& m : room.members)
    members.push_back({{"id", m.id}, {"name", m.name}, {"present", m.conn.has_value()}, {"ready", m.ready}});
  // The shared part is dumped once. For p2, dropping its opening brace and putting {"you":"p2", in
  // front gives one valid object, so the members' list is not serialised again for each receiver.
  const std::string common = Json{{"t", "lobby"},
                                  {"id", room.id},
                                  {"name", room.name},
                                  {"code", room.code},
                                  {"listed", room.listed},
                                  {"entry", room.inviteOnly ? "invite" : "open"},
                                  {"capacity", settings_.roomCapacity},
                                  {"started", room.match.has_value()},
                                  {"settings", room.settings},
                                  {"members", members}}
                                 .dump();
  // Only "you" differs between the members: splice it in front.
  for (const Member& m : room.members)
    if (m.conn)
      out_.send(*m.conn, std::make_shared<const std::string>("{\"you\":" + Json(m.id).dump() + "," + common.substr(1)));
}

void Relay::toMember(const Member& m, const Text& text) {
  if (m.conn) out_.send(*m.conn, text);
}

// Away members are skipped by toMember(); the others share one text.
void Relay::toPresent(const Room& room, const Text& text) {
  for (const Member& m : room.members) toMember(m, text);
}

}  // namespace qv::server
