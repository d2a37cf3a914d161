// Running a peer tool as a whole process, without a shell, for the side-by-side benchmarks.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace vantolin::bench {

// Longer than any pair takes on a loaded machine; a tool that stalls (a program waiting on a display
// that does not answer) is stopped here instead of holding the whole run.
inline constexpr std::chrono::minutes kToolTimeLimit{10};

// False when the tool could not run, failed, or was stopped at `limit` (said on the standard error).
// `env` entries ("NAME=value") replace or join the environment of the child only.
inline bool run_tool(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                     std::chrono::milliseconds limit = kToolTimeLimit) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) {
    bool replaced = false;
    for (const auto& v : env) {
      const std::size_t eq = v.find('=');
      if (std::strncmp(*e, v.c_str(), eq + 1) == 0) replaced = true;
    }
    if (!replaced) envp.push_back(*e);
  }
  for (const auto& v : env) envp.push_back(const_cast<char*>(v.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return false;
  // A process descriptor wakes the wait the moment the tool ends, so the limit costs the timings
  // nothing; the child stays unreaped until waitpid, so its pid cannot be reused before the kill.
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd >= 0) {
    pollfd ended{fd, POLLIN, 0};
    int ready = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      ready = ::poll(&ended, 1, static_cast<int>(std::max<long long>(0, left.count())));
    } while (ready < 0 && errno == EINTR);
    ::close(fd);
    if (ready == 0) {
      std::fprintf(stderr, "run_tool: %s did not finish within %lld s; stopped\n", argv[0],
                   static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      return false;
    }
  }
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// pngquant spreads its work over OpenMP threads; beside our single-threaded runs it gets one, as a
// shared machine otherwise makes it many times slower than on one thread.
inline const std::vector<std::string>& one_thread_env() {
  static const std::vector<std::string> env{"OMP_NUM_THREADS=1"};
  return env;
}

}  // namespace vantolin::bench
