// Test helper: runs node or Debian's Python on a script with an input file and gives its
// standard output.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/tests/scratch.h"

#include <unistd.h>

namespace vantolin::core::testing {

// The repository root, found from this header's own path.
inline std::filesystem::path repo_root() {
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Where run_script puts the input of the script called `name`: named per process, as test
// programs run side by side and one's file must not be another's.
inline std::filesystem::path script_input_path(std::string_view name) {
  return test_tmp_dir() / (std::string(name) + "-" + std::to_string(::getpid()) + ".in");
}

// Runs `interpreter script input` once and gives its standard output; a missing tool or
// a failing script fails the test. `name` keeps the files of tests in one process apart.
inline std::optional<std::string> run_script(std::string_view interpreter, std::string_view extension,
                                             std::string_view name, std::string_view script, std::string_view input) {
  const auto input_path = script_input_path(name);
  auto script_path = input_path;
  script_path.replace_extension(extension);
  write_file(script_path, script);
  write_file(input_path, input);
  std::string command = std::string(interpreter) + " '" + script_path.string() + "' '" + input_path.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot start " << interpreter << " (scripts/install-deps.sh installs it)";
    return std::nullopt;
  }
  std::string out;
  char buf[65536];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, got);
  int status = pclose(pipe);
  if (status != 0) {
    ADD_FAILURE() << interpreter << " failed (status " << status << ") on " << script_path
                  << "; is it installed? scripts/install-deps.sh installs it";
    return std::nullopt;
  }
  std::filesystem::remove(script_path);
  std::filesystem::remove(input_path);
  return out;
}

// Runs `node script.mjs input` once.
inline std::optional<std::string> run_node(std::string_view name, std::string_view script, std::string_view input) {
  return run_script("node", ".mjs", name, script, input);
}

// Runs Debian's own Python (with its numpy and scipy) on a script once.
inline std::optional<std::string> run_debian_python(std::string_view name, std::string_view script,
                                                    std::string_view input) {
  return run_script("/usr/bin/python3", ".py", name, script, input);
}

// Splits text at '\n' (a final empty piece is dropped).
inline std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace vantolin::core::testing
