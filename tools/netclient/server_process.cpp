#include "tools/netclient/server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

namespace qv::netclient {

namespace {

// The port of the first "listening" line of the log, or 0.
int listeningPort(const std::string& log) {
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    const auto entry = nlohmann::json::parse(line, nullptr, false);
    if (entry.is_object() && entry.value("event", "") == "listening") return entry.value("port", 0);
  }
  return 0;
}

}  // namespace

ServerProcess::ServerProcess(const std::string& program, const std::vector<std::string>& args,
                             std::chrono::milliseconds startLimit) {
  // The log goes to a file rather than a pipe: a pipe nobody drains would
  // block a chatty server.
  char pathTemplate[] = "/tmp/quorvale-server-XXXXXX";
  const int fd = mkstemp(pathTemplate);
  if (fd < 0) throw std::runtime_error("cannot make a log file for the server");
  logPath_ = pathTemplate;

  std::vector<std::string> argv{program, "--port", "0"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);

  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) {
    close(fd);
    throw std::runtime_error("cannot fork");
  }
  if (pid_ == 0) {
    // A caller that dies without stopping it (a crashed test) takes the
    // server with it; if it is already gone, so is the server.
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(127);
    dup2(fd, STDERR_FILENO);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    // Sockets of the caller must not live on in the server: a client's
    // close would then never reach its peer.
    if (close_range(3, ~0U, 0) != 0)
      for (int k = 3; k < 65536; ++k) close(k);
    execv(raw[0], raw.data());
    _exit(127);
  }
  close(fd);

  const auto deadline = std::chrono::steady_clock::now() + startLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    port_ = listeningPort(log());
    if (port_ > 0) return;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::string logged = log();
  stop(std::chrono::seconds(2));
  unlink(logPath_.c_str());
  throw std::runtime_error("quorvale-server did not start listening: " + logged);
}

ServerProcess::~ServerProcess() {
  stop();
  unlink(logPath_.c_str());
}

std::string ServerProcess::url(const std::string& scheme) const {
  return scheme + "://127.0.0.1:" + std::to_string(port_) + "/apps/quorvale/ws";
}

void ServerProcess::terminate() {
  if (pid_ <= 0 || terminated_) return;
  terminated_ = true;
  kill(pid_, SIGTERM);
}

int ServerProcess::stop(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return -1;
  terminate();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) != pid_) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ServerProcess::running() {
  int status = 0;
  if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
  return pid_ > 0;
}

std::string ServerProcess::log() const {
  std::ifstream in(logPath_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace qv::netclient
