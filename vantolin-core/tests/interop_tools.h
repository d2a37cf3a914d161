// Running the independent tools (PIL, pngcheck, ImageMagick) that the comparison tests check against.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vantolin::core::testing {

namespace fs = std::filesystem;

namespace detail {
// Folders made by scratch_dir go when the test program ends without a failure, so runs don't pile
// up gigabytes; a failed run keeps its files to look at.
struct ScratchFolders {
  std::vector<fs::path> made;
  ~ScratchFolders() {
    if (::testing::UnitTest::GetInstance()->Failed()) return;
    std::error_code ignored;
    for (const auto& dir : made) fs::remove_all(dir, ignored);
  }
};
inline ScratchFolders& scratch_folders() {
  static ScratchFolders folders;
  return folders;
}
}  // namespace detail

// A fresh folder under the test build's scratch space, one per process: ctest runs tests that
// ask for the same name side by side, and each empties its folder first.
inline fs::path scratch_dir(const std::string& name) {
  const char* root = std::getenv("VANTOLIN_TEST_TMP");
  fs::path dir = (root ? fs::path(root) : fs::temp_directory_path() / "vantolin-test-tmp") /
                 (name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  detail::scratch_folders().made.push_back(dir);
  return dir;
}

inline int run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool have_tool(const std::string& name) { return run("command -v " + name + " >/dev/null 2>&1") == 0; }

// Debian's Python, which has Debian's PIL.
inline const char* kPython = "/usr/bin/python3";

inline bool have_pil() { return run(std::string(kPython) + " -c 'import PIL' >/dev/null 2>&1") == 0; }

inline std::vector<uint8_t> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void write_text(const fs::path& p, const std::string& text) {
  std::ofstream out(p);
  out << text;
}

}  // namespace vantolin::core::testing
