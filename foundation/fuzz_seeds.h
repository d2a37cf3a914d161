// Seeds made in code for a libFuzzer target's corpus: each target writes its own into the corpus
// folder named on its command line while that folder is empty, so a first run starts from
// well-formed inputs instead of nothing.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vantolin::core {

// Call from LLVMFuzzerInitialize with its arguments.
inline void write_fuzz_seeds(int argc, char** argv, const std::vector<std::string>& seeds) {
  namespace fs = std::filesystem;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.empty() || arg.front() == '-') continue;
    std::error_code ec;
    if (!fs::is_directory(arg, ec)) continue;
    if (!fs::is_empty(arg, ec) || ec) return;
    for (std::size_t n = 0; n < seeds.size(); ++n) {
      std::ofstream(fs::path(arg) / ("seed-" + std::to_string(n)), std::ios::binary) << seeds[n];
    }
    return;
  }
}

}  // namespace vantolin::core
