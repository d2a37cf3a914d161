// Test helper: the tests' scratch space, and a fresh folder in it for each process.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace vantolin::core::testing {

// The tests' scratch space ($VANTOLIN_TEST_TMP, else a folder under the system's), made on demand.
inline std::filesystem::path test_tmp_dir() {
  const char* env = std::getenv("VANTOLIN_TEST_TMP");
  std::filesystem::path dir = env && *env ? env : std::filesystem::temp_directory_path() / "vantolin-test-tmp";
  std::filesystem::create_directories(dir);
  return dir;
}

namespace detail {
// Folders made by scratch_dir go when the test program ends without a failure, so runs don't pile
// up gigabytes; a failed run keeps its files to look at.
struct ScratchFolders {
  std::vector<std::filesystem::path> made;
  ~ScratchFolders() {
    if (::testing::UnitTest::GetInstance()->Failed()) return;
    std::error_code ignored;
    for (const auto& dir : made) std::filesystem::remove_all(dir, ignored);
  }
};
inline ScratchFolders& scratch_folders() {
  static ScratchFolders folders;
  return folders;
}
}  // namespace detail

// An empty folder "{name}-{pid}" in the scratch space: ctest runs tests that ask for the same name
// side by side, so each process has its own, and each call empties it first.
inline std::filesystem::path scratch_dir(const std::string& name) {
  const std::filesystem::path dir = test_tmp_dir() / (name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  detail::scratch_folders().made.push_back(dir);
  return dir;
}

}  // namespace vantolin::core::testing
