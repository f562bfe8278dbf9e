// quorvale-server: the relay server that networked matches meet on.
#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>

#include "server/log.h"
#include "server/ws_server.h"

// Exits with 0 after --help or a normal end of run(), 2 for a bad command line and 1 when the
// server throws.
int main(int argc, char** argv) {
  // The options below bind to these members by reference, so `s` holds the defaults until
  // app.parse() and must be read for the server only after it.
  qv::server::ServerSettings s;
  CLI::App app{"quorvale-server: the relay server of Quorvale's networked matches. Players meet in rooms; "
               "in a match it numbers their commands into turns and relays them to everyone. "
               "WebSocket on any path, GET /health on the same port."};
  app.add_option("--port", s.port, "TCP port; 0 picks a free one (the \"listening\" log line names it)")
      ->capture_default_str();
  app.add_option("--bind", s.bind, "address to listen on (loopback by default; 0.0.0.0 for every interface)")
      ->capture_default_str();
  app.add_option("--tls-cert", s.tlsCert, "PEM certificate chain: serve wss:// and https:// (needs --tls-key)");
  app.add_option("--tls-key", s.tlsKey, "PEM private key of --tls-cert");
  // A number with the range an operator may set it in.
  const auto limit = [&app](const std::string& name, auto& value, const std::string& help, double lo, double hi) {
    // Both ends of the range are allowed. `auto&` lets one helper serve members of different
    // number types, and the default shown in --help is the value the member holds at this moment.
    app.add_option(name, value, help)->check(CLI::Range(lo, hi))->capture_default_str();
  };
  limit("--tick-hz", s.tickHz, "turns per second", 1, 10'000);
  limit("--max-message-bytes", s.maxMessageBytes, "longest message a client may send", 1024, 1 << 24);
  // The lowest rate, 0.1, allows one message every ten seconds once the burst is used up.
  limit("--rate", s.messagesPerSecond, "messages per second a connection may send in the long run", 0.1, 1e6);
  limit("--burst", s.messageBurst, "messages a connection may send at once above --rate", 1, 1e6);
  limit("--hello-timeout-ms", s.helloTimeoutMs, "time to say hello before being disconnected", 100, 600'000);
  limit("--max-connections", s.maxConnections, "connections open at once", 1, 1e6);
  limit("--max-rooms", s.maxRooms, "rooms at once", 1, 1e6);
  // This counts decoded bytes. Base64 makes them a third longer inside the message, so
  // --max-message-bytes has to leave room for that: 1048576 bytes take 1398104 characters.
  limit("--max-payload-bytes", s.maxPayloadBytes, "bytes of one command", 16, 1 << 20);
  limit("--load-timeout-ms", s.loadTimeoutMs, "a match's turns start after this even if a player never loaded", 1000,
        3'600'000);
  limit("--over-timeout-ms", s.overTimeoutMs, "how long to wait for every player's end report", 100, 600'000);
  limit("--away-timeout-ms", s.awayTimeoutMs, "how long away members and empty rooms are kept", 100, 86'400'000);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit() prints the help or the error and returns the library's own code, which is reduced
    // here to 0 or 2.
    return app.exit(e) == 0 ? 0 : 2;  // --help, or a bad option named on one line
  }

  const auto log = qv::server::jsonLineLog();
  try {
    // Construction is inside the try as well, so a failure to set up is reported in the same way
    // as one while running.
    qv::server::WsServer server(s, log);
    server.run();
  } catch (const std::exception& e) {
    std::cerr << "quorvale-server: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
