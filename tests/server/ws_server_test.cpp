// quorvale-server as a program: health endpoint, hostile traffic, time and
// size limits, shutdown. Each test starts its own server on a free port.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "tools/netclient/peer.h"
#include "tools/netclient/server_process.h"

namespace qv::server::test {
namespace {

using namespace std::chrono_literals;
using netclient::newGuestId;
using netclient::Peer;
using netclient::runUntil;
using netclient::ServerProcess;

// Sends raw bytes to the port and returns what comes back before the
// server closes (or the time runs out).
std::string rawExchange(int port, const std::string& bytes, std::chrono::milliseconds limit = 5s) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A refused connection gives a text of its own, which cannot be mistaken for a server that
  // closed without answering.
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return "<refused>";
  }
  for (std::size_t sent = 0; sent < bytes.size();) {
    // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
    // closed by the server into an error return; otherwise SIGPIPE would end the whole test
    // program.
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    // A failed send is no reason to give up, since the server may have answered before it stopped
    // reading.
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  std::string reply;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char buffer[4096];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // Waits in slices of 50 ms so that the deadline is looked at again even if nothing arrives.
    if (poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    // Zero means the server closed and a negative value that the connection broke; either way what
    // came so far is returned.
    if (n <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return reply;
}

Json health(int port) {
  const std::string reply = rawExchange(port, "GET /health HTTP/1.1\r\nHost: localhost\r\n\r\n");
  const auto body = reply.find("\r\n\r\n");
  // Any answer other than a complete 200 gives a null Json, which no expected value equals.
  if (reply.rfind("HTTP/1.1 200", 0) != 0 || body == std::string::npos) return Json();
  // The 4 skips the blank line that ends the headers. With exceptions turned off, a body that is
  // not JSON gives a discarded value instead of throwing.
  return Json::parse(reply.substr(body + 4), nullptr, false);
}

class WsServerTest : public ::testing::Test {
 protected:
  // Each peer gets a new guest id, so peers with the same name are still different guests. Call
  // start() first, because the address comes from the running server.
  std::unique_ptr<Peer> peer(const std::string& name = "Tester") {
    return std::make_unique<Peer>(loop, server->url(), newGuestId(), name);
  }
  void start(const std::vector<std::string>& args = {}) { server = std::make_unique<ServerProcess>(QV_SERVER_PROGRAM, args); }

  // Declared before the server and outlives the peers, which are local to the tests and work on
  // this loop.
  EventLoop loop;
  std::unique_ptr<ServerProcess> server;
};

TEST_F(WsServerTest, HealthEndpointCountsRoomsAndConnections) {
  start();
  // The uptime cannot be known in advance, so it is taken from a second request, while the other
  // fields must match exactly. Zero connections also shows that the health request does not count
  // itself.
  EXPECT_EQ(health(server->port()), (Json{{"status", "ok"}, {"rooms", 0}, {"matches", 0}, {"players", 0},
                                          {"connections", 0}, {"uptimeSeconds", health(server->port())["uptimeSeconds"]}}));
  auto a = peer();
  a->open({{"lobby_create", true}});
  ASSERT_TRUE(runUntil(loop, [&] { return a->lobby.is_object(); }, 10s));
  const Json h = health(server->port());
  EXPECT_EQ(h["rooms"], 1);
  EXPECT_EQ(h["players"], 1);
  // Only the peer's WebSocket counts, not the HTTP request that asks.
  EXPECT_EQ(h["connections"], 1);
  EXPECT_NE(rawExchange(server->port(), "GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n").find("404"), std::string::npos);
}

TEST_F(WsServerTest, HostileTrafficNeverBringsTheServerDown) {
  // Low limits let a few kilobytes or a short burst reach them.
  start({"--max-message-bytes", "4096", "--rate", "20", "--burst", "40"});
  std::mt19937 rng(11);
  // Raw bytes, an endless header, a body where none belongs, a bare upgrade.
  for (int k = 0; k < 5; ++k) {
    std::string junk(1 + rng() % 5000, '\0');
    for (char& ch : junk) ch = static_cast<char>(rng());
    rawExchange(server->port(), junk, 300ms);
  }
  // The header is far longer than any sensible request; what matters is that it does not get a
  // normal answer.
  EXPECT_EQ(rawExchange(server->port(), "GET / HTTP/1.1\r\nX: " + std::string(100'000, 'a') + "\r\n\r\n", 2s).find("200"),
            std::string::npos);
  // The replies to this and the next request are not checked: the test wants the server to be
  // still working at the end.
  rawExchange(server->port(), "POST /health HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", 1s);
  rawExchange(server->port(), "GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n", 1s);

  // Over WebSocket: a member of a room sends everything wrong.
  auto a = peer("A");
  auto b = peer("B");
  a->open({{"lobby_create", true}});
  ASSERT_TRUE(runUntil(loop, [&] { return a->lobby.is_object(); }, 10s));
  b->open({{"lobby_code", a->lobby["code"]}});
  ASSERT_TRUE(runUntil(loop, [&] { return b->lobby.is_object(); }, 10s));
  // Sends on the connection directly, because these messages are ones a proper client would not
  // produce.
  ServerConnection& conn = *a->connection();
  for (const Json& wrong : {Json{{"t", "settings"}, {"settings", "all"}}, Json{{"t", 7}}, Json{{"t", "ready"}, {"ready", 1}},
                            Json{{"t", "kick"}, {"id", Json::object()}}, Json{{"t", "input"}, {"payload", "???"}},
                            Json{{"t", "chat"}, {"preset", Json::array()}}, Json::object()})
    conn.sendRaw(wrong);
  conn.transport->send("definitely not json");
  conn.say("hi");
  // Messages on one connection arrive in order, so seeing the chat at b proves that the bad ones
  // before it were dealt with and did not cost a its connection.
  ASSERT_TRUE(runUntil(loop, [&] { return !b->received.empty() && b->received.back().value("t", "") == "chat"; }, 10s));
  EXPECT_TRUE(a->connected());

  // A message over the size limit ends that connection.
  conn.sendRaw({{"t", "chat"}, {"preset", std::string(10'000, 'x')}});
  ASSERT_TRUE(runUntil(loop, [&] { return a->ended(); }, 10s));

  // So does a flood above the rate.
  auto flood = peer("Flood");
  flood->open({{"browse", true}});
  ASSERT_TRUE(runUntil(loop, [&] { return flood->connected(); }, 10s));
  // At 20 a second with a burst of 40, sending 200 at once cannot stay within the rate.
  for (int k = 0; k < 200; ++k) flood->connection()->sendRaw({{"t", "ping"}, {"ts", k}});
  ASSERT_TRUE(runUntil(loop, [&] { return flood->ended(); }, 10s));
  // The log tells this apart from a connection that ended for some other reason.
  EXPECT_NE(server->log().find("\"reason\":\"message rate\""), std::string::npos);

  // And the server carries on.
  EXPECT_EQ(health(server->port())["status"], "ok");
  auto fresh = peer();
  fresh->open({{"browse", true}});
  ASSERT_TRUE(runUntil(loop, [&] { return !fresh->received.empty(); }, 10s));
  EXPECT_EQ(fresh->received[0]["t"], "listing");
  EXPECT_TRUE(server->running());
}

TEST_F(WsServerTest, ConnectionThatNeverSaysHelloIsClosed) {
  start({"--hello-timeout-ms", "300"});
  EventLoop& l = loop;
  auto transport = std::make_shared<IoTransport>(l);
  bool ended = false;
  // A value the callback would not give, so the wait below can tell that connecting has finished,
  // whether well or badly.
  std::string error = "pending";
  // Set up before connecting, so that a close cannot come before anyone listens for it.
  transport->messages().listen([](const std::string&) {}, [&] { ended = true; });
  transport->connect(server->url(), [&](const std::string& e) { error = e; });
  ASSERT_TRUE(runUntil(loop, [&] { return error != "pending"; }, 10s));
  ASSERT_EQ(error, "");
  EXPECT_TRUE(runUntil(loop, [&] { return ended; }, 5s));
  EXPECT_NE(server->log().find("\"reason\":\"no hello\""), std::string::npos);
}

TEST_F(WsServerTest, ConnectionsBeyondTheLimitAreTurnedAway) {
  start({"--max-connections", "2"});
  auto a = peer(), b = peer(), c = peer();
  for (auto* p : {a.get(), b.get()}) p->open({{"browse", true}});
  // Both places must really be taken before the third peer tries; a listing proves that the server
  // has accepted the connection.
  ASSERT_TRUE(runUntil(loop, [&] { return !a->received.empty() && !b->received.empty(); }, 10s));
  c->open({{"browse", true}});
  ASSERT_TRUE(runUntil(loop, [&] { return c->ended(); }, 10s));
  // The third peer is turned away before its hello is answered.
  EXPECT_TRUE(c->received.empty());
  EXPECT_TRUE(a->connected() && b->connected());
}

TEST_F(WsServerTest, TerminationClosesEveryRoomAndExitsCleanly) {
  start();
  auto a = peer(), b = peer();
  a->open({{"lobby_create", true}});
  ASSERT_TRUE(runUntil(loop, [&] { return a->lobby.is_object(); }, 10s));
  b->open({{"lobby_code", a->lobby["code"]}});
  ASSERT_TRUE(runUntil(loop, [&] { return b->lobby.is_object(); }, 10s));
  // The server waits up to two seconds for its clients to close: keep
  // answering them meanwhile.
  server->terminate();
  // Running the loop is what lets the peers answer the close, so this has to come before the
  // blocking stop().
  ASSERT_TRUE(runUntil(loop, [&] { return a->ended() && b->ended(); }, 10s));
  EXPECT_EQ(a->errors, std::vector<std::string>{"room closed"});
  EXPECT_EQ(b->errors, std::vector<std::string>{"room closed"});
  // Status 0 means that the server ended by itself after the signal and was not killed by it.
  EXPECT_EQ(server->stop(5s), 0) << server->log();
  EXPECT_NE(server->log().find("\"event\":\"stopped\""), std::string::npos);
}

// Whether a process has ended (gone, or a zombie nobody has reaped yet).
bool processEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The line reads like "12 (name) S 1", and the name may itself contain spaces or brackets, so
  // only the last bracket marks its end. The state letter is two places further on.
  const auto close = text.rfind(')');
  // If the process is gone the file cannot be read, the text stays empty and no bracket is found.
  return close == std::string::npos || text.compare(close + 2, 1, "Z") == 0;
}

TEST_F(WsServerTest, ServerOfATestThatDiesWithoutStoppingItEndsToo) {
  // Carries the server's process id from the forked test to this one.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t test = fork();
  ASSERT_GE(test, 0);
  if (test == 0) {
    // A test program that crashes: no destructor runs.
    ServerProcess orphan(QV_SERVER_PROGRAM, {});
    const pid_t server = orphan.pid();
    (void)!write(fds[1], &server, sizeof server);
    // Leaves without running the destructor of orphan, which is the situation under test.
    _exit(0);
  }
  // While this process holds a write end, read() below could not see the end of the pipe if the
  // child died before writing.
  close(fds[1]);
  pid_t server = -1;
  ASSERT_EQ(read(fds[0], &server, sizeof server), static_cast<ssize_t>(sizeof server));
  close(fds[0]);
  // Collects the forked test. The server is that process's child and not ours, so its end has to
  // be watched through /proc instead.
  waitpid(test, nullptr, 0);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!processEnded(server) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(processEnded(server));
}

// Runs the server program with these arguments to its end; (status, what
// it printed on standard error).
std::pair<int, std::string> runServer(const std::string& args) {
  // The order of the redirections matters: standard error is pointed at the pipe first, then
  // standard output is dropped. The other way round both would be lost. The shell splits args into
  // words.
  FILE* pipe = popen((std::string(QV_SERVER_PROGRAM) + " " + args + " 2>&1 >/dev/null").c_str(), "r");
  if (!pipe) return {-1, ""};
  std::string out;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  const int status = pclose(pipe);
  // A program ended by a signal has no exit status, so it is reported as -1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST_F(WsServerTest, StartingProblemsAreReportedInOneLine) {
  // This server holds the port that the first case then tries to use.
  start();
  const std::string port = std::to_string(server->port());
  struct Case {
    std::string args;
    int status;
    std::string says;
  };
  // In these cases status 1 goes with options that are understood but cannot be put to work, and
  // status 2 with a value out of range or an unknown option.
  for (const Case& k : {Case{"--port " + port, 1, "quorvale-server: cannot listen on 127.0.0.1:" + port + ":"},
                        Case{"--port 0 --bind example.org", 1, "quorvale-server: not an IP address: example.org\n"},
                        Case{"--port 0 --tls-cert /nonexistent.pem --tls-key /nonexistent.key", 1,
                             "quorvale-server: cannot read the TLS certificate /nonexistent.pem"},
                        Case{"--port 0 --tls-cert /nonexistent.pem", 1, "--tls-cert and --tls-key go together"},
                        Case{"--tick-hz 0", 2, "--tick-hz"}, Case{"--no-such-option", 2, "--no-such-option"}}) {
    const auto [status, out] = runServer(k.args);
    EXPECT_EQ(status, k.status) << k.args;
    // The expected text may stand anywhere in the output, so a case can name just the option that
    // must be mentioned.
    EXPECT_NE(out.find(k.says), std::string::npos) << k.args << ": " << out;
  }
}

}  // namespace
}  // namespace qv::server::test
