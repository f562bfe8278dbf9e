// quorvale-server: the relay server that networked matches meet on.
#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>

#include "server/log.h"
#include "server/ws_server.h"

int main(int argc, char** argv) {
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
  app.add_option("--tick-hz", s.tickHz, "turns per second")->check(CLI::Range(1, 10000))->capture_default_str();
  app.add_option("--max-message-bytes", s.maxMessageBytes, "longest message a client may send")
      ->check(CLI::Range(1024, 1 << 24))
      ->capture_default_str();
  app.add_option("--rate", s.messagesPerSecond, "messages per second a connection may send in the long run")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--burst", s.messageBurst, "messages a connection may send at once above --rate")
      ->check(CLI::Range(1.0, 1e6))
      ->capture_default_str();
  app.add_option("--hello-timeout-ms", s.helloTimeoutMs, "time to say hello before being disconnected")
      ->check(CLI::Range(int64_t{100}, int64_t{600'000}))
      ->capture_default_str();
  app.add_option("--max-connections", s.maxConnections, "connections open at once")
      ->check(CLI::Range(int64_t{1}, int64_t{1'000'000}))
      ->capture_default_str();
  app.add_option("--max-rooms", s.maxRooms, "rooms at once")->check(CLI::Range(int64_t{1}, int64_t{1'000'000}))->capture_default_str();
  app.add_option("--max-payload-bytes", s.maxPayloadBytes, "bytes of one command")
      ->check(CLI::Range(16, 1 << 20))
      ->capture_default_str();
  app.add_option("--load-timeout-ms", s.loadTimeoutMs, "a match's turns start after this even if a player never loaded")
      ->check(CLI::Range(int64_t{1000}, int64_t{3'600'000}))
      ->capture_default_str();
  app.add_option("--over-timeout-ms", s.overTimeoutMs, "how long to wait for every player's end report")
      ->check(CLI::Range(int64_t{100}, int64_t{600'000}))
      ->capture_default_str();
  app.add_option("--away-timeout-ms", s.awayTimeoutMs, "how long away members and empty rooms are kept")
      ->check(CLI::Range(int64_t{100}, int64_t{86'400'000}))
      ->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  const auto log = qv::server::jsonLineLog();
  try {
    qv::server::WsServer server(s, log);
    server.run();
  } catch (const std::exception& e) {
    std::cerr << "quorvale-server: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
