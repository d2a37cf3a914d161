// Test helper: runs the Python model of the QESH tables (qesh_files.py) with Debian's python3.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "foundation/tests/node_tool.h"

namespace qesh::testing {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Debian's own Python (another python3 may come first on PATH); numpy comes with it.
inline constexpr const char* kPython = "/usr/bin/python3";

inline fs::path qesh_files_script() { return fs::path(__FILE__).parent_path() / "qesh_files.py"; }

// A fresh scratch folder under the tests' temporary folder, one per process: the test runner
// runs the reader's and writer's tests side by side, and each makes the fixtures afresh.
inline fs::path scratch(const std::string& name) {
  const fs::path dir = vantolin::core::testing::test_tmp_dir() / (name + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

inline Bytes read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void write_bytes(const fs::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs qesh_files.py with the arguments (each quoted); its standard output, or none after
// recording a failure (a missing python3 or numpy fails the test rather than skipping it).
inline std::optional<std::string> run_qesh_files(const std::vector<std::string>& args) {
  std::string command = std::string(kPython) + " '" + qesh_files_script().string() + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot start " << kPython << " (scripts/install-deps.sh installs it)";
    return std::nullopt;
  }
  std::string out;
  char buf[65536];
  for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, got);
  if (const int status = pclose(pipe); status != 0) {
    ADD_FAILURE() << command << " failed with status " << status
                  << " (Debian's python3 with numpy comes from scripts/install-deps.sh)";
    return std::nullopt;
  }
  return out;
}

// The Python-made fixtures, made once per test program: name -> bytes.
inline const fs::path& fixture_dir() {
  static const fs::path dir = [] {
    fs::path d = scratch("qesh-fixtures");
    run_qesh_files({"fixtures", d.string()});
    return d;
  }();
  return dir;
}

// `parse` output split per file: the lines after each "file NAME" line.
inline std::vector<std::pair<std::string, std::vector<std::string>>> parse_files(const std::vector<fs::path>& files) {
  std::vector<std::string> args{"parse"};
  for (const fs::path& f : files) args.push_back(f.string());
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  const auto text = run_qesh_files(args);
  if (!text) return out;
  for (const std::string& line : vantolin::core::testing::split_lines(*text)) {
    if (line.rfind("file ", 0) == 0) {
      out.push_back({line.substr(5), {}});
    } else if (!out.empty()) {
      out.back().second.push_back(line);
    }
  }
  return out;
}

}  // namespace qesh::testing
