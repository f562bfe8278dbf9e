/*
 * Forks a child, executes the requested program in it and gathers stdout and stderr through two
 * pipes, while a third pipe reports whether the exec worked. One poll loop drains both outputs
 * together, so neither can fill up and block the child, until both close or the deadline passes.
 * Only then is the child reaped and its status read. Argument and environment arrays are built
 * before the fork, so the child has only system calls left to make.
 */
#include "run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace qv::testing {

namespace {

// Names are compared whole: unsetting DISPLAY leaves WAYLAND_DISPLAY in place.
std::vector<std::string> filteredEnvironment(const std::vector<std::string>& unset) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (std::find(unset.begin(), unset.end(), name) == unset.end()) env.push_back(entry);
  }
  return env;
}

// The result points into the strings, which must outlive it unchanged; exec finds the end by the
// null.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

ProcessResult runProcess(const ProcessRequest& request) {
  ProcessResult result;
  if (request.argv.empty()) return result;
  std::vector<std::string> args = request.argv;
  std::vector<std::string> env = filteredEnvironment(request.unsetEnv);
  std::vector<char*> argPtrs = pointers(args);
  std::vector<char*> envPtrs = pointers(env);

  int outPipe[2], errPipe[2], execPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0 || pipe2(execPipe, O_CLOEXEC) != 0) return result;

  const pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) {
    // Its own process group, so that a timeout kills xvfb-run and the X
    // server it started along with it.
    setpgid(0, 0);
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    close(outPipe[0]);
    close(outPipe[1]);
    close(errPipe[0]);
    close(errPipe[1]);
    close(execPipe[0]);
    execvpe(argPtrs[0], argPtrs.data(), envPtrs.data());
    // Tell the parent that exec failed (the pipe closes on a successful exec).
    const int error = errno;
    [[maybe_unused]] ssize_t n = write(execPipe[1], &error, sizeof error);
    // _exit leaves out the exit handlers and buffered output inherited from the parent.
    _exit(127);
  }
  // Set on both sides of the fork, so the group exists whichever process runs first.
  setpgid(pid, pid);
  // While the parent held a write end, its reads would never see end of file.
  close(outPipe[1]);
  close(errPipe[1]);
  close(execPipe[1]);
  int execError = 0;
  // Blocks until the exec is decided: success closes the pipe and reads 0 bytes, failure delivers
  // a whole int.
  result.started = read(execPipe[0], &execError, sizeof execError) != sizeof execError;
  close(execPipe[0]);

  const auto deadline = std::chrono::steady_clock::now() + request.timeout;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      // A negative pid addresses the whole process group.
      kill(-pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      // A hang-up counts as readable, as the pipe may still hold data; the read that returns 0
      // then closes it.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        // poll skips negative descriptors.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!result.timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace qv::testing
