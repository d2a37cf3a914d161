// Running a peer tool as a whole process, without a shell, for the side-by-side benchmarks.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace vantolin::bench {

// False when the tool could not run or failed. `env` entries ("NAME=value") replace or join the
// environment of the child only.
inline bool run_tool(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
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
