// The processes that tests and benches start (the service binary, a fake peer, a child that writes until it
// is killed): none outlives the one that started it, and none is taken for another process.
//
// TieToParent(parent), called in the child first thing after fork (between fork and exec, or at the start
// of a child that runs on without exec), has the kernel send the child SIGKILL when the thread that forked
// it ends, however that ends: a crash, a sanitizer's halt, a time-out's kill of the test process. None of
// those runs the destructor that would stop the child in order. A child whose parent had already gone
// before the tie took ends at once (status kParentGone). `parent` is getpid() taken before the fork. The
// kernel watches the forking *thread*, not the process: fork from a thread that lives as long as the child
// should (a test's thread, a bench's main thread), never from a short-lived one, or the child dies with
// it. The tie holds across exec. Async-signal-safe: system calls only.
//
// Launch forks, ties the child to the calling thread, gives it `out` and `err` as its standard output and
// error, leaves it no other descriptor of the caller's and executes `binary`. Without the last step the
// child would keep the caller's listening sockets (a fake peer's, which Asio opens inheritable) open for
// as long as it runs, count as listening on their ports, and hold a port open that the test closed. It
// returns once the exec has happened (the child's pid) or says why it did not; the caller reaps the child.
// Between fork and exec the child makes only async-signal-safe calls: the caller may have threads.
//
// EnvironmentWith is this process's environment with some variables set or cleared, for Launch.
//
// ListeningPorts(pid) are the TCP ports on which process `pid` itself holds a listening socket: its
// descriptors under /proc/<pid>/fd matched with the listening sockets of /proc/<pid>/net/tcp and tcp6, so
// that another process listening on the same port is never taken for it.
//
// Thread safety: plain functions; Launch may be called from any thread that lives as long as the child
// should, and EnvironmentWith while no thread changes the environment.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "libs/platform/errors/error.h"

extern char** environ;

namespace test_support {

// The exit status of a child whose parent had gone before it was tied to it, or that could not be tied.
inline constexpr int kParentGone = 125;

inline void TieToParent(pid_t parent) {
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(kParentGone);
}

// This process's environment without the variables named in `cleared` or set in `settings`, followed by
// `settings` ("NAME=value") in their order.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings,
                                                const std::vector<std::string>& cleared = {}) {
  std::vector<std::string> names = cleared;
  for (const auto& setting : settings) names.push_back(setting.substr(0, setting.find('=')));
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const bool dropped = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      return entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=';
    });
    if (!dropped) environment.emplace_back(entry);
  }
  environment.insert(environment.end(), settings.begin(), settings.end());
  return environment;
}

// Starts `binary` with `arguments` (the first one is its name) and `environment` ("NAME=value"); see above.
// `out` and `err` stay the caller's to close.
inline platform::Result<pid_t> Launch(const std::string& binary, std::vector<std::string> arguments,
                                      std::vector<std::string> environment, int out, int err) {
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  // Closed by the exec: the child writes its errno there only when it failed to get that far.
  int execStatus[2];
  if (::pipe2(execStatus, O_CLOEXEC) != 0) {
    return platform::Fail(platform::Error::New(binary + ": pipe: " + std::strerror(errno)));
  }
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    const int forkErrno = errno;
    ::close(execStatus[0]);
    ::close(execStatus[1]);
    return platform::Fail(platform::Error::New(binary + ": fork: " + std::strerror(forkErrno)));
  }
  if (child == 0) {
    TieToParent(parent);
    // dup2 onto itself leaves close-on-exec as it was: a standard descriptor handed on stays open.
    const bool placed = ::dup2(out, STDOUT_FILENO) >= 0 && ::dup2(err, STDERR_FILENO) >= 0 &&
                        ::fcntl(STDOUT_FILENO, F_SETFD, 0) == 0 && ::fcntl(STDERR_FILENO, F_SETFD, 0) == 0;
    if (placed && ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) {
      ::execve(binary.c_str(), argv.data(), envp.data());
    }
    const int failed = errno;
    while (::write(execStatus[1], &failed, sizeof failed) < 0 && errno == EINTR) {
    }
    ::_exit(127);
  }
  ::close(execStatus[1]);
  int childErrno = 0;
  ssize_t n = 0;
  while ((n = ::read(execStatus[0], &childErrno, sizeof childErrno)) < 0 && errno == EINTR) {
  }
  ::close(execStatus[0]);
  if (n == 0) return child;
  // It has ended already, or (a read that failed) is not known to have reached the exec.
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return platform::Fail(platform::Error::New(binary + ": " + std::strerror(n > 0 ? childErrno : errno)));
}

// The ports in ascending order, IPv4 and IPv6 together.
inline std::vector<std::uint16_t> ListeningPorts(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::set<std::string> inodes;
  if (DIR* fds = ::opendir((proc + "/fd").c_str())) {
    while (const dirent* entry = ::readdir(fds)) {
      char target[64];
      const std::string link = proc + "/fd/" + entry->d_name;
      const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
      if (n <= 0) continue;
      const std::string text(target, static_cast<std::size_t>(n));
      if (text.starts_with("socket:[") && text.ends_with("]")) inodes.insert(text.substr(8, text.size() - 9));
    }
    ::closedir(fds);
  }
  std::set<std::uint16_t> ports;
  for (const char* table : {"/net/tcp", "/net/tcp6"}) {
    std::ifstream in(proc + table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ...
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
      constexpr const char* kListen = "0A";
      const auto colon = local.rfind(':');
      if (state != kListen || colon == std::string::npos || !inodes.contains(inode)) continue;
      ports.insert(static_cast<std::uint16_t>(std::stoul(local.substr(colon + 1), nullptr, 16)));
    }
  }
  return {ports.begin(), ports.end()};
}

}  // namespace test_support
