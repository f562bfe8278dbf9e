// The WebSocket transport against a real quorvale-server on loopback.
#include "netcore/io_transport.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "netcore/protocol.h"
#include "tools/netclient/peer.h"
#include "tools/netclient/server_process.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using netclient::runUntil;
using netclient::ServerProcess;

// A browsing guest's hello, which the server answers with a "listing" message. Most tests use it
// as a request with a known reply.
const Json kBrowse{{"t", "hello"}, {"module", "quorvale"}, {"params", {{"guest", "g_transporttest0001"}, {"browse", true}}}};

// What the callbacks of one connection have reported so far. The error starts as "pending", turns
// empty on success and holds the reason on failure.
struct Connected {
  std::shared_ptr<IoTransport> transport;
  std::vector<std::string> received;
  bool ended = false;
  std::string error = "pending";
};

// Subscribes before connecting, so that no message and no early end is missed, then runs the loop
// until the outcome is known. After 15 seconds without one, the error is still "pending".
std::unique_ptr<Connected> connect(EventLoop& loop, const std::string& url, TransportOptions options = {}) {
  auto c = std::make_unique<Connected>();
  c->transport = std::make_shared<IoTransport>(loop, options);
  // The callbacks keep this plain pointer. It stays valid when the unique_ptr is handed to the
  // caller, because the object itself does not move, but the result has to outlive any further
  // running of the loop.
  Connected* raw = c.get();
  c->transport->messages().listen([raw](const std::string& m) { raw->received.push_back(m); },
                                  [raw] { raw->ended = true; });
  c->transport->connect(url, [raw](const std::string& error) { raw->error = error; });
  runUntil(loop, [raw] { return raw->error != "pending"; }, 15s);
  return c;
}

// A loopback port that is listening but never answers: connections hang
// in the handshake.
struct SilentListener {
  // Port 0 lets the system choose a free port, and getsockname then reads the choice back. Nothing
  // calls accept: the kernel completes the TCP connection from the backlog, and the client is left
  // waiting for a reply to its handshake.
  SilentListener() {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(fd, 4);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
  }
  ~SilentListener() { close(fd); }
  int fd;
  int port;
};

// Each test gets a loop and a server process of its own, so what it finds in server.log() stems
// from its own connections.
class IoTransportTest : public ::testing::Test {
 protected:
  EventLoop loop;
  ServerProcess server{QV_SERVER_PROGRAM, {}};
};

TEST_F(IoTransportTest, TalksToTheServerInTextMessages) {
  auto c = connect(loop, server.url());
  ASSERT_EQ(c->error, "");
  EXPECT_TRUE(c->transport->isOpen());
  c->transport->send(kBrowse.dump());
  ASSERT_TRUE(runUntil(loop, [&] { return !c->received.empty(); }, 10s));
  EXPECT_EQ(decodeEnvelope(c->received[0]).value()["t"], "listing");
}

TEST_F(IoTransportTest, AFrameLoopPollingWithinItsBudgetDrivesTheConnection) {
  IoTransport transport(loop);
  std::string error = "pending";
  std::vector<std::string> received;
  transport.messages().listen([&](const std::string& m) { received.push_back(m); });
  transport.connect(server.url(), [&](const std::string& e) {
    error = e;
    transport.send(kBrowse.dump());
  });
  // Stops at the first message and gives up after 1000 frames, at least five seconds of sleeping.
  // Only the short polls move the connection forward; no call here blocks until a result is there.
  for (int frame = 0; frame < 1000 && received.empty(); ++frame) {
    loop.poll(1ms);  // the network's share of a frame...
    std::this_thread::sleep_for(5ms);  // ...and the rest of it
  }
  EXPECT_EQ(error, "");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(decodeEnvelope(received[0]).value()["t"], "listing");
}

TEST_F(IoTransportTest, CloseSendsWhatWasQueuedThenEndsTheMessages) {
  auto c = connect(loop, server.url());
  ASSERT_EQ(c->error, "");
  bool closed = false;
  c->transport->send(kBrowse.dump());
  // The loop does not run between send and close, so the hello is still waiting when the close is
  // requested.
  c->transport->close([&] { closed = true; });
  ASSERT_TRUE(runUntil(loop, [&] { return closed; }, 10s));
  EXPECT_TRUE(c->ended);
  EXPECT_FALSE(c->transport->isOpen());
  c->transport->send(kBrowse.dump());  // dropped without notice
  // The hello went out before the close: the server answered it.
  EXPECT_NE(server.log().find("\"kind\":\"browse\""), std::string::npos);
}

TEST_F(IoTransportTest, ServerClosingTheSocketEndsTheMessages) {
  auto c = connect(loop, server.url());
  ASSERT_EQ(c->error, "");
  // The server refuses this guest name, says so and then hangs up. The reply must be delivered
  // before the end of the messages is reported.
  c->transport->send(Json{{"t", "hello"}, {"params", {{"guest", "nope"}}}}.dump());
  ASSERT_TRUE(runUntil(loop, [&] { return c->ended; }, 10s));
  ASSERT_EQ(c->received.size(), 1u);
  EXPECT_EQ(decodeEnvelope(c->received[0]).value()["msg"], "bad hello");
}

TEST_F(IoTransportTest, MessageLongerThanTheLimitEndsTheConnection) {
  TransportOptions small;
  small.maxMessageBytes = 16;  // the listing that answers the hello is longer
  auto c = connect(loop, server.url(), small);
  ASSERT_EQ(c->error, "");
  c->transport->send(kBrowse.dump());
  ASSERT_TRUE(runUntil(loop, [&] { return c->ended; }, 10s));
  EXPECT_TRUE(c->received.empty());
  EXPECT_FALSE(c->transport->isOpen());
}

TEST_F(IoTransportTest, ConnectingFailsWithAReason) {
  SilentListener silent;
  // Takes a port and releases it at once, which gives a number with no listener behind it. The
  // port is copied out before the destructor closes the socket.
  const int refusedPort = [] {
    SilentListener gone;
    return gone.port;  // closed again when this returns
  }();
  struct Case {
    std::string url;
    std::string expect;  // part of the error
  };
  TransportOptions quick;
  // Keeps the silent listener's case short and well inside the 15 seconds that connect() waits.
  quick.connectTimeout = 300ms;
  // The first three URLs fail on their form: a wrong scheme, no host, and a port above 65535. The
  // last two are well formed and fail on the network, one refused and one left without an answer.
  for (const Case& k : {Case{"http://127.0.0.1/", "ws://"}, Case{"ws://", "ws://"}, Case{"ws://127.0.0.1:99999/", "ws://"},
                        Case{"ws://127.0.0.1:" + std::to_string(refusedPort) + "/", "refused"},
                        Case{"ws://127.0.0.1:" + std::to_string(silent.port) + "/", "timed out"}}) {
    auto c = connect(loop, k.url, quick);
    EXPECT_NE(c->error.find(k.expect), std::string::npos) << k.url << ": " << c->error;
    // A failed attempt also ends the message stream, so a listener waiting only for the end is not
    // left hanging.
    EXPECT_TRUE(c->ended) << k.url;
    EXPECT_FALSE(c->transport->isOpen());
  }
}

TEST_F(IoTransportTest, DroppingTheTransportClosesTheSocketAtOnce) {
  auto c = connect(loop, server.url());
  ASSERT_EQ(c->error, "");
  c->transport->send(kBrowse.dump());
  ASSERT_TRUE(runUntil(loop, [&] { return !c->received.empty(); }, 10s));
  // This is the last reference, and close() is never called. With the transport gone, the server's
  // log is the place to see that the socket was closed.
  c->transport.reset();
  ASSERT_TRUE(runUntil(loop, [&] { return server.log().find("\"event\":\"closed\"") != std::string::npos; }, 10s));
}

// wss: a throwaway certificate authority of one self-signed certificate.
class SecureTransportTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, as creating keys for each test would be wasteful. The process
  // id in the directory name keeps test runs going on at the same time apart.
  static void SetUpTestSuite() {
    dir = std::filesystem::temp_directory_path() / ("qv-tls-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // Being self-signed, the .pem file serves both as the server's certificate and as the client's
    // CA file. -nodes leaves the key without a passphrase, so the server can load it unattended.
    // An address in a URL is matched against IP entries and a name against DNS entries, which is
    // why "local" lists both.
    const auto make = [](const std::string& name, const std::string& san) {
      const std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "
                              "/CN=quorvale-test -addext subjectAltName=" +
                              san + " -keyout " + (dir / (name + ".key")).string() + " -out " +
                              (dir / (name + ".pem")).string() + " 2>/dev/null";
      return std::system(cmd.c_str()) == 0;
    };
    // The tests assert this first, so a missing openssl program shows up there and not as a
    // puzzling connection error.
    ready = make("local", "DNS:localhost,IP:127.0.0.1") && make("elsewhere", "DNS:elsewhere.example");
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir); }
  static std::string file(const std::string& name) { return (dir / name).string(); }

  std::unique_ptr<ServerProcess> serve(const std::string& name) {
    return std::make_unique<ServerProcess>(
        QV_SERVER_PROGRAM, std::vector<std::string>{"--tls-cert", file(name + ".pem"), "--tls-key", file(name + ".key")});
  }

  // Static because the suite-wide setup fills them before any fixture object exists.
  static inline std::filesystem::path dir;
  static inline bool ready = false;
  EventLoop loop;
};

TEST_F(SecureTransportTest, TrustedCertificateForTheHostConnects) {
  ASSERT_TRUE(ready);
  auto server = serve("local");
  TransportOptions options;
  options.caFile = file("local.pem");
  // One certificate has to pass under both its address and its name.
  for (const std::string host : {"127.0.0.1", "localhost"}) {
    auto c = connect(loop, "wss://" + host + ":" + std::to_string(server->port()) + "/", options);
    ASSERT_EQ(c->error, "") << host;
    c->transport->send(kBrowse.dump());
    ASSERT_TRUE(runUntil(loop, [&] { return !c->received.empty(); }, 10s)) << host;
  }
}

TEST_F(SecureTransportTest, UntrustedOrMisnamedCertificateIsRefused) {
  ASSERT_TRUE(ready);
  auto local = serve("local");
  auto elsewhere = serve("elsewhere");
  // The system's store does not know the test authority.
  EXPECT_NE(connect(loop, local->url("wss"))->error, "");
  // Trusted, but made out for another host.
  TransportOptions options;
  // Trusting this very certificate rules out the authority as the cause, which leaves only the
  // host name to fail.
  options.caFile = file("elsewhere.pem");
  EXPECT_NE(connect(loop, elsewhere->url("wss"), options)->error, "");
  // A CA file that cannot be read.
  options.caFile = file("missing.pem");
  // Looks for the specific wording, since an ordinary certificate failure would give a non-empty
  // error as well.
  EXPECT_NE(connect(loop, local->url("wss"), options)->error.find("trusted certificates"), std::string::npos);
  // Plain ws:// to a TLS server gets nowhere either.
  EXPECT_NE(connect(loop, local->url("ws"))->error, "");
}

}  // namespace
}  // namespace qv
