// Seeds for the QESH fuzz targets: the tests' Python-made files (one per refusal and warning of
// the reader), written into the corpus folder named on the command line while it is empty.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <system_error>

extern char** environ;

namespace qesh::fuzzing {

// Call from LLVMFuzzerInitialize with its arguments.
inline void seed_from_python(int argc, char** argv) {
  namespace fs = std::filesystem;
  for (int i = 1; i < argc; ++i) {
    const std::string dir = argv[i];
    std::error_code ec;
    if (dir.empty() || dir.front() == '-' || !fs::is_directory(dir, ec)) continue;
    if (!fs::is_empty(dir, ec) || ec) return;
    std::string python = "/usr/bin/python3", mode = "fixtures";
    std::string script = (fs::path(__FILE__).parent_path().parent_path() / "tests" / "qesh_files.py").string();
    char* args[] = {python.data(), script.data(), mode.data(), const_cast<char*>(dir.c_str()), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args, environ) == 0) waitpid(pid, nullptr, 0);
    return;
  }
}

}  // namespace qesh::fuzzing
