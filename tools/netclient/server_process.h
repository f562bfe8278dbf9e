// Runs quorvale-server as a child process on a free loopback port, for
// tests and benchmarks: the port is read back from its "listening" log line,
// and the server is stopped (SIGTERM, then SIGKILL if it lingers) when this
// object goes away, or when the calling process dies, so nothing is left
// running.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qv::netclient {

class ServerProcess {
 public:
  // `program` is the server binary; `args` are added after "--port 0".
  // Throws std::runtime_error if it does not start listening within
  // `startLimit` (the message holds what it logged).
  ServerProcess(const std::string& program, const std::vector<std::string>& args,
                std::chrono::milliseconds startLimit = std::chrono::seconds(20));
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  std::string url(const std::string& scheme = "ws") const;

  // Sends SIGTERM (once) without waiting.
  void terminate();
  // terminate(), then waits up to `limit` for the exit; returns the exit
  // status, or -1 if it had to be killed or died of a signal.
  int stop(std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Whether it has not exited (yet).
  bool running();
  // Everything it has logged so far (one JSON object per line).
  std::string log() const;

 private:
  pid_t pid_ = -1;
  bool terminated_ = false;
  int port_ = 0;
  std::string logPath_;
};

}  // namespace qv::netclient
